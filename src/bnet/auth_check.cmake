# Version check, CD-key proof and the BNLS exchange of the logon.
target_sources(bnet PRIVATE ${CMAKE_CURRENT_LIST_DIR}/auth_check.cpp ${CMAKE_CURRENT_LIST_DIR}/hash_files.cpp)
target_link_libraries(bnet PUBLIC keyhash core)
