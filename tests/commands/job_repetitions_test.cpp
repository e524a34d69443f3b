// The job repetitions command under Xvfb on the real main window: the count stored by answer, read
// back from the saved preferences file, the repetition marks of the status refresh cleared, and the
// refusals that change nothing.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/widget_lookup.h"
#include "commands/job_execution_state.h"
#include "config/prefs_paths.h"
#include "config/qorcontrol_prefs.h"
#include "dialogs/prompt_windows.h"
#include "tests/commands/job_execution_fixture.h"
#include "tests/support/commands/prompt_robot.h"
#include "tests/support/control/work_marks.h"

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::PromptAnswer;
using testsupport::PromptRobot;
using testsupport::PromptStep;
using Lines = std::vector<std::string>;

void anyRestart(GtkAction*, gpointer) {}

class JobRepeatCmdGui : public jobexec::JobExecutionGui {
  protected:
    void SetUp() override {
        JobExecutionGui::SetUp();
        squareJob();
        setAnyValueText(true);
    }
    void TearDown() override {
        setAnyValueText(false);
        JobExecutionGui::TearDown();
    }
    // The value prompt's field takes any text (the numeric field would drop letters as they are typed).
    static void setAnyValueText(bool any) {
        if (!g_value_dialog) {
            g_value_dialog = create_value_dialog();
        }
        gtk_spin_button_set_numeric(GTK_SPIN_BUTTON(lookup_widget(g_value_dialog, "value_spinbutton")), !any);
    }
    // Copy 2 of 3 under way, with the status refresh's marks set.
    static void midRepetitions() {
        currentPrefs()->job_repeat_n = 2;
        currentPrefs()->job_repeat_max = 3;
        g_repetition_restart = true;
        g_job_restart_handler = anyRestart;
    }
};

TEST_F(JobRepeatCmdGui, TheAnswerBecomesTheCopiesFromCopyOneAndIsSaved) {
    struct Case {
        PromptStep step;
        int copies;
    } cases[] = {
        {{"value_dialog", PromptAnswer::Value, "5"}, 5},
        {{"value_dialog", PromptAnswer::Value, "5.9"}, 5},
        {{"value_dialog", PromptAnswer::Value, "1"}, 0},
        {{"value_dialog", PromptAnswer::Value, "-3"}, 0},
        {{"value_dialog", PromptAnswer::Cancel}, 0},
        {{"value_dialog", PromptAnswer::Value, "nan"}, 0},
        {{"value_dialog", PromptAnswer::Value, "1e12"}, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step.text.empty() ? "cancel" : c.step.text);
        midRepetitions();
        PromptRobot robot({c.step});

        activate("set_job_repetitions");

        ASSERT_EQ(robot.transcript().size(), 1u);
        // The copies still to make are offered: 3 - 2 + 1.
        EXPECT_EQ(robot.transcript()[0].rfind("value_dialog \"Number of job repetitions =\" [2", 0), 0u)
            << robot.transcript()[0];
        EXPECT_EQ(currentPrefs()->job_repeat_max, c.copies);
        EXPECT_EQ(currentPrefs()->job_repeat_n, 1);
        EXPECT_FALSE(g_repetition_restart);
        EXPECT_FALSE(g_job_restart_handler);
        std::unique_ptr<QorControlPrefs> saved(QorControlPrefs::load(prefsFilePath().c_str()));
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->job_repeat_max, c.copies);
        EXPECT_EQ(saved->job_repeat_n, 1);
    }
}

// A count held at the int range's end is offered again without overflowing.
TEST_F(JobRepeatCmdGui, TheLargestCountIsOfferedAgain) {
    currentPrefs()->job_repeat_n = 0;
    currentPrefs()->job_repeat_max = INT_MAX;
    PromptRobot robot({{"value_dialog", PromptAnswer::Cancel}});

    activate("set_job_repetitions");

    ASSERT_EQ(robot.transcript().size(), 1u);
    // 2^31 in the prompt's six significant digits.
    EXPECT_NE(robot.transcript()[0].find("[2147480000"), std::string::npos) << robot.transcript()[0];
    EXPECT_EQ(currentPrefs()->job_repeat_max, 0);
}

TEST_F(JobRepeatCmdGui, RefusalsChangeNothing) {
    struct Case {
        const char* name;
        bool running;
        bool job;
        int state;
        const char* message;
    } cases[] = {
        {"running", true, true, kJobReady, "Controller is running !"},
        {"no job", false, false, kJobReady, "There is no current Job !"},
        {"an empty job", false, true, kJobEmpty, "There is no current Job !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        midRepetitions();
        testsupport::markWork(controller(), controller().running, c.running);
        setCurrentJob(c.job ? squareJob() : nullptr);
        if (c.job) {
            currentJob()->state = c.state;
        }
        PromptRobot robot({{"message_dialog", PromptAnswer::Ok}});

        activate("set_job_repetitions");

        EXPECT_EQ(robot.transcript(),
                  Lines{std::string("message_dialog \"") + c.message + "\" [stop] -> ok"});
        EXPECT_EQ(currentPrefs()->job_repeat_n, 2);
        EXPECT_EQ(currentPrefs()->job_repeat_max, 3);
        EXPECT_TRUE(g_repetition_restart);
        EXPECT_EQ(g_job_restart_handler, anyRestart);
        controller().endWork(controller().running);
    }
}

}  // namespace
