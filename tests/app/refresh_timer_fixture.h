// The status refresh's tests: the real main window (not shown unless a test shows it), a recording
// controller whose drive supervision the test scripts, on a virtual clock that stands still, the
// preferences and a profile folder of the test's own, the operator commands recorded, and the
// refresh's state as at program start. Ticks run under a watchdog, so a refresh that waited for the
// operator ends the run instead of hanging it.
#pragma once

#include "jobs/job.h"
#include "tests/app/timer_commands_recorder.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/control/virtual_clock.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/program/recording_controller.h"
#include "tests/support/temp_dir.h"

#include <gtk/gtk.h>

#include <memory>
#include <string>

namespace timertest {

// Drive supervision as the test sets it; counts the drive reads and the stop checks that poll.
class TimerController : public testsupport::RecordingController {
  public:
    bool drivesReferenced() override { return referenced; }
    bool readDrivePositions() override;
    bool checkStop(bool poll) override;

    bool referenced = false;
    bool driveReadsSucceed = false;
    int driveReads = 0;
    int pollingStopChecks = 0;
};

// Aborts the test program when its scope lasts longer than the bound.
class Watchdog {
  public:
    explicit Watchdog(int seconds);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

class RefreshTimerTest : public testsupport::GuiTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // onRefreshTimer, count times in a row.
    void tick(int count = 1);
    // A new current job in state; with pages, each page holds one line marked done and the last page
    // is current.
    std::shared_ptr<Job> makeCurrentJob(int state, int pages = 0);
    std::string entryText(const char* name) const;
    std::string statusText() const;

    testsupport::VirtualClock clock_{0};
    testsupport::ScopedPrefs prefs_;
    testsupport::TempDir profile_;
    testsupport::ScopedEnv profileEnv_{"USERPROFILE", profile_.path()};
    testsupport::ScopedEnv rollPageEnv_{"QORCONTROL_ROLL_PAGE_INPUT", std::nullopt};
    testsupport::ScopedLog log_;
    TimerCommandsRecorder commands_;
    std::unique_ptr<TimerController> controller_;
    GtkWidget* window_ = nullptr;

  private:
    QorControl* previousController_ = nullptr;
};

}  // namespace timertest
