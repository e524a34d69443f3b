// The prompt robot's own rows, with the real message window under Xvfb: which windows it answers. A
// notice stands for a count of the robot's own rounds, never for a time, so a row reads the same on a
// busy machine as on an idle one.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/message_window.h"
#include "app/pixmaps.h"
#include "dialogs/dialog_registry.h"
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
    // The robot looks for several rounds more, after which it has seen what there was to see.
    static void lookRounds(const PromptRobot& robot) {
        const unsigned from = robot.rounds();
        EXPECT_TRUE(testsupport::pumpUntil([&] { return robot.rounds() >= from + kNoticeRounds; }));
    }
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

// A notice the script waits for is written as it shows and as it ends, hidden or replaced by the next
// message, a notice too; its step is done only with its end, so a notice that stands on, or never shows,
// leaves the script undone.
TEST_F(PromptRobotGui, ANoticeTheScriptWaitsForIsDoneOnlyOnceItEnds) {
    const std::string notice = "message_dialog \"Locating rotor positions - please wait!\" [info]";
    const std::string error = "message_dialog \"Error locating rotor positions!\" [stop] -> ok";
    const std::string next = "message_dialog \"Moving Home: Please wait.\" [info]";
    const PromptStep wait{"message_dialog", PromptAnswer::Wait};
    const PromptStep ok{"message_dialog", PromptAnswer::Ok};
    struct Case {
        const char* name;
        bool shown;      // the notice is shown
        void (*then)();  // what follows once the robot saw it
        std::vector<PromptStep> script;
        Lines transcript;
        bool done;
    } cases[] = {
        {"hidden", true, hideMessage, {wait}, {notice + " -> wait", notice + " ended"}, true},
        {"replaced by the error",
         true,
         [] { showMessage("Error locating rotor positions!", false, true, false); },
         {wait, ok},
         {notice + " -> wait", notice + " ended", error},
         true},
        {"replaced by another notice",
         true,
         [] { showMessage("Moving Home: Please wait.", true, false, false); },
         {wait, wait},
         {notice + " -> wait", notice + " ended", next + " -> wait"},
         false},
        {"standing", true, [] {}, {wait}, {notice + " -> wait"}, false},
        {"never shown", false, [] {}, {wait}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PromptRobot robot(c.script);
        if (c.shown) {
            showMessage("Locating rotor positions - please wait!", true, false, false);
            EXPECT_TRUE(testsupport::pumpUntil([&] { return !robot.transcript().empty(); }));
        }
        c.then();
        lookRounds(robot);
        EXPECT_EQ(robot.transcript(), c.transcript);
        EXPECT_EQ(robot.done(), c.done);
        hideMessage();
    }
}

}  // namespace
