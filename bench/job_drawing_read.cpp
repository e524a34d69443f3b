// Reading speed of the job's drawing readers on generated files: an HPGL plot of 50 MB (bytes per
// second: rows of parts drawn with pen changes, absolute and relative strokes, arcs and circles) and a G-code
// drawing of a million lines (lines per second: rapids, feed moves, arcs by centre and by radius, tool
// words). The jobs made are freed outside the timing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "config/qorcontrol_prefs.h"
#include "jobs/job.h"
#include "platform/process.h"
#include "tests/support/control/unowned.h"

namespace {

constexpr size_t kPlotBytes = 50u << 20;
constexpr int kProgramLines = 1000000;

// Rows of parts: a pen change, an outline of 12 absolute corners drawn in one PD, a hole of 6
// relative steps, a rounded corner (AA) and, on every third part, a drill circle.
std::string makePlot() {
    std::mt19937 engine(5);
    std::uniform_int_distribution<int> jitter(0, 99);
    std::string plot = "IN;SP1;\n";
    plot.reserve(kPlotBytes + 4096);
    char text[512];
    for (int part = 0; plot.size() < kPlotBytes; ++part) {
        const int x = (part % 100) * 1200, y = (part / 100 % 1000) * 900;
        int n = snprintf(text, sizeof text, "SP%d;PU%d,%d;PD", 1 + part % 6, x, y);
        for (int k = 1; k <= 12; ++k) {
            n += snprintf(text + n, sizeof text - n, "%d,%d%s", x + (k % 4) * 250 + jitter(engine),
                          y + (k / 4) * 200 + jitter(engine), k < 12 ? "," : ";\n");
        }
        plot += text;
        snprintf(text, sizeof text,
                 "PU%d,%d;PR;PD100,0,0,100,-100,0,0,-100,50,50,-50,-50;PA;\nAA%d,%d,90;%s\n", x + 300,
                 y + 300, x + 500, y + 500, part % 3 == 0 ? "CI60;" : "");
        plot += text;
    }
    return plot + "PU;SP;\n";
}

// Runs of 20 moves within a 20 mm cell between rapids, every fifth move an arc by radius and every
// fifth one by centre, a tool change every 100 runs.
std::string makeProgram() {
    std::mt19937 engine(7);
    std::uniform_real_distribution<double> offset(0, 20);
    std::string program = "G21 G90\nG17\n";
    char line[160];
    for (int n = 2; n < kProgramLines; ++n) {
        const int k = n % 22;
        const double x = (n / 22 % 50) * 30 + offset(engine), y = (n / 1100 % 50) * 30 + offset(engine);
        if (n % 2200 == 0) {
            snprintf(line, sizeof line, "T%d\n", 1 + (n / 2200) % 5);
        } else if (k == 0) {
            snprintf(line, sizeof line, "G0 X%.3f Y%.3f\n", x, y);
        } else if (k % 5 == 0) {
            snprintf(line, sizeof line, "G%d X%.3f Y%.3f R15 F1200\n", 2 + k % 2, x, y);
        } else if (k % 5 == 3) {
            snprintf(line, sizeof line, "G3 X%.3f Y%.3f I2.5 J2.5\n", x, y);
        } else {
            snprintf(line, sizeof line, "G1 X%.3f Y%.3f Z-1.5 F1500 (cut)\n", x, y);
        }
        program += line;
    }
    return program;
}

// The file of the text for one benchmark, removed at its end.
class BenchFile {
  public:
    BenchFile(benchmark::State& state, const std::string& text) : path_(platform::makeTempFile("job_read_")) {
        FILE* file = fopen(path_.c_str(), "w");
        if (!file || fwrite(text.data(), 1, text.size(), file) != text.size()) {
            state.SkipWithError("cannot write the file");
        }
        if (file) {
            fclose(file);
        }
    }
    ~BenchFile() { unlink(path_.c_str()); }
    BenchFile(const BenchFile&) = delete;
    BenchFile& operator=(const BenchFile&) = delete;
    const char* path() const { return path_.c_str(); }

  private:
    std::string path_;
};

template <class Read>
void readRepeatedly(benchmark::State& state, const BenchFile& file, Read read) {
    QorControlPrefs prefs;
    const std::shared_ptr<QorControlPrefs> previous = currentPrefs();
    setCurrentPrefs(testsupport::unowned(&prefs));
    for (auto _ : state) {
        auto job = std::make_unique<Job>();
        (job.get()->*read)(file.path());
        state.PauseTiming();
        state.counters["lines"] = job->polylines.count;
        job.reset();
        state.ResumeTiming();
    }
    setCurrentPrefs(previous);
}

void BM_JobReadHpgl(benchmark::State& state) {
    const std::string plot = makePlot();
    const BenchFile file(state, plot);
    readRepeatedly(state, file, &Job::readHpgl);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(plot.size()));
}

void BM_JobReadGcodeDrawing(benchmark::State& state) {
    const BenchFile file(state, makeProgram());
    readRepeatedly(state, file, &Job::readGcodeDrawing);
    state.SetItemsProcessed(int64_t(state.iterations()) * kProgramLines);
}

}  // namespace

BENCHMARK(BM_JobReadHpgl)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_JobReadGcodeDrawing)->Unit(benchmark::kMillisecond)->MinTime(2);
