// The prompt robot's own rows, with the real message window under Xvfb: which windows it answers. A
// notice stands for a count of the robot's own rounds, never for a time, so a row reads the same on a
// busy machine as on an idle one.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/message_window.h"
#include "app/pixmaps.h"
#include "tests/support/commands/prompt_robot.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/gui/main_loop.h"

#include <string>
#include <vector>

namespace {

using testsupport::PromptAnswer;
using testsupport::PromptRobot;
using testsupport::PromptStep;
using Lines = std::vector<std::string>;

// Several rounds: the robot answers a window on the second round it sees it in.
constexpr unsigned kNoticeRounds = 6;

class PromptRobotGui : public testsupport::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        add_pixmap_directory(QOR_PIXMAPS_DIR);
    }
    void TearDown() override { hideMessage(); }
};

// A "please wait" notice without a button stands for several rounds (or until the robot closed it),
// then the error that follows waits for its OK: the robot's one OK is the error's, whatever the notice
// stood; a notice is answered only by the script's close.
TEST_F(PromptRobotGui, APleaseWaitNoticeIsLeftToEndByItselfUnlessTheScriptClosesIt) {
    const std::string notice = "message_dialog \"Locating rotor positions - please wait!\" [info] -> ";
    const std::string error = "message_dialog \"Error locating rotor positions!\" [stop] -> ok";
    struct Case {
        const char* name;
        std::vector<PromptStep> script;
        Lines transcript;
    } cases[] = {
        {"left", {{"message_dialog", PromptAnswer::Ok}}, {error}},
        {"closed",
         {{"message_dialog", PromptAnswer::Close}, {"message_dialog", PromptAnswer::Ok}},
         {notice + "close", error}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PromptRobot robot(c.script);
        showMessage("Locating rotor positions - please wait!", true, false, false);
        const unsigned shownAt = robot.rounds();
        EXPECT_TRUE(testsupport::pumpUntil([&] {
            return robot.rounds() >= shownAt + kNoticeRounds || !GTK_WIDGET_VISIBLE(g_message_dialog);
        }));
        showMessage("Error locating rotor positions!", false, true, false);
        EXPECT_EQ(robot.transcript(), c.transcript);
        EXPECT_TRUE(robot.done());
    }
}

}  // namespace
