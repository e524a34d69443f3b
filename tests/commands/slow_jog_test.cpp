// Slow jog from the real menu and jog dialog under Xvfb: refused while running, allowed on a shared
// table without TCP jog, the buttons it refuses, and the controller's slow mark cleared on the way out.
#include "tests/commands/jog_mode_fixture.h"

#include "dialogs/jog_dialog.h"
#include "tests/commands/drive_prompt_answerer.h"
#include "tests/support/commands/prompt_robot.h"
#include "tests/support/jobs/fake_shared_area_client.h"

namespace {

using jogtest::JogOperator;
using testsupport::PromptAnswer;
using testsupport::PromptRobot;

class SlowJogGui : public jogtest::JogModeFixture {};

TEST_F(SlowJogGui, IsRefusedWhileRunning) {
    controller().beginWork(controller().running);
    testsupport::DrivePromptAnswerer answerer(false);
    JogOperator jogger({});
    activate("slow_jog");
    EXPECT_EQ(answerer.seen(), std::vector<std::string>{"stop: Controller is running !"});
    EXPECT_EQ(jogger.stepsRun(), 0u);
    EXPECT_FALSE(controller().slowJog);
    controller().endWork(controller().running);
}

// The toolbar's jog is refused on a shared table; slow jog enters, slow, with the TCP toggle hidden.
TEST_F(SlowJogGui, EntersOnASharedTableWithoutTcpJog) {
    testsupport::FakeSharedAreaClient master;
    currentPrefs()->shared_wa_enabled = true;
    if (!g_jog_dialog) {
        g_jog_dialog = create_jog_dialog();
    }
    gtk_widget_show(jogtest::jogWidget("tcp_togglebutton"));
    bool slowWhileJogging = false;
    bool tcpToggleShown = true;
    JogOperator jogger({[&] {
        slowWhileJogging = controller().slowJog;
        tcpToggleShown = GTK_WIDGET_VISIBLE(jogtest::jogWidget("tcp_togglebutton"));
    }});

    activate("slow_jog");

    EXPECT_EQ(jogger.stepsRun(), 1u);
    EXPECT_TRUE(slowWhileJogging);
    EXPECT_FALSE(tcpToggleShown);
    EXPECT_FALSE(controller().slowJog);
    EXPECT_FALSE(controller().running);
}

// Each refusal's message hides the dialog, which ends jog mode; slowJog is cleared all the same.
TEST_F(SlowJogGui, RefusesTheToolChangeAndTheConsole) {
    struct Case {
        const char* button;
        const char* text;
    } cases[] = {
        {"change_tool_button", "Cannot change tools during slow jog."},
        {"console_button", "Cannot open console during slow jog."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        PromptRobot robot({{"message_dialog", PromptAnswer::Ok}});
        JogOperator jogger({[&] {
            jogtest::setActive("tool2_radiobutton");
            gtk_button_clicked(GTK_BUTTON(jogtest::jogWidget(c.button)));
        }});

        activate("slow_jog");

        EXPECT_EQ(robot.transcript(),
                  std::vector<std::string>{std::string("message_dialog \"") + c.text + "\" [stop] -> ok"});
        EXPECT_EQ(controller().currentTool, 0);
        EXPECT_FALSE(controller().slowJog);
        EXPECT_FALSE(controller().running);
    }
}

}  // namespace
