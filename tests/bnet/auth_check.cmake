quarvel_add_test(bnet_auth_check_test SOURCES auth_check_test.cpp auth_check_bnls_test.cpp LIBS bnet core keyhash fakes)
