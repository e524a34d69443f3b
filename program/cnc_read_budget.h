// What one read of a program file may cost. A few lines can ask for millions of points (M201 re-reads
// its lines up to 100,000 times, an arc of a large radius is cut into thousands of points), so every
// count below is checked as it grows: past its limit the read stops and fails with "the program is
// too large", the limit and the line it had reached, instead of exhausting the memory or the time of
// the reader. The defaults leave room for programs of tens of millions of lines.
#pragma once

#include <cstdint>

struct CncReadBudget {
    int64_t bytes = int64_t(1) << 30;       // text read, M201's re-reads included
    int64_t computed_points = 100'000'000;  // path points computed, those the reduction drops too
    int64_t held_points = 8'000'000;        // path points the actions and the point buffer hold
    int64_t actions = 4'000'000;            // actions built
};

// The reason of a read that met a coordinate of no finite value (an infinity or NaN).
constexpr char kCoordinateNotFinite[] = "a coordinate is no finite number";

// The limits of every read; tests lower them.
extern CncReadBudget g_cnc_read_budget;

// What a read has spent so far of each count.
struct CncReadUsage {
    int64_t bytes = 0;
    int64_t computed_points = 0;
    int64_t held_points = 0;  // in the actions; the buffer's points are counted as they stand
};
