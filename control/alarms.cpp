// The alarm sensors and their poll, which also paces the soft-PLC's fast cycle.
//
// Each sensor is an input (a driver input, or a PLC flag from 900 on) with the level that means
// alarm, an optional tool it belongs to and a debounce time. The poll runs from the motion loops
// many times a second, so it is rate-limited on the clock across all callers: the PLC cycle may run
// once 1/f s has passed since the last clean scan (f the PLC frequency), the table is scanned at most
// twice a second (once on the slow serial bus). A reading is believed only when it holds on a second
// read from the device and a third after it; an error alarm stays latched until a reset and keeps
// the poll from reading anything meanwhile.
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "control/plc_host.h"

#include <algorithm>

std::atomic<int64_t> g_last_alarm_scan{0};

namespace {

constexpr unsigned kFirstPlcFlagInput = 900;
constexpr unsigned kLastPlcFlagInput = 915;
// Below this many seconds of debounce an alarm fires on its first reading.
constexpr double kShortestDebounce = 0.1;
constexpr int kSerialBusDriverType = 3;
constexpr int kMostScansPerSecond = 2;

// Which entries a pass of the scan looks at.
enum class AlarmKind { Error, Pause, Warning };

bool isKind(const AlarmEntry& entry, AlarmKind kind) {
    switch (kind) {
        case AlarmKind::Error:
            return entry.generateError;
        case AlarmKind::Pause:
            return entry.generatePause && !entry.generateError;
        case AlarmKind::Warning:
            return !entry.generatePause && !entry.generateError;
    }
    return false;
}

}  // namespace

bool AlarmEntry::isActive(QorControl& controller) {
    if (!active) {
        return false;
    }
    bool raw = false;
    const bool toolMatches =
        requiredTool == 0 ||
        (controller.toolEnabled && (requiredTool < 0 || requiredTool == controller.currentTool));
    if (toolMatches) {
        const unsigned n = unsigned(input);
        if (n < kFirstPlcFlagInput) {
            raw = controller.driver->readInput(n, nullptr) == onState && controller.driver->lastExchangeOk;
        } else if (n <= kLastPlcFlagInput) {
            raw = controller.plcFlags[n - kFirstPlcFlagInput];
        }
    }
    if (timeout < kShortestDebounce) {
        return raw;
    }
    if (!raw) {
        timer = 0;
        return false;
    }
    const int64_t now = controller.clock.now();
    if (timer == 0) {
        timer = now;
        return false;
    }
    return double(now) > double(timer) + timeout * g_tsc_ticks_per_second;
}

void QorControl::clearAlarmTimers() {
    for (AlarmEntry& entry : alarms) {
        entry.timer = 0;
    }
}

namespace {

bool watched(const AlarmEntry& entry, AlarmKind kind, bool localOnly) {
    return entry.active && isKind(entry, kind) && (!localOnly || entry.inputExists);
}

// An error or pause entry fires when it is active on three readings: the cached one, one straight
// from the device and one more after the time is taken.
int firstConfirmedAlarm(QorControl& c, bool localOnly, AlarmKind kind) {
    for (int i = 0; i < QorControl::kAlarms; ++i) {
        AlarmEntry& entry = c.alarms[i];
        if (!watched(entry, kind, localOnly) || !entry.isActive(c)) {
            continue;
        }
        c.driver->invalidateInputs();
        if (entry.isActive(c)) {
            (void)c.clock.now();
            if (entry.isActive(c)) {
                return i;
            }
        }
        c.driver->refreshInputs();
    }
    return -1;
}

int firstWarning(QorControl& c, bool localOnly) {
    for (int i = 0; i < QorControl::kAlarms; ++i) {
        AlarmEntry& entry = c.alarms[i];
        if (watched(entry, AlarmKind::Warning, localOnly) && entry.isActive(c)) {
            return i;
        }
    }
    return -1;
}

// The pause input starts a feed hold when a fresh read confirms it; either way the table is left
// for the next scan.
bool pauseInputSeen(QorControl& c) {
    if (c.paused || c.pauseInput < 0 || c.pauseInput >= c.driver->getNumInputs()) {
        return false;
    }
    const unsigned n = unsigned(c.pauseInput);
    if (c.driver->readInput(n, nullptr) != c.pauseInputState) {
        return false;
    }
    c.driver->invalidateInputs();
    if (c.driver->readInput(n, nullptr) == c.pauseInputState) {
        c.paused = true;
    }
    return true;
}

}  // namespace

int QorControl::pollAlarms(bool localOnly, bool runPlc) {
    cyclesSinceAlarmPoll = 0;
    if (simulation || !driver) {
        return -1;
    }
    const int latched = alarmIndex;
    if (latched >= 0 && latched < kAlarms && alarms[latched].generateError) {
        return latched;
    }
    const double rate = g_tsc_ticks_per_second;
    const int frequency = getPlcFrequency();
    // Not the motion's tick fields: a dwell on another thread scans too.
    const int64_t now = clock.now();
    if (double(now) < double(g_last_alarm_scan) + rate / frequency) {
        return -1;
    }
    driver->refreshInputs();
    if (runPlc && plcEnabled) {
        runPlcCycle(this, true);
    }
    if (!driver->inputsValid()) {
        driver->refreshInputs();
    }
    const bool serialBus = currentPrefs() && currentPrefs()->driver_type == kSerialBusDriverType;
    const int scansPerSecond = serialBus ? 1 : std::min(frequency, kMostScansPerSecond);
    if (double(now) < double(g_last_alarm_scan) + rate / scansPerSecond) {
        driver->invalidateInputs();
        return -1;
    }
    if (pauseInputSeen(*this)) {
        return alarmIndex;
    }
    int fired = firstConfirmedAlarm(*this, localOnly, AlarmKind::Error);
    if (fired >= 0) {
        raiseErrorStop();
        alarmIndex = fired;
        return fired;
    }
    fired = firstConfirmedAlarm(*this, localOnly, AlarmKind::Pause);
    if (fired >= 0) {
        paused = true;
        alarmIndex = fired;
        return fired;
    }
    fired = firstWarning(*this, localOnly);
    driver->invalidateInputs();
    if (fired >= 0) {
        alarmIndex = fired;
        return fired;
    }
    g_last_alarm_scan = now;
    alarmIndex = -1;
    return -1;
}
