// The five prompts answered by the prompt robot with the windows' real buttons, keys and close
// requests under Xvfb: the answers each gives, the value prompt refusing to nest, the chooser's start
// folder from one call to the next, the password window and the settings dialog around it, and the
// end of the program on a prompt window that lost its widgets.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/pixmaps.h"
#include "app/widget_lookup.h"
#include "commands/file_prompt.h"
#include "commands/operator_prompts.h"
#include "dialogs/admin_password_dialog.h"
#include "dialogs/dialog_registry.h"
#include "dialogs/prompt_windows.h"
#include "tests/support/commands/command_harness.h"
#include "tests/support/commands/prompt_robot.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/gui/main_loop.h"
#include "tests/support/gui/saved_picture.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using testsupport::PromptAnswer;
using testsupport::PromptRobot;
using testsupport::PromptStep;

// Shared ground for the prompt tests. Each test queues its answers in a PromptRobot before calling
// the blocking ask function, because that call returns only once its window has been answered. The
// returned value is then checked together with the robot's transcript and the globals the prompt
// leaves behind.
class OperatorPromptsGui : public testsupport::GuiTest {
  protected:
    void SetUp() override {
        // The chooser notes each chosen file in the account's recent files: in the build tree instead,
        // set before GLib first looks.
        const std::string recent = testsupport::artifactPath("recent_files");
        std::filesystem::create_directories(recent);
        // The last argument 0 keeps a value that is already in the environment, so a folder set by
        // whoever starts the tests wins over the build tree.
        setenv("XDG_DATA_HOME", recent.c_str(), 0);
        GuiTest::SetUp();
        add_pixmap_directory(QOR_PIXMAPS_DIR);
    }

    // Gives the folder in which the tests make their files, and driveC(), where the chooser opens
    // while g_last_folder is empty.
    testsupport::CommandHarness harness_;
};

// Runs once from the main loop, at its next iteration: inside the prompt that is about to open.
void runInsidePrompt(std::function<void()>* work) {
    // A delay of 0 still waits for a running main loop, which here is the one the ask function
    // enters. Only the pointer is handed over, so the caller's std::function and all it captures
    // must live until the prompt has run.
    g_timeout_add(
        0,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            // FALSE removes the timer after one call; TRUE would keep calling work, even after the
            // caller's local function is gone.
            return FALSE;
        },
        work);
}

// Makes the missing parent folders and an empty file, emptying one that already exists, and
// returns the path so that the call can initialise a variable.
std::string makeFile(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    FILE* file = std::fopen(path.c_str(), "w");
    std::fclose(file);
    return path;
}

// Yes gives 1 and No gives 0, while Cancel, the close request and Escape all give 2, so a
// dismissed question can be told from a refused one.
TEST_F(OperatorPromptsGui, QuestionAnswersByTheButtonOrKeyThatClosedIt) {
    struct Case {
        PromptAnswer answer;
        int expected;
    } cases[] = {
        {PromptAnswer::Yes, 1},   {PromptAnswer::No, 0},     {PromptAnswer::Cancel, 2},
        {PromptAnswer::Close, 2}, {PromptAnswer::Escape, 2},
    };
    for (const Case& c : cases) {
        PromptRobot robot({{"question_dialog", c.answer}});
        const int answer = askQuestion("Restart job from the begin ?");
        // The transcript stays empty if no window was answered, and reading element 0 would then
        // be undefined.
        SCOPED_TRACE(robot.transcript().empty() ? "no prompt" : robot.transcript()[0]);
        EXPECT_EQ(answer, c.expected);
        // The answer is also left in the global, which has to agree with the returned value.
        EXPECT_EQ(g_question_answer, c.expected);
        EXPECT_TRUE(robot.done());
        // The window is only hidden after an answer; the pointer must still be valid for the next
        // question and for this check.
        EXPECT_FALSE(GTK_WIDGET_VISIBLE(g_question_dialog));
    }
    PromptRobot robot({{"question_dialog", PromptAnswer::Yes}});
    askQuestion("Apply 3Point center ?");
    EXPECT_EQ(robot.transcript(),
              std::vector<std::string>{"question_dialog \"Apply 3Point center ?\" [question] -> yes"});
}

// Clicks the question's button once its window is mapped as a pointer click does: the focus moves to
// the button, which gtk_button_clicked alone does not do. Not through the X server: the tests share one
// screen, and another test's window over the button would take a real click.
gboolean clickWhenMapped(gpointer buttonName) {
    // The timer may fire before the window has been created or mapped; TRUE then has it try again
    // after the same interval.
    if (!g_question_dialog || !GTK_WIDGET_MAPPED(g_question_dialog)) {
        return TRUE;
    }
    GtkWidget* button = lookup_widget(g_question_dialog, static_cast<const char*>(buttonName));
    gtk_widget_grab_focus(button);
    gtk_button_clicked(GTK_BUTTON(button));
    // Ends the timer, so that the next question isn't clicked too.
    return FALSE;
}

// The window is kept between questions; Enter answers each with its default, Yes, whichever button
// the pointer clicked the time before.
TEST_F(OperatorPromptsGui, EnterAnswersYesEvenAfterNoWasClickedTheTimeBefore) {
    // Queued before the question, since askQuestion blocks. The cast only fits the literal to
    // gpointer; the callback just reads it.
    g_timeout_add(50, clickWhenMapped, const_cast<char*>("no_button"));
    EXPECT_EQ(askQuestion("Restart job from the begin ?"), 0) << "the click on No answered";
    PromptRobot robot({{"question_dialog", PromptAnswer::Enter}});
    EXPECT_EQ(askQuestion("Controller must return to origin before proceeding."), 1);
    EXPECT_TRUE(robot.done());
    // GTK remembers a window's focus widget even while the window is hidden, so this can be read
    // after the answer.
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(g_question_dialog)),
              lookup_widget(g_question_dialog, "yes_button"));
}

// A numeric prompt shows its start value with four decimals, "3" as "3.0000", and a null start
// value as "0.0000"; a text prompt shows null as an empty field. Ok on an empty field answers "",
// which differs from the null of a prompt that was dismissed.
TEST_F(OperatorPromptsGui, ValueGivesTheFieldsTextAfterOkAndNoneOtherwise) {
    struct Case {
        const char* initial;
        bool numeric;
        PromptStep step;
        const char* expected;  // none: no answer
        const char* shown;     // the field's text when the window opened
    } cases[] = {
        {"3", true, {"value_dialog", PromptAnswer::Value, "12.5"}, "12.5", "3.0000"},
        {nullptr, true, {"value_dialog", PromptAnswer::Ok}, "0.0000", "0.0000"},
        {"old name", false, {"value_dialog", PromptAnswer::Value, "new name"}, "new name", "old name"},
        {nullptr, false, {"value_dialog", PromptAnswer::Ok}, "", ""},
        {"old name", false, {"value_dialog", PromptAnswer::Cancel}, nullptr, "old name"},
        {"7", true, {"value_dialog", PromptAnswer::Close}, nullptr, "7.0000"},
        {"7", true, {"value_dialog", PromptAnswer::Escape}, nullptr, "7.0000"},
    };
    for (const Case& c : cases) {
        PromptRobot robot({c.step});
        const char* answer = askValue("Tool number ?", c.initial, c.numeric);
        // Stops the test here if no prompt was answered, because element 0 is read next.
        ASSERT_EQ(robot.transcript().size(), 1u);
        SCOPED_TRACE(robot.transcript()[0]);
        EXPECT_NE(robot.transcript()[0].find(std::string("\"Tool number ?\" [") + c.shown + "]"),
                  std::string::npos);
        if (c.expected) {
            ASSERT_NE(answer, nullptr);
            EXPECT_STREQ(answer, c.expected);
        } else {
            EXPECT_EQ(answer, nullptr);
        }
    }
}

TEST_F(OperatorPromptsGui, DoubleReadsTheAnswerAsTheLibraryDoesAndKeepsTheValueWithoutOne) {
    struct Case {
        PromptStep step;
        bool answered;
        double expected;
    } cases[] = {
        {{"value_dialog", PromptAnswer::Value, "-7.25"}, true, -7.25},
        // The numeric field refuses letters, so "abc" leaves it empty: no number, 0.
        {{"value_dialog", PromptAnswer::Value, "abc"}, true, 0},
        {{"value_dialog", PromptAnswer::Ok}, true, 2.5},
        {{"value_dialog", PromptAnswer::Cancel}, false, 2.5},
        {{"value_dialog", PromptAnswer::Close}, false, 2.5},
    };
    for (const Case& c : cases) {
        PromptRobot robot({c.step});
        // Set afresh for each case: 2.5 is both the start value shown and what must remain after
        // Cancel or Close. Ok also yields 2.5, so only the returned flag tells those cases apart.
        double value = 2.5;
        const bool answered = askDouble("Material thickness ?", &value);
        SCOPED_TRACE(robot.transcript().empty() ? "no prompt" : robot.transcript()[0]);
        EXPECT_EQ(answered, c.answered);
        EXPECT_DOUBLE_EQ(value, c.expected);
    }
}

TEST_F(OperatorPromptsGui, AValuePromptInsideAnotherGivesNoneAtOnce) {
    // Starts as true, so the false expected below also proves that the timer ran and the inner
    // call returned.
    bool innerAnswered = true;
    double inner = 4;
    std::function<void()> fromTimer = [&] { innerAnswered = askDouble("Inner ?", &inner); };
    double outer = 1;
    {
        PromptRobot robot({{"value_dialog", PromptAnswer::Value, "9"}});
        // The inner request waits in the main loop until the outer prompt below runs it.
        runInsidePrompt(&fromTimer);

        EXPECT_TRUE(askDouble("Outer ?", &outer));

        // A single entry shows that the inner call opened no window of its own for the robot to
        // answer.
        EXPECT_EQ(robot.transcript(),
                  std::vector<std::string>{"value_dialog \"Outer ?\" [1.0000] -> value 9"});
    }
    EXPECT_FALSE(innerAnswered);
    EXPECT_DOUBLE_EQ(inner, 4);
    EXPECT_DOUBLE_EQ(outer, 9);
    // The outer prompt's end frees the window for the next one.
    PromptRobot next({{"value_dialog", PromptAnswer::Value, "3"}});
    // Starts from the 4 that the refused prompt left untouched and now takes the answer 3.
    EXPECT_TRUE(askDouble("Next ?", &inner));
    EXPECT_DOUBLE_EQ(inner, 3);
}

TEST_F(OperatorPromptsGui, ChooserStartsInDriveCThenWhereTheLastFileWasChosen) {
    // The folder is a global that outlives each test, so it is emptied to get the first-call
    // behaviour whatever ran before.
    g_last_folder[0] = '\0';
    const std::string jobs = harness_.folder() + "/jobs";
    const std::string part = makeFile(jobs + "/part.cnc");
    // Only the folder of this file is created: a call with the flag false may return a name that
    // doesn't exist yet.
    const std::string saved = harness_.folder() + "/profiles/new.qcp";
    std::filesystem::create_directories(harness_.folder() + "/profiles");
    PromptRobot robot({
        {"file_selection_dialog", PromptAnswer::File, part},
        {"file_selection_dialog", PromptAnswer::Cancel},
        {"file_selection_dialog", PromptAnswer::File, saved},
        {"file_selection_dialog", PromptAnswer::Close},
    });

    const char* opened = askFileName("Open job", "*.cnc", true, nullptr);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(std::string(opened), part);
    EXPECT_STREQ(g_last_folder, jobs.c_str());
    EXPECT_EQ(askFileName("Save profile", "*.qcp", false, "new.qcp"), nullptr);
    // Cancel leaves the remembered folder alone, so the third call opens in jobs again.
    EXPECT_STREQ(g_last_folder, jobs.c_str());
    const char* chosen = askFileName("Save profile", "*.qcp", false, "new.qcp");
    ASSERT_NE(chosen, nullptr) << testing::PrintToString(robot.transcript());
    EXPECT_EQ(std::string(chosen), saved);
    EXPECT_EQ(askFileName("Open job", "*.cnc", true, nullptr), nullptr);

    EXPECT_TRUE(robot.done());
    // The bracketed folders trace the memory: drive C at first, jobs after part.cnc, jobs again
    // after the cancel, then profiles after new.qcp.
    EXPECT_EQ(robot.transcript(),
              (std::vector<std::string>{
                  "file_selection_dialog \"Open job\" [" + harness_.driveC() + "] -> file " + part,
                  "file_selection_dialog \"Save profile\" [" + jobs + "] -> cancel",
                  "file_selection_dialog \"Save profile\" [" + jobs + "] -> file " + saved,
                  "file_selection_dialog \"Open job\" [" + harness_.folder() + "/profiles] -> close",
              }));
    // Unlike the question window, the chooser is not kept between calls; its global is null again
    // once a call has ended.
    EXPECT_EQ(g_file_selection_dialog, nullptr);
}

TEST_F(OperatorPromptsGui, ChooserKeepsTheFirst1023CharactersOfALongFolder) {
    std::string folder = harness_.folder();
    // Each pass adds 201 characters, a slash and a 200-letter name, so the path ends at 2000 or
    // more, well past the limit, while every single name stays within the usual 255.
    while (folder.size() < 2000) {
        folder += "/" + std::string(200, 'd');
    }
    const std::string file = makeFile(folder + "/deep.cnc");
    PromptRobot robot({{"file_selection_dialog", PromptAnswer::File, file}});

    const char* chosen = askFileName("Open job", "*.cnc", true, nullptr);

    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(std::string(chosen), file);
    // Only the remembered folder is cut, to 1023 characters and the closing zero; the returned
    // file name above keeps its full length.
    EXPECT_EQ(std::string(g_last_folder), folder.substr(0, 1023));
}

// The confirm flag decides the title first: with it set the window asks to confirm, whatever
// newPassword says. Without it, newPassword chooses between the new and the administrator
// password.
TEST_F(OperatorPromptsGui, PasswordGivesTheTextAfterOkAndTheSettingsDialogReappears) {
    struct Case {
        bool newPassword, confirm, settingsShown;
        PromptStep step;
        const char* expected;  // none: no answer
        const char* title;
    } cases[] = {
        {false,
         false,
         true,
         {"admin_password_dialog", PromptAnswer::Value, "s3cret"},
         "s3cret",
         "Administrator password ?"},
        {true, false, false, {"admin_password_dialog", PromptAnswer::Value, "n3w"}, "n3w", "New password ?"},
        {true, true, true, {"admin_password_dialog", PromptAnswer::Ok}, "", "Confirm password ?"},
        {false, true, true, {"admin_password_dialog", PromptAnswer::Cancel}, nullptr, "Confirm password ?"},
        {false,
         false,
         true,
         {"admin_password_dialog", PromptAnswer::Escape},
         nullptr,
         "Administrator password ?"},
        {false,
         false,
         false,
         {"admin_password_dialog", PromptAnswer::Close},
         nullptr,
         "Administrator password ?"},
    };
    // A plain window takes the settings dialog's place, since the prompt reaches that dialog
    // through the global.
    GtkWidget* settings = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    g_settings_dialog = settings;
    for (const Case& c : cases) {
        c.settingsShown ? gtk_widget_show(settings) : gtk_widget_hide(settings);
        // Starts as true, so finding it false shows that look ran inside the prompt and saw the
        // window hidden.
        bool settingsShownInside = true;
        std::function<void()> look = [&] { settingsShownInside = GTK_WIDGET_VISIBLE(settings); };
        runInsidePrompt(&look);
        PromptRobot robot({c.step});
        const char* answer = askPassword(c.newPassword, c.confirm);
        ASSERT_EQ(robot.transcript().size(), 1u);
        SCOPED_TRACE(robot.transcript()[0]);
        // Position 0 means that the transcript line begins with this text.
        EXPECT_EQ(
            robot.transcript()[0].find(std::string("admin_password_dialog \"") + c.title + "\" [hidden]"),
            0u);
        if (c.expected) {
            ASSERT_NE(answer, nullptr);
            EXPECT_STREQ(answer, c.expected);
        } else {
            EXPECT_EQ(answer, nullptr);
        }
        EXPECT_FALSE(settingsShownInside);
        // Holds for the cases that began with the window hidden as well: the prompt shows it at
        // its end whatever its state was before.
        EXPECT_TRUE(GTK_WIDGET_VISIBLE(settings));
    }
    // Cleared before the window is destroyed, so the global never points to a dead widget.
    g_settings_dialog = nullptr;
    gtk_widget_destroy(settings);
}

// A window that lost one of the widgets its prompt fills ends the program with the log line.
TEST_F(OperatorPromptsGui, APromptWindowWithoutItsWidgetsEndsTheProgram) {
    // A forked child would end on the X connection it shares with this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each row names the window, the widget to lose, the call that needs it, and the exit status
    // and log text expected. The value_entry row asks for a number, yet the missing text field
    // still ends the program: the value prompt requires both fields whichever it uses.
    struct Case {
        GtkWidget** global;
        GtkWidget* (*create)();
        const char* widget;
        std::function<void()> ask;
        int status;
        const char* logLine;
    } cases[] = {
        {&g_question_dialog, create_question_dialog, "question_label", [] { askQuestion("?"); }, 1,
         "Error: Cannot find question dialog widgets !"},
        {&g_value_dialog, create_value_dialog, "value_label", [] { askValue("?", "", false); }, 1,
         "Internal Error: Cannot find value dialog widgets!"},
        {&g_value_dialog, create_value_dialog, "value_spinbutton", [] { askValue("?", "", true); }, 1,
         "Internal Error: Cannot find value dialog widgets!"},
        {&g_value_dialog, create_value_dialog, "value_entry", [] { askValue("?", "", true); }, 1,
         "Internal Error: Cannot find value dialog widgets!"},
        {&g_admin_password_dialog, create_admin_password_dialog, "password_entry",
         [] { askPassword(false, false); }, 2, "Cannot find password entry !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.widget);
        // The block runs in the child process, so this process keeps its own windows. Clearing the
        // object data stored under the widget's name makes its lookup fail, though the widget
        // itself stays in the window.
        EXPECT_EXIT(
            {
                *c.global = c.create();
                g_object_set_data(G_OBJECT(*c.global), c.widget, nullptr);
                c.ask();
            },
            testing::ExitedWithCode(c.status), c.logLine);
    }
}

TEST_F(OperatorPromptsGui, QuestionWindowScreenshot) {
    const std::string path = testsupport::artifactPath("cmd_question.png");
    // Removes a picture left by an earlier run, so that the check at the end proves this run wrote
    // one.
    std::filesystem::remove(path);
    // Left empty at first, because a robot present from the start could answer the question before
    // the picture is taken. It is declared outside shoot so that it lives on to press No after
    // shoot returns.
    std::optional<PromptRobot> robot;
    std::function<void()> shoot = [&] {
        ASSERT_TRUE(testsupport::showAndPaint(g_question_dialog));
        EXPECT_TRUE(testsupport::savePicture(g_question_dialog, path));
        robot.emplace(std::vector<PromptStep>{{"question_dialog", PromptAnswer::No}});
    };
    runInsidePrompt(&shoot);

    EXPECT_EQ(askQuestion("Apply Workpiece Rotation (top edge): 1.250Deg. ?"), 0);

    EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace
