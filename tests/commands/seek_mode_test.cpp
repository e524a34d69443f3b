// Seek mode from the manual controls under Xvfb: its refusals in order, homing declined, a failed
// post, and the end that closing the manual controls brings (once, with the status text restored).
#include "commands/seek_mode.h"

#include "tests/commands/manual_move_fixture.h"

#include "config/qorcontrol_prefs.h"
#include "control/plc_host.h"
#include "tests/support/jobs/fake_shared_area_client.h"

namespace {

using testsupport::DrivePromptAnswerer;
using Lines = std::vector<std::string>;

bool failPost(ThreadEntry, void*, bool, unsigned*) {
    return false;
}

bool acceptEveryTrajectory(int, const point3d*, const void*, int, bool, int, const point3d*) {
    return true;
}

// Closes the manual controls once seek mode runs, noting the status bar's text then.
struct SeekCloser {
    std::string seekingStatus;
    bool closed = false;

    static gboolean tick(gpointer data) {
        auto* self = static_cast<SeekCloser*>(data);
        if (!g_controller || !g_controller->running) {
            return TRUE;
        }
        self->seekingStatus = manualtest::ManualMoveFixture::statusTextNow();
        self->closed = true;
        gtk_widget_hide(g_manual_controls_dialog);
        return FALSE;
    }
};

class SeekModeCmdGui : public manualtest::ManualMoveFixture {
  protected:
    void TearDown() override {
        installSeekPoster(nullptr);
        setPlcTrajectoryHook(nullptr);
        ManualMoveFixture::TearDown();
    }
    void seek() { manualtest::click(g_manual_controls_dialog, "seek_target_button"); }
};

TEST_F(SeekModeCmdGui, Refusals) {
    openManualControls();
    const struct {
        const char* name;
        std::function<void(testsupport::RecordingController&)> arrange;
        const char* text;
    } cases[] = {
        {"running", [](testsupport::RecordingController& c) { c.beginWork(c.running); },
         "Controller is running !"},
        {"shared table", [](testsupport::RecordingController&) { currentPrefs()->shared_wa_enabled = true; },
         "Operation disabled with shared-workarea/multi-heads !"},
        {"motion validator",
         [](testsupport::RecordingController&) { setPlcTrajectoryHook(acceptEveryTrajectory); },
         "Operation disabled by motion validator procedure !"},
        {"failed post", [](testsupport::RecordingController&) { installSeekPoster(failPost); },
         "Error: Cannot start controller thread."},
    };
    const std::string idleStatus = statusText();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange(controller());
        DrivePromptAnswerer operatorSaw(true);
        seek();
        EXPECT_EQ(operatorSaw.seen(), Lines{std::string("stop: ") + c.text});
        EXPECT_TRUE(traced("manualMotion").empty());
        EXPECT_EQ(statusText(), idleStatus);
        controller().endWork(controller().running);
        currentPrefs()->shared_wa_enabled = false;
        setPlcTrajectoryHook(nullptr);
        installSeekPoster(nullptr);
        gtk_widget_show(g_manual_controls_dialog);
    }
}

TEST_F(SeekModeCmdGui, DeclinedHomingStartsNothing) {
    openManualControls();
    controller().mustHome = true;
    DrivePromptAnswerer operatorSaw(false);
    seek();
    ASSERT_EQ(operatorSaw.seen().size(), 1u);
    EXPECT_EQ(operatorSaw.seen()[0].rfind("question: ", 0), 0u) << operatorSaw.seen()[0];
    EXPECT_TRUE(traced("manualMotion").empty());
    EXPECT_FALSE(controller().running);
}

// Closing the manual controls while the head follows the pointer ends seek mode once; the status bar
// said "Seek Mode" meanwhile and shows its default again.
TEST_F(SeekModeCmdGui, ClosingTheManualControlsEndsSeekMode) {
    openManualControls();
    const std::string idleStatus = statusText();
    SeekCloser closer;
    g_timeout_add(10, SeekCloser::tick, &closer);

    seek();

    EXPECT_TRUE(closer.closed);
    EXPECT_EQ(closer.seekingStatus, "Seek Mode");
    EXPECT_EQ(traced("manualMotion"), Lines{"manualMotion"});
    EXPECT_EQ(statusText(), idleStatus);
    EXPECT_FALSE(controller().running);
    EXPECT_FALSE(controller().manualStopRequested);
}

}  // namespace
