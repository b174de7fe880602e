# Qt bindings of the core's ports, included from src/app/CMakeLists.txt.
if(NOT TARGET qtports)
  add_library(qtports STATIC
    ${CMAKE_CURRENT_LIST_DIR}/qt_clock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qt_timers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qt_transport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qt_http.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qt_host_lookup.cpp)
  target_link_libraries(qtports PUBLIC quarvel_ports Qt6::Core Qt6::Network)
endif()
