// The tool warehouse's change (its OK) and the jog dialog's head tool change move the machine on a
// worker, on a Null Driver that notes the threads touching it: the GTK thread sends no motion, the
// main loop turns during the move, and the window's Emergency pressed then (from an idle callback the
// move's tick posts, the move held there until the callback has run) ends the move at the tick in
// flight, homing forced and the resume point recorded by the thread that moved. As the warehouse's
// load program ends, the window's refresh runs beside the worker, which then writes the warehouse's
// bookkeeping that the refresh reads.
#include "tests/commands/drive_prompt_answerer.h"
#include "tests/commands/jog_mode_fixture.h"
#include "tests/commands/watched_window_fixture.h"

#include "app/refresh_timer_steps.h"
#include "commands/tool_warehouse_dialog.h"
#include "config/toolbox_current.h"
#include "dialogs/toolbox_dialog.h"
#include "tests/remote/watched_machine.h"
#include "tests/support/control/fake_script_runner.h"
#include "tests/support/gui/gtk_step_beside.h"
#include "tests/support/temp_dir.h"
#include "tests/support/watchdog.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using testsupport::Touch;
using testsupport::TouchRecord;

constexpr double kChangeToX = 40;    // mm: the change's move from X 0
constexpr double kChangeSpeed = 50;  // mm/s: most of a second when nothing stops it
constexpr int kNewHeadTool = 2;

// Presses the main window's Emergency during the change's move: at the first tick the row's
// predicate accepts, on the thread that moves, an idle callback is posted to the GTK thread and the
// move waits there until it has run. A move on the GTK thread itself cannot wait for it: the callback
// then runs once the move is over.
class EmergencyDuringTheMove {
  public:
    EmergencyDuringTheMove(testsupport::ThreadWatchDriver& driver, std::function<bool()> changeMoves)
        : changeMoves_(std::move(changeMoves)), gtkThread_(std::this_thread::get_id()) {
        driver.onMotionTick([this](size_t tick) { atTick(tick); });
    }
    ~EmergencyDuringTheMove() {
        if (idle_ && !pressed_) {
            g_source_remove(idle_);
        }
    }
    EmergencyDuringTheMove(const EmergencyDuringTheMove&) = delete;
    EmergencyDuringTheMove& operator=(const EmergencyDuringTheMove&) = delete;

    // Pressed while the moving thread waited inside its move.
    bool pressedDuringTheMove() const { return pressedDuringTheMove_; }
    // The tick in flight when it was pressed (0: never).
    size_t tickInFlight() const { return tickInFlight_; }

  private:
    void atTick(size_t tick) {
        if (tickInFlight_ || !changeMoves_()) {
            return;
        }
        tickInFlight_ = tick;
        const bool canWait = std::this_thread::get_id() != gtkThread_;
        std::unique_lock<std::mutex> lock(mutex_);
        waiting_ = canWait;
        // At the timers' priority: an idle one would wait behind the answerer's timer, always due.
        idle_ = g_idle_add_full(G_PRIORITY_DEFAULT, press, this, nullptr);
        if (canWait) {
            EXPECT_TRUE(changed_.wait_for(lock, std::chrono::seconds(testsupport::kWatchdogSeconds),
                                          [this] { return pressed_; }));
        }
        waiting_ = false;
    }
    static gboolean press(gpointer data) {
        auto* self = static_cast<EmergencyDuringTheMove*>(data);
        gtk_menu_item_activate(GTK_MENU_ITEM(lookup_widget(g_main_window, "emergency_stop")));
        std::lock_guard<std::mutex> lock(self->mutex_);
        self->pressedDuringTheMove_ = self->waiting_;
        self->pressed_ = true;
        self->changed_.notify_all();
        return FALSE;
    }

    std::function<bool()> changeMoves_;
    std::thread::id gtkThread_;
    size_t tickInFlight_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    guint idle_ = 0;
    bool waiting_ = false;
    bool pressed_ = false;
    bool pressedDuringTheMove_ = false;
};

class ToolChangeWorkerGui : public windowtest::WatchedWindowTest {
  protected:
    void SetUp() override {
        WatchedWindowTest::SetUp();
        testsupport::ensureWorkerLauncher();
    }

    // A tool toggled in the warehouse dialog and OK: its load program takes head tool 1 and moves X.
    static void changeFromTheWarehouse() {
        currentPrefs()->use_toolbox = true;
        currentPrefs()->tool_changing = true;
        testsupport::FakeScriptRunner loadProgram;
        bool refreshedBeside = false;
        loadProgram.during = [&refreshedBeside](QorControl& c) {
            c.selectTool(1, false);
            c.moveTo({kChangeToX, 0, 0}, kChangeSpeed);
            // The refresh's step for a machine at work: with a head tool, the tool entry looks up the
            // warehouse tool on it in the table the worker goes on to write.
            refreshedBeside = testsupport::runGtkStepBeside([] { refreshBusy(*g_controller); });
        };
        const std::shared_ptr<ToolBoxTable> previous = currentToolbox();
        setCurrentToolbox(std::make_shared<ToolBoxTable>());
        g_toolbox_dialog = create_toolbox_dialog();
        buildToolboxTableRows();
        fillToolboxDialog();
        gtk_widget_show(g_toolbox_dialog);
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(lookup_widget(g_toolbox_dialog, "tool3_togglebutton")),
                                     TRUE);
        gtk_button_clicked(GTK_BUTTON(lookup_widget(g_toolbox_dialog, "ok_button")));
        EXPECT_EQ(loadProgram.runs.size(), 1u) << "the tool's load program ran";
        EXPECT_TRUE(refreshedBeside) << "the window refreshed as the program ended";
        gtk_widget_destroy(g_toolbox_dialog);
        g_toolbox_dialog = nullptr;
        setCurrentToolbox(previous);
    }

    // In jog mode, head tool 2 chosen and Change Tool: the head moves into the limits' X.
    static void changeTheHeadTool() {
        currentPrefs()->limit_min.x = kChangeToX;
        currentPrefs()->manual_speed = kChangeSpeed * 4;
        jogtest::JogOperator jogger({[] {
            jogtest::setActive("tool2_radiobutton");
            gtk_button_clicked(GTK_BUTTON(jogtest::jogWidget("change_tool_button")));
        }});
        gtk_menu_item_activate(GTK_MENU_ITEM(lookup_widget(g_main_window, "manual_jog")));
        EXPECT_EQ(jogger.stepsRun(), 1u);
    }

    testsupport::TempDir profile_;
    testsupport::ScopedEnv profileEnv_{"USERPROFILE", profile_.path()};
};

struct ToolChange {
    const char* name;
    std::function<void()> run;
    std::function<bool()> changeMoves;  // on the moving thread: this tick is the change's
};

bool motionOf(const TouchRecord& touch) {
    return touch.what == Touch::kMotion;
}

TEST_F(ToolChangeWorkerGui, TheChangeMovesOnAWorkerWhileTheWindowTurnsAndItsEmergencyEndsTheMove) {
    const ToolChange changes[] = {
        {"the warehouse's change", changeFromTheWarehouse, [] { return true; }},
        // The jog worker's own ticks (filling and ending its window) come before the new tool.
        {"the head tool change", changeTheHeadTool, [] { return g_controller->currentTool == kNewHeadTool; }},
    };
    for (const ToolChange& change : changes) {
        SCOPED_TRACE(change.name);
        ctrltest::WatchedMachine machine;
        EmergencyDuringTheMove emergency(machine.driver(), change.changeMoves);
        testsupport::DrivePromptAnswerer operatorAnswers(false);

        change.run();
        testsupport::joinLastWorker();

        ASSERT_NE(emergency.tickInFlight(), 0u) << "the change never moved while working the machine";
        const std::vector<TouchRecord> touches = machine.driver().touches();
        const std::vector<TouchRecord> byGtk = testsupport::touchesBy(touches, std::this_thread::get_id());
        EXPECT_EQ(std::count_if(byGtk.begin(), byGtk.end(), motionOf), 0) << "motion sent by the GTK thread";
        EXPECT_TRUE(emergency.pressedDuringTheMove()) << "the main loop turned during the move";
        EXPECT_EQ(machine.driver().motionTicks(), emergency.tickInFlight())
            << "no tick after the one in flight";
        EXPECT_TRUE(g_controller->mustHome);
        EXPECT_FALSE(g_controller->emergencyRequested) << "settled by the thread that moved";
        EXPECT_NE(g_controller->resumePoint.n, 0) << "the resume point recorded";
    }
}

}  // namespace
