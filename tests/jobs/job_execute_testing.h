// What the job-execution tests share: a job on the recording controller in simulated time, its
// reports, and the lines it is built from.
#pragma once

#include "jobs/job.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/control/virtual_clock.h"
#include "tests/support/jobs/recording_status_reporter.h"
#include "tests/support/program/recording_controller.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace jobexec {

using Points = std::vector<point3d>;
using Lines = std::vector<std::string>;

// Tools 0 to 2 active, as the default preferences make them (a simulation controller is not
// configured from the preferences).
inline void activateDefaultTools(QorControl& controller) {
    for (int tool = 0; tool <= 2; ++tool) {
        controller.tools[tool].active = true;
    }
}

// Defaults but for home, which lies 50 mm above the table so that every lift shows in the trace. The
// controller runs the machine rather than a simulation, so that reports and pauses happen.
struct ExecuteFixture {
    testsupport::ScopedPrefs prefs;
    testsupport::VirtualClock clock;
    testsupport::RecordingController controller;
    testsupport::RecordingStatusReporter reporter;
    Job job;

    ExecuteFixture() {
        prefs->home_pos = {0, 0, 50};
        controller.simulation = false;
        activateDefaultTools(controller);
    }

    // A line of the cut list, owned by the job, at 10 mm/s.
    Polyline& add(const Points& points, int tool) {
        auto* polyline = new Polyline(int(points.size()), points.data());
        job.addPolyline(polyline, tool, 10, 0, 0);
        return *polyline;
    }

    // "event cause by" for each report, by: "controller" or "none".
    Lines reports() const {
        Lines lines;
        for (const auto& r : reporter.reports) {
            lines.push_back(std::to_string(int(r.event)) + ' ' + std::to_string(r.cause) + ' ' +
                            (r.controller == &controller ? "controller"
                             : r.controller              ? "other"
                                                         : "none"));
        }
        return lines;
    }
};

// The lines of the trace that begin with the operation's name.
inline Lines callsOf(const Lines& trace, const std::string& operation) {
    Lines calls;
    for (const auto& line : trace) {
        if (line.compare(0, operation.size() + 1, operation + ' ') == 0) {
            calls.push_back(line);
        }
    }
    return calls;
}

// An environment variable for one test.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) { setenv(name, value, 1); }
    ~ScopedEnv() { unsetenv(name_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
};

}  // namespace jobexec
