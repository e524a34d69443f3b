// The readiness check under Xvfb on the recording controller: one table of controller states, each
// read back from the live message window (its text and icon), from whether the check waited for OK,
// and from the flags and the log line it leaves; then the alarm message over the real main window.
#include "app/controller_not_ready.h"

#include "app/main_window.h"
#include "app/message_window.h"
#include "app/pixmaps.h"
#include "app/widget_lookup.h"
#include "app/work_area_view.h"
#include "control/controller.h"
#include "control/controller_use.h"
#include "control/plc_host.h"
#include "control/plc_host_state.h"
#include "dialogs/dialog_registry.h"
#include "jobs/job.h"
#include "tests/app/message_text.h"
#include "tests/app/named_window.h"
#include "tests/support/commands/command_harness.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/dialogs/dialog_dump.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/gui/main_loop.h"
#include "tests/support/gui/message_clicker.h"
#include "tests/support/jobs/fake_shared_area_client.h"
#include "tests/support/program/recording_controller.h"
#include "tests/support/watchdog.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace {

// The recording controller answers a stop only for its stop flag; an emergency input or a pause
// interruption stops a real one without that flag, which stopWithoutFlag stands for.
class StoppableController : public testsupport::RecordingController {
  public:
    // The base is asked first, so it sees each call and its poll argument even while
    // stopWithoutFlag is set; with the operands swapped, || would skip it.
    bool checkStop(bool poll) override { return RecordingController::checkStop(poll) || stopWithoutFlag; }
    bool stopWithoutFlag = false;
};

// What one row sets up: the preferences, the controller (or none), the master head and the job.
struct NotReadyScene {
    testsupport::ScopedPrefs prefs;
    testsupport::ScopedLog log;
    // Owned here and lent to g_controller as a bare pointer. The row without a controller resets
    // it, and get() then yields null.
    std::unique_ptr<StoppableController> controller = std::make_unique<StoppableController>();
    // Empty until a row calls emplace, so a scene with shared_wa_enabled set and this left empty
    // stands for a machine without its client.
    std::optional<testsupport::FakeSharedAreaClient> master;

    // A running controller answers the hardware test from its configuration: failed here.
    void boardNotAnswering() {
        controller->beginWork(controller->running);
        controller->hardwareOk = false;
        controller->stopRequested = true;
    }
    void recordingFault(const char* text) { controller->recordingDriver().setFault(text); }
    // The copy is unbounded, so the caption with its closing zero must fit the row's buffer, and
    // row must be an index of both arrays; "Door" takes five bytes.
    void alarm(int row, const char* caption) {
        std::strcpy(prefs->alarm_caption[row], caption);
        prefs->alarm_generate_error[row] = true;
        controller->alarmIndex = row;
    }
    void jobInState(int state) {
        auto job = std::make_shared<Job>();
        job->state = state;
        setCurrentJob(job);
    }
};

// The message starts zeroed and at most one byte less than its size is copied, so the last byte
// stays zero and a longer text is cut. The text is completed in a local struct before the one
// store.
void setPlcMessage(const char* text) {
    PlcMessageText message{};
    std::strncpy(message.text, text, sizeof message.text - 1);
    g_plc_message.store(message);
}

// Presses OK if a message still waits long after every non-waiting message has returned, so a check
// that waits where it must not fails instead of hanging.
class LateOkPress {
  public:
    // GLib gets this object's address, so the object must stay where it is until the timer has
    // fired or been removed. The timer can fire only while a main loop runs, as it does inside a
    // waiting message.
    LateOkPress() : source_(g_timeout_add_seconds(testsupport::kWatchdogSeconds, press, this)) {}
    // A timer still pending is removed, as it would otherwise call press on a dead object. After a
    // press source_ is 0, and GLib is not asked to remove an id that is already gone.
    ~LateOkPress() {
        if (source_) {
            g_source_remove(source_);
        }
    }
    LateOkPress(const LateOkPress&) = delete;
    LateOkPress& operator=(const LateOkPress&) = delete;
    bool pressed() const { return pressed_; }

  private:
    static gboolean press(gpointer self) {
        auto* late = static_cast<LateOkPress*>(self);
        late->pressed_ = true;
        late->source_ = 0;
        gtk_button_clicked(GTK_BUTTON(lookup_widget(g_message_dialog, "message_ok_button")));
        return FALSE;
    }
    guint source_;
    bool pressed_ = false;
};

// GTK_WIDGET_VISIBLE reads the widget's own flag, not its parents', so an icon still counts as
// shown after OK has hidden the window around it.
bool messageShown(const char* name) {
    return GTK_WIDGET_VISIBLE(lookup_widget(g_message_dialog, name));
}

// What a check leaves behind, gone before the next one.
void forgetNotReadyState() {
    // g_controller only borrows the scene's controller, so a test calls this while its scene still
    // lives. g_emergency_message_shown is not among the things reset here; the table's loop sets
    // it before each check.
    hideMessage();
    g_controller = nullptr;
    setCurrentJob(nullptr);
    clearPlcMessage();
    g_board_missing = false;
    g_poll_drive_positions = false;
}

// Counts the marker wherever it stands, resuming one character after each hit; as the marker
// cannot overlap itself, none is counted twice. An empty log gives 0.
int alarmLogLines(const std::string& log) {
    int count = 0;
    for (size_t at = log.find("ALARM-LOG - "); at != std::string::npos;
         at = log.find("ALARM-LOG - ", at + 1)) {
        ++count;
    }
    return count;
}

// The part of the screen that both windows cover together.
GdkRectangle screenArea(GtkWidget* first, GtkWidget* second) {
    // Both windows must be realized, for their GdkWindow is read directly. Origins are root window
    // coordinates: an 800x600 window at 0,0 and a 300x200 one at 700,500 give 0,0 with 1000x700.
    GdkRectangle area{}, other{};
    gdk_window_get_origin(first->window, &area.x, &area.y);
    gdk_drawable_get_size(first->window, &area.width, &area.height);
    gdk_window_get_origin(second->window, &other.x, &other.y);
    gdk_drawable_get_size(second->window, &other.width, &other.height);
    gdk_rectangle_union(&area, &other, &area);
    return area;
}

// TearDown also runs after a failed ASSERT has left a test halfway, so the globals are reset there
// as well; after a finished test that is the second call of forgetNotReadyState.
class ControllerNotReadyGui : public testsupport::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        add_pixmap_directory(QOR_PIXMAPS_DIR);
        previous_main_ = g_main_window;
    }
    void TearDown() override {
        forgetNotReadyState();
        g_main_window = previous_main_;
    }
    GtkWidget* previous_main_ = nullptr;
};

// One row: setUp changes a fresh scene, checkHardware and wait go to controllerNotReady as they
// are, and the rest is expected afterwards. The last three default to nothing happening, so a row
// may stop at waited.
struct NotReadyCase {
    const char* what;
    std::function<void(NotReadyScene&)> setUp;
    bool checkHardware;
    bool wait;
    std::string text;  // empty: ready, and no message
    // Not the same as wait: without a controller the check waits for OK although wait is false,
    // and a stopped slave whose job runs does not wait although it is true.
    bool waited;
    bool emergency = false;  // g_emergency_message_shown and g_poll_drive_positions, the fault cleared
    bool boardMissing = false;
    int alarmLogLines = 0;
};

const NotReadyCase kNotReadyCases[] = {
    {"ready", [](NotReadyScene&) {}, true, true, "", false},
    {"no controller", [](NotReadyScene& s) { s.controller.reset(); }, false, false,
     "Error: Controller not found !", true},
    {"device lost, whatever else is wrong",
     [](NotReadyScene& s) {
         // Four more faults are set beside the lost device, and none of their texts may appear.
         s.controller->initialised = false;
         s.controller->hardwareOk = false;
         s.controller->stopRequested = true;
         s.recordingFault("Drive 1: overcurrent");
         s.alarm(2, "Door");
     },
     true, false, "Cannot lock controller device !\n", true},
    {"configuration failed, no stop", [](NotReadyScene& s) { s.controller->hardwareOk = false; }, false,
     false, "Controller initialization failure: please check all hardware and configuration !\n", true},
    {"configuration failed under a stop: the stop explains it",
     [](NotReadyScene& s) {
         s.controller->hardwareOk = false;
         s.controller->stopRequested = true;
     },
     false, true, "Stop Button Activated !", true},
    {"board fails with an emergency stop of the drives",
     [](NotReadyScene& s) {
         // Here the drive's text wins over the board's: no wait, g_board_missing stays false and
         // the two emergency flags go up. The next row has the same board failure without a drive
         // text and expects the reverse.
         s.boardNotAnswering();
         s.recordingFault("Drive 1: Emergency Stop");
     },
     true, false, "Drive error: Drive 1: Emergency Stop", false, true},
    {"board fails without a drive text", [](NotReadyScene& s) { s.boardNotAnswering(); }, true, false,
     "Error: Interface board not detected. Please check cablings !", true, false, true},
    {"an alarm that generates an error",
     [](NotReadyScene& s) {
         s.controller->stopRequested = true;
         s.alarm(3, "Door");
     },
     false, true, "Error: Alarm 'Door' active !", true, false, false, 1},
    {"an alarm that does not generate an error",
     [](NotReadyScene& s) {
         // alarm() turns the error flag on, so the flag has to be turned off after that call; then
         // the stop is told and nothing is logged as an alarm.
         s.controller->stopRequested = true;
         s.alarm(3, "Door");
         s.prefs->alarm_generate_error[3] = false;
     },
     false, true, "Stop Button Activated !", true},
    {"a drive text keeps its trailing blank",
     [](NotReadyScene& s) {
         s.controller->stopRequested = true;
         s.recordingFault("Drive 2: following error");
     },
     false, true, "Drive error: Drive 2: following error ", true},
    {"the PLC's message, untranslated",
     [](NotReadyScene& s) {
         s.prefs->plc_enabled = true;
         s.controller->stopRequested = true;
         setPlcMessage("Guard door open");
     },
     false, true, "PLC: Guard door open", true},
    {"a PLC message while the PLC is off",
     [](NotReadyScene& s) {
         s.controller->stopRequested = true;
         setPlcMessage("Guard door open");
     },
     false, true, "Stop Button Activated !", true},
    {"a stop without the stop flag", [](NotReadyScene& s) { s.controller->stopWithoutFlag = true; }, false,
     true, "Error: Emergency active (alarm?) !", true},
    {"a stopped slave with its job running does not wait",
     [](NotReadyScene& s) {
         // Only the job's state differs from the next row: kJobExecuting expects no wait,
         // kJobReady expects one, with the same text.
         s.prefs->shared_wa_slave = true;
         s.master.emplace();
         s.controller->stopRequested = true;
         s.jobInState(kJobExecuting);
     },
     false, true, "Stop Button Activated !", false},
    {"a stopped slave with its job ready waits",
     [](NotReadyScene& s) {
         s.prefs->shared_wa_slave = true;
         s.master.emplace();
         s.controller->stopRequested = true;
         s.jobInState(kJobReady);
     },
     false, true, "Stop Button Activated !", true},
    {"the shared-area server not answering",
     [](NotReadyScene& s) {
         s.prefs->shared_wa_enabled = true;
         s.master.emplace();
         s.master->connected = false;
     },
     false, false, "Communication ERROR with Shared-Workarea Server !", true},
    {"a multi-head machine without its client", [](NotReadyScene& s) { s.prefs->shared_wa_enabled = true; },
     false, false, "Communication ERROR with Shared-Workarea Server !", true},
    {"a multi-head machine connected",
     [](NotReadyScene& s) {
         s.prefs->shared_wa_enabled = true;
         s.master.emplace();
     },
     false, true, "", false},
};

TEST_F(ControllerNotReadyGui, EachControllerStateGivesItsMessage) {
    g_main_window = testsupport::namedWindow("main_window", {});
    for (const NotReadyCase& c : kNotReadyCases) {
        SCOPED_TRACE(c.what);
        NotReadyScene scene;
        // Runs before g_controller is taken from the scene, since a row may have reset the
        // controller.
        c.setUp(scene);
        g_controller = scene.controller.get();
        g_emergency_message_shown = false;
        bool notReady = false;
        bool lateOk = false;
        int presses = 0;
        // A waiting message runs until OK, so the clicker must exist before the check is called;
        // rows that should return at once get LateOkPress instead, which turns a wrong wait into a
        // failure. Both end with their block, before the results are read.
        if (c.waited) {
            testsupport::MessageClicker clicker;
            notReady = controllerNotReady(c.checkHardware, c.wait);
            presses = clicker.presses();
        } else {
            LateOkPress late;
            notReady = controllerNotReady(c.checkHardware, c.wait);
            lateOk = late.pressed();
        }

        EXPECT_EQ(notReady, !c.text.empty());
        if (c.text.empty()) {
            EXPECT_TRUE(!g_message_dialog || !GTK_WIDGET_VISIBLE(g_message_dialog));
        } else {
            // Read after OK may have closed the window: the hidden window keeps its label text and
            // its icons' own flags.
            EXPECT_EQ(messageText(), c.text);
            EXPECT_TRUE(messageShown("stop_pixmap"));
            EXPECT_FALSE(messageShown("info_pixmap"));
            EXPECT_EQ(GTK_WIDGET_VISIBLE(g_message_dialog), !c.waited) << "a waiting message is closed by OK";
        }
        EXPECT_EQ(presses > 0, c.waited);
        EXPECT_FALSE(lateOk);
        EXPECT_EQ(g_emergency_message_shown, c.emergency);
        EXPECT_EQ(g_poll_drive_positions.load(), c.emergency);
        if (c.emergency) {
            EXPECT_EQ(scene.controller->getErrorText(), nullptr) << "the driver's error is cleared";
        }
        EXPECT_EQ(g_board_missing.load(), c.boardMissing);
        EXPECT_EQ(alarmLogLines(scene.log.text()), c.alarmLogLines);
        if (c.alarmLogLines) {
            EXPECT_NE(scene.log.text().find("ALARM-LOG - Error: Alarm 'Door' active !\n"), std::string::npos);
        }
        forgetNotReadyState();
    }
    gtk_widget_destroy(g_main_window);
}

// A reset the driver asks for may swap the heads, the park script moving the machine: the hardware
// check makes it on a worker that holds the machine for work, marked running. While other work holds
// the machine it is not made, and the operator is told the controller runs.
TEST_F(ControllerNotReadyGui, APendingResetIsMadeByAWorkerHoldingTheMachine) {
    testsupport::ensureWorkerLauncher();
    for (const bool busy : {false, true}) {
        SCOPED_TRACE(busy ? "other work holds the machine" : "an idle machine");
        NotReadyScene scene;
        g_controller = scene.controller.get();
        testsupport::RecordingDriver& driver = scene.controller->recordingDriver();
        driver.askReset();
        // A default id belongs to no thread, so finding it unchanged after the check means that no
        // reset ran.
        std::thread::id resetBy;
        bool heldForWork = false;
        // Runs on whichever thread makes the reset and writes to locals of this pass by reference,
        // so it is taken off the driver before they end.
        driver.onReset = [&resetBy, &heldForWork] {
            resetBy = std::this_thread::get_id();
            heldForWork = g_controller->workHolds > 0 && g_controller->running;
        };
        std::optional<ControllerUse> otherWork;
        if (busy) {
            otherWork.emplace(ControllerHold::kWork);
        }
        LateOkPress late;

        const bool notReady = controllerNotReady(true, false);

        // The other hold lasts until the check has returned. The join then ensures the worker is
        // done before resetBy and heldForWork, which it writes, are read here.
        otherWork.reset();
        testsupport::joinLastWorker();
        EXPECT_EQ(notReady, busy);
        EXPECT_FALSE(late.pressed());
        if (busy) {
            EXPECT_EQ(messageText(), "Controller is running !");
            EXPECT_EQ(resetBy, std::thread::id()) << "reset beside the other work";
            EXPECT_TRUE(driver.resetPending());
        } else {
            EXPECT_NE(resetBy, std::thread::id()) << "no reset made";
            EXPECT_NE(resetBy, std::this_thread::get_id()) << "reset on the window's thread";
            EXPECT_TRUE(heldForWork) << "reset without the machine held for work";
            EXPECT_FALSE(scene.controller->running);
        }
        driver.onReset = nullptr;
        forgetNotReadyState();
    }
}

TEST_F(ControllerNotReadyGui, TheAlarmMessageOverTheMainWindow) {
    NotReadyScene scene;
    scene.prefs->limit_min = {0, 0, 0};
    scene.prefs->limit_max = {1000, 500, 0};
    GtkWidget* window = create_main_window();
    ASSERT_TRUE(testsupport::showAsBuilt(window));
    scene.controller->stopRequested = true;
    scene.alarm(0, "Door");
    g_controller = scene.controller.get();

    EXPECT_TRUE(controllerNotReady(false, false));
    // Mapped alone is not enough for the picture: the pending events are handled first, then the
    // queued redraws are forced out at once, before the screen is copied.
    ASSERT_TRUE(
        testsupport::pumpUntil([] { return GTK_WIDGET_MAPPED(g_message_dialog) && !gtk_events_pending(); }));
    gdk_window_process_updates(g_message_dialog->window, TRUE);
    EXPECT_EQ(messageText(), "Error: Alarm 'Door' active !");

    const GdkRectangle shot = screenArea(window, g_message_dialog);
    // Taken from the root window, since a copy of either window would lack the other. The null
    // destination makes GDK allocate the pixbuf, which is this test's to unref.
    GdkPixbuf* screen = gdk_pixbuf_get_from_drawable(nullptr, gdk_get_default_root_window(), nullptr, shot.x,
                                                     shot.y, 0, 0, shot.width, shot.height);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(
        gdk_pixbuf_save(screen, testsupport::artifactPath("not_ready.png").c_str(), "png", nullptr, nullptr));
    g_object_unref(screen);
    forgetNotReadyState();
    gtk_widget_destroy(window);
}

}  // namespace
