// Loading jobs on a third working day: a G-code program whose move the default reader cannot read is
// refused naming that line, a warning of a line it left out is answered with Enter or Escape, and a
// failed open takes the old job's share and running time away with it.
#include "app/job_displays.h"
#include "app/status_button.h"
#include "app/widget_lookup.h"
#include "commands/job_file.h"
#include "tests/commands/job_file_fixture.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/gui/main_loop.h"
#include "tests/support/gui/saved_picture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using jobfile::PromptAnswer;
using jobfile::PromptRobot;
using jobfile::Transcript;

class OperatorThirdDayJobLoad : public jobfile::JobFileGui {
  protected:
    static std::string entryText(const char* name) {
        return gtk_entry_get_text(GTK_ENTRY(lookup_widget(g_main_window, name)));
    }
    static std::string statusLabel() {
        GtkWidget* button = lookup_widget(g_main_window, "status_button");
        return gtk_label_get_text(GTK_LABEL(gtk_bin_get_child(GTK_BIN(button))));
    }
    static bool messageShown() { return g_message_dialog && GTK_WIDGET_VISIBLE(g_message_dialog); }
};

const char kUnreadMove[] =
    "G21 G90\nG0 X0 Y0\n#1=5\nG1 X100 Y0 F3000\nG1 X100 Y[20+30]\nG1 X0 Y50\nG1 X0 Y0\nM30\n";
const char kUnreadSetting[] = "G21 G90\nG0 X0 Y0\n#1=5\nG1 X100 Y0 F3000\nG1 X0 Y50\nG1 X0 Y0\nM30\n";

TEST_F(OperatorThirdDayJobLoad, AMoveTheReaderCannotReadRefusesTheProgramNamingIt) {
    currentPrefs()->auto_cnc_tool_management = true;
    PromptRobot robot({{"message_dialog", PromptAnswer::Ok}});
    loadJobFile(writeFile("triangle.cnc", kUnreadMove).c_str());
    EXPECT_TRUE(testsupport::pumpUntil([&] { return robot.done(); }));
    EXPECT_EQ(robot.transcript(),
              Transcript{"message_dialog \"Error reading job file.\nLine 5 'G1 X100 Y[20+30]' is a move that "
                         "needs the full G-code interpreter.\" [stop] -> ok"});
    ASSERT_TRUE(currentJob());
    EXPECT_EQ(currentJob()->state, kJobEmpty);
    EXPECT_EQ(currentJob()->polylines.count, 0u);
}

// The warning waits for no one, but has its OK button, and the keys answer it as they answer OK.
TEST_F(OperatorThirdDayJobLoad, TheWarningOfALineLeftOutIsAnsweredWithEnterOrEscape) {
    currentPrefs()->auto_cnc_tool_management = true;
    for (PromptAnswer key : {PromptAnswer::Enter, PromptAnswer::Escape}) {
        const std::string answer = key == PromptAnswer::Enter ? "enter" : "escape";
        SCOPED_TRACE(answer);
        PromptRobot robot({{"message_dialog", key}});
        loadJobFile(writeFile("square.cnc", kUnreadSetting).c_str());
        ASSERT_TRUE(currentJob());
        EXPECT_EQ(currentJob()->state, kJobReady) << "loaded without waiting for the answer";
        if (key == PromptAnswer::Enter && messageShown()) {
            EXPECT_TRUE(testsupport::savePicture(g_message_dialog,
                                                 testsupport::artifactPath("third_day_load_warning.png")));
        }
        EXPECT_TRUE(testsupport::pumpUntil([&] { return robot.done() && !messageShown(); }))
            << "the warning is still shown";
        EXPECT_EQ(robot.transcript(),
                  Transcript{"message_dialog \"Warning: line 3 '#1=5' needs the full G-code "
                             "interpreter.\" [info] -> " +
                             answer});
    }
}

// A job run to its end shows 100 %; an open that fails empties the job, and the share and the running
// time go with it, already while the failure's message waits for OK.
TEST_F(OperatorThirdDayJobLoad, AFailedOpenClearsTheShareWithTheJob) {
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"missing", file("missing.plt")},
        {"binary", writeFile("binary.plt", std::string("\x7f"
                                                       "ELF\x02\x01\x01\0\0\0",
                                                       10))},
        {"empty", writeFile("empty.plt", "")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<Job> done = squareJob();
        done->state = kJobDone;
        updateStatusButton();
        followCurrentJob();  // as every refresh tick does
        gtk_entry_set_text(GTK_ENTRY(lookup_widget(g_main_window, "elapsed_time_entry")), "0:12.34");
        ASSERT_EQ(entryText("percent_entry"), "100%");

        std::string whileShown;
        PromptRobot robot({{"message_dialog", PromptAnswer::Ok}});
        const guint look = g_timeout_add(
            10,
            +[](gpointer seen) -> gboolean {
                if (messageShown() && static_cast<std::string*>(seen)->empty()) {
                    *static_cast<std::string*>(seen) = entryText("percent_entry") + " " +
                                                       entryText("elapsed_time_entry") + "|" + statusLabel();
                }
                return TRUE;
            },
            &whileShown);
        loadJobFile(c.path.c_str());
        g_source_remove(look);
        EXPECT_TRUE(robot.done());
        EXPECT_EQ(whileShown, "00% |Empty");
        ASSERT_TRUE(currentJob()) << "the emptied job stays";
        EXPECT_EQ(currentJob()->state, kJobEmpty);
        EXPECT_EQ(entryText("percent_entry"), "00%");
        EXPECT_EQ(entryText("elapsed_time_entry"), "");
        EXPECT_EQ(statusLabel(), "Empty");
    }
}

}  // namespace
