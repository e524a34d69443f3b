#include "tests/support/test_environment.h"

#include <clocale>
#include <csignal>
#include <cstdlib>

// GCC's sanitizer runtime up to version 13 misreads some dynamic TLS blocks in its __tls_get_addr
// interceptor (it takes garbage at a certain offset in the block's page for a range), and LeakSanitizer's
// tracer then crashes at exit after the tests passed. GTK and Mesa load many libraries with dynamic TLS,
// so the GUI tests meet it by chance; without the interceptor leak detection still runs. Drop the option
// once the compiler's runtime is fixed.
#define QOR_TLS_OPTION "intercept_tls_get_addr=0"
// GTK, GLib, fontconfig and the GL stack keep memory for the life of the process, which the suppression
// file names; everything else still counts as a leak.
#define QOR_LEAK_OPTIONS "suppressions=" QOR_LSAN_SUPPRESSIONS ":" QOR_TLS_OPTION
// The GUI suites of the ThreadSanitizer pass build windows while pango sets fontconfig up on threads of
// its own: their meetings inside the uninstrumented library are named in the suppression file.
#define QOR_THREAD_OPTIONS "suppressions=" QOR_TSAN_SUPPRESSIONS

// Read by the sanitizer runtimes before main. They live beside setUpTestEnvironment, which every main
// calls, so the linker always takes them.
extern "C" const char* __asan_default_options() {
    return QOR_TLS_OPTION;
}
extern "C" const char* __lsan_default_options() {
    return QOR_LEAK_OPTIONS;
}
extern "C" const char* __tsan_default_options() {
    return QOR_THREAD_OPTIONS;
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
    // The programs that tests start (the operator's program, the tools) are sanitized too and take
    // the same options through their environment.
    setenv("ASAN_OPTIONS", QOR_TLS_OPTION, 0);
    setenv("LSAN_OPTIONS", QOR_LEAK_OPTIONS, 0);
}

}  // namespace testsupport
