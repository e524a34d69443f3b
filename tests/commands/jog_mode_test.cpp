// Jog mode from the real main window and jog dialog under Xvfb: the refusals on the way in, the
// direction buttons in every view orientation, the step buttons, the focus, the way out, the PLC's end
// request, the head-tool change, one 1 mm step on the Null Driver, and a second button joining a held
// one on the six-axis bus jog.
#include "tests/commands/jog_mode_fixture.h"

#include "app/work_area_frame_state.h"
#include "config/toolbox_table.h"
#include "control/controller_factory.h"
#include "control/controller_use.h"
#include "control/plc_host.h"
#include "platform/clock.h"
#include "program/dh_chain.h"
#include "tests/commands/drive_prompt_answerer.h"
#include "tests/remote/watched_machine.h"
#include "tests/support/commands/prompt_robot.h"
#include "tests/support/dialogs/event_senders.h"
#include "tests/support/gui/gtk_step_beside.h"
#include "tests/support/gui/main_loop.h"
#include "tests/support/gui/saved_picture.h"
#include "tests/support/gui/statusbar_text.h"
#include "tests/support/jobs/fake_shared_area_client.h"
#include "tests/support/temp_dir.h"
#include "tests/support/watchdog.h"

#include <gdk/gdkkeysyms.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace {

using jogtest::JogOperator;
using jogtest::press;
using jogtest::release;
using jogtest::setActive;
using testsupport::PromptAnswer;
using testsupport::PromptRobot;

constexpr double kHeld = 0;  // the step of a button held down

class JogModeGui : public jogtest::JogModeFixture {
  protected:
    static std::string statusText() {
        return testsupport::statusbarText(lookup_widget(g_main_window, "statusbar"));
    }
    // The recording jog loop took line as its latest command.
    bool jogSaw(const std::string& line) {
        return testsupport::pumpUntil([&] {
            const std::vector<std::string> commands = controller().jogCommands();
            return !commands.empty() && commands.back() == line;
        });
    }
    bool traceHas(const std::string& line) {
        const auto& trace = controller().trace();
        return std::find(trace.begin(), trace.end(), line) != trace.end();
    }
    // How far X moved, for each way of tapping, by that many taps of the 1 mm step on the Null Driver,
    // once it moved at least that far.
    std::vector<double> xMovedByQuickTaps(int taps, double atLeast);
};

TEST_F(JogModeGui, EnteringIsRefusedWhileRunningOnASharedTableOrWithoutHoming) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::vector<std::string> seen;
    } cases[] = {
        {"running",
         [this] { controller().beginWork(controller().running); },
         {"stop: Controller is running !"}},
        {"shared table",
         [] { currentPrefs()->shared_wa_enabled = true; },
         {"stop: Operation disabled with shared-workarea/multi-heads !"}},
        {"homing declined",
         [this] { controller().mustHome = true; },
         {"question: Controller must return to origin before proceeding."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        testsupport::DrivePromptAnswerer answerer(false);
        JogOperator jogger({});

        clickJogButton();

        EXPECT_EQ(answerer.seen(), c.seen);
        EXPECT_EQ(jogger.stepsRun(), 0u);
        EXPECT_FALSE(g_jog_dialog && GTK_WIDGET_VISIBLE(g_jog_dialog));
        EXPECT_TRUE(controller().jogCommands().empty());
        controller().endWork(controller().running);
        controller().mustHome = false;
        currentPrefs()->shared_wa_enabled = false;
    }
    EXPECT_FALSE(traceHas("homeAll"));
}

// The jog tool from the environment, the status bar, the units label; the dialog as the operator
// sees it.
TEST_F(JogModeGui, EnteringSelectsTheJogToolAndSaysManualJog) {
    struct Case {
        std::optional<std::string> jogTool;
        int tool;
    } cases[] = {{"2", 2}, {"abc", 0}, {std::nullopt, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.jogTool.value_or("unset"));
        testsupport::ScopedEnv jogTool("QORCONTROL_JOG_TOOL", c.jogTool);
        controller().selectTool(3, true);
        int toolWhileJogging = -1;
        std::string status;
        JogOperator jogger({[&] {
            toolWhileJogging = controller().currentTool;
            status = statusText();
        }});

        clickJogButton();

        EXPECT_EQ(toolWhileJogging, c.tool);
        EXPECT_EQ(status, "Manual Jog");
        EXPECT_EQ(controller().currentTool, 0);
        EXPECT_EQ(statusText(), "");
    }
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(jogtest::jogWidget("units"))),
                 currentPrefs()->lengthUnitName());
    JogOperator jogger({[] {
        EXPECT_TRUE(testsupport::savePicture(g_jog_dialog, testsupport::artifactPath("cmd_jog_mode.png")));
    }});
    activate("manual_jog");
    EXPECT_EQ(jogger.stepsRun(), 1u);
}

// What one press or release hands to the controller, after the presses before it in the row.
TEST_F(JogModeGui, DirectionButtonsFollowTheViewOrientationAndStepButtons) {
    struct Case {
        const char* name;
        bool mirrorX, rotateView;
        const char* step;
        std::vector<std::function<void()>> edges;
        std::vector<double> command;  // X Y Z A B C F S
    } cases[] = {
        {"x right",
         false,
         false,
         "move_free_radiobutton",
         {[] { press("x_right_button"); }},
         {1, 0, 0, 0, 0, 0, kHeld, 0}},
        {"x right, rotated",
         false,
         true,
         "move_free_radiobutton",
         {[] { press("x_right_button"); }},
         {-1, 0, 0, 0, 0, 0, kHeld, 0}},
        {"x right, mirrored and rotated",
         true,
         true,
         "move_free_radiobutton",
         {[] { press("x_right_button"); }},
         {1, 0, 0, 0, 0, 0, kHeld, 0}},
        {"y up, rotated",
         false,
         true,
         "move_free_radiobutton",
         {[] { press("y_up_button"); }},
         {0, -1, 0, 0, 0, 0, kHeld, 0}},
        // A second button never turns the one held round.
        {"x held, y up, rotated",
         false,
         true,
         "move_free_radiobutton",
         {[] { press("x_right_button"); }, [] { press("y_up_button"); }},
         {-1, -1, 0, 0, 0, 0, kHeld, 0}},
        {"up-left released with x held",
         false,
         false,
         "move_free_radiobutton",
         {[] { press("x_right_button"); }, [] { press("ul_button"); }, [] { release("ul_button"); }},
         {0, 0, 0, 0, 0, 0, kHeld, 0}},
        {"c down released",
         false,
         false,
         "move_free_radiobutton",
         {[] { press("c_down_button"); }, [] { press("z_up_button"); }, [] { release("c_down_button"); }},
         {0, 0, 1, 0, 0, 0, kHeld, 0}},
        {"1 mm",
         false,
         false,
         "jog_1000micron_radiobutton",
         {[] { press("a_up_button"); }},
         {0, 0, 0, 1, 0, 0, 1, 0}},
        {"0.1 mm",
         false,
         false,
         "jog_100micron_radiobutton",
         {[] { press("b_down_button"); }},
         {0, 0, 0, 0, -1, 0, 0.1, 0}},
        {"0.01 mm",
         false,
         false,
         "jog_10micron_radiobutton",
         {[] { press("dr_button"); }},
         {1, -1, 0, 0, 0, 0, 0.01, 0}},
    };
    std::vector<std::function<void()>> steps;
    for (const Case& c : cases) {
        steps.push_back([this, &c] {
            SCOPED_TRACE(c.name);
            currentPrefs()->mirror_x = c.mirrorX;
            currentPrefs()->rotate_view = c.rotateView;
            setActive(c.step);
            for (const auto& edge : c.edges) {
                edge();
            }
            EXPECT_EQ(command(), c.command);
            for (const char* button : {"x_right_button", "y_up_button", "ul_button", "z_up_button",
                                       "a_up_button", "b_down_button", "dr_button"}) {
                release(button);
            }
            controller().endJogStep();  // as the jog loop does once a step has run
        });
    }
    JogOperator jogger(steps);
    clickJogButton();
    EXPECT_EQ(jogger.stepsRun(), std::size(cases));
}

TEST_F(JogModeGui, AFocusChangeStopsEveryAxis) {
    std::vector<std::vector<double>> seen;
    JogOperator jogger({[&] {
        for (bool in : {false, true}) {
            press("x_left_button");
            press("z_down_button");
            GdkEvent* event = gdk_event_new(GDK_FOCUS_CHANGE);
            event->focus_change.window = GDK_WINDOW(g_object_ref(g_jog_dialog->window));
            event->focus_change.in = in;
            gtk_widget_send_focus_change(g_jog_dialog, event);
            gdk_event_free(event);
            seen.push_back(command());
            release("x_left_button");
            release("z_down_button");
        }
    }});
    clickJogButton();
    const std::vector<double> stopped = {0, 0, 0, 0, 0, 0, kHeld, 0};
    EXPECT_EQ(seen, (std::vector<std::vector<double>>{stopped, stopped}));
}

// Closing the dialog ends the worker; jog mode leaves no head tool, the jog output and the vacuum off,
// and the jog loop saw each command once.
TEST_F(JogModeGui, ClosingTheDialogEndsTheWorkerAndSwitchesOff) {
    currentPrefs()->jog_output = 7;
    controller().vacuumZoneCount = 1;
    controller().vacuumPumpOutput = 9;
    controller().selectTool(2, true);
    JogOperator jogger({[this] {
        jogtest::awaitDialogFocus();
        press("x_right_button");
        EXPECT_TRUE(jogSaw("jog 1 0 0 0 0 0 0 0"));
        release("x_right_button");
        EXPECT_TRUE(jogSaw("jog 0 0 0 0 0 0 0 0"));
    }});

    clickJogButton();

    EXPECT_EQ(jogger.stepsRun(), 1u);
    EXPECT_EQ(controller().jogCommands(),
              (std::vector<std::string>{"jog 1 0 0 0 0 0 0 0", "jog 0 0 0 0 0 0 0 0"}));
    EXPECT_FALSE(controller().running);
    EXPECT_TRUE(isWorkerFinished());
    EXPECT_EQ(controller().currentTool, 0);
    const auto outputs = controller().recordingDriver().callsOf(testsupport::DriverCall::WriteOutput);
    const auto wrote = [&](unsigned output, int value) {
        return std::find(outputs.begin(), outputs.end(),
                         testsupport::RecordedCall{testsupport::DriverCall::WriteOutput, output, value}) !=
               outputs.end();
    };
    EXPECT_TRUE(wrote(7, 1));
    EXPECT_EQ(outputs.back(), (testsupport::RecordedCall{testsupport::DriverCall::WriteOutput, 9, 0}));
    EXPECT_TRUE(wrote(7, 0));
}

// PLC code 200: the axes stop and jog mode ends; no work origin is taken or saved.
TEST_F(JogModeGui, APlcEndRequestEndsJogModeWithoutStoringAnOrigin) {
    const std::string prefsFile = harness_.folder() + "/qorcontrol.rc";
    const point3d origin = currentPrefs()->cnc_coordsys[1];
    currentPrefs()->default_coordsys = 1;
    JogOperator jogger({[] {
        press("y_down_button");
        g_plc_jog_end_request = true;
    }});

    clickJogButton();

    EXPECT_EQ(jogger.stepsRun(), 1u);
    EXPECT_FALSE(g_plc_jog_end_request);
    EXPECT_EQ(command(), (std::vector<double>{0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(currentPrefs()->cnc_coordsys[1].x, origin.x);
    EXPECT_EQ(currentPrefs()->cnc_coordsys[1].y, origin.y);
    EXPECT_FALSE(std::filesystem::exists(prefsFile));
    release("y_down_button");
}

// The operator's moveToPoint, with whether the controller was marked running meanwhile.
class MarkedMoveController : public testsupport::RecordingController {
  public:
    void moveToPoint(const PathPoint& target, double speed) override {
        runningWhileMoving = running;
        RecordingController::moveToPoint(target, speed);
    }
    bool runningWhileMoving = false;
};

TEST_F(JogModeGui, AToolChangeMovesIntoTheLimitsMarkedRunningAndKeepsTypedOrigins) {
    MarkedMoveController marked;
    marked.mustHome = false;
    marked.setMachinePosition(PathPoint{2000, -50, 30, 0, 0, 0, 0, 0, 0});
    g_controller = &marked;
    currentPrefs()->manual_speed = 200;
    double originTyped = 0;
    JogOperator jogger({[] {
                            gtk_spin_button_set_value(GTK_SPIN_BUTTON(jogtest::jogWidget("orig1_x")), 123);
                            setActive("tool2_radiobutton");
                            gtk_button_clicked(GTK_BUTTON(jogtest::jogWidget("change_tool_button")));
                        },
                        [&] {
                            originTyped =
                                gtk_spin_button_get_value(GTK_SPIN_BUTTON(jogtest::jogWidget("orig1_x")));
                            EXPECT_EQ(marked.currentTool, 2);
                        }});

    clickJogButton();

    EXPECT_EQ(jogger.stepsRun(), 2u);
    EXPECT_EQ(originTyped, 123);
    EXPECT_TRUE(marked.runningWhileMoving);
    EXPECT_FALSE(marked.running);
    const std::vector<std::string> expected = {
        "selectTool 0", "selectTool 2", "moveToPoint 1500 0 0 0 0 0 50", "selectTool 0", "selectTool 0"};
    EXPECT_EQ(marked.trace(), expected);
    testsupport::joinLastWorker();
    g_controller = &controller();
}

TEST_F(JogModeGui, TheToolChangeIsRefusedUnderTcpJog) {
    PromptRobot robot({{"message_dialog", PromptAnswer::Ok}});
    JogOperator jogger({[] {
        setActive("tool2_radiobutton");
        g_jog_tcp_chain = std::make_shared<DhChain>();
        gtk_button_clicked(GTK_BUTTON(jogtest::jogWidget("change_tool_button")));
        g_jog_tcp_chain.reset();
    }});
    clickJogButton();
    EXPECT_EQ(robot.transcript(),
              std::vector<std::string>{
                  "message_dialog \"Cannot change tool with TCP enabled (tool 0 in use)\" [info] -> ok"});
    EXPECT_EQ(controller().currentTool, 0);
}

// The bus-drive jog on the Null Driver, referenced, as the controller; tests give the recording
// controller back with replaceController.
QorControl* installNullDriverFeed(const std::string& driveC) {
    std::filesystem::create_directories(driveC + "/temp");
    currentPrefs()->driver_type = 0;
    QorControl* feed = createController(*currentPrefs()).release();
    EXPECT_TRUE(feed->initialised);
    feed->mustHome = false;
    g_controller = feed;
    return feed;
}

// As the window reads it beside the jog worker that steps the axes.
double headX(QorControl* controller) {
    return controller->currentView().position.x;
}

// How far X moved once the jog loop ended its steps (it clears the directions after the last) and X
// moved at least that far, under the shared watchdog: the simulated drive moves in real time, slowly
// on a loaded machine.
double stepMovedX(QorControl* feed, double startX, double atLeast = 1 - 1e-3) {
    double moved = 0;
    EXPECT_TRUE(testsupport::pumpUntil(
        [&] {
            moved = headX(feed) - startX;
            return moved >= atLeast && feed->seekTarget().x == 0;
        },
        testsupport::kWatchdogMs));
    return moved;
}

// The bus-drive jog on the Null Driver: one press with the 1 mm step moves X by 1 mm.
TEST_F(JogModeGui, AOneMillimetreStepOnTheNullDriverMovesXOneMillimetre) {
    QorControl* feed = installNullDriverFeed(harness_.driveC());
    const double start = headX(feed);
    testsupport::DrivePromptAnswerer noHoming(false);
    double moved = 0;
    JogOperator jogger({[&] {
        setActive("jog_1000micron_radiobutton");
        jogtest::awaitDialogFocus();
        press("x_right_button");
        moved = stepMovedX(feed, start);
        release("x_right_button");
    }});

    clickJogButton();

    EXPECT_NEAR(moved, 1, 1e-3);
    testsupport::joinLastWorker();
    replaceController(&controller());
}

// The six-axis bus jog offers every tick to the jog's correction, which every direction button sets: Y
// pressed while X's ticks go out (the worker held at the first tick of X's batch until the press is
// made, its batch going on after) joins X, and the two move together.
TEST_F(JogModeGui, AButtonPressedWhileAnotherMovesJoinsIt) {
    g_controller = nullptr;  // the machine replaces none: the harness deletes its own controller
    ctrltest::WatchedMachine machine;
    g_controller->splineInterpolator = false;  // six axes: the ticks go through the correction
    std::atomic<bool> xPressed{false};
    std::atomic<bool> yPressed{false};
    machine.driver().onMotionTick([&](size_t) {
        if (xPressed && !yPressed) {
            yPressed = testsupport::runGtkStepBeside([] { press("y_up_button"); });
        }
    });
    testsupport::DrivePromptAnswerer noHoming(false);
    PathPoint start = restingPathPoint();
    PathPoint end = restingPathPoint();
    JogOperator jogger({[&] {
        setActive("move_free_radiobutton");
        jogtest::awaitDialogFocus();
        start = g_controller->currentView().position;
        press("x_right_button");
        xPressed = true;
        EXPECT_TRUE(testsupport::pumpUntil([&] { return g_controller->currentView().position.y > start.y; }));
        release("y_up_button");
        release("x_right_button");
        end = g_controller->currentView().position;
    }});

    clickJogButton();

    EXPECT_TRUE(yPressed) << "Y pressed while X moved";
    EXPECT_GT(end.x, start.x);
    EXPECT_GT(end.y, start.y);
    testsupport::joinLastWorker();
}

// Real time, except that while the gate is closed a sleep (the idle jog loop's, between two looks
// at the command) waits until it opens: what the operator does meanwhile reaches the loop at once.
class GatedClock : public platform::MonotonicClock {
  public:
    GatedClock() : previous_(platform::installClock(this)) {}
    ~GatedClock() override { platform::installClock(previous_); }
    GatedClock(const GatedClock&) = delete;
    GatedClock& operator=(const GatedClock&) = delete;

    void sleep(double milliseconds) override {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            ++sleepers_;
            changed_.notify_all();
            changed_.wait(lock, [this] { return !closed_; });
            --sleepers_;
        }
        MonotonicClock::sleep(milliseconds);
    }
    // Closes the gate and waits (10 s at most) until a sleeper stands at it.
    bool closeOnASleeper() {
        std::unique_lock<std::mutex> lock(mutex_);
        closed_ = true;
        return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return sleepers_ > 0; });
    }
    void open() {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = false;
        changed_.notify_all();
    }

  private:
    platform::Clock* previous_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int sleepers_ = 0;
    bool closed_ = false;
};

// A step's click and key tap, press and release.
const struct StepTap {
    const char* how;
    void (*tap)();
} kStepTaps[] = {
    {"direction button",
     [] {
         press("x_right_button");
         release("x_right_button");
     }},
    {"arrow key",
     [] {
         EXPECT_TRUE(testsupport::sendKeyEdge(g_jog_dialog, GDK_KEY_PRESS, GDK_Right));
         EXPECT_TRUE(testsupport::sendKeyEdge(g_jog_dialog, GDK_KEY_RELEASE, GDK_Right));
     }},
};

// The taps come while the jog loop waits at the gate, so each arrives before the first step can end,
// however fast or slow the machine.
std::vector<double> JogModeGui::xMovedByQuickTaps(int taps, double atLeast) {
    GatedClock clock;
    QorControl* feed = installNullDriverFeed(harness_.driveC());
    testsupport::DrivePromptAnswerer noHoming(false);
    std::vector<double> moved;
    std::vector<std::function<void()>> steps{[] {
        setActive("jog_1000micron_radiobutton");
        jogtest::awaitDialogFocus();
    }};
    for (const StepTap& c : kStepTaps) {
        steps.push_back([&] {
            SCOPED_TRACE(c.how);
            const double start = headX(feed);
            EXPECT_TRUE(clock.closeOnASleeper());
            for (int i = 0; i < taps; ++i) {
                c.tap();
            }
            clock.open();
            moved.push_back(stepMovedX(feed, start, atLeast));
        });
    }
    JogOperator jogger(steps);

    clickJogButton();

    EXPECT_EQ(moved.size(), std::size(kStepTaps));
    testsupport::joinLastWorker();
    replaceController(&controller());
    return moved;
}

// A click or key tap whose release follows its press before the jog loop looked at the command (as
// when the GTK thread is slow) still moves the whole step.
TEST_F(JogModeGui, AStepRunsWholeHoweverShortItsClickOrKeyTap) {
    for (double m : xMovedByQuickTaps(1, 1 - 1e-3)) {
        EXPECT_NEAR(m, 1, 1e-3);
    }
}

// Five quick clicks or key taps, each while the step before still runs, as an operator gives them
// 0.3 s apart: every one is a step of its own. X's drive step does not divide a millimetre, so the
// steps are counted by the whole millimetres moved.
using OperatorSecondDayJobJogGui = JogModeGui;

TEST_F(OperatorSecondDayJobJogGui, FivePressesDuringAStepMoveFiveSteps) {
    constexpr int kTaps = 5;
    for (double m : xMovedByQuickTaps(kTaps, kTaps - 0.5)) {
        EXPECT_EQ(std::lround(m), kTaps) << m;
    }
}

// Quick taps of different directions, all before the jog loop looks, as keys 40 ms apart or clicks
// 80 ms apart come while a step runs: each step goes the way its own tap asked. The head's place once
// the loop cleared the command after the steps tells where they went.
using OperatorThirdDayJobJogGui = JogModeGui;

void keyTap(guint key) {
    EXPECT_TRUE(testsupport::sendKeyEdge(g_jog_dialog, GDK_KEY_PRESS, key));
    EXPECT_TRUE(testsupport::sendKeyEdge(g_jog_dialog, GDK_KEY_RELEASE, key));
}

void buttonTap(const char* button) {
    press(button);
    release(button);
}

TEST_F(OperatorThirdDayJobJogGui, EachTapDuringAStepKeepsItsOwnDirection) {
    const struct {
        const char* how;
        std::vector<std::function<void()>> taps;
        double x, y;  // mm moved
    } cases[] = {
        {"keys Right Right Up",
         {[] { keyTap(GDK_Right); }, [] { keyTap(GDK_Right); }, [] { keyTap(GDK_Up); }},
         2,
         1},
        {"keys Right Up Right",
         {[] { keyTap(GDK_Right); }, [] { keyTap(GDK_Up); }, [] { keyTap(GDK_Right); }},
         2,
         1},
        {"buttons R R U",
         {[] { buttonTap("x_right_button"); }, [] { buttonTap("x_right_button"); },
          [] { buttonTap("y_up_button"); }},
         2,
         1},
    };
    GatedClock clock;
    QorControl* feed = installNullDriverFeed(harness_.driveC());
    testsupport::DrivePromptAnswerer noHoming(false);
    const auto head = [feed] {
        PathPoint now = restingPathPoint();
        feed->getPosition(now);
        return now;
    };
    int looked = 0;
    std::vector<std::function<void()>> steps{[] {
        setActive("jog_1000micron_radiobutton");
        jogtest::awaitDialogFocus();
    }};
    for (const auto& c : cases) {
        steps.push_back([&] {
            SCOPED_TRACE(c.how);
            const PathPoint start = head();
            EXPECT_TRUE(clock.closeOnASleeper());
            for (const auto& tap : c.taps) {
                tap();
            }
            clock.open();
            PathPoint now = start;
            EXPECT_TRUE(testsupport::pumpUntil(
                [&] {
                    now = head();
                    const PathPoint command = feed->seekTarget();
                    return std::fabs(now.x - start.x) + std::fabs(now.y - start.y) >= 3 - 0.5 &&
                           command.x == 0 && command.y == 0;
                },
                testsupport::kWatchdogMs));
            EXPECT_EQ(std::lround(now.x - start.x), c.x);
            EXPECT_EQ(std::lround(now.y - start.y), c.y);
            ++looked;
        });
    }
    JogOperator jogger(steps);

    clickJogButton();

    EXPECT_EQ(looked, int(std::size(cases)));
    testsupport::joinLastWorker();
    replaceController(&controller());
}

}  // namespace
