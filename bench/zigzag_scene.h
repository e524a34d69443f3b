// What the view benchmarks share: a drawing job of 5,000 cut lines of ten segments each (50,000
// segments), zigzags on a 10 mm grid over a 1000 x 500 mm table, tools 1 to 5 in turn, published with
// its table for one run on Mesa's software GL, and the timed frames.
#pragma once

#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <gtk/gtkgl.h>

#include <cstdlib>
#include <memory>

#include "config/qorcontrol_prefs.h"
#include "jobs/job.h"
#include "tests/support/control/unowned.h"

namespace benchjobs {

constexpr int kZigzagLines = 5000, kZigzagSegmentsPerLine = 10;

inline std::shared_ptr<Job> zigzagJob() {
    auto job = std::make_shared<Job>();
    for (int k = 0; k < kZigzagLines; ++k) {
        auto* line = new Polyline;
        const double x = (k % 100) * 10.0, y = (k / 100) * 10.0;
        for (int i = 0; i <= kZigzagSegmentsPerLine; ++i) {
            line->appendPoint({x + i * 0.8, y + (i % 2) * 5.0, 0});
        }
        job->addPolyline(line, 1 + k % 5, 0, 0, 0);
    }
    return job;
}

// The table and the job, published while it lives once opened; what was there before comes back.
class ZigzagScene {
  public:
    ZigzagScene() { prefs_.limit_max = {1000, 500, 0}; }
    ~ZigzagScene() {
        if (opened_) {
            setCurrentJob(nullptr);
            setCurrentPrefs(previous_);
        }
    }
    ZigzagScene(const ZigzagScene&) = delete;
    ZigzagScene& operator=(const ZigzagScene&) = delete;

    // False, the run skipped with an error, without an X display with GL.
    bool open(benchmark::State& state) {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        if (!gtk_init_check(nullptr, nullptr) || !gtk_gl_init_check(nullptr, nullptr)) {
            state.SkipWithError("no X display with GL");
            return false;
        }
        previous_ = currentPrefs();
        setCurrentPrefs(testsupport::unowned(&prefs_));
        setCurrentJob(zigzagJob());
        opened_ = true;
        return true;
    }

  private:
    QorControlPrefs prefs_;
    std::shared_ptr<QorControlPrefs> previous_;
    bool opened_ = false;
};

// Each timed frame is the area's whole expose, finished (glFinish) before the clock stops.
inline void timeFrames(benchmark::State& state, GtkWidget* area) {
    for (auto _ : state) {
        gdk_window_invalidate_rect(area->window, nullptr, FALSE);
        gdk_window_process_updates(area->window, FALSE);
        glFinish();
    }
    state.counters["segments"] = kZigzagLines * kZigzagSegmentsPerLine;
}

}  // namespace benchjobs
