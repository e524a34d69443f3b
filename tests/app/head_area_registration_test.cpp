// Registering the head's position on the shared table against the scripted master head; a refusal the
// operator is told of waits for the message window's OK, so the suite runs under Xvfb.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/head_area_registration.h"
#include "app/message_window.h"
#include "app/pixmaps.h"
#include "app/widget_lookup.h"
#include "control/controller.h"
#include "dialogs/dialog_registry.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/control/virtual_clock.h"
#include "tests/support/control/work_marks.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/gui/message_clicker.h"
#include "tests/support/jobs/fake_shared_area_client.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::FakeSharedAreaClient;

// Puts a homed controller with tool 2 and a known offset behind g_controller and turns the shared
// table on, so each test changes only the condition it is about. The master is left to the tests,
// since each needs its own log or its own scripted answers.
class HeadAreaRegistrationGui : public testsupport::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        add_pixmap_directory(QOR_PIXMAPS_DIR);
        // The tick rate is in place before the controller is built; TearDown sets it back to -1.
        g_tsc_ticks_per_second = clock_.rate();
        controller_ = std::make_unique<QorControl>(*prefs_, true);
        // Registration is refused as long as homing is due, so the mark is cleared for the tests
        // that expect a request.
        controller_->mustHome = false;
        // The axes stand at 0: the point is the head's offset turned round.
        controller_->toolOffset = {-12.5, -30, 4};
        controller_->currentTool = 2;
        previous_ = g_controller;
        g_controller = controller_.get();
        prefs_->shared_wa_enabled = true;
    }
    // Runs before the members are destroyed, so g_controller no longer points at this controller
    // when it goes.
    void TearDown() override {
        g_controller = previous_;
        g_tsc_ticks_per_second = -1;
    }

    // The position getPosition reports, as the fake logs it.
    std::string position() {
        // With the axes at 0 and an x offset of -12.5, x is 0 - (-12.5) = 12.5. The check pins
        // that number, because the expected text comes from the same getPosition and would follow
        // a wrong one. After the bar the x, y pair stands twice: the area asked for is no larger
        // than the point.
        PathPoint p;
        controller_->getPosition(p);
        char text[128];
        EXPECT_EQ(p.x, 12.5);
        std::snprintf(text, sizeof text, "%g %g %g | %g %g %g %g", p.x, p.y, p.z, p.x, p.y, p.x, p.y);
        return text;
    }

    testsupport::VirtualClock clock_;
    testsupport::ScopedPrefs prefs_;
    // Declared after the clock and the preferences it is built from, so it is destroyed before
    // them.
    std::unique_ptr<QorControl> controller_;
    QorControl* previous_ = nullptr;
};

TEST_F(HeadAreaRegistrationGui, ASingleHeadNeedsNoRequest) {
    FakeSharedAreaClient master;
    prefs_->shared_wa_enabled = false;
    EXPECT_TRUE(registerHeadOnSharedArea(true, false));
    EXPECT_TRUE(master.log.empty());
}

TEST_F(HeadAreaRegistrationGui, AGrantAsksForThePointWithTheHeadTool) {
    struct Case {
        bool any_state;
        bool running;
        std::string tool;
    } cases[] = {{false, false, "2"}, {true, false, "-1"}, {true, true, "-1"}};
    // Without any_state the request names the current tool, 2; with it the tool is -1, whether or
    // not a program runs.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool + (c.running ? " running" : ""));
        // A new master for each case, so its log holds that case's request alone.
        FakeSharedAreaClient master;
        testsupport::markWork(*controller_, controller_->running, c.running);
        EXPECT_TRUE(registerHeadOnSharedArea(false, c.any_state));
        EXPECT_EQ(master.log, std::vector<std::string>{"requestArea " + c.tool + " " + position()});
    }
}

TEST_F(HeadAreaRegistrationGui, NoRegistrationWhileRunningOrBeforeHoming) {
    FakeSharedAreaClient master;
    controller_->beginWork(controller_->running);
    EXPECT_FALSE(registerHeadOnSharedArea(false, false));
    // Ends the work, so the next refusal can come only from the homing mark. any_state is true
    // there: it lifts the bar on running, not the one on homing.
    controller_->endWork(controller_->running);
    controller_->mustHome = true;
    EXPECT_FALSE(registerHeadOnSharedArea(false, true));
    EXPECT_TRUE(master.log.empty());
    g_controller = nullptr;
    EXPECT_FALSE(registerHeadOnSharedArea(false, true));
}

TEST_F(HeadAreaRegistrationGui, ARefusalIsShownOnlyWhenReported) {
    FakeSharedAreaClient master;
    // One refusal for each of the two calls below.
    master.grants = {FakeSharedAreaClient::refusal(), FakeSharedAreaClient::refusal()};
    // Presses the message's OK, without which the reported refusal would keep the test waiting.
    testsupport::MessageClicker clicker;
    EXPECT_FALSE(registerHeadOnSharedArea(false, false));
    EXPECT_EQ(clicker.presses(), 0);
    // The first argument alone differs from the call before, and it decides whether the operator
    // is told.
    EXPECT_FALSE(registerHeadOnSharedArea(true, false));
    EXPECT_EQ(clicker.presses(), 1);
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(lookup_widget(g_message_dialog, "info_label"))),
                 "Cannot register current position on shared server");
}

}  // namespace
