// The ThreadSanitizer build's verdict on reports both of whose accesses GLib made itself. GLib orders
// its main context's work between threads (a source added on the command server's thread, the
// window's main loop growing or freeing the same tables) under locks of its own, which the checker
// cannot see, since GLib is not instrumented; it then reports GLib's allocator calls by chance. A
// suppression cannot name such a report: every window callback runs under GLib's main loop, so a
// GLib frame is in the stack of every race of the window's code, and a suppression that matches one
// access hides the race whatever made the other. This hook drops a report only when every access it
// names is GLib's own (the first frame outside the checker's interceptors lies in GLib); a report with
// one access of the project's code, or one whose stack was lost, stays a report.
//
// The runtime asks `__tsan::OnReport` (a weak default it exports) before it prints a report; the
// report is read through the runtime's debugging interface.
#include <link.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

extern "C" {
void* __tsan_get_current_report();
int __tsan_get_report_data(void* report, const char** description, int* count, int* stack_count,
                           int* mop_count, int* loc_count, int* mutex_count, int* thread_count,
                           int* unique_tid_count, void** sleep_trace, unsigned long trace_size);
int __tsan_get_report_mop(void* report, unsigned long index, int* tid, void** address, int* size, int* write,
                          int* atomic, void** trace, unsigned long trace_size);
}

namespace __tsan {
struct ReportDesc;
bool OnReport(const ReportDesc* report, bool suppressed);
}  // namespace __tsan

namespace {

// The code of one loaded library.
struct CodeRange {
    uintptr_t low = UINTPTR_MAX;
    uintptr_t high = 0;

    bool holds(const void* pc) const { return uintptr_t(pc) >= low && uintptr_t(pc) < high; }
};

CodeRange g_glib_code;
CodeRange g_checker_code;

int noteCodeRange(dl_phdr_info* library, size_t, void*) {
    const char* name = library->dlpi_name ? library->dlpi_name : "";
    CodeRange* range = std::strstr(name, "/libglib-2.0.so") ? &g_glib_code
                       : std::strstr(name, "/libtsan.so")   ? &g_checker_code
                                                            : nullptr;
    for (int i = 0; range && i < library->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = library->dlpi_phdr[i];
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X)) {
            const uintptr_t start = library->dlpi_addr + segment.p_vaddr;
            range->low = std::min(range->low, start);
            range->high = std::max(range->high, start + segment.p_memsz);
        }
    }
    return 0;
}

// Once, before main: the report's path is no place to walk the loader's list.
__attribute__((constructor)) void findCodeRanges() {
    dl_iterate_phdr(noteCodeRange, nullptr);
}

constexpr unsigned long kFramesRead = 8;

// GLib made the access: GLib's code is not instrumented, so its accesses reach the checker only
// through an interceptor it calls (the access's first frames, or none when the runtime names the
// caller itself).
bool glibOwnAccess(void* report, unsigned long index) {
    int tid = 0, size = 0, write = 0, atomic = 0;
    void* address = nullptr;
    void* trace[kFramesRead] = {};
    if (!__tsan_get_report_mop(report, index, &tid, &address, &size, &write, &atomic, trace, kFramesRead)) {
        return false;
    }
    unsigned long frame = 0;
    while (frame < kFramesRead && g_checker_code.holds(trace[frame])) {
        ++frame;
    }
    return frame < kFramesRead && g_glib_code.holds(trace[frame]);
}

bool everyAccessGlibOwn() {
    void* report = __tsan_get_current_report();
    const char* description = nullptr;
    int count = 0, stacks = 0, accesses = 0, locations = 0, mutexes = 0, threads = 0, tids = 0;
    void* sleepTrace = nullptr;
    if (!report || !__tsan_get_report_data(report, &description, &count, &stacks, &accesses, &locations,
                                           &mutexes, &threads, &tids, &sleepTrace, 1)) {
        return false;
    }
    if (accesses < 2) {
        return false;
    }
    for (unsigned long i = 0; i < static_cast<unsigned long>(accesses); ++i) {
        if (!glibOwnAccess(report, i)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool __tsan::OnReport(const ReportDesc*, bool suppressed) {
    return suppressed || everyAccessGlibOwn();
}
