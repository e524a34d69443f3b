# Read by ctest before it runs (see qor_suite_tests in QorTesting.cmake): adds one test for each
# GoogleTest suite of a binary, named after the suite, that runs the suite's tests in one process.

# qor_add_suite_tests(BINARY FILTER [property value...])
function(qor_add_suite_tests binary filter)
    execute_process(COMMAND "${binary}" --gtest_list_tests "--gtest_filter=${filter}"
                    OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 60)
    if(NOT result EQUAL 0)
        # A binary that cannot list its tests fails as a test of its own instead of running none.
        get_filename_component(name "${binary}" NAME)
        add_test("${name}.ListsItsTests" "${binary}" --gtest_list_tests)
        return()
    endif()
    # Suites stand at the line's start ("Suite." or "Prefix/Suite.  # TypeParam = ..."), their tests
    # indented below them.
    string(REGEX MATCHALL "(^|\n)[^ \n]+\\." suites "${listing}")
    foreach(suite IN LISTS suites)
        string(REGEX REPLACE "^\n?(.*)\\.$" "\\1" suite "${suite}")
        add_test("${suite}" "${binary}" "--gtest_filter=${suite}.*")
        set_tests_properties("${suite}" PROPERTIES ${ARGN})
    endforeach()
endfunction()
