# quarvel_test_environment(<test>)
# What every test needs in its environment on top of its own: in the sanitizer build, the leak
# suppressions for system libraries.
function(quarvel_test_environment test)
  if(QUARVEL_SANITIZE)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
      "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/sanitizer/lsan.supp:print_suppressions=0")
  endif()
endfunction()

# quarvel_add_test(<name> SOURCES <files...> LIBS <libs...>)
# One GoogleTest program per call, registered with ctest under <name>.
function(quarvel_add_test name)
  if(QUARVEL_FUZZ)  # the fuzz build holds only the libraries and the fuzz targets
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
  quarvel_test_environment(${name})
endfunction()

# quarvel_add_qttest(<name> SOURCES <files...> LIBS <libs...>)
# A QtTest program run on the offscreen platform.
function(quarvel_add_qttest name)
  if(QUARVEL_FUZZ)  # the fuzz build holds only the libraries and the fuzz targets
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QUARVEL_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output")
  quarvel_test_environment(${name})
endfunction()

# quarvel_add_screenshot_test(<name> SOURCES <files...> LIBS <libs...>)
# A QtTest program that renders real windows on an X server started for it (xvfb-run) and saves PNG files
# into <build>/screenshots. Without xvfb-run it runs on the offscreen platform instead.
function(quarvel_add_screenshot_test name)
  if(QUARVEL_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test)
  find_program(QUARVEL_XVFB_RUN xvfb-run)
  if(QUARVEL_XVFB_RUN)
    add_test(NAME ${name}
      COMMAND ${QUARVEL_XVFB_RUN} -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:${name}>)
    set(platform xcb)
  else()
    add_test(NAME ${name} COMMAND ${name})
    set(platform offscreen)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT 600
    ENVIRONMENT "QT_QPA_PLATFORM=${platform};QUARVEL_SCREENSHOTS=${CMAKE_BINARY_DIR}/screenshots;QUARVEL_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output")
  quarvel_test_environment(${name})
endfunction()

# quarvel_add_fuzz(<name> SOURCES <files...> LIBS <libs...> ARGS <libFuzzer flags...>)
# A libFuzzer program, built only with QUARVEL_FUZZ; ctest runs it briefly with ARGS, scripts/fuzz.sh for longer.
function(quarvel_add_fuzz name)
  if(NOT QUARVEL_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ARGS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_test(NAME ${name} COMMAND ${name} ${ARG_ARGS})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
endfunction()
