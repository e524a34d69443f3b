// Monotonic time for pacing and time stamps.
#pragma once

#include <cstdint>

namespace platform {

// Nanoseconds since a fixed origin (CLOCK_MONOTONIC); never goes back.
int64_t monotonicNanoseconds();

// Sleeps until the monotonic clock reaches deadlineNs. An absolute deadline keeps a run of ticks
// at the nominal rate however long each tick's own work took.
void sleepUntil(int64_t deadlineNs);

}  // namespace platform
