// A record published by one thread while others copy it: every copy is one that a write left whole.
#include "control/controller.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

constexpr int kWrites = 200000;

PlcAxisRequest requestOf(int n) {
    return {char('A' + n % 2), n, double(n), n, n};
}

bool whole(const PlcAxisRequest& r) {
    return r.axis == char('A' + r.index % 2) && r.value == double(r.index) && r.param1 == r.index &&
           r.param2 == r.index;
}

TEST(PublishedRecord, AReaderNeverCopiesHalfOfTwoWrites) {
    Published<PlcAxisRequest> request{requestOf(0)};
    std::atomic<bool> done{false};
    int torn = 0, copies = 0;
    std::thread reader([&] {
        while (!done) {
            torn += whole(request.load()) ? 0 : 1;
            ++copies;
        }
    });
    for (int n = 1; n <= kWrites; ++n) {
        request.store(requestOf(n));
    }
    done = true;
    reader.join();
    EXPECT_EQ(torn, 0) << "of " << copies << " copies";
    EXPECT_TRUE(whole(request.load()));
    EXPECT_EQ(request.load().index, kWrites);
}

// Two writers (the PLC cycle and a reset) take turns, so neither leaves a mix of both.
TEST(PublishedRecord, TwoWritersLeaveOneWholeRecord) {
    Published<PlcAxisRequest> request{requestOf(0)};
    std::atomic<int> torn{0};
    auto write = [&](int first) {
        for (int n = first; n < first + kWrites / 2; ++n) {
            request.store(requestOf(n));
            torn += whole(request.load()) ? 0 : 1;
        }
    };
    std::thread other(write, kWrites);
    write(1);
    other.join();
    EXPECT_EQ(torn, 0);
}

}  // namespace
