/*
 * Loads the PLC's shared library and publishes its plc_cycle entry, without which runPlcCycle
 * returns at once. It also owns the two records and the atomics that the cycle code and the
 * callbacks share, and keeps the cycle-time averages, the frequency and the last message. A load
 * publishes the entry only once the symbol is found; an unload withdraws the entry and the
 * library's pointers before closing it.
 */
#include "control/plc_host.h"

#include "control/controller.h"
#include "control/plc_host_state.h"
#include "platform/program_log.h"

#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace {

constexpr int kPathSize = 1024;
constexpr char kNoText[] = "";

// Budgets of one cycle and of the running averages, ms.
constexpr int kFastInstantBudget = 80;
constexpr int kSlowInstantBudget = 480;
constexpr int kFastAverageBudget = 20;
constexpr int kSlowAverageBudget = 120;

void* g_plc_library = nullptr;
char g_plc_program_path[kPathSize] = "";
std::atomic<int> g_plc_frequency{10};
int g_average_fast_ms = 0;
int g_average_slow_ms = 0;

// The zeroed point counts make countImagePoints ask the driver in the first cycle.
PlcSharedRecord initialRecord() {
    PlcSharedRecord record{};
    record.error_text = kNoText;
    return record;
}

// Nothing may point into a library once it is freed: the error text and the hook of both records.
void forgetLibraryPointers() {
    for (PlcSharedRecord* record : {&g_plc_host_record, &g_plc_record}) {
        record->error_text = kNoText;
        record->trajectory_hook = nullptr;
    }
    g_plc_trajectory_hook = nullptr;
}

// The format must hold exactly one %d, for errno. dlerror may return null, which %s must not get.
void logLoadFailure(const char* format) {
    fprintf(g_log_file, format, errno);
    const char* reason = dlerror();
    fprintf(g_log_file, "%s\n", reason ? reason : "");
}

// One running average: the new time weighs an eighth.
void average(int& value, int ms) {
    value = (value * 7 + ms) / 8;
}

// Starting again from 0 after a report keeps one slow spell from being logged in every following
// cycle.
void checkAverage(int& value, int budget, const char* kind) {
    if (value > budget) {
        fprintf(g_log_file, "%s PLC Cycle max exceution time exceeded: AVG=%dms\n", kind, value);
        value = 0;
    }
}

}  // namespace

std::atomic<PlcCycleEntry> g_plc_cycle{nullptr};
std::atomic<PlcTrajectoryHook> g_plc_trajectory_hook{nullptr};
std::atomic<QorControl*> g_plc_controller{nullptr};
// runPlcCycle sets this with exchange, so a second caller during a cycle gets false instead of
// entering the library.
std::atomic<bool> g_plc_in_cycle{false};
Published<PlcMessageText> g_plc_message{PlcMessageText{}};
// The baseline against which applyChanges compares g_plc_record, the copy that the library writes
// to.
PlcSharedRecord g_plc_host_record = initialRecord();
PlcSharedRecord g_plc_record = initialRecord();
std::atomic<bool> g_plc_jog_request{false};
std::atomic<bool> g_plc_jog_end_request{false};

// The same path is not loaded twice; an empty one at start means no program. A path whose load failed
// (or whose library was freed) is loaded again.
bool loadPlcProgram(const char* path) {
    if (strcmp(path, g_plc_program_path) == 0 && (g_plc_library || !*path)) {
        return true;
    }
    fprintf(g_log_file, "Loading PLC program '%s'\n", path);
    if (g_plc_library) {
        unloadPlcProgram();
    }
    // dlopen reports through dlerror and need not set errno, so a stale number is cleared first.
    errno = 0;
    // RTLD_NOW resolves the library's symbols here, so a missing function fails the load instead
    // of a later cycle.
    g_plc_library = dlopen(path, RTLD_NOW);
    if (!g_plc_library) {
        logLoadFailure("dlopen fail: %d\n");
        return false;
    }
    errno = 0;
    auto entry = reinterpret_cast<PlcCycleEntry>(dlsym(g_plc_library, "plc_cycle"));
    if (!entry) {
        logLoadFailure("dlsym error finding symbol 'plc_cycle': %d\n");
        unloadPlcProgram();
        return false;
    }
    g_plc_cycle = entry;
    snprintf(g_plc_program_path, sizeof g_plc_program_path, "%s", path);
    return true;
}

// The result is always false. The program path is kept, and the null library pointer is what lets
// loadPlcProgram load that path again.
bool unloadPlcProgram() {
    g_plc_cycle = nullptr;
    forgetLibraryPointers();
    if (g_plc_library) {
        dlclose(g_plc_library);
        g_plc_library = nullptr;
    }
    return false;
}

// Ticks divided by rate() count as seconds: 2500 ticks at a rate of 1000 become 2 s and 500000000
// ns.
PlcClockTime plcClockTime(QorControl& controller) {
    const double ns = double(controller.clock.now()) * 1e9 / controller.clock.rate();
    const auto total = int64_t(ns);
    return {total / 1000000000, total % 1000000000};
}

// The nanosecond difference may be negative: from 1 s 900000000 ns to 2 s 100000000 ns gives 1000
// - 800 = 200 ms.
void checkPlcCycleTime(bool fast, const PlcClockTime& start, const PlcClockTime& end) {
    const auto ms =
        int((end.seconds - start.seconds) * 1000 + (end.nanoseconds - start.nanoseconds) / 1000000);
    if (fast) {
        average(g_average_fast_ms, ms);
        if (ms > kFastInstantBudget) {
            fprintf(g_log_file, "FAST (update_io) PLC Cycle max exceution time exceeded: INST=%dms\n", ms);
        }
    } else {
        average(g_average_slow_ms, ms);
        if (ms > kSlowInstantBudget) {
            fprintf(g_log_file, "SLOW PLC Cycle max exceution time exceeded: INST=%dms\n", ms);
        }
    }
    checkAverage(g_average_fast_ms, kFastAverageBudget, "FAST (update_io)");
    checkAverage(g_average_slow_ms, kSlowAverageBudget, "SLOW");
}

// The log shows the number asked for, not the one kept: 0 is stored as 1 and 50 as 10.
void setPlcFrequency(int perSecond) {
    if (perSecond != g_plc_frequency) {
        fprintf(g_log_file, "Set PLC frequency = %d\n", perSecond);
    }
    g_plc_frequency = std::clamp(perSecond, 1, 10);
}

int getPlcFrequency() {
    return g_plc_frequency;
}

// An unload leaves the stored text in place, but it is hidden until a program is loaded again.
std::string getPlcMessage() {
    return g_plc_library && g_plc_cycle ? g_plc_message.load().text : "";
}

// Both records are reset too; a pointer left in the host record would be copied to the PLC's
// record and taken as a new error by takeErrorText.
void clearPlcMessage() {
    g_plc_message.store(PlcMessageText{});
    g_plc_host_record.error_text = kNoText;
    g_plc_record.error_text = kNoText;
}

// fillState copies the hook into the record and applyChanges stores it back, so it lasts until the
// PLC changes it or the library is unloaded.
void setPlcTrajectoryHook(PlcTrajectoryHook hook) {
    g_plc_trajectory_hook = hook;
}

bool hasPlcTrajectoryHook() {
    return g_plc_trajectory_hook.load() != nullptr;
}

bool callPlcTrajectoryHook(int count, const point3d* points, const void* points6, int tool, bool toolOn,
                           int secondHead, const point3d* toolOffset) {
    // One load into a local, so the pointer tested is the pointer called.
    const PlcTrajectoryHook hook = g_plc_trajectory_hook;
    if (!hook || (!points && !points6)) {
        return true;
    }
    return hook(count, points, points6, tool, toolOn, secondHead, toolOffset);
}

QorControl* plcController() {
    return g_plc_controller;
}

void forgetPlcController(QorControl* controller) {
    // Clears the pointer only if it still names this controller, so a newer one stays in place.
    g_plc_controller.compare_exchange_strong(controller, nullptr);
}
