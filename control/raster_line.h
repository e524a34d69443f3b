// What QorControl::rasterLine answers. Nothing moves for the refusals (kOutside, kRampTooShort,
// kSpeedNotReached, kNoRawChannel); kStopped may leave the raw channel switched on for the caller's
// stop handling to reset. The values are stable: callers log and compare them.
#pragma once

enum class RasterLineResult {
    kDone = 0,
    kOutside = 1,          // the start or end outside the X/Y limits
    kRampTooShort = 2,     // run-in or run-out of too few points
    kSpeedNotReached = 3,  // full speed not reached at the line's ends
    kStopped = 4,          // a stop before or during the walk
    kNoRawChannel = 5,     // no interpolated intensity channel to carry the pixels
};
