// The window's waits while a worker moves the machine, on the real main window over a machine whose
// driver counts the ticks (the ThreadWatchDriver): the work is held on its worker until the stop comes,
// and at a pass of the command's wait five hundred redraws are queued and F4 is typed behind them
// through the X server's key path into the window the operator looks at, given the focus as the screen
// gives it (by the program, or by openbox on a server of the test's own). The window's Emergency must run
// within that same pass: every event queued was taken in it.
#include "tests/commands/drive_prompt_answerer.h"
#include "tests/commands/watched_window_fixture.h"

#include "app/main_menu.h"
#include "app/message_window.h"
#include "app/ui_value_gtk.h"
#include "app/worker_threads.h"
#include "commands/manual_move.h"
#include "commands/measure_cmd.h"
#include "commands/tool_change_commands.h"
#include "config/qorcontrol_prefs.h"
#include "config/toolbox_current.h"
#include "dialogs/dialog_registry.h"
#include "program/tool_measuring.h"
#include "tests/remote/watched_machine.h"
#include "tests/support/commands/command_harness.h"
#include "tests/support/control/fake_script_runner.h"
#include "tests/support/gui/private_x_server.h"
#include "tests/support/gui/typed_keys.h"
#include "tests/support/temp_dir.h"
#include "tests/support/watchdog.h"

#include <gdk/gdkx.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

// Named, not anonymous: the folder's test files share translation units.
namespace waitpass {

constexpr int kQueuedRedraws = 500;
constexpr int kHeldAtMostMs = 5000;  // the window takes F4 long before; after it, a failure
constexpr size_t kHeldTick = 10;     // the move's tick at which the work is held

// The work on its worker, held until the stop is raised (or the bound passes: then it raises the stop
// itself, so that a window that never took F4 still ends the work).
std::atomic<bool> g_held{false};

void holdUntilStop(QorControl& controller) {
    g_held = true;
    const testsupport::Stopwatch watch;
    while (!controller.stopRequested && watch.seconds() * 1000 < kHeldAtMostMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!controller.stopRequested) {
        controller.emergencyStop();
    }
}

// A length measurement that holds its worker.
class HeldMeasuring : public ToolMeasuring {
  public:
    double measureToolRadius() override { return -1; }
    double measureToolLength(double, double) override {
        holdUntilStop(*g_controller);
        return -1;
    }
};

// Redraws of the whole window, as a window manager moving a window over it queues them.
void queueRedraws(GtkWidget* window) {
    GdkRectangle area{0, 0, window->allocation.width, window->allocation.height};
    for (int redraw = 0; redraw < kQueuedRedraws; ++redraw) {
        GdkEvent* event = gdk_event_new(GDK_EXPOSE);
        event->expose.window = GDK_WINDOW(g_object_ref(window->window));
        event->expose.area = area;
        event->expose.region = gdk_region_rectangle(&area);
        gdk_event_put(event);
        gdk_event_free(event);
    }
}

// Whether the window is on the screen for the operator: mapped, by the window manager where one runs.
bool viewable(GtkWidget* window) {
    if (!window || !window->window) {
        return false;
    }
    XWindowAttributes attributes{};
    return XGetWindowAttributes(GDK_WINDOW_XDISPLAY(window->window), GDK_WINDOW_XID(window->window),
                                &attributes) &&
           attributes.map_state == IsViewable;
}

// F4 pressed and let go in the window, through the X server; back in the program's queue on return.
bool typeF4(GtkWidget* window) {
    const bool typed = testsupport::typeInto(window, "key F4");
    XSync(GDK_WINDOW_XDISPLAY(window->window), False);
    return typed;
}

// The passes of the command's wait, counted from the hook at their start.
struct Passes {
    GtkWidget* (*window)() = nullptr;
    int count = 0;
    int queuedAt = 0;     // the pass that found the work held: the redraws and F4 queued at its start
    int emergencyAt = 0;  // the pass in which the window's Emergency ran
    bool typed = false;
};
Passes g_passes;

void atPass() {
    Passes& passes = g_passes;
    ++passes.count;
    GtkWidget* window = passes.window();
    if (!passes.queuedAt && g_held && viewable(window)) {
        queueRedraws(window);
        passes.typed = typeF4(window);
        passes.queuedAt = passes.count;
    }
}

void noteEmergency(GtkAction*, gpointer) {
    if (!g_passes.emergencyAt) {
        g_passes.emergencyAt = g_passes.count;
    }
}

// One command that waits while its worker moves the machine; rows differ only in these.
struct WaitingCommand {
    const char* name;
    void (*prepare)(ctrltest::WatchedMachine& machine);  // before the command
    void (*run)();                                       // returns once the command has ended
    GtkWidget* (*window)();                              // where the operator presses F4
};

void holdTheMove(ctrltest::WatchedMachine& machine) {
    machine.driver().onMotionTick([](size_t tick) {
        if (tick == kHeldTick) {
            holdUntilStop(*g_controller);
        }
    });
}

void measureLength() {
    HeldMeasuring held;
    ToolMeasuring* const before = g_tool_measuring;
    g_tool_measuring = &held;
    GtkAction* action = gtk_action_new("measure", "Measure", nullptr, nullptr);
    on_auto_measure_tool_length1_activate(action, nullptr);
    testsupport::joinLastWorker();
    g_object_unref(action);
    g_tool_measuring = before;
}

void moveFromTheManualControls() {
    on_manual_controls_activate(nullptr, nullptr);
    gtk_entry_set_text(GTK_ENTRY(lookup_widget(g_manual_controls_dialog, "x_spinbutton")), "40");
    on_execute_button_clicked(nullptr, nullptr);
    testsupport::joinLastWorker();
}

const WaitingCommand kCommands[] = {
    {"the tool length measurement",
     [](ctrltest::WatchedMachine&) {
         currentPrefs()->enable_mode_3d = true;
         currentPrefs()->tool_measuring_enabled = true;
     },
     measureLength, [] { return g_message_dialog; }},
    {"the manual move-to", holdTheMove, moveFromTheManualControls, [] { return g_manual_controls_dialog; }},
};

class WindowWaitPassGui : public windowtest::WatchedWindowTest {
  protected:
    void SetUp() override {
        WatchedWindowTest::SetUp();
        testsupport::ensureWorkerLauncher();
        installGtkUIValueHandlers();
    }
    void TearDown() override {
        installWaitPassHook(nullptr);
        hideMessage();
        if (g_manual_controls_dialog) {
            gtk_widget_hide(g_manual_controls_dialog);
        }
        WatchedWindowTest::TearDown();
    }
};

TEST_F(WindowWaitPassGui, F4BehindHundredsOfQueuedEventsIsTakenWithinOnePassOfTheWait) {
    for (testsupport::Screen screen : testsupport::kScreens) {
        ASSERT_TRUE(moveToScreen(screen, {&g_message_dialog, &g_manual_controls_dialog}))
            << testsupport::screenName(screen);
        for (const WaitingCommand& command : kCommands) {
            SCOPED_TRACE(std::string(testsupport::screenName(screen)) + ", " + command.name);
            ctrltest::WatchedMachine machine;
            command.prepare(machine);
            testsupport::DrivePromptAnswerer operatorAnswers(false);
            g_held = false;
            g_passes = Passes{command.window};
            installWaitPassHook(atPass);
            GtkAction* emergency =
                gtk_action_group_get_action(mainWindowActions(g_main_window), "on_emergency_stop_activate");
            const gulong noting = g_signal_connect(emergency, "activate", G_CALLBACK(noteEmergency), nullptr);

            command.run();

            g_signal_handler_disconnect(emergency, noting);
            installWaitPassHook(nullptr);
            ASSERT_GT(g_passes.queuedAt, 0) << "the wait passed while the work was held";
            EXPECT_EQ(g_passes.emergencyAt, g_passes.queuedAt) << "F4 taken in the pass it was queued at";
            EXPECT_TRUE(g_passes.typed) << "xdotool typed F4";
            EXPECT_TRUE(g_controller->mustHome) << "the Emergency's stop";
        }
    }
}

// The menu tool change's notice closed by the operator while its unload program still moves: the
// command goes on waiting with the window's events taken, so F4 typed at the first pass after the close
// is taken in that pass, before the command hides its notice (the close marks the notice shown, which
// the command's own hiding clears).
struct AfterClose {
    GtkWidget* window = nullptr;  // where the operator presses F4 once the notice is gone
    int count = 0;
    int closedAt = 0;
    int typedAt = 0;
    int emergencyAt = 0;
    bool typed = false;
    bool noticeUp = false;  // the notice still the command's when the Emergency ran
};
AfterClose g_after_close;

void atPassAfterClose() {
    AfterClose& passes = g_after_close;
    ++passes.count;
    if (!passes.closedAt && g_held && viewable(passes.window)) {
        gtk_widget_hide(g_message_dialog);
        g_emergency_message_shown = true;
        passes.closedAt = passes.count;
    } else if (passes.closedAt && !passes.typedAt && viewable(passes.window)) {
        passes.typed = typeF4(passes.window);
        passes.typedAt = passes.count;
    }
}

void noteEmergencyAfterClose(GtkAction*, gpointer) {
    if (!g_after_close.emergencyAt) {
        g_after_close.emergencyAt = g_after_close.count;
        g_after_close.noticeUp = g_emergency_message_shown;
    }
}

// Tool 12 alone on holder 1 and in use, so the unload asks nothing.
std::shared_ptr<ToolBoxTable> tool12Loaded() {
    constexpr int kTool12 = 6;
    auto table = std::make_shared<ToolBoxTable>();
    table->entries[kTool12].holder = 1;
    table->entries[kTool12].active = true;
    table->holder_tool[1] = kTool12;
    table->tool_in_use = kTool12;
    return table;
}

TEST_F(WindowWaitPassGui, F4AfterTheOperatorClosedTheToolChangesNoticeIsTakenAtOnce) {
    testsupport::TempDir profile;
    testsupport::ScopedEnv profileEnv("USERPROFILE", profile.path());
    const std::shared_ptr<ToolBoxTable> previousTable = currentToolbox();
    for (testsupport::Screen screen : testsupport::kScreens) {
        ASSERT_TRUE(moveToScreen(screen, {&g_message_dialog})) << testsupport::screenName(screen);
        SCOPED_TRACE(testsupport::screenName(screen));
        ctrltest::WatchedMachine machine;
        holdTheMove(machine);
        g_controller->mustHome = false;
        currentPrefs()->use_toolbox = true;
        currentPrefs()->tool_changing = true;
        setCurrentToolbox(tool12Loaded());
        testsupport::FakeScriptRunner unloadProgram;
        unloadProgram.during = [](QorControl& c) { c.moveTo({40, 0, 0}, 50); };
        testsupport::DrivePromptAnswerer operatorAnswers(false);
        GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_widget_show(window);
        g_held = false;
        g_after_close = AfterClose{window};
        installWaitPassHook(atPassAfterClose);
        GtkAction* emergency =
            gtk_action_group_get_action(mainWindowActions(g_main_window), "on_emergency_stop_activate");
        const gulong noting =
            g_signal_connect(emergency, "activate", G_CALLBACK(noteEmergencyAfterClose), nullptr);

        on_unload_tool_in_use_activate(nullptr, nullptr);
        testsupport::joinLastWorker();

        g_signal_handler_disconnect(emergency, noting);
        installWaitPassHook(nullptr);
        g_emergency_message_shown = false;
        gtk_widget_destroy(window);
        setCurrentToolbox(previousTable);
        ASSERT_GT(g_after_close.closedAt, 0) << "the notice was up while the change was held";
        EXPECT_TRUE(g_after_close.typed) << "xdotool typed F4";
        EXPECT_EQ(g_after_close.typedAt, g_after_close.closedAt + 1)
            << "F4 typed at the first pass after the close";
        EXPECT_EQ(g_after_close.emergencyAt, g_after_close.typedAt) << "F4 taken in the pass it was typed at";
        EXPECT_TRUE(g_after_close.noticeUp) << "F4 taken before the command went on";
        EXPECT_TRUE(g_controller->mustHome) << "the Emergency's stop";
    }
}

}  // namespace waitpass
