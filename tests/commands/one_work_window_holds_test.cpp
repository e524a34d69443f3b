// The window holds the machine for the whole of its work, and tells the operator when it cannot: the
// real main window under Xvfb, bare and under openbox, over the bus-drive controller on the simulated
// QorBUS-UDP machine, with the command server on loopback. Locate Targets keeps the machine from its
// set-up to its last look, so a client's move asked while the camera settles over a target is refused; a
// command whose worker finds the machine held by another thread's work tells the operator and ends; the
// escape from the material, held in the feed hold by a client's pause, takes F4 typed through the X
// server, and the stop ends the hold and the move. Each instant is a hook's: a sleep of the window's
// thread on the machine's clock, the card's first moving tick, a wait pass inside the hold.
#include "tests/commands/command_test_helpers.h"
#include "tests/commands/drive_prompt_answerer.h"
#include "tests/commands/machine_held_elsewhere.h"
#include "tests/commands/manual_move_fixture.h"
#include "tests/commands/one_work_fixture.h"
#include "tests/commands/watched_window_fixture.h"

#include "app/main_menu.h"
#include "app/worker_threads.h"
#include "control/controller_feed.h"
#include "control/controller_use.h"
#include "jobs/polyline.h"
#include "tests/remote/ctrl_server_runner.h"
#include "tests/support/commands/prompt_robot.h"
#include "tests/support/control/feed_harness.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/gui/typed_keys.h"
#include "tests/support/watchdog.h"

#include <gdk/gdkx.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Named, not anonymous: the folder's test files share translation units.
namespace oneworkwindowholds {

using testsupport::Screen;

constexpr double kTargetX = 300;  // mm: the one target's centre
constexpr double kTargetY = 200;
constexpr int kTargetTool = 5;

// A table of a metre square in 3-D whose camera, at 10 mm, looks for tool 5's outlines with the tests'
// stand-in for the vision program, run in the row's folder.
void cameraTable(QorControlPrefs& p) {
    p.limit_min = {0, 0, -50};
    p.limit_max = {1000, 1000, 50};
    p.home_pos = {10, 20, 30};
    p.enable_mode_3d = true;
    p.spline_interpolator = false;
    p.auto_z_control = true;
    p.auto_z_clearance = 10;
    p.target_location_enabled = true;
    p.target_location_working_z = 10;
    p.target_location_tool = kTargetTool;
    p.target_location_scale = 10;
    p.target_location_image_length = 64;
    p.target_location_image_height = 48;
    std::snprintf(p.locate_cmd, sizeof p.locate_cmd, "/usr/bin/python3 -S '%s/fake_vision.py'",
                  COMMANDS_TEST_DATA);
}

// The command server on loopback, serving the row's machine, for one logged-in client.
std::unique_ptr<ctrltest::ServerRunner> servedFor(QorControlPrefs& prefs) {
    std::strcpy(prefs.server_username_a[0], "user1");
    std::strcpy(prefs.server_password_a[0], "secret1");
    return std::make_unique<ctrltest::ServerRunner>();
}

// The row's folder as the current one: the vision program's files are read and written there.
class RowFolder {
  public:
    RowFolder() : before_(std::filesystem::current_path()) { std::filesystem::current_path(folder_.path()); }
    ~RowFolder() { std::filesystem::current_path(before_); }
    RowFolder(const RowFolder&) = delete;
    RowFolder& operator=(const RowFolder&) = delete;

  private:
    testsupport::TempDir folder_;
    std::filesystem::path before_;
};

// A cut, and one target square around (kTargetX, kTargetY), as the current job.
void targetJob() {
    auto job = std::make_shared<Job>();
    const point3d cut[] = {{10, 10, 0}, {60, 10, 0}};
    job->addPolyline(new Polyline(2, cut), 1, 0, 0, 0);
    const point3d square[] = {{kTargetX - 5, kTargetY - 5, 0},
                              {kTargetX + 5, kTargetY - 5, 0},
                              {kTargetX + 5, kTargetY + 5, 0},
                              {kTargetX - 5, kTargetY + 5, 0},
                              {kTargetX - 5, kTargetY - 5, 0}};
    job->addPolyline(new Polyline(5, square), kTargetTool, 0, 0, 0);
    job->state = kJobReady;
    setCurrentJob(job);
}

void activate(const char* item) {
    gtk_menu_item_activate(GTK_MENU_ITEM(lookup_widget(g_main_window, item)));
}

// F4 pressed and let go in the main window, through the X server; in the program's queue on return.
bool typeF4() {
    const bool typed = testsupport::typeInto(g_main_window, "key F4");
    XSync(GDK_WINDOW_XDISPLAY(g_main_window->window), False);
    return typed;
}

// The paused escape's instants: the pause asked at its first moving tick, F4 typed at the first wait
// pass inside the hold, and where the window's Emergency found the machine.
struct PausedEscape {
    ctrltest::TestClient* client = nullptr;
    std::string pauseReply;
    bool typed = false;
    bool emergencyInHold = false;
};
PausedEscape g_escape;

void typeF4InTheHold() {
    if (g_pause_active && !g_escape.typed) {
        g_escape.typed = typeF4();
    }
}

void noteEmergency(GtkAction*, gpointer) {
    g_escape.emergencyInHold = g_escape.emergencyInHold || g_pause_active;
}

// A pause never ended by the window's stop is ended at the watchdog's bound, as a client's continueJob
// ends it, so that the escape returns and the row fails.
class ContinueAtTheBound {
  public:
    explicit ContinueAtTheBound(QorControl& controller)
        : thread_([this, &controller] {
              if (ended_.get_future().wait_for(std::chrono::seconds(testsupport::kWatchdogSeconds)) ==
                  std::future_status::timeout) {
                  continued_ = true;
                  controller.paused = false;
              }
          }) {}
    ~ContinueAtTheBound() { end(); }
    ContinueAtTheBound(const ContinueAtTheBound&) = delete;
    ContinueAtTheBound& operator=(const ContinueAtTheBound&) = delete;

    // True when the bound ended the pause.
    bool end() {
        if (thread_.joinable()) {
            ended_.set_value();
            thread_.join();
        }
        return continued_;
    }

  private:
    std::promise<void> ended_;
    std::atomic<bool> continued_{false};
    std::thread thread_;
};

class OneWorkWindowHolds : public windowtest::WindowWorkTest {
  protected:
    void clearRow() override { setCurrentJob(nullptr); }

    // The main window shown anew on the screen's display (the bare one is SetUp's).
    bool onScreen(Screen screen) { return showWithToolbarsOn(screen, {&g_message_dialog, &g_value_dialog}); }

    testsupport::ScopedPrefs prefs_;  // the window's, until a machine brings its own
};

// The client asks at the first sleep of the window's thread on the machine's clock once the head stands
// over the target: the camera settling before its look. The hold keeps the machine, so the client's move
// is refused as during any work and the camera looks from where the target put it.
TEST_F(OneWorkWindowHolds, AClientsMoveBetweenATargetsMoveAndItsLookIsRefused) {
    for (Screen screen : testsupport::kScreens) {
        ASSERT_TRUE(onScreen(screen)) << testsupport::screenName(screen);
        SCOPED_TRACE(testsupport::screenName(screen));
        const RowFolder folder;
        std::ofstream("vision_answers.txt") << "located line 1 center=320;240 rotation=0 offset=320;240\n";
        testsupport::FeedHarness harness(testsupport::HarnessMachine::Bus, cameraTable);
        QorControlFeed& controller = harness.controller();
        controller.mustHome = false;
        const QorControlAxis& xAxis = *controller.axes[kAxisX];
        std::atomic<double> headX{0};
        harness.machine()->setTickHook(
            [&headX, &xAxis](size_t) { headX = double(xAxis.position) * xAxis.stepDistance; });
        std::string moveReply;
        std::vector<std::string> seen;
        {
            const std::unique_ptr<ctrltest::ServerRunner> server = servedFor(harness.prefs());
            const std::unique_ptr<ctrltest::TestClient> client = server->login();
            const std::thread::id window = std::this_thread::get_id();
            harness.clock().setSleepHook([&] {
                if (std::this_thread::get_id() == window && moveReply.empty() &&
                    std::fabs(headX - kTargetX) < xAxis.stepDistance) {
                    moveReply = client->ask("moveTo 900 900");
                }
            });
            g_controller = &controller;
            targetJob();
            const testsupport::DrivePromptAnswerer operatorAnswers(false);

            activate("locate_targets");

            testsupport::joinLastWorker();
            seen = operatorAnswers.seen();
        }
        harness.clock().setSleepHook(nullptr);
        harness.machine()->setTickHook(nullptr);
        g_controller = nullptr;
        EXPECT_EQ(moveReply, "ERROR: Controller is running");
        EXPECT_NEAR(harness.position().x, kTargetX, xAxis.stepDistance) << "where the camera looked from";
        EXPECT_TRUE(seen.empty()) << seen.front();
    }
}

// F4 typed at the first moving tick of the target's move ends the command: the clean-up switches the
// camera off and the machine is let go before "Stop Button Activated !" waits for the operator.
TEST_F(OneWorkWindowHolds, AStopAtATargetsMoveCleansUpAndLetsTheMachineGoBeforeTheMessage) {
    constexpr int kCameraOutput = 9;
    for (Screen screen : testsupport::kScreens) {
        ASSERT_TRUE(onScreen(screen)) << testsupport::screenName(screen);
        SCOPED_TRACE(testsupport::screenName(screen));
        const RowFolder folder;
        testsupport::FeedHarness harness(testsupport::HarnessMachine::Bus, [](QorControlPrefs& p) {
            cameraTable(p);
            p.target_location_output = kCameraOutput;
        });
        QorControlFeed& controller = harness.controller();
        controller.mustHome = false;
        const QorControlAxis& xAxis = *controller.axes[kAxisX];
        const double startX = harness.position().x;
        const oneworkatatime::EmergencyKey key(controller);
        oneworkatatime::EmergencyKey::Typed typed;
        bool keyed = false;
        harness.machine()->setTickHook([&](size_t) {
            const double x = double(xAxis.position) * xAxis.stepDistance;
            if (!keyed && std::fabs(x - startX) >= xAxis.stepDistance) {
                keyed = true;
                typed = key.type(true);
            }
        });
        std::atomic<bool> cameraOn{false};
        harness.machine()->setOutputHook([&cameraOn](unsigned n, bool on) {
            if (n == kCameraOutput) {
                cameraOn = on;
            }
        });
        g_controller = &controller;
        targetJob();
        bool cameraOnAtMessage = true;
        bool heldAtMessage = true;
        std::vector<std::string> seen;
        {
            const testsupport::DrivePromptAnswerer operatorAnswers(false, [&] {
                cameraOnAtMessage = cameraOn;
                heldAtMessage = !ControllerUse(ControllerHold::kWork);
            });

            activate("locate_targets");

            testsupport::joinLastWorker();
            seen = operatorAnswers.seen();
        }
        harness.machine()->setTickHook(nullptr);
        harness.machine()->setOutputHook(nullptr);
        g_controller = nullptr;
        EXPECT_TRUE(typed.typed) << "xdotool typed F4";
        EXPECT_TRUE(typed.taken) << "the window raised the stop while the move was held";
        EXPECT_EQ(seen, std::vector<std::string>{"stop: Stop Button Activated !"});
        EXPECT_FALSE(cameraOnAtMessage) << "the camera was on as the message waited";
        EXPECT_FALSE(heldAtMessage) << "the machine was held as the message waited";
        EXPECT_FALSE(cameraOn) << "the camera at the end";
    }
}

// A command whose worker is refused, the machine being another's: the operator is told in place of the
// command's notice, and nothing of the command runs after it.
struct HandedOffCommand {
    const char* menuItem;
    int prompts;  // the values it asks before it posts its worker, each taken as offered
};

const HandedOffCommand kHandedOff[] = {{"drill_cutting_table", 5}, {"equalize_cutting_table", 3}};

TEST_F(OneWorkWindowHolds, AHandedOffCommandRefusedForTheMachineBeingAnothersIsTold) {
    for (Screen screen : testsupport::kScreens) {
        ASSERT_TRUE(onScreen(screen)) << testsupport::screenName(screen);
        for (const HandedOffCommand& command : kHandedOff) {
            SCOPED_TRACE(std::string(testsupport::screenName(screen)) + ", " + command.menuItem);
            testsupport::FeedHarness harness(testsupport::HarnessMachine::Bus, cameraTable);
            harness.controller().mustHome = false;
            std::atomic<size_t> ticks{0};
            harness.machine()->setTickHook([&ticks](size_t) { ++ticks; });
            g_controller = &harness.controller();
            std::vector<testsupport::PromptStep> script(size_t(command.prompts),
                                                        {"value_dialog", testsupport::PromptAnswer::Ok});
            script.push_back({"message_dialog", testsupport::PromptAnswer::Ok});
            std::vector<std::string> told;
            {
                const windowtest::HeldElsewhere busy;
                ASSERT_TRUE(busy.held());
                const testsupport::PromptRobot robot(script);

                activate(command.menuItem);

                testsupport::joinLastWorker();
                EXPECT_TRUE(robot.done()) << "the operator was told nothing";
                told = robot.transcript();
            }
            harness.machine()->setTickHook(nullptr);
            g_controller = nullptr;
            ASSERT_FALSE(told.empty());
            EXPECT_EQ(told.back(), stopMessage("Controller is running !"));
            EXPECT_EQ(ticks, 0u) << "ticks sent beside the work that held the machine";
            EXPECT_FALSE(GTK_WIDGET_VISIBLE(g_message_dialog)) << "the command's notice stayed";
        }
    }
}

// The escape's 2 mm move runs on the window's own thread; a client's pause at its first moving tick holds
// that thread in the feed hold. F4 typed there is taken within the hold, and the stop ends it: the escape
// returns with no continue asked.
TEST_F(OneWorkWindowHolds, F4TypedWhileAPauseHoldsTheEscapeStopsIt) {
    for (Screen screen : testsupport::kScreens) {
        ASSERT_TRUE(onScreen(screen)) << testsupport::screenName(screen);
        SCOPED_TRACE(testsupport::screenName(screen));
        testsupport::FeedHarness harness(testsupport::HarnessMachine::Bus, cameraTable);
        QorControlFeed& controller = harness.controller();
        controller.mustHome = false;
        g_escape = PausedEscape{};
        bool continued = false;
        {
            const std::unique_ptr<ctrltest::ServerRunner> server = servedFor(harness.prefs());
            const std::unique_ptr<ctrltest::TestClient> client = server->login();
            g_escape.client = client.get();
            harness.machine()->setTickHook([](size_t) {
                if (g_escape.pauseReply.empty()) {
                    g_escape.pauseReply = g_escape.client->ask("pauseJob");
                }
            });
            g_controller = &controller;
            setCurrentJob(manualtest::programJob(3, 4, 0));
            installWaitPassHook(typeF4InTheHold);
            GtkAction* emergency =
                gtk_action_group_get_action(mainWindowActions(g_main_window), "on_emergency_stop_activate");
            const gulong noting = g_signal_connect(emergency, "activate", G_CALLBACK(noteEmergency), nullptr);
            ContinueAtTheBound bound(controller);
            const testsupport::DrivePromptAnswerer operatorAnswers(false);

            activate("escape_from_material");

            continued = bound.end();
            g_signal_handler_disconnect(emergency, noting);
            installWaitPassHook(nullptr);
            harness.machine()->setTickHook(nullptr);
        }
        g_controller = nullptr;
        EXPECT_EQ(g_escape.pauseReply, "OK: Paused");
        EXPECT_TRUE(g_escape.typed) << "the hold ran a wait pass and xdotool typed F4";
        EXPECT_TRUE(g_escape.emergencyInHold) << "the window took F4 while the pause held the escape";
        EXPECT_FALSE(continued) << "the hold lasted until the watchdog's continue";
    }
}

}  // namespace oneworkwindowholds
