// The text editor on a third working day: its end reads the job file again only when the editor saved
// it, asks before that loses edits made in the program meanwhile, and waits for a run to end first.
// A sh script stands in for the editor: it stays open until the test lets it go.
#include "commands/job_file.h"
#include "control/controller.h"
#include "tests/commands/job_file_fixture.h"
#include "tests/support/gui/main_loop.h"
#include "tests/support/temp_dir.h"

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace jobfile {
namespace {

constexpr const char* kQuestion =
    "question_dialog \"The job was edited while the text editor was open. Read the saved file and lose those "
    "edits ?\" [question] -> ";

class OperatorThirdDayEditorPeer : public JobFileGui {
  protected:
    // An editor that waits for the file "release", then, when saving, writes the edited drawing over
    // the file it was given, and ends with status 0.
    std::string editorScript(bool saves) const {
        const std::string path = writeFile(
            "editor.sh", "#!/bin/sh\nwhile [ ! -e \"" + file("release") + "\" ]; do sleep 0.02; done\n" +
                             (saves ? "cp \"" + file("edited.plt") + "\" \"$2\"\n" : "") + "exit 0\n");
        chmod(path.c_str(), 0755);
        return path;
    }
    // Whether the editor's end was logged with outcome since the case began.
    bool logged(const std::string& outcome) const {
        return log_.text().find("Text editor of '" + file("a.plt") + "' ended: " + outcome + ".\n",
                                caseLogStart_) != std::string::npos;
    }
    double jobWidth() const {
        point3d low, high;
        currentJob()->boundingBox(low, high);
        return high.x - low.x;
    }

    size_t caseLogStart_ = 0;
};

TEST_F(OperatorThirdDayEditorPeer, TheJobIsReadAgainOnlyWhenTheEditorSavedIt) {
    const struct {
        const char* name;
        bool editedHere;  // the job edited in the program while the editor is open
        bool saves;
        bool duringARun;  // the editor ends while a run goes on
        std::optional<PromptAnswer> answer;
        bool reloaded;
        const char* outcome;
    } cases[] = {
        {"edited here, editor quit without saving", true, false, false, std::nullopt, false,
         "the file was not saved, the job stays"},
        {"not edited here, editor quit without saving", false, false, false, std::nullopt, false,
         "the file was not saved, the job stays"},
        {"edited here and saved, the operator keeps the edits", true, true, false, PromptAnswer::No, false,
         "the job edited meanwhile stays"},
        {"edited here and saved, the operator takes the file", true, true, false, PromptAnswer::Yes, true,
         "the saved file is read"},
        {"saved", false, true, false, std::nullopt, true, "the saved file is read"},
        {"saved during a run", false, true, true, std::nullopt, true, "the saved file is read"},
    };
    rectanglePlot("edited.plt", 0, 0, 30, 20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        caseLogStart_ = log_.text().size();
        std::filesystem::remove(file("release"));
        testsupport::ScopedEnv visual("VISUAL", editorScript(c.saves));
        const std::string plot = rectanglePlot("a.plt", 0, 0, 100, 50);
        {
            PromptRobot robot({});
            loadJobFile(plot.c_str());
        }
        const std::shared_ptr<Job> before = currentJob();
        ASSERT_TRUE(before);
        std::vector<testsupport::PromptStep> steps;
        if (c.answer) {
            steps.push_back({"question_dialog", *c.answer});
        }
        PromptRobot robot(steps);
        on_edit_program_file_activate(nullptr, nullptr);
        if (c.editedHere) {
            before->translate({5, 0, 0});
        }
        if (c.duringARun) {
            g_controller->beginWork(g_controller->running);
        }
        ASSERT_TRUE(testsupport::writeFile(file("release"), ""));
        if (c.duringARun) {
            ASSERT_TRUE(testsupport::pumpUntil([&] {
                return logged("the saved file is read once the run has ended");
            })) << log_.text();
            // A run's time, which the reload waits out.
            EXPECT_FALSE(testsupport::pumpUntil([&] { return currentJob() != before; }, 500))
                << "read while the run went on";
            g_controller->endWork(g_controller->running);
        }
        ASSERT_TRUE(testsupport::pumpUntil([&] { return logged(c.outcome); })) << log_.text();
        EXPECT_TRUE(robot.done());
        EXPECT_EQ(robot.transcript(),
                  c.answer ? Transcript{kQuestion + std::string(c.answer == PromptAnswer::Yes ? "yes" : "no")}
                           : Transcript{});
        ASSERT_TRUE(currentJob());
        EXPECT_EQ(currentJob() != before, c.reloaded);
        EXPECT_NEAR(jobWidth(), c.reloaded ? 30.48 : 101.6, 1e-6);  // 40 plotter units a millimetre
    }
}

}  // namespace
}  // namespace jobfile
