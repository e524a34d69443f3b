/*
 * Sorts the bytes moved into time slices and compares the sum of the latest ones with the least a
 * window must move.
 */
#include "persistence/minihttp_rate_floor.h"

#include <algorithm>

minihttp_rate_floor::minihttp_rate_floor(int window_ms, int64_t start_ns)
    : slice_ns(std::max<int64_t>(1, int64_t(window_ms) * 1000000 / slices)),
      start_ns(start_ns),
      window_floor_bytes(bytes_per_second * double(slice_ns * slices) / 1e9) {}

bool minihttp_rate_floor::moved(size_t bytes, int64_t now_ns) {
    const int64_t index = (now_ns - start_ns) / slice_ns;
    slice& current = ring[index % slices];
    // The slot still holds a slice from an earlier turn of the ring: with 30 slots, slice 31 takes
    // over from slice 1.
    if (current.index != index) {
        current = {index, 0};
    }
    current.bytes += double(bytes);
    if (index < slices) {
        return true;  // the first window has not passed yet
    }
    double recent = 0;
    for (const slice& s : ring) {
        recent += s.index > index - slices ? s.bytes : 0;
    }
    return recent >= window_floor_bytes;
}
