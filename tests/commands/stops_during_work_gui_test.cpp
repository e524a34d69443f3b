// A client's emergency stop beside the work the window starts: the escape from the material (on the
// window's own thread), the bus drives re-enabled and the tool changed in jog mode or from the toolbox
// (on a worker the window waits for). The work that held the machine settles the stop as it
// lets go, so the next run starts and ends clean.
// And the window's Emergency beside a worker that holds the machine but has not yet marked it
// running: the worker performs the stop and its move ends. Every stop lands at a fixed instant of
// the work, asked from a thread of its own as a client's command is; no timing decides where.
#include "tests/commands/manual_move_fixture.h"

#include "commands/drive_commands.h"
#include "commands/tool_warehouse_dialog.h"
#include "config/toolbox_current.h"
#include "control/controller_use.h"
#include "dialogs/toolbox_dialog.h"
#include "tests/commands/watched_window_fixture.h"
#include "tests/remote/watched_machine.h"
#include "tests/support/control/fake_script_runner.h"
#include "tests/support/watchdog.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::DrivePromptAnswerer;

constexpr double kStoodAtX = 12;
constexpr double kNextRunAtX = 30;

// The recording controller, on which a client asks emergencyStop from a thread of its own during
// the first call of one operation the work makes.
class WorkStopAsker : public testsupport::RecordingController {
  public:
    explicit WorkStopAsker(std::string call) : askedIn_(std::move(call)) {}

    bool asked() const { return asked_; }
    bool markedWhenAsked() const { return markedWhenAsked_; }

    void moveToPoint(const PathPoint& target, double speed) override {
        askIn("moveToPoint");
        RecordingController::moveToPoint(target, speed);
    }
    void selectTool(int tool, bool flag) override {
        askIn("selectTool");
        RecordingController::selectTool(tool, flag);
    }
    bool reenableDrives() override {
        askIn("reenableDrives");
        return true;
    }

  private:
    void askIn(const char* call) {
        if (asked_ || askedIn_ != call) {
            return;
        }
        asked_ = true;
        markedWhenAsked_ = workMarked();
        std::thread client([this] { emergencyStop(); });
        client.join();
    }

    std::string askedIn_;
    bool asked_ = false;
    bool markedWhenAsked_ = false;
};

// The row's controller as g_controller for the row's life; the harness's comes back once the last
// worker that may hold it has been joined.
class InstalledController {
  public:
    explicit InstalledController(QorControl& controller) : previous_(g_controller) {
        g_controller = &controller;
    }
    ~InstalledController() {
        testsupport::joinLastWorker();
        g_controller = previous_;
    }
    InstalledController(const InstalledController&) = delete;
    InstalledController& operator=(const InstalledController&) = delete;

  private:
    QorControl* previous_;
};

PathPoint atX(double x) {
    PathPoint p = restingPathPoint();
    p.x = x;
    return p;
}

class StopsDuringWorkGui : public manualtest::ManualMoveFixture {
  protected:
    static void reenableBusDrives() {
        currentPrefs()->driver_type = 4;  // QorBUS-UDP: only its drives are re-enabled
        currentPrefs()->rearm_drives_script[0] = '\0';
        on_reneable_drives_activate(nullptr, nullptr);
    }

    static void changeToolInJogMode() {
        jogtest::JogOperator jogger({[] {
            jogtest::setActive("tool2_radiobutton");
            gtk_button_clicked(GTK_BUTTON(jogtest::jogWidget("change_tool_button")));
        }});
        clickJogButton();
        EXPECT_EQ(jogger.stepsRun(), 1u);
    }

    static void changeToolFromToolbox() {
        currentPrefs()->use_toolbox = true;
        currentPrefs()->tool_changing = true;
        testsupport::FakeScriptRunner toolPrograms;
        const std::shared_ptr<ToolBoxTable> previous = currentToolbox();
        setCurrentToolbox(std::make_shared<ToolBoxTable>());
        GtkWidget* dialog = create_toolbox_dialog();
        g_toolbox_dialog = dialog;
        buildToolboxTableRows();
        fillToolboxDialog();
        gtk_widget_show(dialog);
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(lookup_widget(dialog, "tool2_togglebutton")), TRUE);
        gtk_button_clicked(GTK_BUTTON(lookup_widget(dialog, "ok_button")));
        EXPECT_FALSE(toolPrograms.runs.empty()) << "the tool was changed";
        g_toolbox_dialog = nullptr;
        gtk_widget_destroy(dialog);
        setCurrentToolbox(previous);
    }

    static void escapeFromMaterial() {
        setCurrentJob(manualtest::programJob(3, 4, 0));
        activate("escape_from_material");
    }

    // Homed again, the stop cleared as the window's idle check clears it, then a run from elsewhere.
    static void runCleanAt(WorkStopAsker& machine, double x) {
        machine.mustHome = false;
        EXPECT_TRUE(machine.checkHardware());
        machine.setMachinePosition(atX(x));
        machine.setRunning(true);
        EXPECT_FALSE(machine.checkStop(false)) << "the next run reads no stop";
        machine.setRunning(false);
    }
};

struct WindowWork {
    const char* name;
    const char* askedIn;  // the controller call of the work during which the client asks
    std::function<void()> run;
};

TEST_F(StopsDuringWorkGui, AStopAskedDuringTheWindowsOwnWorkIsSettledByItAndTheNextRunEndsClean) {
    const WindowWork works[] = {
        {"re-enabling the bus drives", "reenableDrives", reenableBusDrives},
        {"the tool change in jog mode", "moveToPoint", changeToolInJogMode},
        {"the toolbox's tool change", "selectTool", changeToolFromToolbox},
        {"the escape from the material", "moveToPoint", escapeFromMaterial},
    };
    for (const WindowWork& work : works) {
        SCOPED_TRACE(work.name);
        testsupport::ScopedPrefs prefs;
        WorkStopAsker machine(work.askedIn);
        machine.mustHome = false;
        machine.setMachinePosition(atX(kStoodAtX));
        const InstalledController installed(machine);
        DrivePromptAnswerer operatorAnswers(false);

        work.run();

        ASSERT_TRUE(machine.asked()) << "the work never made its " << work.askedIn;
        EXPECT_TRUE(machine.markedWhenAsked()) << "the client found the machine worked";
        EXPECT_FALSE(machine.emergencyRequested) << "settled as the work let the machine go";
        EXPECT_TRUE(machine.mustHome);
        EXPECT_EQ(machine.resumePoint.x, kStoodAtX) << "recorded where the machine stood";

        runCleanAt(machine, kNextRunAtX);
        EXPECT_FALSE(machine.mustHome) << "the clean run's end forces no homing";
        EXPECT_EQ(machine.resumePoint.x, kStoodAtX) << "and keeps the stop's point";
    }
}

constexpr double kMoveLength = 50;  // mm along X
constexpr double kMoveSpeed = 100;  // mm/s: half a second when nothing stops it
constexpr double kOneStopTest = 1;  // mm, far more than a tick travels at that speed

// A worker of the test's own, as the program's workers begin: it holds the machine for work, waits
// there until the test lets it go, then marks the machine running and moves along X.
class HeldWorker {
  public:
    HeldWorker() : thread_([this] { run(); }) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return reported_; });
    }
    ~HeldWorker() { finish(); }
    HeldWorker(const HeldWorker&) = delete;
    HeldWorker& operator=(const HeldWorker&) = delete;

    bool held() const { return held_; }
    // Lets the worker mark running and move; returns X where its move ended, once it let go.
    double finish() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            released_ = true;
            changed_.notify_all();
        }
        if (thread_.joinable()) {
            thread_.join();
        }
        return reachedX_;
    }

  private:
    void run() {
        const ControllerUse machine(ControllerHold::kWork);
        std::unique_lock<std::mutex> lock(mutex_);
        held_ = bool(machine);
        reported_ = true;
        changed_.notify_all();
        EXPECT_TRUE(changed_.wait_for(lock, std::chrono::seconds(testsupport::kWatchdogSeconds),
                                      [this] { return released_; }));
        lock.unlock();
        if (machine) {
            move(*machine.get());
        }
    }
    void move(QorControl& controller) {
        controller.setRunning(true);
        controller.moveTo({kMoveLength, 0, 0}, kMoveSpeed);
        controller.setRunning(false);
        PathPoint reached = restingPathPoint();
        reachedX_ = controller.getPosition(reached).x;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    bool reported_ = false;
    bool held_ = false;
    bool released_ = false;
    double reachedX_ = 0;
    std::thread thread_;
};

class StopsDuringWorkHeldGui : public windowtest::WatchedWindowTest {
  protected:
    static void pressEmergency() {
        gtk_menu_item_activate(GTK_MENU_ITEM(lookup_widget(g_main_window, "emergency_stop")));
    }
};

// Taken for idle, the window would switch the drives off from its own thread beside the worker, raise
// no stop, and the worker's move would run its whole length.
TEST_F(StopsDuringWorkHeldGui, EmergencyBesideAWorkerYetToMarkRunningStopsTheWorkersMove) {
    ctrltest::WatchedMachine machine;
    HeldWorker worker;
    ASSERT_TRUE(worker.held());

    pressEmergency();

    EXPECT_TRUE(g_controller->stopRequested);
    EXPECT_TRUE(g_controller->emergencyRequested) << "left for the worker's thread to perform";
    const double reached = worker.finish();
    EXPECT_LT(reached, kOneStopTest) << "of " << kMoveLength << " mm: the move ends at its first stop test";
    EXPECT_FALSE(g_controller->emergencyRequested) << "settled by the worker";
    EXPECT_TRUE(g_controller->mustHome);
}

}  // namespace
