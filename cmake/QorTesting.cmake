# The suites where threads meet: the command server's loop beside its commands' threads, its request log's
# writer and its clients, the controller's waits and stops asked from other threads, the preferences
# published while other threads read them, the job worker with the launcher that starts it, the bus
# drivers read and written by a wait and the server at once, and the window beside the workers it hands
# the machine to: its Emergency, the jog (its displays, buttons, keys and TCP hook), the tool changes with
# the refresh that shows the warehouse, the coordinates that follow a seek, its spindle-current sampler
# and its soft-PLC cycle beside a cutting worker, each operator's command that moves with a client's
# commands and the window's F4 at its first tick, and each client's command that moves with the operator's
# commands and F4 at its first tick, each client's tool command that a stop meets before it runs or in its
# descent, F4 at a spindle's start and the off-commands after a stop, an Emergency at a run's or a
# client's command's last instant and on the idle machine, and the whole program with a client polling
# it beside its workers (with `make run`'s own job, tests/app), the GUI port's hand-over of work from
# other threads to the window's, and a client polling a job's progress as it runs on the bus-drive
# controller, and the tests' heap count at a detached thread's end. The ThreadSanitizer build (QOR_TSAN) builds and runs only these, and only the test files that hold
# them (with the folder's files that hold no test), so that its pass adds a few minutes to `make test`,
# not a second build of everything.
set(QOR_THREAD_SUITES
    CtrlServerTest CtrlServerWaits CtrlServerThreads CtrlServerLogStall CtrlserveStops RemoteStatusCmd
    RemoteStatusCmdBus JobProgressBus
    ControllerCheckStop ControllerDwell ControllerWaits ControllerSwap PublishedRecord
    StopsAndFaultsSettle PrefsPublishEdit PrefsPublishLoad PrefsPublishMeasure
    RunJobWorker RunJobWorkerBus WorkerProtocol ThreadLauncher CommandServerThread RemoteReload
    QorBusThreads LogicInput StopsAndFaultsBus StopsAndFaultsThreads StopsAndFaultsGui
    StopsDuringWorkBus StopsDuringWorkPulse StopsDuringWorkThreads StopsDuringWorkHeldGui
    ToolChangeWorkerGui StopsObeyedBus StopsObeyedPulse StopsObeyedRemoteBus WindowHandoffWarehouseGui
    WindowWaitPassGui WindowEmergencyGui JogModeGui JogKeysGui JogDisplayGui SlowJogGui TcpJogControlsGui
    TcpJogHook SeekDisplayGui SpindleSamplerThreads PlcCycleThreads ProgramBesideWorkersGui OneWorkAtATime
    OneWorkAtATimeClient OneWorkWindowHolds StopEndsAcceptedWork StopLeavesNothingOn EmergencyAtAnyInstant
    GtkGuiPortGui HeapCountThreads)

# How the test files compile (see qor_test_binary); test_main's precompiled header is made with the same
# options, so that every test binary can reuse it.
set(QOR_TEST_FILE_OPTIONS -O0 -g1 -pthread)

# qor_test_binary(NAME [LIBS target...] [PROCESS_PER_TEST suite...] [ALONE suite...])
# One GoogleTest binary per library, made of every .cpp in the calling folder. Test suites whose
# name ends in "Peer" start an outside peer program and get the label `peer`; those ending in "Gui"
# need an X display and get the label `gui`; those ending in "ClipboardGui" also take the one X
# clipboard that all GUI tests share, so they run one at a time. A suite ending in "WorkdayPeer" drives the
# whole program from outside with real waits and runs alone, since a machine busy with other tests slows
# the program past them; its working day takes minutes. The binaries set up their own environment (see
# tests/support/test_main.cpp), so they run the same from ctest, a debugger or the shell.
#
# Every suite runs as one ctest test, all its tests in one process: a sanitized start, and for a GUI
# test GTK's start and the leak check at its exit, cost more than most of these tests, and on a
# two-core machine the starts alone took minutes. The GUI suites named under PROCESS_PER_TEST keep a
# process for each test, since what one of their tests leaves in GTK (windows, timeouts, settings)
# changes the next. Those named under ALONE also run with no other test beside them: they need the
# shared X screen's keyboard focus, which another test's new window takes.
function(qor_test_binary name)
    cmake_parse_arguments(ARG "" "" "LIBS;PROCESS_PER_TEST;ALONE" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT sources)
        return()
    endif()
    if(QOR_TSAN)
        qor_thread_suite_files(sources threads)
        if(NOT threads)  # made only for the folder's own settings of it, never built
            add_executable(${name} EXCLUDE_FROM_ALL ${sources})
            return()
        endif()
        set(sources "${threads}")
    endif()
    add_executable(${name} ${sources})
    # Eight test files to a translation unit, as the libraries do: the headers and GoogleTest's
    # precompiled header are parsed once for the eight. So the file-private names of the test files of
    # one folder must not repeat, as in the libraries.
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} test_main test_support GTest::gmock GTest::gtest)
    # The test files themselves compile without optimisation, in a third of the time of the build's
    # -O1 and faster than -Og with GoogleTest's headers precompiled, and with line tables only (-g1), a
    # fifth faster again: a sanitizer's report still names each line, only a debugger sees no variables
    # of the test's own frames. The code under test and the shared fixtures keep the build's own levels,
    # and every test still runs under both sanitizers.
    target_compile_options(${name} PRIVATE ${QOR_TEST_FILE_OPTIONS})
    target_precompile_headers(${name} REUSE_FROM test_main)
    # ctest starts the binary once for every suite. Linked position-dependent, it starts without
    # relocating the sanitizers' megabytes of check data, a third of a sanitized start.
    target_link_options(${name} PRIVATE -no-pie)
    if(QOR_TSAN)
        # A thread suite that needs the screen's keyboard focus runs alone here too.
        set(alone "")
        foreach(suite IN LISTS ARG_ALONE)
            if(suite IN_LIST QOR_THREAD_SUITES)
                list(APPEND alone ${suite})
            endif()
        endforeach()
        list(JOIN QOR_THREAD_SUITES ".*:" suites)
        if(alone)
            list(JOIN alone ".*:" apart)
            qor_suite_tests(${name} "${suites}.*-${apart}.*" LABELS threads TIMEOUT 600)
            qor_suite_tests(${name} "${apart}.*" LABELS threads RUN_SERIAL TRUE TIMEOUT 600)
        else()
            qor_suite_tests(${name} "${suites}.*" LABELS threads TIMEOUT 600)
        endif()
        add_dependencies(thread_checks ${name})
        return()
    endif()
    set(named_gui "")
    foreach(suite IN LISTS ARG_PROCESS_PER_TEST ARG_ALONE)
        string(APPEND named_gui ":${suite}.*")
    endforeach()
    qor_suite_tests(${name} "-*Peer.*:*Gui.*${named_gui}" TIMEOUT 600)
    qor_suite_tests(${name} "*Peer.*:-*WorkdayPeer.*" LABELS peer TIMEOUT 600)
    qor_suite_tests(${name} "*WorkdayPeer.*" LABELS peer RUN_SERIAL TRUE TIMEOUT 600)
    set(gui "*Gui.*:-*ClipboardGui.*")
    foreach(kind IN ITEMS PROCESS_PER_TEST ALONE)
        if(ARG_${kind})
            list(TRANSFORM ARG_${kind} APPEND ".*")
            list(JOIN ARG_${kind} ":" apart)
            string(APPEND gui ":${apart}")
            string(COMPARE EQUAL ${kind} ALONE alone)
            # The tests GoogleTest's module adds run, as the suites do, through the check of their end.
            set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
                "/bin/sh;${PROJECT_SOURCE_DIR}/tests/support/run_to_the_end.sh")
            # A row of a table suite is named by its own name, not by its value's bytes.
            gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_FILTER "${apart}"
                                 NO_PRETTY_VALUES PROPERTIES LABELS gui TIMEOUT 120 RUN_SERIAL ${alone})
        endif()
    endforeach()
    qor_suite_tests(${name} "${gui}" LABELS gui TIMEOUT 600)
    qor_suite_tests(${name} "*ClipboardGui.*" LABELS gui RESOURCE_LOCK x_clipboard TIMEOUT 600)
endfunction()

# qor_thread_suite_files(SOURCES KEPT): KEPT gets, of the test files SOURCES names, those that hold a
# suite of QOR_THREAD_SUITES, with those that hold no test (a fixture or a peer they may use); none when
# no file holds such a suite.
function(qor_thread_suite_files all_variable kept_variable)
    list(JOIN QOR_THREAD_SUITES "|" suites)
    set(threads "")
    set(helpers "")
    foreach(source IN LISTS ${all_variable})
        file(STRINGS "${source}" tests REGEX "^(TYPED_)?TEST(_F|_P)?\\(")
        file(STRINGS "${source}" selected REGEX "^(TYPED_)?TEST(_F|_P)?\\((${suites}),")
        if(selected)
            list(APPEND threads "${source}")
            list(TRANSFORM selected REPLACE "^[A-Z_]+\\(([A-Za-z0-9_]+),.*" "\\1")
            set_property(GLOBAL APPEND PROPERTY QOR_THREAD_SUITES_MET ${selected})
        elseif(NOT tests)
            list(APPEND helpers "${source}")
        endif()
    endforeach()
    if(threads)
        list(APPEND threads ${helpers})
    endif()
    set(${kept_variable} "${threads}" PARENT_SCOPE)
endfunction()

# A suite named in QOR_THREAD_SUITES that no test file holds (renamed or not yet written) would leave
# the pass unseen.
function(qor_check_thread_suites)
    get_property(met GLOBAL PROPERTY QOR_THREAD_SUITES_MET)
    foreach(suite IN LISTS QOR_THREAD_SUITES)
        if(NOT suite IN_LIST met)
            message(WARNING "The thread suite ${suite} is in no test file: the ThreadSanitizer pass skips it")
        endif()
    endforeach()
endfunction()

# What the ThreadSanitizer pass of `make test` builds: the binaries of the thread suites, and the
# programs they and the pass's scripts start.
if(QOR_TSAN)
    add_custom_target(thread_checks)
    add_dependencies(thread_checks ctrlserve qorbus_sim_peer qorcontrol)
    cmake_language(DEFER CALL qor_check_thread_suites)
endif()

# qor_suite_tests(TARGET FILTER [property value...])
# One ctest test for each suite of TARGET that FILTER selects, as cmake/QorSuiteTests.cmake makes them:
# the binary lists the suites when it is linked, and ctest reads the lists of all binaries, since
# whether a suite's name is met in more than one binary shows only across all of them.
function(qor_suite_tests target filter)
    string(MAKE_C_IDENTIFIER "${filter}" tag)
    string(LENGTH "${tag}" length)
    if(length GREATER 64)  # a file name has its bounds
        string(MD5 tag "${filter}")
    endif()
    set(list "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_${tag}.txt")
    set(binary "$<TARGET_FILE:${target}>")
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} "-DQOR_SUITE_BINARY=${binary}" "-DQOR_SUITE_FILTER=${filter}"
                "-DQOR_SUITE_LIST=${list}" -P "${PROJECT_SOURCE_DIR}/cmake/QorSuiteTests.cmake"
        VERBATIM)
    set(properties "")
    foreach(word IN LISTS ARGN)
        string(APPEND properties " [==[${word}]==]")
    endforeach()
    set_property(GLOBAL APPEND_STRING PROPERTY QOR_SUITE_COUNTS
        "qor_count_suites([==[${binary}]==] [==[${filter}]==] [==[${list}]==])\n")
    set_property(DIRECTORY APPEND_STRING PROPERTY QOR_SUITE_TESTS
        "qor_add_suites([==[${binary}]==] [==[${list}]==]${properties})\n")
    set_property(GLOBAL APPEND PROPERTY QOR_SUITE_DIRECTORIES "${CMAKE_CURRENT_SOURCE_DIR}")
endfunction()

# Once every test binary is known: the lists of all of them, read by the tests of each folder.
function(qor_write_suite_tests_scripts)
    get_property(counts GLOBAL PROPERTY QOR_SUITE_COUNTS)
    set(all "${PROJECT_BINARY_DIR}/qor_suite_counts.cmake")
    file(GENERATE OUTPUT "${all}" CONTENT
        "include([==[${PROJECT_SOURCE_DIR}/cmake/QorSuiteTests.cmake]==])\n${counts}")
    get_property(directories GLOBAL PROPERTY QOR_SUITE_DIRECTORIES)
    list(REMOVE_DUPLICATES directories)
    foreach(directory IN LISTS directories)
        get_property(tests DIRECTORY "${directory}" PROPERTY QOR_SUITE_TESTS)
        get_property(binaryDirectory DIRECTORY "${directory}" PROPERTY BINARY_DIR)
        set(script "${binaryDirectory}/qor_suite_tests.cmake")
        file(GENERATE OUTPUT "${script}" CONTENT "include([==[${all}]==])\n${tests}")
        set_property(DIRECTORY "${directory}" APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
    endforeach()
endfunction()
cmake_language(DEFER CALL qor_write_suite_tests_scripts)
