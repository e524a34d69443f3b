#include "tests/support/test_environment.h"

#include <clocale>
#include <csignal>
#include <cstdlib>

// Read by the sanitizer runtimes before main: GTK, GLib, fontconfig and the GL stack keep memory for
// the life of the process, which the suppression file names; everything else still counts as a leak.
// They live beside setUpTestEnvironment, which every main calls, so the linker always takes them.
extern "C" const char* __lsan_default_options() {
    return "suppressions=" QOR_LSAN_SUPPRESSIONS;
}
extern "C" const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}

namespace testsupport {

void setUpTestEnvironment() {
    setlocale(LC_NUMERIC, "C");
    signal(SIGPIPE, SIG_IGN);
    setenv("QOR_SOURCE_DIR", QOR_SOURCE_DIR, 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
}

}  // namespace testsupport
