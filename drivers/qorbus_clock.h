// The program's monotonic clock: time since the first call, for the QorBUS drivers' time stamps and
// the soft-PLC cycle timing.
#pragma once

#include <cstdint>

// Seconds and nanoseconds since a fixed origin (the first call).
void monotonicClock(long& seconds, long& nanoseconds);
// monotonicClock as milliseconds.
int64_t millisecondsNow();
// "seconds mod 1000.milliseconds" of monotonicClock, in a buffer of the calling thread.
const char* timeStampText();
