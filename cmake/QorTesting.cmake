# qor_test_binary(NAME [LIBS target...])
# One GoogleTest binary per library, made of every .cpp in the calling folder. Test suites whose
# name ends in "Peer" start an outside peer program and get the label `peer`; those ending in "Gui"
# need an X display and get the label `gui`. The binaries set up their own environment (see
# tests/support/test_main.cpp), so they run the same from ctest, a debugger or the shell.
function(qor_test_binary name)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} test_support GTest::gmock GTest::gtest)
    set(discover DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
    gtest_discover_tests(${name} ${discover} TEST_FILTER "-*Peer.*:*Gui.*" PROPERTIES TIMEOUT 120)
    gtest_discover_tests(${name} ${discover} TEST_FILTER "*Peer.*" PROPERTIES LABELS peer TIMEOUT 120)
    gtest_discover_tests(${name} ${discover} TEST_FILTER "*Gui.*" PROPERTIES LABELS gui TIMEOUT 120)
endfunction()
