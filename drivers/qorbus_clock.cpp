/*
 * Turns the platform's monotonic nanosecond count into time since the first call, cut to whole
 * microseconds. The millisecond count and the text stamp both go through monotonicClock, so they
 * share one origin and can be compared.
 */
#include "drivers/qorbus_clock.h"

#include "platform/clock.h"

#include <cstdio>

namespace {

constexpr int64_t kNanosPerMicro = 1000;
constexpr int64_t kMicrosPerSecond = 1000000;

int64_t microsecondsSinceOrigin() {
    // The origin is taken once, at the first call from any thread.
    static const int64_t originNs = platform::monotonicNanoseconds();
    return (platform::monotonicNanoseconds() - originNs) / kNanosPerMicro;
}

}  // namespace

void monotonicClock(long& seconds, long& nanoseconds) {
    const int64_t micros = microsecondsSinceOrigin();
    seconds = long(micros / kMicrosPerSecond);
    nanoseconds = long(micros % kMicrosPerSecond * kNanosPerMicro);
}

int64_t millisecondsNow() {
    long seconds = 0;
    long nanoseconds = 0;
    monotonicClock(seconds, nanoseconds);
    return int64_t(seconds) * 1000 + nanoseconds / 1000000;
}

const char* timeStampText() {
    thread_local char text[24];
    long seconds = 0;
    long nanoseconds = 0;
    monotonicClock(seconds, nanoseconds);
    // At 1234.056789 s the text is "234.056"; the seconds wrap to 0 after 999, so stamps show
    // order only within that span.
    snprintf(text, sizeof text, "%d.%03d", int(seconds % 1000), int(nanoseconds / 1000000));
    return text;
}
