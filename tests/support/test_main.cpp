// The main of every test binary.
#include "tests/support/test_environment.h"

#include <gmock/gmock.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

pid_t g_tests_process = 0;
bool g_tests_ended = false;

// The file that tests/support/run_to_the_end.sh, ctest's command, reads: written once the last test
// has ended, so a process that ended before fails there whatever way it ended.
void markTheEnd(const char* marker) {
    if (FILE* file = marker ? fopen(marker, "w") : nullptr) {
        fputs("ended\n", file);
        fclose(file);
    }
}

// An exit() or quick_exit() reached inside a test, by the test or by the code under test, ends the
// process with the status it names, 0 too: this says where. The children of death tests and of forks
// exit as they mean to.
void failAnExitInsideTheTests() {
    if (g_tests_ended || getpid() != g_tests_process || testing::internal::InDeathTestChild()) {
        return;
    }
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string where =
        test ? std::string(test->test_suite_name()) + "." + test->name() : "a suite's set-up or tear-down";
    fprintf(stderr, "\nThe process exited inside %s: the tests after it did not run.\n", where.c_str());
    fflush(stderr);
    _exit(EXIT_FAILURE);
}

}  // namespace

int main(int argc, char** argv) {
    testsupport::setUpTestEnvironment();
    testing::InitGoogleMock(&argc, argv);
    g_tests_process = getpid();
    atexit(failAnExitInsideTheTests);
    at_quick_exit(failAnExitInsideTheTests);
    // Taken out of the environment: the programs the tests start are not the ones to mark it.
    const std::string marker = getenv("QOR_TESTS_END_MARKER") ? getenv("QOR_TESTS_END_MARKER") : "";
    unsetenv("QOR_TESTS_END_MARKER");
    const int status = RUN_ALL_TESTS();
    g_tests_ended = true;
    markTheEnd(marker.empty() ? nullptr : marker.c_str());
    return status;
}
