// The operator's G-code line on the live prompt under Xvfb, over the recording controller: the file
// each answer writes, the worker running it, the prompt coming back empty until cancel, and the
// refusals (an unreferenced machine, a folder where the file cannot be made).
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/message_window.h"
#include "app/pixmaps.h"
#include "app/widget_lookup.h"
#include "app/worker_threads.h"
#include "commands/gcode_command.h"
#include "commands/worker_handoff.h"
#include "dialogs/dialog_registry.h"
#include "tests/commands/command_test_helpers.h"
#include "tests/support/commands/command_harness.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/gui/saved_picture.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Transcript = std::vector<std::string>;
using Trace = std::vector<std::string>;

constexpr const char* kCancel = nullptr;

std::string labelOf(GtkWidget* window, const char* name) {
    return gtk_label_get_text(GTK_LABEL(lookup_widget(window, name)));
}

// The operator at the G-code prompt: answers each showing of the prompt with the next answer (the
// text typed, then OK; kCancel: Cancel), presses OK on stop messages, and notes what each window
// showed. Info messages come and go by themselves, however long a loaded machine shows them.
class GcodeOperator {
  public:
    GcodeOperator(std::vector<const char*> answers, std::string screenshot = "")
        : answers_(std::move(answers)),
          screenshot_(std::move(screenshot)),
          shown_(g_signal_connect(g_message_dialog, "show", G_CALLBACK(messageShown), this)),
          source_(g_timeout_add(10, tick, this)) {}
    ~GcodeOperator() {
        g_source_remove(source_);
        g_signal_handler_disconnect(g_message_dialog, shown_);
    }
    GcodeOperator(const GcodeOperator&) = delete;
    GcodeOperator& operator=(const GcodeOperator&) = delete;

    const Transcript& transcript() const { return transcript_; }

  private:
    static void messageShown(GtkWidget* window, gpointer data) {
        const bool info = GTK_WIDGET_VISIBLE(lookup_widget(window, "info_pixmap"));
        static_cast<GcodeOperator*>(data)->transcript_.push_back(std::string(info ? "info" : "stop") + " \"" +
                                                                 labelOf(window, "info_label") + "\"");
    }
    static gboolean tick(gpointer data) {
        auto* self = static_cast<GcodeOperator*>(data);
        if (onScreen(g_message_dialog) &&
            !GTK_WIDGET_VISIBLE(lookup_widget(g_message_dialog, "info_pixmap"))) {
            gtk_button_clicked(GTK_BUTTON(lookup_widget(g_message_dialog, "message_ok_button")));
        } else if (!onScreen(g_value_dialog)) {
            self->seen_ = false;
        } else if (!self->seen_) {
            self->seen_ = true;  // answered at the next round, once it has been drawn
        } else {
            self->seen_ = false;
            self->answerPrompt();
        }
        return TRUE;
    }
    void answerPrompt() {
        GtkWidget* entry = lookup_widget(g_value_dialog, "value_entry");
        std::string line = "prompt \"" + labelOf(g_value_dialog, "value_label") + "\" [" +
                           gtk_entry_get_text(GTK_ENTRY(entry)) + "] -> ";
        if (!screenshot_.empty()) {
            EXPECT_TRUE(testsupport::savePicture(g_value_dialog, screenshot_));
            screenshot_.clear();
        }
        const char* answer = next_ < answers_.size() ? answers_[next_++] : kCancel;
        transcript_.push_back(line + (answer ? answer : "cancel"));
        if (answer) {
            gtk_entry_set_text(GTK_ENTRY(entry), answer);
        }
        gtk_button_clicked(
            GTK_BUTTON(lookup_widget(g_value_dialog, answer ? "value_ok_button" : "value_cancel_button")));
    }

    std::vector<const char*> answers_;
    std::size_t next_ = 0;
    std::string screenshot_;
    Transcript transcript_;
    bool seen_ = false;
    gulong shown_;
    guint source_;
};

class GcodeCommandGui : public testsupport::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        add_pixmap_directory(QOR_PIXMAPS_DIR);
        // The message window exists from here, so every showing of it is seen.
        showMessage("", true, false, false);
        hideMessage();
        harness_.controller().mustHome = false;
    }
    void TearDown() override { testsupport::joinLastWorker(); }

    std::optional<std::string> gcodeFile() const {
        const std::string path = harness_.folder() + "/" + kSingleGcodeFile;
        if (!std::filesystem::exists(path)) {
            return std::nullopt;
        }
        return testsupport::readFile(path);
    }

    testsupport::CommandHarness harness_;
};

const std::string kPrompt = "prompt \"Please enter a GCode command ?\" ";
const std::string kExecuting = "info \"Executing - please wait!\"";

// Each answer is written as "%", the line, "M30" and run by the worker; the next prompt is empty,
// also after a prefilled first one, until the operator cancels.
TEST_F(GcodeCommandGui, EachAnswerRunsAndThePromptComesBackEmptyUntilCancel) {
    struct Case {
        const char* name;
        const char* initial;
        std::vector<const char*> answers;
        std::optional<std::string> file;
        unsigned runs;
        Trace moves;  // the controller's trace (the head stays where the case before left it)
        Transcript transcript;
        std::string screenshot = {};
    } cases[] = {
        {"a line",
         nullptr,
         {"G1X10", kCancel},
         "%\nG1X10\nM30\n",
         1,
         Trace{"delay 2500", "movePath 10000 10000 0 0,0,0 10,0,0"},
         {kPrompt + "[] -> G1X10", kExecuting, kPrompt + "[] -> cancel"}},
        {"a prefilled line, then one more",
         "G0Y5",
         {"G0Y5", "G0Y7", kCancel},
         "%\nG0Y7\nM30\n",
         2,
         Trace{"moveToPoint 10 5 0 0 0 0 10000", "moveToPoint 10 7 0 0 0 0 10000"},
         {kPrompt + "[G0Y5] -> G0Y5", kExecuting, kPrompt + "[] -> G0Y7", kExecuting,
          kPrompt + "[] -> cancel"},
         testsupport::artifactPath("cmd_gcode_prompt.png")},
        {"an empty answer",
         nullptr,
         {"", kCancel},
         "%\n\nM30\n",
         1,
         {},
         {kPrompt + "[] -> ", kExecuting, kPrompt + "[] -> cancel"}},
        {"cancel at once", nullptr, {kCancel}, std::nullopt, 0, {}, {kPrompt + "[] -> cancel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(harness_.folder() + "/" + kSingleGcodeFile);
        harness_.controller().clearTrace();
        const unsigned runsBefore = g_worker_runs.load();
        GcodeOperator answers(c.answers, c.screenshot);

        on_execute_gcode_activate(nullptr, const_cast<char*>(c.initial));

        EXPECT_EQ(answers.transcript(), c.transcript);
        EXPECT_EQ(gcodeFile(), c.file);
        EXPECT_EQ(g_worker_runs.load() - runsBefore, c.runs);
        EXPECT_EQ(harness_.controller().trace(), c.moves);
        EXPECT_FALSE(GTK_WIDGET_VISIBLE(g_message_dialog));
        EXPECT_FALSE(harness_.controller().running);
    }
}

// An unreferenced machine is refused before the prompt, and by the worker itself.
TEST_F(GcodeCommandGui, AMachineThatMustHomeIsRefused) {
    harness_.controller().mustHome = true;
    {
        GcodeOperator answers({"G1X10"});
        on_execute_gcode_activate(nullptr, nullptr);
        EXPECT_EQ(answers.transcript(), Transcript{"stop \"Please move Home !\""});
    }
    EXPECT_FALSE(gcodeFile());

    ASSERT_TRUE(testsupport::writeFile(harness_.folder() + "/" + kSingleGcodeFile, "%\nG1X10\nM30\n"));
    EXPECT_EQ(handOffToWorker(gcodeCommandThread, nullptr, kGcodeWait), HandoffEnd::Done);
    EXPECT_EQ(harness_.controller().trace(), Trace{});
}

// The current folder is gone: the file cannot be made, the operator is told and nothing runs.
TEST_F(GcodeCommandGui, AFolderWhereTheFileCannotBeMadeEndsTheLoop) {
    const std::string gone = harness_.folder() + "/gone";
    std::filesystem::create_directories(gone);
    std::filesystem::current_path(gone);
    std::filesystem::remove(gone);
    const unsigned runsBefore = g_worker_runs.load();
    GcodeOperator answers({"G1X10"});

    on_execute_gcode_activate(nullptr, nullptr);

    std::filesystem::current_path(harness_.folder());
    EXPECT_EQ(answers.transcript(),
              (Transcript{kPrompt + "[] -> G1X10", "stop \"Cannot create single gcode file.\""}));
    EXPECT_EQ(g_worker_runs.load(), runsBefore);
    EXPECT_EQ(harness_.controller().trace(), Trace{});
}

}  // namespace
