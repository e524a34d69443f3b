// The main of every test binary. Numbers in files and texts always use '.', whatever the user's
// locale, so the tests run under the "C" numeric locale like the programs.
#include <gmock/gmock.h>

#include <clocale>
#include <csignal>
#include <cstdlib>

// Read by the sanitizer runtimes before main: GTK, GLib, fontconfig and the GL stack keep memory for
// the life of the process, which the suppression file names; everything else still counts as a leak.
extern "C" const char* __lsan_default_options() {
    return "suppressions=" QOR_LSAN_SUPPRESSIONS;
}
extern "C" const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}

int main(int argc, char** argv) {
    setlocale(LC_NUMERIC, "C");
    signal(SIGPIPE, SIG_IGN);
    // Tests find their fixtures under the source tree, and draw with Mesa's software GL.
    setenv("QOR_SOURCE_DIR", QOR_SOURCE_DIR, 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
