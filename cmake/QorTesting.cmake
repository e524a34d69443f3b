# qor_test_binary(NAME [LIBS target...])
# One GoogleTest binary per library, made of every .cpp in the calling folder. Test suites whose
# name ends in "Peer" start an outside peer program and get the label `peer`; those ending in "Gui"
# need an X display and get the label `gui`; those ending in "ClipboardGui" also take the one X
# clipboard that all GUI tests share, so they run one at a time. A suite ending in "WorkdayPeer" drives the
# whole program from outside with real waits and runs alone, since a machine busy with other tests slows
# the program past them; its working day takes minutes. The binaries set up their own environment (see
# tests/support/test_main.cpp), so they run the same from ctest, a debugger or the shell.
function(qor_test_binary name)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} test_main test_support GTest::gmock GTest::gtest)
    # The test files themselves compile without optimisation, in a third of the time of the build's
    # -O1 and faster than -Og with GoogleTest's headers precompiled; the code under test and the shared
    # fixtures keep the build's own level, and every test still runs under both sanitizers.
    target_compile_options(${name} PRIVATE -O0 -pthread)
    target_precompile_headers(${name} REUSE_FROM test_main)
    # ctest starts the binary once for every test. Linked position-dependent, it starts without
    # relocating the sanitizers' megabytes of check data, a third of a sanitized start.
    target_link_options(${name} PRIVATE -no-pie)
    set(discover DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
    gtest_discover_tests(${name} ${discover} TEST_FILTER "-*Peer.*:*Gui.*" PROPERTIES TIMEOUT 120)
    gtest_discover_tests(${name} ${discover} TEST_FILTER "*Peer.*:-*WorkdayPeer.*" PROPERTIES LABELS peer TIMEOUT 120)
    gtest_discover_tests(${name} ${discover} TEST_FILTER "*WorkdayPeer.*"
                         PROPERTIES LABELS peer RUN_SERIAL TRUE TIMEOUT 300)
    gtest_discover_tests(${name} ${discover} TEST_FILTER "*Gui.*:-*ClipboardGui.*" PROPERTIES LABELS gui TIMEOUT 120)
    gtest_discover_tests(${name} ${discover} TEST_FILTER "*ClipboardGui.*"
                         PROPERTIES LABELS gui RESOURCE_LOCK x_clipboard TIMEOUT 120)
endfunction()
