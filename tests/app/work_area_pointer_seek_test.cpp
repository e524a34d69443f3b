// While the manual controls are shown the work-area pointer only steers the controller's seek
// target, whatever the mode; the real manual_controls_dialog and drawing_area under Xvfb.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/pointer_state.h"
#include "app/widget_lookup.h"
#include "app/work_area_frame_state.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "dialogs/dialog_registry.h"
#include "dialogs/manual_controls_dialog.h"
#include "tests/app/pointer_fixture.h"
#include "tests/support/control/work_marks.h"
#include "tests/support/program/recording_controller.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

// Pointer events are sent to the work area while the manual controls dialog is up, and the tests
// read the resulting seek target back from a recording controller. SetUp publishes the controller,
// the dialog and a head position through the program's globals, and TearDown takes them back. A
// motion or release with the first button held and a press of the right button each set the
// target, and the release also writes the dialog's spin buttons. The last test reads the target
// from a second thread while events keep changing it.
class PointerModesGuiSeek : public testsupport::PointerTest {
  protected:
    void SetUp() override {
        PointerTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        controller_ = std::make_unique<testsupport::RecordingController>();
        g_controller = controller_.get();
        dialog_ = create_manual_controls_dialog();
        g_manual_controls_dialog = dialog_;
        gtk_widget_show(dialog_);
        // Nonzero and different, so a target that carries them must have taken a and c from the
        // head position; the pointer supplies only x and y.
        g_head_position.a = 0.5;
        g_head_position.c = -0.25;
    }
    void TearDown() override {
        // Cleared before the destroy, so nothing that runs meanwhile finds a dialog that is going
        // away.
        g_manual_controls_dialog = nullptr;
        if (dialog_) {
            gtk_widget_destroy(dialog_);
        }
        // The controller stays published until the dialog is gone, and is unpublished before
        // controller_ frees it.
        g_controller = nullptr;
        g_head_position = PathPoint{};
        PointerTest::TearDown();
    }
    double spin(const char* name) {
        return gtk_spin_button_get_value(GTK_SPIN_BUTTON(lookup_widget(dialog_, name)));
    }

    std::unique_ptr<testsupport::RecordingController> controller_;
    GtkWidget* dialog_ = nullptr;
};

TEST_F(PointerModesGuiSeek, AButtonSetsTheTargetAndAReleaseAlsoTheSpinButtons) {
    Job& job = newJob();
    Polyline* line = addLine(job, {{100, 100, 0}, {200, 100, 0}});
    // A selected line and a last pointer at the origin give the motion something it could drag, so
    // the unchanged point at the end means something.
    g_selection.append(line);
    g_mouse_mode = 4;
    g_last_pointer = PathPoint{0, 0, 0};
    const double spinX = spin("x_spinbutton");

    motion(300, 200, GDK_BUTTON1_MASK);
    PathPoint target = controller_->seekTarget();
    EXPECT_DOUBLE_EQ(target.x, 300);
    EXPECT_DOUBLE_EQ(target.y, 200);
    EXPECT_DOUBLE_EQ(target.a, 0.5);
    EXPECT_DOUBLE_EQ(target.c, -0.25);
    EXPECT_DOUBLE_EQ(target.f, 10000);
    EXPECT_DOUBLE_EQ(target.s, 5000);
    // A motion moves only the target; the spin buttons wait for the release.
    EXPECT_DOUBLE_EQ(spin("x_spinbutton"), spinX);

    motion(320, 220);  // no button: the target stays
    EXPECT_DOUBLE_EQ(controller_->seekTarget().x, 300);

    release(250, 150, GDK_BUTTON1_MASK);
    EXPECT_DOUBLE_EQ(controller_->seekTarget().x, 250);
    const double units = currentPrefs()->length_units;
    // The target is in millimetres and the spin buttons are in the preferred unit: with
    // length_units at 25.4, 250 would show as about 9.843.
    EXPECT_NEAR(spin("x_spinbutton"), 250 / units, 1e-3);
    EXPECT_NEAR(spin("y_spinbutton"), 150 / units, 1e-3);

    // Whatever the mode, nothing else happens: the selection was not dragged.
    EXPECT_EQ(g_mouse_mode, 4);
    EXPECT_DOUBLE_EQ(line->points[0].x, 100);
}

TEST_F(PointerModesGuiSeek, TheRightButtonStopsTheSeekOnlyWhileRunning) {
    for (bool running : {false, true}) {
        SCOPED_TRACE(running);
        testsupport::markWork(*controller_, controller_->running, running);
        // Cleared on each pass, so the flag can only come from this press.
        controller_->manualStopRequested = false;
        g_mouse_mode = 4;
        press(400, 300, 3);
        EXPECT_EQ(controller_->manualStopRequested.load(), running);
        // The press sets the target in both passes; only the stop request depends on running.
        EXPECT_DOUBLE_EQ(controller_->seekTarget().x, 400);
        EXPECT_EQ(g_mouse_mode, 4);
    }
    controller_->endWork(controller_->running);
}

// Every target the handler sets has y = x / 2; a reader on its own thread checks each copy it takes.
TEST_F(PointerModesGuiSeek, AReaderNeverSeesHalfATarget) {
    // The first target must fit y = x / 2 too, as the reader starts before any event.
    controller_->setSeekTarget(PathPoint{0, 0, 0});
    std::atomic<bool> done{false};
    std::atomic<long> torn{0}, reads{0};
    std::thread reader([&] {
        while (!done) {
            const PathPoint target = controller_->seekTarget();
            // Half a target pairs one event's x with another's y. Neighbouring events differ by 1
            // in x, so y would be off by 0.5, far above the tolerance.
            if (std::fabs(target.y - target.x / 2) > 1e-6) {
                ++torn;
            }
            ++reads;
        }
    });
    while (reads == 0) {
        std::this_thread::yield();  // the reader is under way before the first event
    }
    for (int i = 0; i < 2000; ++i) {
        // x runs from 100 to 899 and starts over, so the 2000 events make two and a half rounds.
        const double x = 100 + (i % 800);
        motion(x, x / 2, GDK_BUTTON1_MASK);
    }
    // Has to precede the join, since the reader loops until it sees this.
    done = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}
