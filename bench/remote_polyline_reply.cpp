// The command server's polyline reply: a 16,384-point job line filtered, assembled and queued on a
// connection, as getJobLine and getNextSharedWorkingAreaPolyline send it. Reports the time of one
// reply (goal under 20 ms) and the heap allocations it makes (allocations_per_reply, goal one: the
// reply's own buffer) with the reply's size. The connection is one end of a socket pair whose other
// end is emptied between replies, outside the timing; what the socket did not take stays queued.
#include "jobs/polyline.h"
#include "remote/ctrl_server.h"
#include "tests/support/control/allocation_counter.h"
#include "tests/support/control/scoped_prefs.h"

#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace {

constexpr int kReplyPoints = 16384;

// A zigzag that neither filter shortens: 5 mm steps turning by more than 20 degrees.
Polyline zigzagLine() {
    std::vector<point3d> points;
    for (int i = 0; i < kReplyPoints; ++i) {
        points.push_back({1000.0 + i * 0.5, 500.0 + (i % 2) * 5.0, -1.5});
    }
    Polyline line(kReplyPoints, points.data());
    line.id = 4711;
    line.tool = 1;
    line.speed = 250;
    return line;
}

// The bytes read until nothing more is waiting.
size_t drain(int socket) {
    char chunk[65536];
    size_t total = 0;
    for (ssize_t n; (n = read(socket, chunk, sizeof chunk)) > 0;) {
        total += size_t(n);
    }
    return total;
}

void polylineReply(benchmark::State& state) {
    testsupport::ScopedPrefs prefs;
    CtrlServer server(0, "127.0.0.1");
    int ends[2];
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, ends);
    CtrlConnection connection;
    connection.socket = ends[0];
    const Polyline line = zigzagLine();
    server.sendJobPolyline(connection, line);  // the filter's buffer grows once, as in a live server
    size_t replyBytes = 0;
    int64_t allocations = 0;
    for (auto _ : state) {
        const int64_t before = testsupport::heapAllocationsInThisThread();
        server.sendJobPolyline(connection, line);
        allocations += testsupport::heapAllocationsInThisThread() - before;
        state.PauseTiming();
        replyBytes = drain(ends[1]) + connection.output.size();
        connection.output.clear();
        state.ResumeTiming();
    }
    state.counters["allocations_per_reply"] = double(allocations) / double(state.iterations());
    state.counters["reply_bytes"] = double(replyBytes);
    close(ends[0]);
    close(ends[1]);
}
BENCHMARK(polylineReply)->Unit(benchmark::kMillisecond);

}  // namespace
