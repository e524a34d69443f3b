// What the rows of one work at a time share: the real main window under Xvfb, bare and under openbox,
// over the bus-drive controller on the simulated QorBUS-UDP machine, with the command server on loopback;
// the table and its tools, the operator's commands and F4 typed at an instant of another thread's work.
#pragma once

#include "tests/commands/manual_move_fixture.h"
#include "tests/commands/watched_window_fixture.h"

#include "app/start_options.h"
#include "app/worker_threads.h"
#include "control/controller.h"
#include "jobs/polyline.h"
#include "remote/ctrl_server.h"
#include "tests/remote/ctrl_test_client.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/gui/main_loop.h"
#include "tests/support/gui/typed_keys.h"
#include "tests/support/watchdog.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Named, not anonymous: the folder's test files share translation units.
namespace oneworkatatime {

constexpr double kHomeZ = 30;
constexpr int kZTool = 1;  // a tool with heights of its own, switched by an output
constexpr unsigned kZToolOutput = 6;
constexpr double kZToolApproach = 2;  // mm: where it switches on
constexpr int kSpindleTool = 2;
constexpr unsigned kSpindleOutput = 7;
const char kRunning[] = "ERROR: Controller is running";
const char kEmergency[] = "ERROR: Emergency";
const char kRefused[] = "stop: Controller is running !";

inline bool moves(const std::vector<int>& tick) {
    for (int value : tick) {
        if (value != 0) {
            return true;
        }
    }
    return false;
}

inline void activate(const char* item) {
    gtk_menu_item_activate(GTK_MENU_ITEM(lookup_widget(g_main_window, item)));
}

// The operator's commands at a client's command, each a step of the GTK thread: Execute in the manual
// controls opened before, and the job made current before started from the menu.
inline void pressExecute() {
    manualtest::click(g_manual_controls_dialog, "execute_button");
}

inline void pressStart() {
    activate("start");
}

// The manual controls opened from the menu; the target stays where the head stands unless typed.
// Whether they are shown.
inline bool openManualControls(bool moveXY) {
    showManualControls();
    if (!g_manual_controls_dialog || !GTK_WIDGET_VISIBLE(g_manual_controls_dialog)) {
        return false;
    }
    if (moveXY) {
        manualtest::typeInto(g_manual_controls_dialog, "x_spinbutton", "50");
        manualtest::typeInto(g_manual_controls_dialog, "y_spinbutton", "40");
    }
    return true;
}

// Execute from the manual controls with the tool and tool state chosen.
inline void execute(const char* toolRadio, const char* stateRadio, bool moveXY) {
    ASSERT_TRUE(openManualControls(moveXY));
    manualtest::chooseManual(toolRadio);
    manualtest::chooseManual(stateRadio);
    manualtest::chooseManual("head_up_radiobutton");
    pressExecute();
}

// A drawing job of one cut along X with the tool, made the current job.
inline void cutJob(int tool) {
    auto job = std::make_shared<Job>();
    const point3d cut[] = {{10, 10, 0}, {60, 10, 0}};
    job->addPolyline(new Polyline(2, cut), tool, 0, 0, 0);
    job->state = kJobReady;
    setCurrentJob(job);
}

// The job of one cut with the spindle tool started from the menu, the machine left where the cut ends
// (the simulated machine has no home switches); returns once its run has ended. A start refused before
// it posts its worker (the machine busy) leaves none to wait for.
inline void startJob() {
    cutJob(kSpindleTool);
    const bool homing = g_do_homing.exchange(false);
    activate("start");
    EXPECT_TRUE(testsupport::pumpUntil([] { return !windowWorkerPending(); }))
        << "the job's worker never ended";
    g_do_homing = homing;
}

// How the machine's stop goes: drives that keep their reference are switched off, others reset.
enum class Drives { Referenced, NotReferenced };

inline const char* drivesName(Drives drives) {
    return drives == Drives::Referenced ? "drives referenced" : "drives not referenced";
}

// Their reference kept in each drive, as after a homing.
inline void referenceDrives(QorControl& c) {
    for (QorControlAxis* axis : c.axes) {
        axis->homeEncoderOffset = 0;
    }
}

// A table of a metre square in 3-D.
inline void tableMachine(QorControlPrefs& p) {
    p.limit_min = {0, 0, -50};
    p.limit_max = {1000, 1000, 50};
    p.home_pos = {10, 20, kHomeZ};
    p.enable_mode_3d = true;
    p.spline_interpolator = false;
}

// The tool with heights selected at the machine's home: it goes to 5 mm when switched off, and to 2
// mm, then into the material to -3 mm, when switched on.
inline void zToolSelected(QorControl& c) {
    ToolRecord& tool = c.tools[kZTool];
    tool.active = tool.useZ = true;
    tool.outputs[0] = int(kZToolOutput);
    tool.onDelays[0] = tool.offDelays[0] = 0;
    tool.upZ = 5;
    tool.approachZ = kZToolApproach;
    tool.downZ = -3;
    tool.upSpeed = tool.approachSpeed = tool.downSpeed = 50;
    c.autoToolZ = true;
    c.selectTool(kZTool, false);
}

// The spindle tool, its spindle switched by an output.
inline void spindleTool(QorControl& c) {
    ToolRecord& tool = c.tools[kSpindleTool];
    tool.active = tool.hasStart = true;
    tool.useSpindleScripts = false;
    tool.startOutput = int(kSpindleOutput);
    tool.startDelay = tool.stopDelay = 0;
    c.autoToolZ = true;
}

// ... selected.
inline void spindleToolSelected(QorControl& c) {
    spindleTool(c);
    c.selectTool(kSpindleTool, false);
}

// The command server on loopback with one logged-in client, for one run: the server reads the clock
// of the run's machine, so it serves only while that machine stands.
class LoopbackServer {
  public:
    explicit LoopbackServer(QorControlPrefs& prefs) : server_(makeServer(prefs)) {
        serving_ = std::thread([this] { server_->run(); });
        client_ = login();
        loggedIn_ = client_ != nullptr;
    }
    ~LoopbackServer() {
        client_.reset();
        server_->requestStop();
        serving_.join();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    ctrltest::TestClient& client() { return *client_; }
    bool loggedIn() const { return loggedIn_; }
    // Another client, logged in; none when the login was refused.
    std::unique_ptr<ctrltest::TestClient> login() {
        auto client = std::make_unique<ctrltest::TestClient>(server_->boundPort());
        client->welcome();
        return client->ask("USER user1 secret1") == "OK: Welcome" ? std::move(client) : nullptr;
    }

  private:
    static std::unique_ptr<CtrlServer> makeServer(QorControlPrefs& prefs) {
        std::strcpy(prefs.server_username_a[0], "user1");
        std::strcpy(prefs.server_password_a[0], "secret1");
        return std::make_unique<CtrlServer>(0, "127.0.0.1");
    }

    std::unique_ptr<CtrlServer> server_;
    std::thread serving_;
    std::unique_ptr<ctrltest::TestClient> client_;
    bool loggedIn_ = false;
};

// The next reply line of the client, the GTK thread pumping meanwhile; without its CR LF.
inline std::string replyPumping(ctrltest::TestClient& client) {
    if (!testsupport::pumpUntil([&client] { return !client.nothingPending(); })) {
        return "no reply";
    }
    std::string reply = client.line();
    reply.erase(reply.find_last_not_of("\r\n") + 1);
    return reply;
}

// The reply to a line the client sends, the GTK thread pumping meanwhile.
inline std::string askPumping(ctrltest::TestClient& client, const std::string& line) {
    client.send(line + "\r\n");
    return replyPumping(client);
}

// F4 typed through the X server at an instant of another thread's work: the command is made on the GTK
// thread, and the working thread types it. That thread is then held until the window has raised the stop,
// so the work goes no further before it; a window that never takes the key gets the watchdog's bound, and
// the stop is then raised here so that the work ends and the row fails.
class EmergencyKey {
  public:
    explicit EmergencyKey(QorControl& controller)
        : controller_(controller), command_(testsupport::typingCommand(g_main_window, "key F4")) {}

    // Whether xdotool typed it; with holding, whether the window raised the stop while the work was held.
    struct Typed {
        bool typed = false;
        bool taken = false;
    };
    Typed type(bool holding) const {
        Typed result;
        result.typed = testsupport::runTyping(command_);
        if (holding) {
            result.taken = holdUntilStopped();
        }
        return result;
    }

  private:
    bool holdUntilStopped() const {
        const testsupport::Stopwatch watch;
        while (!controller_.stopRequested && watch.seconds() < testsupport::kWatchdogSeconds) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const bool taken = controller_.stopRequested;
        if (!taken) {
            controller_.emergencyStop();
        }
        return taken;
    }

    QorControl& controller_;
    const std::string command_;
};

// The real main window for a row's machine work, the windows a row opens hidden at its end.
class OneWorkWindowTest : public windowtest::WindowWorkTest {
  protected:
    void SetUp() override {
        WindowWorkTest::SetUp();
        installGtkUIValueHandlers();
    }
    void clearRow() override {
        for (GtkWidget* dialog : {g_manual_controls_dialog, g_jog_dialog}) {
            if (dialog) {
                gtk_widget_hide(dialog);
            }
        }
        setCurrentJob(nullptr);
    }

    // The main window shown anew on the screen's display (the bare one is SetUp's).
    bool onScreen(testsupport::Screen screen) {
        return showWithToolbarsOn(
            screen, {&g_message_dialog, &g_question_dialog, &g_manual_controls_dialog, &g_jog_dialog});
    }

    testsupport::ScopedPrefs prefs_;  // the window's, until a machine brings its own
};

}  // namespace oneworkatatime
