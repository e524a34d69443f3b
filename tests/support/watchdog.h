// The one bound on real time a test may assert: a watchdog far above what the slowest loaded machine
// needs, so it only catches a wait that never ends (a blocking read, a time-out not honoured). How
// fast something is belongs to bench/; tests show order instead.
#pragma once

#include <chrono>

namespace testsupport {

constexpr int kWatchdogSeconds = 30;
constexpr int kWatchdogMs = kWatchdogSeconds * 1000;

// Real time since it was made.
class Stopwatch {
  public:
    double seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

  private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace testsupport
