/*
 * Swaps the table of commands that the timers call for lambdas that append a line of text to one
 * list. The constructor saves the table in force, resets the list and the load flag, and installs
 * the recording table; the destructor puts the saved one back. List and flag are shared by the
 * whole process, so recorders must not overlap: a second one would empty the first one's lines.
 */
#include "tests/app/timer_commands_recorder.h"

#include "jobs/job.h"

#include <memory>

namespace timertest {
namespace {

std::vector<std::string> g_recorded_calls;
bool g_recorder_loads_ready_jobs = false;

void recordCall(const std::string& line) {
    g_recorded_calls.push_back(line);
}

// The line is recorded before the new job becomes current, and whether or not a job is made.
void recordLoad(const std::string& line) {
    recordCall(line);
    if (g_recorder_loads_ready_jobs) {
        auto job = std::make_shared<Job>();
        job->state = kJobReady;
        setCurrentJob(job);
    }
}

TimerCommands recordingCommands() {
    return {
        [] { recordCall("on_start_activate"); },
        [] { recordCall("startCurrentJob"); },
        [] { recordCall("on_button2_clicked"); },
        [](const char* path) { recordLoad(std::string("loadJobFile ") + path); },
        [](int material, bool interactive) {
            recordLoad("downloadNextJob " + std::to_string(material) + " " +
                       std::to_string(int(interactive)));
        },
        [](int job, const point3d& start, const point3d& end) {
            // Only the X values are recorded, cut to whole numbers: 12.9 becomes 12.
            recordCall("runMasterJob " + std::to_string(job) + " " + std::to_string(int(start.x)) + " " +
                       std::to_string(int(end.x)));
        },
        [] { recordCall("on_feed_roll_page_activate"); },
        [] { recordCall("on_auto_measure_tool_length1_activate"); },
        [] { recordCall("on_auto_measure_tool_radius_activate"); },
        [] { recordCall("on_move_home_activate"); },
        [] { recordCall("on_reneable_drives_activate"); },
        [] { recordCall("on_jog_button_clicked"); },
        [] { recordCall("on_file_entry_activate"); },
    };
}

}  // namespace

TimerCommandsRecorder::TimerCommandsRecorder() : previous_(g_timer_commands) {
    g_recorded_calls.clear();
    g_recorder_loads_ready_jobs = false;
    g_timer_commands = recordingCommands();
}

TimerCommandsRecorder::~TimerCommandsRecorder() {
    g_timer_commands = previous_;
}

const std::vector<std::string>& TimerCommandsRecorder::calls() const {
    // This is the live list, not a copy: later commands and clear() show through a reference kept
    // by the test.
    return g_recorded_calls;
}

void TimerCommandsRecorder::clear() {
    g_recorded_calls.clear();
}

void TimerCommandsRecorder::loadsReadyJobs(bool on) {
    g_recorder_loads_ready_jobs = on;
}

}  // namespace timertest
