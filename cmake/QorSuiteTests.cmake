# The suites of the test binaries, as ctest tests (see qor_suite_tests in QorTesting.cmake): one test
# for each GoogleTest suite of a binary, named after the suite, that runs the suite's tests in one
# process.
#
# Each binary lists its suites into a file when it is linked (a run of the binary as the build's last
# step, this file in script mode), and ctest only reads those files: a sanitized start of every binary
# at every ctest call took a minute and more on a busy machine. A list older than its binary, one whose
# listing failed (a time-out on a loaded machine too), or none is made again when ctest reads it.
#
# Each test runs through tests/support/run_to_the_end.sh, which fails a binary that ended before its
# last test did.

set(QOR_SUITE_RUNNER "${CMAKE_CURRENT_LIST_DIR}/../tests/support/run_to_the_end.sh")

# qor_list_suites(BINARY FILTER LIST): writes the binary's exit status on LIST's first line, then the
# suites FILTER selects, one a line.
function(qor_list_suites binary filter list)
    execute_process(COMMAND "${binary}" --gtest_list_tests "--gtest_filter=${filter}"
                    OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 300)
    # Suites stand at the line's start ("Suite." or "Prefix/Suite.  # TypeParam = ..."), their tests
    # indented below them.
    string(REGEX MATCHALL "(^|\n)[^ \n]+\\." suites "${listing}")
    list(TRANSFORM suites REPLACE "^\n?(.*)\\.$" "\\1")
    list(JOIN suites "\n" lines)
    file(WRITE "${list}" "${result}\n${lines}")
endfunction()

# qor_count_suites(BINARY FILTER LIST): reads the suites of LIST, made again when stale, and notes
# BINARY as an owner of each, so that a suite met in two binaries can be told apart. Every folder's
# tests ask for all lists; ctest reads each once.
function(qor_count_suites binary filter list)
    get_property(read GLOBAL PROPERTY "qor_status_${list}" SET)
    if(read)
        return()
    endif()
    if(NOT EXISTS "${binary}")
        set(suites "not built")  # no start to pay for: it could only fail
    else()
        set(listed "")
        if(EXISTS "${list}" AND NOT "${binary}" IS_NEWER_THAN "${list}")
            file(STRINGS "${list}" listed LIMIT_COUNT 1)
        endif()
        if(NOT listed STREQUAL "0")
            qor_list_suites("${binary}" "${filter}" "${list}")
        endif()
        file(STRINGS "${list}" suites)
    endif()
    list(POP_FRONT suites status)
    set_property(GLOBAL PROPERTY "qor_status_${list}" "${status}")
    set_property(GLOBAL PROPERTY "qor_suites_${list}" "${suites}")
    foreach(suite IN LISTS suites)
        get_property(owners GLOBAL PROPERTY "qor_owners_${suite}")
        list(FIND owners "${binary}" known)  # ctest sets no policies: no IN_LIST
        if(known EQUAL -1)
            set_property(GLOBAL APPEND PROPERTY "qor_owners_${suite}" "${binary}")
        endif()
    endforeach()
endfunction()

# qor_add_suites(BINARY LIST [property value...]): a test for each suite of LIST; one met in another
# binary too is named "binary.Suite". A binary that cannot list its tests stands as one test of its own
# that fails, whatever a later start of it would do: its tests were not run.
function(qor_add_suites binary list)
    get_filename_component(name "${binary}" NAME)
    get_property(status GLOBAL PROPERTY "qor_status_${list}")
    if(NOT status EQUAL 0)
        get_property(reported GLOBAL PROPERTY "qor_unlisted_${binary}" SET)
        if(NOT reported)
            set_property(GLOBAL PROPERTY "qor_unlisted_${binary}" TRUE)
            add_test("${name}.ListsItsTests" /bin/sh -c
                     "echo '${name}: tests not listed (${status})' >&2; exit 1")
            set_tests_properties("${name}.ListsItsTests" PROPERTIES ${ARGN})  # its labels: it runs where they would
        endif()
        return()
    endif()
    get_property(suites GLOBAL PROPERTY "qor_suites_${list}")
    foreach(suite IN LISTS suites)
        get_property(owners GLOBAL PROPERTY "qor_owners_${suite}")
        list(LENGTH owners count)
        set(test "${suite}")
        if(count GREATER 1)
            set(test "${name}.${suite}")
        endif()
        add_test("${test}" /bin/sh "${QOR_SUITE_RUNNER}" "${binary}" "--gtest_filter=${suite}.*")
        set_tests_properties("${test}" PROPERTIES ${ARGN})
    endforeach()
endfunction()

# Run as the build's step after linking a test binary.
if(DEFINED QOR_SUITE_LIST)
    qor_list_suites("${QOR_SUITE_BINARY}" "${QOR_SUITE_FILTER}" "${QOR_SUITE_LIST}")
endif()
