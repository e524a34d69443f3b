// A draw pass of a program of 100,000 paths (each reached by a rapid) onto a canvas that only counts,
// every path drawn and every tenth: the work area draws the program on every expose.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "config/qorcontrol_prefs.h"
#include "geometry/gl_canvas.h"
#include "program/cnc_program.h"
#include "tests/support/control/unowned.h"

namespace {

constexpr int kPaths = 100000;

// Stands in for the real canvas so that a pass costs the program's own traversal and not the
// rendering. State changes and draw calls both raise calls, but only draw calls add points; the
// texture methods count nothing.
class CountingCanvas : public GlCanvas {
  public:
    void setColour(double, double, double, double) override { ++calls; }
    void setLineWidth(double) override { ++calls; }
    void setPointSize(double) override { ++calls; }
    void lineStrip(int n, const point3d*) override { count(n); }
    void linePairs(int n, const point3d*) override { count(n); }
    void drawPoints(int n, const point3d*) override { count(n); }
    // The flag is only stored and reported back; count() does not consult it.
    void setDrawingEnabled(bool on) override { enabled = on; }
    bool drawingEnabled() const override { return enabled; }
    unsigned uploadTexture(const unsigned char*, int, int, bool) override { return 0; }
    void drawTexture(unsigned, const point3d[4]) override {}
    void deleteTexture(unsigned) override {}

    int64_t calls = 0;
    int64_t points = 0;
    bool enabled = true;

  private:
    void count(int n) {
        ++calls;
        points += n;
    }
};

// Rows of short three-segment paths on a 10 mm grid.
std::string makeProgram() {
    std::string text = "G21 G90\n";
    char line[160];
    for (int k = 0; k < kPaths; ++k) {
        // 300 paths to a row: k = 301 starts at X10 Y10. Each path spans 5 mm, so neighbours on
        // the 10 mm grid never touch.
        const double x = (k % 300) * 10.0, y = (k / 300) * 10.0;
        snprintf(line, sizeof line, "G0 X%.1f Y%.1f\nG1 X%.1f F600\nG1 Y%.1f\nG1 X%.1f\n", x, y, x + 5, y + 5,
                 x + 2);
        text += line;
    }
    return text;
}

void BM_ProgramDraw(benchmark::State& state) {
    QorControlPrefs prefs;
    const std::shared_ptr<QorControlPrefs> previousPrefs = currentPrefs();
    setCurrentPrefs(testsupport::unowned(&prefs));
    // mkstemp writes the real name over the X's, so this must be a writable array; the steps below
    // use that name.
    char path[] = "/tmp/bench_program_draw_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        state.SkipWithError("no temporary file");
        return;
    }
    const std::string text = makeProgram();
    // A short write counts as a failure too, as a truncated program would give a smaller workload.
    const bool written = write(fd, text.data(), text.size()) == ssize_t(text.size());
    close(fd);
    auto program = written ? std::make_unique<CncProgram>(path, nullptr, false, nullptr, false) : nullptr;
    // Removed before the outcome is checked, so success and failure alike leave no file behind.
    unlink(path);
    // The pointer is null when the write failed; a reading flag still set also ends the benchmark.
    if (!program || program->reading) {
        state.SkipWithError("the program could not be read");
        setCurrentPrefs(previousPrefs);
        return;
    }
    CountingCanvas canvas;
    GlCanvas* previousCanvas = g_gl_canvas;
    g_gl_canvas = &canvas;
    for (auto _ : state) {
        program->draw(int(state.range(0)));
    }
    // The canvas adds up over all the passes, hence the division by the iterations.
    state.counters["calls per pass"] = double(canvas.calls) / double(state.iterations());
    state.counters["points per pass"] = double(canvas.points) / double(state.iterations());
    // Counts the whole program even when only every tenth path is drawn, so the rates of both
    // arguments refer to the same 100,000 paths.
    state.SetItemsProcessed(int64_t(state.iterations()) * kPaths);
    // The canvas is a local, so the global must stop pointing to it before this function returns.
    g_gl_canvas = previousCanvas;
    setCurrentPrefs(previousPrefs);
}

}  // namespace

BENCHMARK(BM_ProgramDraw)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->MinTime(2);
