// The slowest transfer an HTTP exchange keeps going with. A server that trickles its reply a byte now
// and then is never silent for the time-out, yet would hold its caller for hours; so, like the speed
// limit of the established command-line HTTP clients, an exchange whose average over the last window
// (30 s in the program) falls below bytes_per_second fails. A slow but real transfer, even one in
// bursts with pauses shorter than the time-out, keeps going.
#pragma once

#include <cstddef>
#include <cstdint>

class minihttp_rate_floor {
  public:
    static constexpr double bytes_per_second = 1024;

    // A window of window_ms; the exchange starts at start_ns (nanoseconds of a monotonic clock).
    minihttp_rate_floor(int window_ms, int64_t start_ns);

    // Counts bytes moved at now_ns; false when, a window or more into the exchange, the last window
    // moved fewer bytes than the floor over a whole window. Judged as bytes move, so a transfer that
    // stays below the floor for a window ends at its first bytes after that, or by the silence
    // time-out before them.
    bool moved(size_t bytes, int64_t now_ns);

  private:
    // The window is kept as the bytes of its slices, a ring of the latest ones: the last window is
    // the current slice, up to now, and the slices before it.
    static constexpr int slices = 30;
    struct slice {
        int64_t index = -1;  // which slice of the exchange this is; -1: none yet
        double bytes = 0;
    };

    int64_t slice_ns;
    int64_t start_ns;
    double window_floor_bytes;  // the least a window must move
    slice ring[slices];
};
