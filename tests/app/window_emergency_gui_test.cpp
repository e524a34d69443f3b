// The window's Emergency whatever window of the program holds the input while the machine works: F4
// and a click on the toolbar's Emergency button, sent through the X server by xdotool (XTest) while a
// "please wait" notice, the Jog dialog or the Top dialog is up. The real main window under Xvfb over the
// bus-drive controller on the simulated machine (named as a QorBUS-UDP driver, in simulated time); the work
// is held at a fixed tick of its own until the window has taken the gesture, so no timing decides where.
#include "app/controller_not_ready.h"
#include "app/main_menu.h"
#include "app/message_window.h"
#include "app/refresh_timer.h"
#include "app/refresh_timer_state.h"
#include "app/widget_lookup.h"
#include "app/worker_threads.h"
#include "commands/drive_recovery_state.h"
#include "commands/exec_time_estimate.h"
#include "commands/job_execution.h"
#include "commands/jog_mode.h"
#include "commands/worker_handoff.h"
#include "config/prefs_paths.h"
#include "config/qorcontrol_prefs.h"
#include "config/toolbox_current.h"
#include "control/controller.h"
#include "control/plc_callbacks.h"
#include "dialogs/dialog_registry.h"
#include "jobs/job.h"
#include "tests/app/program_on_screen.h"
#include "tests/commands/watched_window_fixture.h"
#include "tests/support/commands/command_harness.h"
#include "tests/support/commands/prompt_robot.h"
#include "tests/support/control/fake_script_runner.h"
#include "tests/support/control/feed_harness.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/dialogs/dialog_dump.h"
#include "tests/support/dialogs/event_senders.h"
#include "tests/support/gui/main_loop.h"
#include "tests/support/gui/private_x_server.h"
#include "tests/support/gui/typed_keys.h"
#include "tests/support/program/recording_controller.h"
#include "tests/support/temp_dir.h"
#include "tests/support/watchdog.h"

#include <gdk/gdkx.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Named, not anonymous: the folder's test files share translation units.
namespace windowemergency {

constexpr size_t kGestureTick = 40;  // the tick of the work at which the operator reaches for the Emergency
// Only a window that never takes the gesture meets this bound: on a loaded machine the window manager's
// redraws of the warehouse table alone can hold the window's thread for seconds before it.
constexpr int kTakenWithinMs = testsupport::kWatchdogSeconds * 1000;
constexpr int kOperatorRoundMs = 5;

bool moves(const std::vector<int>& tick) {
    for (int value : tick) {
        if (value != 0) {
            return true;
        }
    }
    return false;
}

// The ticks from the first one on that moved an axis.
size_t movingTicks(const std::vector<std::vector<int>>& ticks, size_t first = 0) {
    size_t count = 0;
    for (size_t i = first; i < ticks.size(); ++i) {
        count += moves(ticks[i]) ? 1 : 0;
    }
    return count;
}

// Holds a working thread until the stop is raised or the GTK thread lets it go (or the bound passes:
// then it raises the stop itself, so that a window that never took the gesture still ends the work).
class WorkHold {
  public:
    explicit WorkHold(QorControl& controller) : controller_(controller) {}

    // On the working thread: true when let go.
    bool hold() {
        std::unique_lock<std::mutex> lock(mutex_);
        held_ = true;
        changed_.wait_for(lock, std::chrono::milliseconds(kTakenWithinMs),
                          [this] { return controller_.stopRequested.load() || letGo_; });
        taken_ = controller_.stopRequested.load();
        held_ = false;
        const bool letGo = letGo_;
        lock.unlock();
        if (!taken_ && !letGo) {
            controller_.emergencyStop();
        }
        return letGo;
    }
    // The GTK thread, each operator round: the stop may have come.
    void look() { changed_.notify_all(); }
    // The GTK thread: the work goes on without a stop.
    void letGo() {
        std::lock_guard<std::mutex> lock(mutex_);
        letGo_ = true;
        changed_.notify_all();
    }

    bool held() {
        std::lock_guard<std::mutex> lock(mutex_);
        return held_;
    }
    // The hold ended on the stop.
    bool taken() {
        std::lock_guard<std::mutex> lock(mutex_);
        return taken_;
    }

  protected:
    QorControl& controller_;

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool taken_ = false;
    bool letGo_ = false;
};

// Holds the working thread at the work's kGestureTick-th moving tick.
class GestureTick : public WorkHold {
  public:
    static constexpr size_t kGoneOnTick = 3 * kGestureTick;

    using WorkHold::WorkHold;

    // On the working thread, after each tick the machine took.
    void onTick(const std::vector<std::vector<int>>& ticks) {
        if (!moves(ticks.back())) {
            return;
        }
        if (++moving_ == kGoneOnTick) {
            controller_.emergencyStop();  // a work let go went on past any brake: enough seen
        }
        if (moving_ != kGestureTick) {
            return;
        }
        heldAt_ = ticks.size();
        hold();
    }
    // Where the working thread was held: the ticks it had pushed.
    size_t heldAt() const { return heldAt_; }

  private:
    size_t moving_ = 0;
    size_t heldAt_ = 0;
};

// The operator's Emergency, the operator's close of the notice, or the program hiding the notice.
enum class Gesture { Key, Click, Close, ProgramHides };

using testsupport::typeInto;
using testsupport::windowManaged;

// The close box: openbox's own key for it, or GTK's close request where no window manager runs.
bool closeWindow(GtkWidget* window) {
    if (windowManaged(window)) {
        return typeInto(window, "key alt+F4");
    }
    testsupport::sendDelete(window);
    return true;
}

// A tool item's button, in root-window pixels.
GdkRectangle toolItemBox(GtkWidget* item) {
    GtkWidget* button = gtk_bin_get_child(GTK_BIN(item));
    int x = 0, y = 0;
    gdk_window_get_origin(button->window, &x, &y);
    const GtkAllocation& box = button->allocation;
    return {x + box.x, y + box.y, box.width, box.height};
}

std::string placeText(int x, int y) {
    return std::to_string(x) + " " + std::to_string(y);
}

GdkRectangle emergencyButtonBox() {
    return toolItemBox(lookup_widget(g_main_window, "emergency_button"));
}

// A tool item's middle.
std::string toolItemPlace(GtkWidget* item) {
    const GdkRectangle box = toolItemBox(item);
    return placeText(box.x + box.width / 2, box.y + box.height / 2);
}

bool coversEmergencyButton(GtkWidget* window) {
    GdkRectangle frame;
    gdk_window_get_frame_extents(window->window, &frame);
    const GdkRectangle button = emergencyButtonBox();
    return gdk_rectangle_intersect(&frame, &button, nullptr);
}

// As the operator puts a window that hides the button out of its way: a window manager maximises a
// window larger than the screen, so it is made smaller first, then moved below the button.
bool uncoverEmergencyButton(GtkWidget* window) {
    if (!window || !window->window || !coversEmergencyButton(window)) {
        return true;
    }
    const GdkRectangle button = emergencyButtonBox();
    GdkScreen* screen = gtk_widget_get_screen(window);
    gtk_window_unmaximize(GTK_WINDOW(window));
    gtk_window_resize(GTK_WINDOW(window), gdk_screen_get_width(screen) / 2,
                      gdk_screen_get_height(screen) / 2);
    gtk_window_move(GTK_WINDOW(window), 0, button.y + button.height + 1);
    return testsupport::pumpUntil([window] { return !coversEmergencyButton(window); });
}

// Without --sync: xdotool's wait for the pointer to move never ends when it stands on the button
// already, as the row before left it.
bool reachForEmergency(Gesture gesture, GtkWidget* focused) {
    if (gesture == Gesture::Key) {
        return typeInto(focused, "key F4");
    }
    if (gesture == Gesture::Close) {
        return closeWindow(focused);
    }
    if (gesture == Gesture::ProgramHides) {
        hideMessage();
        return true;
    }
    return uncoverEmergencyButton(focused) &&
           qortest::xdotool("mousemove " + toolItemPlace(lookup_widget(g_main_window, "emergency_button")) +
                            " click 1");
}

// The moving ticks a stop may still bring after the held one. A homing or a jog tests the stop at
// every tick: the tick in flight. A path move's stop brakes to the stop speed first (the planner's
// ramp, which the path tests check); from the speed the work reached at the held tick, that brake is
// never longer than the way up to it.
constexpr size_t kInFlight = 1;
constexpr size_t kBrake = kGestureTick;

// One work of the window, up to the window that holds the input while it moves. Rows differ only in
// these.
struct WindowWork {
    const char* name;
    std::function<void()> start;         // runs the command; returns once its work has ended
    std::function<bool()> ready;         // the work is up for the operator's step (none: at once)
    std::function<void()> step;          // what the operator does then (none: nothing)
    std::function<GtkWidget*()> window;  // the window that has the input
    std::function<void()> letGo;         // once the stop is raised: what the operator lets go (none: nothing)
    size_t stopTicks;                    // kInFlight or kBrake
    const char* shot;                    // the screenshot saved once F4 was taken, the work still held there
    testsupport::FeedHarness::Adjust machine = nullptr;   // the machine's preferences
    std::vector<testsupport::PromptStep> prompts = {};    // the command's questions, answered before
    std::vector<testsupport::PromptStep> afterStop = {};  // what the command tells of the stop, answered
};

// The work held while the program hid its notice: let go at the wait's first look at the notice since.
GestureTick* g_held_for_look = nullptr;

void letGoAfterLook() {
    if (g_held_for_look) {
        g_held_for_look->letGo();
        g_held_for_look = nullptr;
    }
}

// The operator inside the command's own loop: the work's step, then the gesture while the work is
// held. A work that never comes up for the gesture is stopped by the operator itself, so the command
// returns and the row fails instead of hanging.
class Operator {
  public:
    Operator(const WindowWork& work, Gesture gesture, GestureTick& tick, QorControl& controller)
        : robot_(work.prompts.empty() ? nullptr : std::make_unique<testsupport::PromptRobot>(work.prompts)),
          work_(work),
          gesture_(gesture),
          tick_(tick),
          controller_(controller),
          source_(g_timeout_add(kOperatorRoundMs, round, this)) {
        installMessageLookHook(letGoAfterLook);
    }
    ~Operator() {
        installMessageLookHook(nullptr);
        g_held_for_look = nullptr;
        g_source_remove(source_);
    }
    Operator(const Operator&) = delete;
    Operator& operator=(const Operator&) = delete;

    bool sent() const { return sent_; }

  private:
    static gboolean round(gpointer data) {
        static_cast<Operator*>(data)->play();
        return TRUE;
    }
    void play() {
        if (robot_ && robot_->done()) {
            robot_.reset();  // the "please wait" notice that follows is the gesture's
        }
        if (reached_ && !stopSeen_ && controller_.stopRequested) {
            stopSeen_ = true;
            if (gesture_ == Gesture::Key) {
                qortest::saveScreenshot(gdk_display_get_default(), work_.shot);
            }
            if (work_.letGo) {
                work_.letGo();
            }
            if (!work_.afterStop.empty()) {
                robot_ = std::make_unique<testsupport::PromptRobot>(work_.afterStop);
            }
        }
        tick_.look();
        if (!stepped_ && (!work_.ready || work_.ready())) {
            stepped_ = true;
            if (work_.step) {
                work_.step();
            }
        }
        if (!reached_ && tick_.held()) {
            reached_ = true;
            sent_ = reachForEmergency(gesture_, work_.window());
            if (gesture_ == Gesture::ProgramHides) {
                g_held_for_look = &tick_;
            }
        }
        if (!reached_ && watch_.seconds() > testsupport::kWatchdogSeconds) {
            reached_ = true;
            controller_.emergencyStop();
        }
    }

    std::unique_ptr<testsupport::PromptRobot> robot_;
    const WindowWork& work_;
    Gesture gesture_;
    GestureTick& tick_;
    QorControl& controller_;
    bool stepped_ = false;
    bool stopSeen_ = false;
    bool reached_ = false;
    bool sent_ = false;
    const testsupport::Stopwatch watch_;
    guint source_;
};

void activate(const char* action) {
    gtk_action_activate(gtk_action_group_get_action(mainWindowActions(g_main_window), action));
}

GtkWidget* messageWindow() {
    return g_message_dialog;
}

const WindowWork kHoming{"the homing's notice",
                         [] { activate("on_move_home_activate"); },
                         nullptr,
                         nullptr,
                         messageWindow,
                         nullptr,
                         kInFlight,
                         "window_emergency_homing_notice.png"};

// A table of a metre square.
void roomyMachine(QorControlPrefs& p) {
    p.limit_min = {0, 0, -50};
    p.limit_max = {1000, 1000, 50};
    p.home_pos = {10, 20, 30};
}

void tableMachine(QorControlPrefs& p) {
    roomyMachine(p);
    p.enable_mode_3d = true;
    p.auto_z_control = true;
    p.auto_z_clearance = 10;
}

const testsupport::PromptStep kTablePrompt{"value_dialog", testsupport::PromptAnswer::Enter};
const WindowWork kDrilling{"table maintenance's notice",
                           [] { activate("on_drill_cutting_table_activate"); },
                           nullptr,
                           nullptr,
                           messageWindow,
                           nullptr,
                           kBrake,
                           "window_emergency_table_notice.png",
                           tableMachine,
                           std::vector<testsupport::PromptStep>(5, kTablePrompt)};

GtkWidget* jogDialog() {
    return g_jog_dialog;
}

// The dialog up and its worker jogging. Not GTK's toplevel focus: the dialog's own focus handler
// keeps the window from noting it, so it never comes.
bool jogUp() {
    return g_jog_dialog && GTK_WIDGET_VISIBLE(g_jog_dialog) && isWorkerStarted();
}

const WindowWork kHeldJog{"a held jog in the Jog dialog",
                          [] { activate("on_manual_jog_activate"); },
                          jogUp,
                          [] { typeInto(g_jog_dialog, "keydown Right"); },
                          jogDialog,
                          [] { qortest::xdotool("keyup Right"); },
                          kInFlight,
                          "window_emergency_jog_dialog.png",
                          nullptr,
                          {},
                          {{"message_dialog", testsupport::PromptAnswer::Ok}}};

GtkWidget* topDialog() {
    return g_top_dialog;
}

bool topUp() {
    return g_top_dialog && GTK_WIDGET_VISIBLE(g_top_dialog);
}

// The Top dialog's first program, in a profile folder of its own: a long cut along X. The dialog
// opened, the command returns once the job the operator starts there has run.
void runTopProgram() {
    const testsupport::TempDir profile;
    const testsupport::ScopedEnv profileEnv("USERPROFILE", profile.path());
    const std::string program = topProgramPath(1);
    std::filesystem::create_directories(std::filesystem::path(program).parent_path());
    testsupport::writeFile(program, "G21 G90\nT1\nG1 Z-1 F300\nG1 X400 F3000\nM30\n");
    const WorkerTicket job{g_worker_runs.load()};
    activate("on_top_button_clicked");
    EXPECT_TRUE(testsupport::pumpUntil([&job] { return workerEnded(job); }));
}

const WindowWork kTopJob{"a job started from the Top dialog",
                         runTopProgram,
                         topUp,
                         [] { typeInto(g_top_dialog, "key slash Return"); },
                         topDialog,
                         [] { gtk_widget_hide(g_top_dialog); },
                         kBrake,
                         "window_emergency_top_dialog.png",
                         roomyMachine};

GtkWidget* warehouseDialog() {
    return g_toolbox_dialog;
}

bool warehouseUp() {
    return g_toolbox_dialog && GTK_WIDGET_VISIBLE(g_toolbox_dialog);
}

// From a source of its own: OK runs the change's wait, inside which the operator's rounds must go on.
gboolean acceptWithThirdTool(gpointer) {
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(lookup_widget(g_toolbox_dialog, "tool3_togglebutton")),
                                 TRUE);
    gtk_button_clicked(GTK_BUTTON(lookup_widget(g_toolbox_dialog, "ok_button")));
    return FALSE;
}

// The warehouse opened from the menu, a tool toggled and OK: its load program (a stand-in moving X
// 150 mm at 50 mm/s, a path move) changes the tool. The command returns once the dialog is closed.
void changeFromTheWarehouse() {
    const testsupport::TempDir profile;
    const testsupport::ScopedEnv profileEnv("USERPROFILE", profile.path());
    currentPrefs()->use_toolbox = true;
    currentPrefs()->tool_changing = true;
    testsupport::FakeScriptRunner loadProgram;
    loadProgram.during = [](QorControl& c) { c.moveTo({150, 0, 0}, 50); };
    const std::shared_ptr<ToolBoxTable> previous = currentToolbox();
    setCurrentToolbox(std::make_shared<ToolBoxTable>());
    activate("on_tool_warehouse_setup_activate");
    setCurrentToolbox(previous);
    currentPrefs()->use_toolbox = false;
    currentPrefs()->tool_changing = false;
}

const WindowWork kWarehouseChange{"a tool change from the warehouse",
                                  changeFromTheWarehouse,
                                  warehouseUp,
                                  [] { g_idle_add(acceptWithThirdTool, nullptr); },
                                  warehouseDialog,
                                  nullptr,
                                  kBrake,
                                  "window_emergency_warehouse.png",
                                  roomyMachine};

constexpr int kGantrySlaveDrive = 7;    // a drive no axis uses
constexpr int kGantryOutOfLine = 2000;  // steps: the realignment's ramp takes about a hundred ticks
constexpr int kQorBusUdpDriver = 4;     // the only driver whose drives are re-enabled

// A QorBUS-UDP machine whose drives keep their reference; no rearm script.
void referencedBusMachine(QorControlPrefs& p) {
    p.driver_type = kQorBusUdpDriver;
    p.rearm_drives_script[0] = '\0';
    p.x_home_encoder_offset = 0;
    p.y_home_encoder_offset = 0;
    p.z_home_encoder_offset = 0;
}

// ... with a gantry slave under X.
void referencedGantryMachine(QorControlPrefs& p) {
    referencedBusMachine(p);
    p.enable_gantry = true;
    p.gantry_master_axis = 'X';
    p.uv_drive = kGantrySlaveDrive;
    p.uv_home_encoder_offset = 0;
}

// The slave stands out of line with X, so the re-enable realigns it tick by tick.
void reenableOutOfLineGantry() {
    auto& machine = dynamic_cast<testsupport::SimMachineDriver&>(*g_controller->driver);
    machine.setDrivePosition(kGantrySlaveDrive, -kGantryOutOfLine);
    activate("on_reneable_drives_activate");
}

const WindowWork kReenable{"the re-enable's notice",
                           reenableOutOfLineGantry,
                           nullptr,
                           nullptr,
                           messageWindow,
                           nullptr,
                           kInFlight,
                           "window_emergency_reenable_notice.png",
                           referencedGantryMachine,
                           {},
                           {{"message_dialog", testsupport::PromptAnswer::Ok}}};

using testsupport::kScreens;
using testsupport::Screen;
using testsupport::screenName;

// The windows a row opens, made on the display they were first shown on.
std::vector<GtkWidget**> rowWindows() {
    return {&g_message_dialog, &g_jog_dialog, &g_top_dialog, &g_toolbox_dialog};
}

class WindowEmergencyGui : public windowtest::WindowWorkTest {
  protected:
    void clearRow() override {
        if (g_jog_dialog) {
            gtk_widget_hide(g_jog_dialog);
        }
    }

    // The main window shown anew on the screen's display (the bare one is SetUp's); false when it could
    // not be.
    bool onScreen(Screen screen) { return showWithToolbarsOn(screen, rowWindows()); }

    testsupport::ScopedPrefs prefs_;  // the window's, until a machine brings its own

    // The work run with the gesture at its tick on a machine of its own; the machine afterwards.
    struct Outcome {
        bool sent = false;
        bool taken = false;
        size_t ticksAfter = 0;  // moving ticks after the gesture's
        bool mustHome = false;
    };
    static Outcome runWithGesture(const WindowWork& work, Gesture gesture) {
        testsupport::FeedHarness harness(testsupport::HarnessMachine::Bus, work.machine);
        QorControlFeed& controller = harness.controller();
        controller.mustHome = false;
        GestureTick tick(controller);
        testsupport::SimMachineDriver& machine = *harness.machine();
        machine.setTickHook([&tick, &machine](size_t) { tick.onTick(machine.ticks()); });
        g_controller = &controller;
        Outcome outcome;
        {
            const Operator player(work, gesture, tick, controller);
            work.start();
            testsupport::joinLastWorker();
            outcome.sent = player.sent();
        }
        g_controller = nullptr;
        outcome.taken = tick.taken();
        outcome.ticksAfter = movingTicks(machine.ticks(), tick.heldAt());
        outcome.mustHome = controller.mustHome;
        return outcome;
    }
};

TEST_F(WindowEmergencyGui, TheEmergencyByKeyOrButtonStopsTheWorkWhateverWindowHoldsTheInput) {
    const WindowWork* works[] = {&kHoming, &kDrilling, &kHeldJog, &kTopJob, &kWarehouseChange, &kReenable};
    for (Screen screen : kScreens) {
        ASSERT_TRUE(onScreen(screen)) << screenName(screen);
        for (const WindowWork* work : works) {
            for (Gesture gesture : {Gesture::Key, Gesture::Click}) {
                SCOPED_TRACE(std::string(screenName(screen)) + ", " + work->name +
                             (gesture == Gesture::Key ? ", F4" : ", the button"));
                const Outcome outcome = runWithGesture(*work, gesture);
                ASSERT_TRUE(outcome.sent) << "xdotool sent the gesture";
                EXPECT_TRUE(outcome.taken) << "the window raised the stop for the working thread";
                EXPECT_LE(outcome.ticksAfter, work->stopTicks) << "after the stop";
                EXPECT_TRUE(outcome.mustHome);
            }
        }
    }
}

constexpr double kMoveLength = 200;  // mm along X
constexpr double kMoveSpeed = 100;   // mm/s

// The work a worker the window hands off does once it holds the machine: a move, or a homing, which
// recovers from a stop asked before its work was accepted but must end at one asked since the post.
struct HandedWork {
    const char* name;
    void (*work)(QorControl&);
};

constexpr size_t kGiveUpTicks = 100;

const HandedWork kHandedWorks[] = {
    {"a move",
     [](QorControl& c) {
         c.moveTo({kMoveLength, 0, 0}, kMoveSpeed);
     }},
    {"a homing", [](QorControl& c) { c.homeAll(); }},
};

// A worker as the window hands one off, held before it takes the machine until the stop is raised
// (or the bound passes), then doing its work through the worker protocol.
void* heldWorkerThread(void* handed) {
    QorControl* controller = g_controller;
    const testsupport::Stopwatch watch;
    while (!controller->stopRequested && watch.seconds() * 1000 < kTakenWithinMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    runWorker(WorkerOptions{}, static_cast<const HandedWork*>(handed)->work);
    return nullptr;
}

bool drivesSwitchedOff(const testsupport::SimMachineDriver& machine) {
    for (const testsupport::RecordedCall& call : machine.calls()) {
        if (call.call == testsupport::DriverCall::EnableDrives && call.value == 0) {
            return true;
        }
    }
    return false;
}

// Once, at the first round of the hand-off's wait: the operator's gesture under the notice.
struct HandoffGesture {
    const char* name;
    void (*make)();
};

gboolean makeGestureOnce(gpointer gesture) {
    static_cast<const HandoffGesture*>(gesture)->make();
    return FALSE;
}

const HandoffGesture kHandoffGestures[] = {
    {"F4", [] { reachForEmergency(Gesture::Key, g_message_dialog); }},
    {"the notice's close request", [] { testsupport::sendDelete(g_message_dialog); }},
};

// Taken for an idle machine, F4 would switch the drives off from the window's thread and raise no
// stop, and a close would find no work: the worker would then take the machine and move.
TEST_F(WindowEmergencyGui, BetweenTheHandOffAndTheWorkersHoldTheEmergencyLeavesTheMachineUnmoved) {
    for (const HandedWork& handed : kHandedWorks) {
        for (const HandoffGesture& gesture : kHandoffGestures) {
            SCOPED_TRACE(std::string(handed.name) + ", " + gesture.name);
            testsupport::FeedHarness harness;
            QorControlFeed& controller = harness.controller();
            controller.mustHome = false;
            testsupport::SimMachineDriver& machine = *harness.machine();
            size_t moved = 0;  // a work that took no stop is ended here, so that it fails and ends quickly
            machine.setTickHook([&](size_t) {
                if (moves(machine.ticks().back()) && ++moved == kGiveUpTicks) {
                    controller.emergencyStop();
                }
            });
            g_controller = &controller;
            showMessage("Moving Home: Please wait.", true, false, true);
            g_timeout_add(kOperatorRoundMs, makeGestureOnce, const_cast<HandoffGesture*>(&gesture));

            EXPECT_EQ(handOffToWorker(heldWorkerThread, const_cast<HandedWork*>(&handed), kHomingWait),
                      HandoffEnd::Done);
            testsupport::joinLastWorker();
            hideMessage();

            g_controller = nullptr;
            EXPECT_TRUE(controller.stopRequested) << "raised for the worker";
            EXPECT_FALSE(drivesSwitchedOff(*harness.machine())) << "not beside the worker";
            EXPECT_EQ(movingTicks(harness.machine()->ticks()), 0u) << "the worker moved nothing";
            EXPECT_TRUE(controller.mustHome);
        }
    }
}

// The notices whose close box stops the work: the program hiding one (as the refresh timer does on an
// empty status text) stops nothing, the operator's close stops the work.
TEST_F(WindowEmergencyGui, OnlyTheOperatorsCloseOfANoticeStopsTheWork) {
    const WindowWork* notices[] = {&kHoming, &kDrilling, &kReenable};
    for (Screen screen : kScreens) {
        ASSERT_TRUE(onScreen(screen)) << screenName(screen);
        for (const WindowWork* work : notices) {
            for (Gesture gesture : {Gesture::Close, Gesture::ProgramHides}) {
                const bool closed = gesture == Gesture::Close;
                SCOPED_TRACE(std::string(screenName(screen)) + ", " + work->name +
                             (closed ? ", the operator's close" : ", hidden by the program"));
                const Outcome outcome = runWithGesture(*work, gesture);
                ASSERT_TRUE(outcome.sent);
                EXPECT_EQ(outcome.taken, closed) << "the stop raised";
                EXPECT_EQ(outcome.ticksAfter <= work->stopTicks, closed)
                    << outcome.ticksAfter << " ticks after";
                EXPECT_TRUE(!closed || outcome.mustHome);
            }
        }
    }
}

constexpr int kStartKeyInput = 3;

// A job of one short cut, ready to start.
std::shared_ptr<Job> shortCutJob() {
    auto job = std::make_shared<Job>();
    const point3d cut[] = {{10, 10, 0}, {20, 10, 0}};
    job->addPolyline(new Polyline(2, cut), 1, 0, 0, 0);
    job->state = kJobReady;
    return job;
}

// The start key as the wait's worker reads it: the worker is held at the wait's first look; let go,
// the key is pressed, and a press reads down for the wait's two debounce reads, then up.
class StartKey : public WorkHold {
  public:
    static constexpr int kDownReads = 2;

    using WorkHold::WorkHold;

    // On the worker's thread.
    bool read() {
        if (!looked_) {
            looked_ = true;
            pressed_ = hold();
        }
        return pressed_ && downReads_++ < kDownReads;
    }

  private:
    bool looked_ = false;
    bool pressed_ = false;
    int downReads_ = 0;
};

// The soft PLC clears its message; the refresh tick then hides the notice, nothing being remembered.
bool hiddenByRefresh() {
    plcSetMessage("");
    onRefreshTimer(nullptr);
    return !GTK_WIDGET_VISIBLE(g_message_dialog);
}

// What the start key's wait came to.
struct KeyWaitOutcome {
    bool sent = false;
    bool looked = false;         // the wait looked at the notice after the program hid it
    bool stopAtLook = false;     // ... and the stop was raised then
    bool waitingAtLook = false;  // ... and the worker still waited for the key
    bool taken = false;          // the stop ended the wait
    bool mustHome = false;
    int jobsPosted = 0;
};

// The operator at the start key's wait: the gesture on the notice once the worker looks at the key.
// After the program's hide, the wait's next look is noted and the key pressed; after a stop, the
// start's word of it is answered.
class KeyWaitOperator {
  public:
    KeyWaitOperator(Gesture gesture, StartKey& key, QorControl& controller)
        : gesture_(gesture),
          key_(key),
          controller_(controller),
          source_(g_timeout_add(kOperatorRoundMs, round, this)) {
        installMessageLookHook(afterLook);
    }
    ~KeyWaitOperator() {
        installMessageLookHook(nullptr);
        hidden_ = nullptr;
        g_source_remove(source_);
    }
    KeyWaitOperator(const KeyWaitOperator&) = delete;
    KeyWaitOperator& operator=(const KeyWaitOperator&) = delete;

    const KeyWaitOutcome& outcome() const { return outcome_; }

  private:
    static gboolean round(gpointer data) {
        static_cast<KeyWaitOperator*>(data)->play();
        return TRUE;
    }
    static void afterLook() {
        if (KeyWaitOperator* player = std::exchange(hidden_, nullptr)) {
            player->outcome_.looked = true;
            player->outcome_.stopAtLook = player->controller_.stopRequested;
            player->outcome_.waitingAtLook = player->key_.held();
            player->key_.letGo();
        }
    }
    void play() {
        key_.look();
        if (controller_.stopRequested && !robot_) {
            robot_ = std::make_unique<testsupport::PromptRobot>(
                std::vector<testsupport::PromptStep>{{"message_dialog", testsupport::PromptAnswer::Ok}});
        }
        if (acted_ || !key_.held()) {
            return;
        }
        acted_ = true;
        if (gesture_ == Gesture::Close) {
            outcome_.sent = closeWindow(g_message_dialog);
            return;
        }
        outcome_.sent = hiddenByRefresh();
        hidden_ = this;
    }

    static KeyWaitOperator* hidden_;  // the wait's next look is this one's to note
    Gesture gesture_;
    StartKey& key_;
    QorControl& controller_;
    bool acted_ = false;
    KeyWaitOutcome outcome_;
    std::unique_ptr<testsupport::PromptRobot> robot_;
    guint source_;
};

KeyWaitOperator* KeyWaitOperator::hidden_ = nullptr;

int g_jobs_posted = 0;

bool countJobPost(ThreadEntry, void*, bool, unsigned*) {
    ++g_jobs_posted;
    return true;
}

void startKeyMachine(QorControlPrefs& p) {
    roomyMachine(p);
    p.start_input = kStartKeyInput;
    p.wait_for_start_input = true;
}

// The start of a short job on a machine whose start key the start waits for, with the gesture on the
// wait's notice; the job's run is only counted.
KeyWaitOutcome startWithGestureAtTheKey(Gesture gesture) {
    testsupport::FeedHarness harness(testsupport::HarnessMachine::Bus, startKeyMachine);
    QorControlFeed& controller = harness.controller();
    controller.mustHome = false;
    StartKey key(controller);
    harness.machine()->addSwitch(kStartKeyInput, 0, [&key](int64_t) { return key.read(); });
    g_controller = &controller;
    g_refresh_seen_runs = g_worker_runs;  // as the running timer has seen every earlier run's end
    setCurrentJob(shortCutJob());
    g_jobs_posted = 0;
    installJobRunPoster(countJobPost);
    KeyWaitOutcome outcome;
    {
        const KeyWaitOperator player(gesture, key, controller);
        activate("on_start_activate");
        testsupport::joinLastWorker();
        outcome = player.outcome();
    }
    installJobRunPoster(nullptr);
    setCurrentJob(nullptr);
    g_controller = nullptr;
    outcome.taken = key.taken();
    outcome.mustHome = controller.mustHome;
    outcome.jobsPosted = g_jobs_posted;
    return outcome;
}

// The start key's wait moves nothing but holds the start: the notice hidden by the refresh tick (the
// soft PLC clearing its message) leaves it waiting, and the key starts the job; the operator's close
// stops the start.
TEST_F(WindowEmergencyGui, OnlyTheOperatorsCloseOfTheStartKeysNoticeStopsTheStart) {
    for (Screen screen : kScreens) {
        ASSERT_TRUE(onScreen(screen)) << screenName(screen);
        for (Gesture gesture : {Gesture::Close, Gesture::ProgramHides}) {
            const bool closed = gesture == Gesture::Close;
            SCOPED_TRACE(std::string(screenName(screen)) +
                         (closed ? ", the operator's close" : ", hidden by the refresh"));
            const KeyWaitOutcome outcome = startWithGestureAtTheKey(gesture);
            ASSERT_TRUE(outcome.sent);
            if (!closed) {
                ASSERT_TRUE(outcome.looked) << "the wait looked at the notice after the hide";
                EXPECT_FALSE(outcome.stopAtLook) << "the stop raised at that look";
                EXPECT_TRUE(outcome.waitingAtLook) << "the worker waiting for the key then";
            }
            EXPECT_EQ(outcome.taken, closed) << "the stop ended the wait";
            EXPECT_EQ(outcome.mustHome, closed);
            EXPECT_EQ(outcome.jobsPosted, closed ? 0 : 1) << "the job started on the key";
        }
    }
}

// The estimate's simulation cuts until it is let go or stopped, so the operator acts while it runs.
std::atomic<bool> g_simulating{false};
std::atomic<bool> g_simulation_let_go{false};

class HeldSimulation : public testsupport::RecordingController {
  public:
    HeldSimulation() {
        mustHome = false;
        tools[1].active = true;
    }
    void movePath(const PointList&, double, double, bool) override { hold(); }
    void moveTo(const point3d&, double) override { hold(); }
    void moveToPoint(const PathPoint&, double) override { hold(); }

  private:
    void hold() {
        g_simulating = true;
        while (!g_simulation_let_go && !stopRequested) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

std::unique_ptr<QorControl> makeHeldSimulation(const QorControlPrefs&) {
    return std::make_unique<HeldSimulation>();
}

size_t callsOf(const testsupport::SimMachineDriver& machine, testsupport::DriverCall which, unsigned number,
               int value) {
    size_t count = 0;
    for (const testsupport::RecordedCall& call : machine.calls()) {
        count += call.call == which && call.number == number && call.value == value ? 1 : 0;
    }
    return count;
}

constexpr unsigned kSpindleOutput = 5;
constexpr int kRollKeyInput = 4;

// What the refresh tick during the estimate has come to on the live machine besides its keys.
enum class RefreshDue { Nothing, Reenable, SwitchOff };

// The live machine's keys while the estimate runs, whether the refresh tick is the one that re-enables
// the drives or switches them off after their idle time, and whether the operator presses F4.
struct EstimateRow {
    const char* name;
    int keyDown;  // the input that reads down; -1: none
    RefreshDue due;
    bool emergency;
};

const EstimateRow kEstimateRows[] = {
    {"the start key up", -1, RefreshDue::Nothing, false},
    {"the start key down", kStartKeyInput, RefreshDue::Nothing, false},
    {"the roll-page key down", kRollKeyInput, RefreshDue::Nothing, false},
    {"the drives' re-enable due", -1, RefreshDue::Reenable, false},
    {"the drives' switch-off due", -1, RefreshDue::SwitchOff, false},
    {"F4", -1, RefreshDue::Nothing, true},
};

constexpr int kReenableTickBefore = 24;  // the refresh's next tick re-enables polled drives

// A QorBUS-UDP machine whose drives keep their reference and which the refresh re-enables by itself.
void reenablingMachine(QorControlPrefs& p) {
    referencedBusMachine(p);
    p.qorbus_auto_reenable_drives = true;
}

// What the live machine saw of a refresh tick and the row's gesture while the estimate ran, and the
// messages the operator answered.
struct EstimateScene {
    EstimateScene(const EstimateRow& played, testsupport::SimMachineDriver* live)
        : row(played), machine(live) {}

    const EstimateRow& row;
    testsupport::SimMachineDriver* machine;
    bool acted = false;
    size_t keyReads = 0;  // of the start and roll-page keys, by the refresh tick
    size_t drivesOnByRefresh = 0;
    size_t drivesOffByRefresh = 0;
    size_t drivesOffByEmergency = 0;
    size_t spindleOffByEmergency = 0;
    bool mustHome = false;  // once the estimate ended
    std::vector<std::string> answered;
};

size_t drivesOffCalls(const testsupport::SimMachineDriver& machine) {
    return callsOf(machine, testsupport::DriverCall::EnableDrives, 0, 0);
}

size_t drivesOnCalls(const testsupport::SimMachineDriver& machine) {
    return callsOf(machine, testsupport::DriverCall::EnableDrives, 0, 1);
}

size_t readsOf(const testsupport::SimMachineDriver& machine, unsigned input) {
    return callsOf(machine, testsupport::DriverCall::ReadInput, input, 0) +
           callsOf(machine, testsupport::DriverCall::ReadInput, input, 1);
}

void pressEmergencyDuringEstimate(EstimateScene& scene) {
    const size_t drivesOffBefore = drivesOffCalls(*scene.machine);  // the refresh's auto-off is not F4's
    typeInto(g_message_dialog, "key F4");
    EXPECT_TRUE(testsupport::pumpUntil([&] { return drivesOffCalls(*scene.machine) > drivesOffBefore; }));
    scene.drivesOffByEmergency = drivesOffCalls(*scene.machine) - drivesOffBefore;
    scene.spindleOffByEmergency =
        callsOf(*scene.machine, testsupport::DriverCall::WriteOutput, kSpindleOutput, 0);
}

gboolean actDuringEstimate(gpointer data) {
    auto& scene = *static_cast<EstimateScene*>(data);
    if (scene.acted || !g_simulating) {
        return TRUE;
    }
    scene.acted = true;
    const size_t drivesOnBefore = drivesOnCalls(*scene.machine);
    const size_t drivesOffBefore = drivesOffCalls(*scene.machine);
    onRefreshTimer(nullptr);
    scene.keyReads = readsOf(*scene.machine, kStartKeyInput) + readsOf(*scene.machine, kRollKeyInput);
    scene.drivesOnByRefresh = drivesOnCalls(*scene.machine) - drivesOnBefore;
    scene.drivesOffByRefresh = drivesOffCalls(*scene.machine) - drivesOffBefore;
    if (scene.row.emergency) {
        pressEmergencyDuringEstimate(scene);
    }
    g_simulation_let_go = true;
    return TRUE;
}

// The operator answers every message that shows its OK button, noting its text; the estimate's
// please-wait shows none.
gboolean okEveryMessage(gpointer data) {
    auto& scene = *static_cast<EstimateScene*>(data);
    GtkWidget* ok = g_message_dialog ? lookup_widget(g_message_dialog, "message_ok_button") : nullptr;
    if (ok && GTK_WIDGET_VISIBLE(g_message_dialog) && GTK_WIDGET_VISIBLE(ok)) {
        scene.answered.push_back(
            gtk_label_get_text(GTK_LABEL(lookup_widget(g_message_dialog, "info_label"))));
        gtk_button_clicked(GTK_BUTTON(ok));
    }
    return TRUE;
}

// The estimate on a live machine with the row's key down, its drives polled for their re-enable or
// idle past their switch-off time at the next tick, a spindle output and the start key set up.
EstimateScene estimateWith(const EstimateRow& row) {
    const bool reenableDue = row.due == RefreshDue::Reenable;
    testsupport::FeedHarness harness(testsupport::HarnessMachine::Bus,
                                     reenableDue ? reenablingMachine : nullptr);
    QorControlFeed& live = harness.controller();
    live.mustHome = false;
    ToolRecord& tool = live.tools[live.currentTool];
    tool.hasStart = tool.active = true;
    tool.useSpindleScripts = false;
    tool.startOutput = kSpindleOutput;
    tool.stopDelay = 0;
    harness.prefs().autostart_input = kStartKeyInput;
    harness.prefs().auto_disable_timeout = row.due == RefreshDue::SwitchOff ? 1 : 0;  // ms; a tick passes it
    g_idle_ms = 0;
    const int rollPageInput = std::exchange(g_roll_page_input, kRollKeyInput);
    if (row.keyDown >= 0) {
        harness.machine()->setInput(unsigned(row.keyDown), true);
    }
    const bool pollDrives = g_poll_drive_positions.exchange(reenableDue);
    g_drive_recovery_tries = 0;
    g_refresh_ticks = kReenableTickBefore;
    g_controller = &live;
    g_refresh_seen_runs = g_worker_runs;  // as the running timer has seen every earlier run's end
    installSimulationControllerFactory(makeHeldSimulation);
    setCurrentJob(shortCutJob());
    g_simulating = false;
    g_simulation_let_go = false;
    EstimateScene scene(row, harness.machine());
    const guint round = g_timeout_add(kOperatorRoundMs, actDuringEstimate, &scene);
    const guint answers = g_timeout_add(kOperatorRoundMs, okEveryMessage, &scene);

    activate("on_calculate_exec_time_activate");

    g_source_remove(answers);
    g_source_remove(round);
    installSimulationControllerFactory(nullptr);
    setCurrentJob(nullptr);
    g_roll_page_input = rollPageInput;
    g_poll_drive_positions = pollDrives;
    g_controller = nullptr;
    scene.mustHome = live.mustHome;
    return scene;
}

// The estimate moves no machine, but its notice is the operator's only word while it runs: the refresh
// tick polls none of the idle machine's keys and re-enables no drives, so a key down starts nothing and
// shows nothing, and the estimate ends with its time; its other idle duties go on, so drives idle past
// their time are switched off; the Emergency switches the idle machine's drives and spindle off.
TEST_F(WindowEmergencyGui, DuringTheEstimateTheRefreshPollsNoKeyAndTheEmergencyStopsTheIdleMachine) {
    for (Screen screen : kScreens) {
        ASSERT_TRUE(onScreen(screen)) << screenName(screen);
        for (const EstimateRow& row : kEstimateRows) {
            SCOPED_TRACE(std::string(screenName(screen)) + ", " + row.name);
            const EstimateScene scene = estimateWith(row);
            ASSERT_TRUE(scene.acted);
            EXPECT_EQ(scene.keyReads, 0u) << "the refresh polled a key";
            EXPECT_EQ(scene.drivesOnByRefresh, 0u) << "the refresh re-enabled the drives";
            const bool switchOffDue = row.due == RefreshDue::SwitchOff;
            EXPECT_EQ(scene.drivesOffByRefresh, switchOffDue ? 1u : 0u)
                << "the refresh switched the drives off";
            EXPECT_EQ(scene.answered.size(), 1u) << testing::PrintToString(scene.answered);
            EXPECT_TRUE(!scene.answered.empty() &&
                        scene.answered.back().rfind("Aprox. Execution time: ", 0) == 0)
                << testing::PrintToString(scene.answered);
            EXPECT_EQ(scene.drivesOffByEmergency > 0, row.emergency)
                << "the Emergency switched the drives off";
            EXPECT_EQ(scene.spindleOffByEmergency > 0, row.emergency) << "and the spindle";
            EXPECT_EQ(scene.mustHome, row.emergency || switchOffDue);
        }
    }
}

// Activations of the window's Emergency action.
void countActivation(GtkAction*, gpointer count) {
    ++*static_cast<int*>(count);
}

// The tool item next to the Emergency on its toolbar.
GtkWidget* besideEmergencyButton() {
    GtkWidget* item = lookup_widget(g_main_window, "emergency_button");
    GtkToolbar* toolbar = GTK_TOOLBAR(gtk_widget_get_parent(item));
    const int index = gtk_toolbar_get_item_index(toolbar, GTK_TOOL_ITEM(item));
    return GTK_WIDGET(gtk_toolbar_get_nth_item(toolbar, index > 0 ? index - 1 : index + 1));
}

// The widget the pointer stands on, as the X server has it now.
GtkWidget* widgetUnderPointer() {
    gint x = 0, y = 0;
    GdkWindow* under = gdk_window_at_pointer(&x, &y);
    gpointer widget = nullptr;
    if (under) {
        gdk_window_get_user_data(under, &widget);
    }
    return static_cast<GtkWidget*>(widget);
}

// A press on the neighbour's own button: the pointer is seen standing on it before the press.
bool pressBesideEmergencyButton() {
    GtkWidget* beside = besideEmergencyButton();
    if (!qortest::xdotool("mousemove " + toolItemPlace(beside))) {
        return false;
    }
    GtkWidget* under = widgetUnderPointer();
    return under && gtk_widget_is_ancestor(under, beside) && qortest::xdotool("click 1");
}

// Every event X has sent the program so far, handled.
void handleEverythingSent() {
    gdk_display_sync(gdk_display_get_default());
    while (gtk_events_pending()) {
        gtk_main_iteration_do(FALSE);
    }
}

struct Decoy {
    const char* name;
    bool (*send)();
    bool windowManagersOwn;  // the window manager takes it: never the program's
};

const Decoy kDecoys[] = {
    {"Shift+F4", [] { return typeInto(g_message_dialog, "key shift+F4"); }, false},
    {"Ctrl+F4", [] { return typeInto(g_message_dialog, "key ctrl+F4"); }, false},
    {"Alt+F4", [] { return typeInto(g_message_dialog, "key alt+F4"); }, true},
    {"a press beside the button", pressBesideEmergencyButton, false},
};

// Under a notice, only F4 alone and a press on the Emergency button are the Emergency: a decoy, then
// F4. Once one of them is taken, every event sent so far is handled too, so a decoy taken first
// counts beside F4.
TEST_F(WindowEmergencyGui, NeitherF4WithAModifierNorAPressBesideTheButtonIsTheEmergency) {
    for (Screen screen : kScreens) {
        ASSERT_TRUE(onScreen(screen)) << screenName(screen);
        GtkAction* emergency =
            gtk_action_group_get_action(mainWindowActions(g_main_window), "on_emergency_stop_activate");
        int taken = 0;
        const gulong counting = g_signal_connect(emergency, "activate", G_CALLBACK(countActivation), &taken);
        for (const Decoy& decoy : kDecoys) {
            if (decoy.windowManagersOwn && screen == Screen::WindowManager) {
                continue;
            }
            SCOPED_TRACE(std::string(screenName(screen)) + ", " + decoy.name);
            taken = 0;
            showMessage("Moving Home: Please wait.", true, false, true);
            ASSERT_TRUE(decoy.send()) << "sent where meant";
            ASSERT_TRUE(typeInto(g_message_dialog, "key F4"));
            EXPECT_TRUE(testsupport::pumpUntil([&taken] { return taken > 0; }));
            handleEverythingSent();
            EXPECT_EQ(taken, 1) << "F4 alone, not the decoy before it";
        }
        g_signal_handler_disconnect(emergency, counting);
        hideMessage();
    }
}

}  // namespace windowemergency
