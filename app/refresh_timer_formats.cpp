/*
 * Turns the values it is given into padded texts through one bounded printing helper, and reads a
 * whole number strictly from a setting's text. Nothing is kept between calls.
 */
#include "app/refresh_timer_formats.h"

#include <libintl.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr double kSecondsPerMinute = 60;
// 50 mm/s times 0.06 is 3 m/min, shown as "03.000".
constexpr double kMmPerSecondToMetresPerMinute = 60.0 / 1000.0;

template <typename... Args>
std::string formatsPrinted(const char* format, Args... args) {
    // A text longer than 127 bytes is cut, not written past the buffer.
    char text[128];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

}  // namespace

std::string elapsedTimeText(double seconds) {
    // 125.5 s gives 2 whole minutes and leaves 125.5 - 120 = 5.5 s.
    const double minutes = std::floor(seconds / kSecondsPerMinute);
    return formatsPrinted("%4d:%05.2lf", int(minutes), seconds - minutes * kSecondsPerMinute);
}

std::string instantSpeedText(double mmPerSecond) {
    return formatsPrinted("%06.3lf", mmPerSecond * kMmPerSecondToMetresPerMinute);
}

std::string intensityEntryText(double value) {
    return formatsPrinted("%06.2lf", value);
}

std::string toolEntryText(const ToolEntryState& state) {
    if (state.tool <= 0) {
        return dgettext("qorcontrol", "No Tool");
    }
    // Tool 2 carrying warehouse tool 14, switched on at 3.5 A, gives "02(14) On  3.5A"; the second
    // space is the padding of %4.1lf.
    const std::string mark = state.warehouseTool >= 0 ? formatsPrinted("(%d)", state.warehouseTool) : "";
    const char* on = dgettext("qorcontrol", state.on ? "On" : "Off");
    if (state.showCurrent && state.current > 0) {
        return formatsPrinted("%02d%s %s %4.1lfA", state.tool, mark.c_str(), on, state.current);
    }
    return formatsPrinted("%02d%s %s", state.tool, mark.c_str(), on);
}

int rollPageInputFrom(const char* value) {
    if (!value || !*value) {
        return -1;
    }
    char* end = nullptr;
    // strtol sets errno only on failure, so an older ERANGE would otherwise reject a good number.
    errno = 0;
    const long input = std::strtol(value, &end, 10);
    // "12a" leaves end at the "a" and is refused whole. The int limits matter where long is wider
    // than int.
    if (*end != '\0' || errno == ERANGE || input < INT_MIN || input > INT_MAX) {
        return -1;
    }
    return int(input);
}
