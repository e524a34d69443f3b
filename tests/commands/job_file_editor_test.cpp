// The edit command against sh scripts standing in for the operator's text editor.
#include "commands/job_file.h"
#include "commands/workpiece_rotation.h"
#include "tests/commands/job_file_fixture.h"
#include "tests/support/gui/main_loop.h"
#include "tests/support/temp_dir.h"

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>

namespace jobfile {
namespace {

// Runs the edit command on the real main window with small sh scripts as the editor, and checks
// the reload or the refusal that follows. A test writes a script into the harness folder and
// points VISUAL or EDITOR at it through a ScopedEnv before it activates the command. The scripts
// leave their trace in editor_args.txt, which is read back to learn what the editor was given.
// Where the command's result comes after it has returned, the test pumps the main loop until
// another job is current or the robot has answered its prompt.
class EditorCommandPeer : public JobFileGui {
  protected:
    // An editor that writes how many arguments it got and each of them into editor_args.txt, saves the
    // file it was given with a line more, then exits with status.
    std::string editorScript(const std::string& name, int status) const {
        // printf repeats its format for each operand, so the count and every argument get a line
        // of their own. The echo appends to "$2", which is the job file only because the command
        // passes "--" as the first argument.
        const std::string path =
            writeFile(name, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + file("editor_args.txt") +
                                "\"\necho >> \"$2\"\nexit " + std::to_string(status) + "\n");
        // std::ofstream creates the file without execute permission, so the script could not be
        // started by its path otherwise.
        chmod(path.c_str(), 0755);
        return path;
    }
    std::string editorArguments() const {
        // A file that is not there gives an empty string, so an editor that never ran fails the
        // comparison with the expected arguments.
        std::ifstream in(file("editor_args.txt"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

// VISUAL comes before EDITOR; the reload after it keeps the workpiece rotation.
TEST_F(EditorCommandPeer, AnEditorEndingWithStatusZeroReloadsTheJobWithItsRotation) {
    testsupport::ScopedEnv visual("VISUAL", editorScript("visual.sh", 0));
    testsupport::ScopedEnv editor("EDITOR", editorScript("editor.sh", 1));
    const std::string plot = rectanglePlot("a.plt", 0, 0, 100, 50);
    {
        PromptRobot robot({});
        loadJobFile(plot.c_str());
    }
    // Holding the old job keeps its address in use, so the reloaded job cannot have the same
    // pointer and the wait below is sound.
    const std::shared_ptr<Job> before = currentJob();
    const auto frame = std::make_shared<const WorkFrame>();
    // The frame and the autostart block are set after the first load, because an ordinary load
    // clears both.
    setWorkpieceFrame(frame);
    g_autostart_blocked = true;
    PromptRobot robot({});
    on_edit_program_file_activate(nullptr, nullptr);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return currentJob() != before; })) << "reloaded";
    EXPECT_EQ(editorArguments(), "2\n--\n" + plot + "\n");
    ASSERT_TRUE(currentJob());
    EXPECT_EQ(currentJob()->state, kJobReady);
    EXPECT_EQ(workpieceFrame(), frame);
    EXPECT_FALSE(g_autostart_blocked);
}

TEST_F(EditorCommandPeer, AFailingEditorIsLoggedAndShownAndNothingIsReloaded) {
    const std::string script = editorScript("editor.sh", 1);
    testsupport::ScopedEnv visual("VISUAL", script);
    testsupport::ScopedEnv editor("EDITOR", std::nullopt);
    const std::shared_ptr<Job> job = squareJob();
    gtk_entry_set_text(fileEntry(), file("a.plt").c_str());
    PromptRobot robot({{"message_dialog", PromptAnswer::Ok}});
    on_edit_program_file_activate(nullptr, nullptr);
    // The message comes only once the script has ended, so the loop must run until the robot has
    // answered it.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return robot.done(); }));
    EXPECT_EQ(robot.transcript(), Transcript{refusal("Cannot run the text editor.")});
    EXPECT_NE(log_.text().find("'" + script + "' returned error status 1\n"), std::string::npos)
        << log_.text();
    EXPECT_EQ(currentJob(), job);
}

// EDITOR is a terminal's editor: it runs inside a terminal window, and the job is read again once the
// terminal has ended with it, with what the editor saved.
TEST_F(EditorCommandPeer, EditorRunsInATerminalAndTheJobIsReadAfterItEnded) {
    testsupport::ScopedEnv visual("VISUAL", std::nullopt);
    const std::string plot = rectanglePlot("a.plt", 0, 0, 100, 50);
    // The sizes differ, 100 by 50 against 30 by 20, so the box of the reloaded job tells which
    // drawing was read.
    const std::string edited = rectanglePlot("edited.plt", 0, 0, 30, 20);
    // The second of sleep comes before the copy: a reload that did not wait for the editor's end
    // would still read the 100 by 50 rectangle.
    const std::string script =
        writeFile("editor.sh", "#!/bin/sh\nprintf '%s\\n' \"$WINDOWID\" > \"" + file("editor_args.txt") +
                                   "\"\nsleep 1\ncp \"" + edited + "\" \"$2\"\n");
    chmod(script.c_str(), 0755);
    testsupport::ScopedEnv editor("EDITOR", script);
    // With WINDOWID removed here, a value the script sees can come only from the terminal it runs
    // in.
    testsupport::ScopedEnv window("WINDOWID", std::nullopt);
    {
        PromptRobot robot({});
        loadJobFile(plot.c_str());
    }
    const std::shared_ptr<Job> before = currentJob();
    PromptRobot robot({});
    on_edit_program_file_activate(nullptr, nullptr);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return currentJob() != before; })) << "reloaded";
    EXPECT_NE(editorArguments(), "\n") << "the editor had a terminal window";
    ASSERT_TRUE(currentJob());
    point3d low, high;
    currentJob()->boundingBox(low, high);
    EXPECT_NEAR(high.x - low.x, 30, 1) << "the edited drawing was read";
    EXPECT_NEAR(high.y - low.y, 20, 1);
}

TEST_F(EditorCommandPeer, WithoutAnEditorSetAMessageNamesTheVariables) {
    testsupport::ScopedEnv visual("VISUAL", std::nullopt);
    testsupport::ScopedEnv editor("EDITOR", std::string());
    const std::shared_ptr<Job> job = squareJob();
    gtk_entry_set_text(fileEntry(), file("a.plt").c_str());
    PromptRobot robot({{"message_dialog", PromptAnswer::Ok}});
    on_edit_program_file_activate(nullptr, nullptr);
    // No pumping is needed: this refusal is shown and answered before the command returns.
    EXPECT_EQ(robot.transcript(),
              Transcript{refusal("No text editor is set: set VISUAL to a windowed editor, or "
                                 "EDITOR to one that runs in a terminal.")});
    EXPECT_EQ(currentJob(), job);
}

// The entry may hold what an operator typed or the command server sent: it reaches the editor as one
// argument and is never read as shell text.
TEST_F(EditorCommandPeer, QuotesAndSemicolonsInThePathStayOneArgument) {
    testsupport::ScopedEnv visual("VISUAL", editorScript("editor.sh", 0));
    // Pasted between double quotes in a shell line, this name would close the quote and run touch.
    const std::string hostile = rectanglePlot("a\"; touch pwned; \".plt", 0, 0, 100, 50);
    {
        PromptRobot robot({});
        loadJobFile(hostile.c_str());
    }
    const std::shared_ptr<Job> before = currentJob();
    PromptRobot robot({});
    on_edit_program_file_activate(nullptr, nullptr);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return currentJob() != before; })) << "reloaded";
    EXPECT_EQ(editorArguments(), "2\n--\n" + hostile + "\n");
    EXPECT_FALSE(std::filesystem::exists(file("pwned")));
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    EXPECT_EQ(currentJob()->state, kJobReady);
}

TEST_F(EditorCommandPeer, AServerJobIsNotEdited) {
    testsupport::ScopedEnv editor("EDITOR", editorScript("editor.sh", 0));
    squareJob();
    // Only the entry's text marks the job as the server's; the job itself is the usual square.
    gtk_entry_set_text(fileEntry(), "Job 12 [material Steel 2mm]");
    PromptRobot robot({{"message_dialog", PromptAnswer::Ok}});
    on_edit_program_file_activate(nullptr, nullptr);
    EXPECT_EQ(robot.transcript(),
              Transcript{refusal("Cannot edit server jobs: please save to a local CNC file.")});
    // The script writes this file as soon as it runs, so its absence shows that no editor was
    // started.
    EXPECT_FALSE(std::filesystem::exists(file("editor_args.txt")));
}

}  // namespace
}  // namespace jobfile
