// The tool warehouse's change as the operator lives it, on the real main window over a machine whose
// driver counts the ticks (the ThreadWatchDriver): the dialog opened from its menu, a tool toggled and
// OK, the tool's load program moving X. The dialog's Cancel, its close box and F4 come through GDK's
// event queue as the X server's events do (so F4 meets the window's Emergency hook), made from an idle
// callback that the change's move posts at a tick of its own; the move waits there until the stop is
// raised. Open and Save during the change are refused before any file is asked for, and Cancel answered
// after the refusal stops the change. And a change whose worker finds another work holding the machine.
#include "tests/commands/drive_prompt_answerer.h"
#include "tests/commands/watched_window_fixture.h"

#include "app/message_window.h"
#include "app/worker_threads.h"
#include "commands/tool_warehouse_dialog.h"
#include "config/prefs_paths.h"
#include "config/toolbox_current.h"
#include "control/controller_use.h"
#include "dialogs/dialog_registry.h"
#include "dialogs/toolbox_dialog.h"
#include "tests/remote/watched_machine.h"
#include "tests/support/commands/command_harness.h"
#include "tests/support/control/fake_script_runner.h"
#include "tests/support/temp_dir.h"
#include "tests/support/watchdog.h"

#include <gdk/gdkkeysyms.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Named, not anonymous: the folder's test files share translation units.
namespace handoffwarehouse {

constexpr size_t kGestureTick = 40;   // the move's tick at which the operator acts
constexpr int kTakenWithinMs = 5000;  // the window takes the gesture long before; after it, a failure
// The stop brakes the load program's path move to the stop speed first: from the speed the move
// reached at the held tick, never longer than the way up to it.
constexpr size_t kBrake = kGestureTick;
constexpr double kChangeToX = 40;    // mm: the load program's move from X 0
constexpr double kChangeSpeed = 50;  // mm/s: most of a second when nothing stops it

constexpr int kLoadedEntry = 2;  // tool 8, on holder 2 and in use before the change
constexpr int kToggledRow = 7;   // tool 12 (entry 6), for holder 1: the change loads it

// Events as the X server's come: into GDK's queue, where the window's Emergency hook sees them before
// GTK's dispatch does.
GdkEvent* eventOn(GdkWindow* window, GdkEventType type) {
    GdkEvent* event = gdk_event_new(type);
    event->any.window = GDK_WINDOW(g_object_ref(window));
    return event;
}

void put(GdkEvent* event) {
    gdk_event_put(event);
    gdk_event_free(event);
}

void putKey(GtkWidget* toplevel, guint keyval) {
    for (GdkEventType edge : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
        GdkEvent* event = eventOn(toplevel->window, edge);
        event->key.keyval = keyval;
        event->key.time = GDK_CURRENT_TIME;
        put(event);
    }
}

// The pointer comes onto the button, presses and lets go.
void putClick(GtkWidget* button) {
    GdkWindow* window = GTK_BUTTON(button)->event_window;
    GdkEvent* enter = eventOn(window, GDK_ENTER_NOTIFY);
    enter->crossing.detail = GDK_NOTIFY_NONLINEAR;
    put(enter);
    for (GdkEventType edge : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
        GdkEvent* event = eventOn(window, edge);
        event->button.button = 1;
        event->button.x = button->allocation.width / 2;
        event->button.y = button->allocation.height / 2;
        event->button.device = gdk_display_get_core_pointer(gdk_display_get_default());
        event->button.time = GDK_CURRENT_TIME;
        put(event);
    }
}

GtkWidget* warehouseWidget(const std::string& name) {
    return lookup_widget(g_toolbox_dialog, name.c_str());
}

// Holds the change's move at its kGestureTick-th tick: the gesture is made on the GTK thread from an
// idle callback, and the move goes on once the stop is raised, or after the bound (then raising it
// itself, so that a window that never took the gesture still ends the change).
class GestureAtTheMove {
  public:
    GestureAtTheMove(testsupport::ThreadWatchDriver& driver, QorControl& controller, void (*gesture)())
        : controller_(controller), gesture_(gesture) {
        driver.onMotionTick([this](size_t tick) { atTick(tick); });
    }

    bool taken() const { return taken_; }

  private:
    void atTick(size_t tick) {
        if (tick != kGestureTick || !gesture_) {
            return;
        }
        // At the timers' priority: an idle one would wait behind the answerer's timer, always due.
        g_idle_add_full(G_PRIORITY_DEFAULT, makeGesture, this, nullptr);
        const testsupport::Stopwatch watch;
        while (!controller_.stopRequested && watch.seconds() * 1000 < kTakenWithinMs) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        taken_ = controller_.stopRequested.load();
        if (!taken_) {
            controller_.emergencyStop();
        }
    }
    static gboolean makeGesture(gpointer self) {
        static_cast<GestureAtTheMove*>(self)->gesture_();
        return FALSE;
    }

    QorControl& controller_;
    void (*gesture_)();
    std::atomic<bool> taken_{false};
};

// One way the operator's change goes; rows differ only in these.
struct WarehouseChange {
    const char* name;
    void (*gesture)();              // during the move; none: the machine is held by another work before OK
    std::vector<std::string> told;  // what the operator reads with the stop icon, in order
    bool dialogKeptAfterOk;         // a change that did not run leaves the dialog up for another try
};

// Cancel, once the operator has answered the message shown: the message window is modal, so he answers
// it before he can reach the dialog again.
void cancelAfterTheAnswer(GtkWidget* message, gpointer) {
    g_signal_handlers_disconnect_by_func(message, reinterpret_cast<gpointer>(cancelAfterTheAnswer), nullptr);
    putClick(warehouseWidget("cancel_button"));
}

// A button of the dialog that must be refused, then Cancel: the refusal leaves Cancel to the operator.
void refusedThenCancel(const char* button) {
    putClick(warehouseWidget(button));
    g_signal_connect(g_message_dialog, "hide", G_CALLBACK(cancelAfterTheAnswer), nullptr);
}

const WarehouseChange kChanges[] = {
    {"Cancel", [] { putClick(warehouseWidget("cancel_button")); }, {"Stop Button Activated !"}, false},
    {"the close box",
     [] { put(eventOn(g_toolbox_dialog->window, GDK_DELETE)); },
     {"Stop Button Activated !"},
     false},
    {"F4", [] { putKey(g_toolbox_dialog, GDK_F4); }, {"Stop Button Activated !"}, false},
    {"OK again, then Cancel",
     [] {
         putClick(warehouseWidget("ok_button"));
         putClick(warehouseWidget("cancel_button"));
     },
     {"Stop Button Activated !"},
     false},
    {"Open, then Cancel",
     [] { refusedThenCancel("open_button"); },
     {"Controller is running !", "Stop Button Activated !"},
     false},
    {"Save, then Cancel",
     [] { refusedThenCancel("save_button"); },
     {"Controller is running !", "Stop Button Activated !"},
     false},
    {"refused: another work holds the machine", nullptr, {"Controller is running !"}, true},
};

// A file chooser shown during the change: noted, and cancelled so that the row ends.
class ChooserWatch {
  public:
    ChooserWatch() : source_(g_timeout_add(10, look, this)) {}
    ~ChooserWatch() { g_source_remove(source_); }
    ChooserWatch(const ChooserWatch&) = delete;
    ChooserWatch& operator=(const ChooserWatch&) = delete;

    bool shown() const { return shown_; }

  private:
    static gboolean look(gpointer data) {
        if (g_file_selection_dialog && GTK_WIDGET_VISIBLE(g_file_selection_dialog)) {
            static_cast<ChooserWatch*>(data)->shown_ = true;
            gtk_dialog_response(GTK_DIALOG(g_file_selection_dialog), GTK_RESPONSE_CANCEL);
        }
        return TRUE;
    }

    bool shown_ = false;
    guint source_;
};

// What the operator did in the dialog, and what he saw of it.
struct DialogRound {
    const WarehouseChange* change;
    bool keptAfterOk = false;
    bool wentWhileWorking = false;  // the dialog was hidden while the change's worker had not ended
};

// From the dialog's own loop: the tool toggled and OK, the machine held meanwhile when the row says so;
// a dialog left up afterwards is closed with Cancel.
gboolean toggleAndAccept(gpointer data) {
    auto* round = static_cast<DialogRound*>(data);
    gtk_toggle_button_set_active(
        GTK_TOGGLE_BUTTON(warehouseWidget("tool" + std::to_string(kToggledRow) + "_togglebutton")), TRUE);
    {
        std::unique_ptr<ControllerUse> otherWork;
        if (!round->change->gesture) {
            otherWork = std::make_unique<ControllerUse>(ControllerHold::kWork);
        }
        gtk_button_clicked(GTK_BUTTON(warehouseWidget("ok_button")));
    }
    round->keptAfterOk = GTK_WIDGET_VISIBLE(g_toolbox_dialog);
    if (round->keptAfterOk) {
        putClick(warehouseWidget("cancel_button"));
    }
    return FALSE;
}

void noteHidden(GtkWidget*, gpointer data) {
    static_cast<DialogRound*>(data)->wentWhileWorking |= windowWorkerPending();
}

// The entry of a tool loaded (active) that no holder carries; -1 when there is none.
int strayLoadedTool(const ToolBoxTable& table) {
    for (int index = 0; index < ToolBoxTable::kEntries; ++index) {
        const int holder = table.entries[index].holder;
        if (table.entries[index].active &&
            !(ToolBoxTable::isHolder(holder) && table.holder_tool[holder] == index)) {
            return index;
        }
    }
    return -1;
}

std::string fileText(const std::string& path) {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The stop messages the operator answered, then the one still up.
std::vector<std::string> toldTheOperator(const testsupport::DrivePromptAnswerer& answerer) {
    std::vector<std::string> told;
    for (const std::string& seen : answerer.seen()) {
        told.push_back(seen.substr(seen.find(": ") + 2));
    }
    if (g_message_dialog && GTK_WIDGET_VISIBLE(g_message_dialog) &&
        !GTK_WIDGET_VISIBLE(lookup_widget(g_message_dialog, "info_pixmap"))) {
        told.emplace_back(gtk_label_get_text(GTK_LABEL(lookup_widget(g_message_dialog, "info_label"))));
    }
    return told;
}

class WindowHandoffWarehouseGui : public windowtest::WatchedWindowTest {
  protected:
    void SetUp() override {
        WatchedWindowTest::SetUp();
        testsupport::ensureWorkerLauncher();
        previousTable_ = currentToolbox();
        showMessage("", true, false, false);  // the message window exists from here on
        hideMessage();
    }
    void TearDown() override {
        hideMessage();
        setCurrentToolbox(previousTable_);
        WatchedWindowTest::TearDown();
    }

    // The warehouse as saved before the change: tool 8 loaded on holder 2 and in use.
    static std::shared_ptr<ToolBoxTable> savedWarehouse() {
        auto table = std::make_shared<ToolBoxTable>();
        table->entries[kLoadedEntry].holder = 2;
        table->entries[kLoadedEntry].active = true;
        table->holder_tool[2] = kLoadedEntry;
        table->tool_in_use = kLoadedEntry;
        EXPECT_TRUE(ToolBoxTable::saveFile(table.get(), toolboxFilePath().c_str()));
        setCurrentToolbox(table);
        return table;
    }

    testsupport::TempDir profile_;
    testsupport::ScopedEnv profileEnv_{"USERPROFILE", profile_.path()};
    std::shared_ptr<ToolBoxTable> previousTable_;
};

TEST_F(WindowHandoffWarehouseGui,
       TheDialogStaysWhileTheChangeMovesItsCloseStopsItAndTheSavedTableIsTheMachines) {
    for (const WarehouseChange& change : kChanges) {
        SCOPED_TRACE(change.name);
        ctrltest::WatchedMachine machine;
        currentPrefs()->use_toolbox = true;
        currentPrefs()->tool_changing = true;
        testsupport::FakeScriptRunner loadProgram;
        loadProgram.during = [&loadProgram](QorControl& c) {
            c.moveTo({kChangeToX, 0, 0}, kChangeSpeed);
            if (c.stopRequested) {
                loadProgram.answer = ScriptResult::kFailed;  // as a program run that was stopped answers
            }
        };
        const std::shared_ptr<ToolBoxTable> before = savedWarehouse();
        const std::string savedBefore = fileText(toolboxFilePath());
        GestureAtTheMove gesture(machine.driver(), *g_controller, change.gesture);
        testsupport::DrivePromptAnswerer operatorAnswers(false);
        const ChooserWatch chooser;
        g_toolbox_dialog = create_toolbox_dialog();
        buildToolboxTableRows();
        DialogRound round{&change};
        g_signal_connect(g_toolbox_dialog, "hide", G_CALLBACK(noteHidden), &round);
        g_idle_add(toggleAndAccept, &round);

        on_tool_warehouse_setup_activate(nullptr, nullptr);
        testsupport::joinLastWorker();

        EXPECT_FALSE(round.wentWhileWorking) << "the dialog went while the change worked the machine";
        EXPECT_EQ(round.keptAfterOk, change.dialogKeptAfterOk);
        EXPECT_EQ(toldTheOperator(operatorAnswers), change.told);
        EXPECT_FALSE(chooser.shown()) << "a file asked for during the change";
        const std::unique_ptr<ToolBoxTable> saved(ToolBoxTable::loadFile(toolboxFilePath().c_str()));
        ASSERT_TRUE(saved);
        EXPECT_EQ(strayLoadedTool(*saved), -1) << "a tool loaded that no holder carries";
        EXPECT_TRUE(saved->entries[kLoadedEntry].active) << "the tool the change left on holder 2";
        if (change.gesture) {
            EXPECT_TRUE(gesture.taken()) << "the gesture raised the stop for the moving thread";
            EXPECT_LE(machine.driver().motionTicks() - kGestureTick, kBrake) << "after the stop";
            EXPECT_EQ(loadProgram.runs.size(), 1u);
        } else {
            EXPECT_EQ(machine.driver().motionTicks(), 0u);
            EXPECT_TRUE(loadProgram.runs.empty());
            EXPECT_EQ(currentToolbox(), before) << "the warehouse as it was";
            EXPECT_TRUE(fileText(toolboxFilePath()) == savedBefore) << "the saved warehouse rewritten";
        }
        gtk_widget_destroy(g_toolbox_dialog);
        g_toolbox_dialog = nullptr;
        hideMessage();
    }
}

}  // namespace handoffwarehouse
