// The top programs: saving the job into a slot, and the top dialog's keys on the real window.
#include "commands/top_programs.h"
#include "config/prefs_paths.h"
#include "config/qorcontrol_prefs.h"
#include "dialogs/dialog_registry.h"
#include "tests/commands/job_file_fixture.h"
#include "tests/support/dialogs/event_senders.h"
#include "tests/support/gui/saved_picture.h"

#include <gdk/gdkkeysyms.h>

#include <filesystem>

namespace jobfile {
namespace {

// Adds the folder and the dialog's cleanup to the job file fixture. The dialog is destroyed before
// the base TearDown, while the state it was opened on still exists.
class TopProgramsGui : public JobFileGui {
  protected:
    // topProgramPath makes the folder once a run, in the first test's profile folder.
    void SetUp() override {
        JobFileGui::SetUp();
        std::filesystem::create_directories(harness_.folder() + "/qorcontroltop");
    }
    void TearDown() override {
        if (g_top_dialog) {
            gtk_widget_destroy(g_top_dialog);
            g_top_dialog = nullptr;
        }
        JobFileGui::TearDown();
    }
    // Takes the one-based slot, as the widget names do, and needs the top dialog to have been
    // built.
    static bool slotActive(int slot) {
        const std::string name = "program" + std::to_string(slot) + "_radiobutton";
        return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(lookup_widget(g_top_dialog, name.c_str())));
    }
};

TEST_F(TopProgramsGui, KeySevenSavesTheJobAsSlotFourUnderTheTypedName) {
    squareJob();
    // Answers are used in order: first the key, then the name.
    PromptRobot robot(
        {{"value_dialog", PromptAnswer::Value, "7"}, {"value_dialog", PromptAnswer::Value, "Plate"}});
    on_save_to_top_activate(nullptr, nullptr);
    ASSERT_TRUE(robot.done());
    // The proposed name carries the key pressed, 7, while the file and the stored name go by slot
    // 4, which is index 3 in the preferences.
    EXPECT_NE(robot.transcript()[1].find("\"Program Name ?\" [Program7]"), std::string::npos)
        << robot.transcript()[1];
    EXPECT_TRUE(std::filesystem::exists(harness_.folder() + "/qorcontroltop/Program_04.cnc"));
    EXPECT_EQ(currentPrefs()->top_prog_name[3], std::optional<std::string>("Plate"));
}

TEST_F(TopProgramsGui, AnAnswerThatIsNoSlotKeyIsRefused) {
    squareJob();
    const struct {
        const char* answer;
        const char* text;
    } cases[] = {{"10", "Program must be a single key !"}, {"a", "Wrong program number !"}};
    for (const auto& c : cases) {
        PromptRobot robot(
            {{"value_dialog", PromptAnswer::Value, c.answer}, {"message_dialog", PromptAnswer::Ok}});
        on_save_to_top_activate(nullptr, nullptr);
        EXPECT_EQ(robot.transcript().back(), refusal(c.text)) << c.answer;
        EXPECT_TRUE(robot.done());
    }
    for (const auto& name : currentPrefs()->top_prog_name) {
        EXPECT_FALSE(name);
    }
}

// Releases act, presses do not; the active slot is not loaded again; 0 pauses, Return starts, Escape
// hides.
TEST_F(TopProgramsGui, TheDialogsKeysLoadStartPauseAndHide) {
    squareJob()->writeGcode(topProgramPath(5).c_str());
    // A second job replaces the one just written to slot 5, so loading the slot shows as a change
    // of the job pointer.
    const std::shared_ptr<Job> before = squareJob();
    currentPrefs()->setTopProgramName(4, "Plate");
    // An empty script: no prompt is expected, and the last check confirms that none came.
    PromptRobot robot({});
    on_top_button_clicked(nullptr, nullptr);
    ASSERT_TRUE(g_top_dialog && GTK_WIDGET_VISIBLE(g_top_dialog));
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(lookup_widget(g_top_dialog, "program5_label"))), "Plate");

    // The press is handed straight to the handler, which claims it but must leave the job alone.
    GdkEventKey press = {};
    press.type = GDK_KEY_PRESS;
    press.keyval = GDK_KP_8;
    EXPECT_TRUE(on_top_dialog_key_press_event(g_top_dialog, &press, nullptr));
    EXPECT_EQ(currentJob(), before);

    ASSERT_TRUE(testsupport::sendKey(g_top_dialog, GDK_KP_8));
    const std::shared_ptr<Job> loaded = currentJob();
    ASSERT_NE(loaded, before);
    EXPECT_EQ(std::string(loaded->name), topProgramPath(5));
    EXPECT_TRUE(slotActive(5));
    // The main-row 8 stands for the same slot as the keypad 8. An unchanged pointer shows that the
    // file was not read again, since a load makes a new job.
    ASSERT_TRUE(testsupport::sendKey(g_top_dialog, GDK_8));
    EXPECT_EQ(currentJob(), loaded);

    // The controller is marked as running so that 0 has some work to pause.
    controller().beginWork(controller().running);
    ASSERT_TRUE(testsupport::sendKey(g_top_dialog, GDK_0));
    EXPECT_TRUE(controller().paused);
    controller().endWork(controller().running);
    // The pause is cleared by hand so that Return starts from an idle controller.
    controller().paused = false;

    ASSERT_TRUE(testsupport::sendKey(g_top_dialog, GDK_Return));
    EXPECT_EQ(jobexec::g_posts, 1);

    EXPECT_TRUE(testsupport::savePicture(g_top_dialog, testsupport::artifactPath("cmd_top_programs.png")));
    ASSERT_TRUE(testsupport::sendKey(g_top_dialog, GDK_Escape));
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(g_top_dialog));
    EXPECT_TRUE(robot.transcript().empty()) << testing::PrintToString(robot.transcript());
}

}  // namespace
}  // namespace jobfile
