// kelvane's command line, parsed and as the real program runs it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "converter/cnv_command_line.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "tests/support/temp_dir.h"

using testsupport::readFile;
using testsupport::ScopedEnv;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// Starts the built program through a shell inside a temporary folder and checks its exit status,
// its stderr text, the files it leaves and the arguments it hands to the report program. A
// ReportProgram has to be set up before the run so that its script is found first on PATH; it
// records what it was given in a file that the test reads afterwards. The final test skips the
// process and calls cnvParseCommandLine directly.
const std::string kUsage =
    "Usage: " KELVANE_PATH " [option] input output\n\toptions: -dxf | -split pagesize | -break\n";

// Pairs the status returned by runProgram with everything the run wrote to stderr, the echoed
// command line included.
struct KelvaneRun {
    int status;
    std::string errors;
};

// Runs kelvane with args inside dir (its working folder and drives), its stderr caught in a file.
// The paths reach the shell through the environment only.
KelvaneRun runKelvane(const TempDir& dir, const std::vector<std::string>& args) {
    // Both variables must stay set until runProgram returns, since the child process takes them
    // from this environment.
    ScopedEnv drives("QORCONTROL_DRIVES", dir.path());
    ScopedEnv runDir("KELVANE_RUN_DIR", dir.path());
    // After the script, sh takes KELVANE_PATH as $0 and the test's arguments as "$@", so names
    // with blanks or quotes are passed on without being parsed. exec replaces the shell, which
    // makes the status that of kelvane itself. The redirection starts stderr.txt afresh on each
    // run.
    std::vector<std::string> command{
        "/bin/sh", "-c", "cd \"$KELVANE_RUN_DIR\" && exec \"$0\" \"$@\" 2>\"$KELVANE_RUN_DIR/stderr.txt\"",
        KELVANE_PATH};
    command.insert(command.end(), args.begin(), args.end());
    const int status = platform::runProgram(command);
    return {status, readFile(dir.file("stderr.txt"))};
}

// Each argument is followed by a blank, the last one too, so {"a", "b"} gives the program path and
// then " a b " before the two line ends.
std::string echoOf(const std::vector<std::string>& args) {
    std::string echo = KELVANE_PATH " ";
    for (const std::string& arg : args) {
        echo += arg + " ";
    }
    return echo + "\n\n";
}

// A report program on PATH that writes each of its arguments on a line of args.txt beside itself.
class ReportProgram {
  public:
    // The folder goes in front of the old PATH, so this script wins over another of the same name.
    // It need not exist until kelvane looks for the script, which is why the body can create it.
    explicit ReportProgram(const TempDir& dir)
        : folder_(dir.file("bin")), path_("PATH", folder_ + ":" + getenv("PATH")) {
        mkdir(folder_.c_str(), 0755);
        // Quoting "$@" keeps an argument with blanks on one line, so a path that had been split
        // would show up as extra lines. args.txt goes next to the script, whatever the working
        // folder is.
        writeFile(folder_ + "/kelvane_report.bat", "printf '%s\\n' \"$@\" >\"$(dirname \"$0\")/args.txt\"\n");
    }
    // Gives an empty string when the script never ran, which is how the tests below see that
    // nothing was reported.
    std::string arguments() const { return readFile(folder_ + "/args.txt"); }

  private:
    // Declared before path_, whose initialiser uses it; members are initialised in declaration
    // order.
    std::string folder_;
    ScopedEnv path_;
};

}  // namespace

TEST(KelvaneCli, WrongArgumentsGiveTheUsageAndStatusOne) {
    struct Row {
        std::vector<std::string> args;
        bool echoed;  // the count was right, the options were not
    };
    // None, one and six arguments fail on their count, before the echo. The last two rows have an
    // accepted count but fail in parsing: a page size of 0, and two options with no input after
    // them.
    const Row rows[] = {
        {{}, false},
        {{"in.plt"}, false},
        {{"a", "b", "c", "d", "e", "f"}, false},
        {{"-split", "0", "in.plt", "out.plt"}, true},
        {{"-dxf", "-break"}, true},
    };
    TempDir dir;
    for (const Row& row : rows) {
        const KelvaneRun run = runKelvane(dir, row.args);
        EXPECT_EQ(run.status, 1) << row.args.size();
        EXPECT_EQ(run.errors, (row.echoed ? echoOf(row.args) : "") + kUsage) << row.args.size();
    }
}

TEST(KelvaneCli, EmptyDrawingEchoesCopiesAndReportsSizeAndPathAsSeparateArguments) {
    TempDir dir;
    ReportProgram report(dir);
    // The third name is echoed but otherwise has no effect.
    const std::vector<std::string> args{"empty.plt", "out.plt", "extra"};
    writeFile(dir.file("empty.plt"), "");
    writeFile(dir.file("out.plt"), "stale");
    const KelvaneRun run = runKelvane(dir, args);
    EXPECT_EQ(run.status, 0);
    // Between the two: the XML parser's word on the missing configuration file.
    EXPECT_THAT(run.errors, testing::StartsWith(echoOf(args)));
    EXPECT_THAT(run.errors, testing::EndsWith("\nExec: kelvane_report.bat 0 0 \"out.plt\"\n"));
    // The quotes round the path belong to the message alone; the argument itself arrives without
    // them.
    EXPECT_EQ(report.arguments(), "0\n0\nout.plt\n");
    EXPECT_EQ(readFile(dir.file("out.plt")), "") << "the output is a copy of the empty input";

    // A lone pen-up move draws no stroke, so this too is an empty drawing and is copied as it
    // stands.
    writeFile(dir.file("in.plt"), "IN;PU0,0;");
    EXPECT_EQ(runKelvane(dir, {"in.plt", "copy.plt"}).status, 0);
    EXPECT_EQ(readFile(dir.file("copy.plt")), "IN;PU0,0;");
}

TEST(KelvaneCli, DriveOutputPathIsShownAsTypedAndReportedWhereTheFileIs) {
    TempDir dir;
    ReportProgram report(dir);
    ASSERT_TRUE(platform::makeFolders("c:/jobs"));
    writeFile(dir.file("empty.plt"), "");
    const KelvaneRun run = runKelvane(dir, {"empty.plt", "c:\\jobs\\out.plt"});
    EXPECT_THAT(run.errors, testing::EndsWith("\nExec: kelvane_report.bat 0 0 \"c:\\jobs\\out.plt\"\n"));
    // Drive c: is the folder c under QORCONTROL_DRIVES, and the report program needs that real
    // path, with the backslashes turned into slashes.
    EXPECT_EQ(report.arguments(), "0\n0\n" + dir.path() + "/c/jobs/out.plt\n");
}

TEST(KelvaneCli, OutputPathWithShellSyntaxRunsNothingElse) {
    TempDir dir;
    ReportProgram report(dir);
    // The double quote would end a quoted string, and either substitution would create a file
    // named pwned if a shell parsed the name.
    const std::string output = dir.file("o\"ut $(touch pwned) `touch pwned`.plt");
    writeFile(dir.file("empty.plt"), "");
    EXPECT_EQ(runKelvane(dir, {"empty.plt", output}).status, 0);
    EXPECT_EQ(report.arguments(), "0\n0\n" + output + "\n");
    // Looks in the folder where kelvane ran; the next line looks in the test's own working folder.
    EXPECT_NE(access(dir.file("pwned").c_str(), F_OK), 0);
    EXPECT_NE(access("pwned", F_OK), 0);
}

// An input that cannot be read as a file is no empty drawing: the run stops before it writes or
// reports anything, and says why.
TEST(KelvaneInput, MissingUnreadableOrNonRegularInputFailsAndLeavesTheOutputAlone) {
    TempDir dir;
    ReportProgram report(dir);
    mkdir(dir.file("folder.plt").c_str(), 0755);
    // Opening a pipe for reading waits for a writer, and there is none here, so the program has to
    // check the file type before it opens the input or the test would hang.
    mkfifo(dir.file("pipe.plt").c_str(), 0644);
    writeFile(dir.file("locked.plt"), "IN;");
    chmod(dir.file("locked.plt").c_str(), 0);
    struct Row {
        std::string input;
        std::string message;
    };
    std::vector<Row> rows{
        {"missing.plt", "Error: cannot read the input file \"missing.plt\": No such file or directory\n"},
        // The file that was tried, not the path as typed.
        {"c:\\in\\missing.plt", "Error: cannot read the input file \"" + dir.file("c/in/missing.plt") +
                                    "\": No such file or directory\n"},
        {"folder.plt", "Error: the input \"folder.plt\" is not a regular file\n"},
        {"pipe.plt", "Error: the input \"pipe.plt\" is not a regular file\n"},
    };
    if (geteuid() != 0) {  // root reads any file
        rows.push_back(
            {"locked.plt", "Error: cannot read the input file \"locked.plt\": Permission denied\n"});
    }
    for (const Row& row : rows) {
        writeFile(dir.file("kept.plt"), "kept");
        // Covers an output that exists, which must keep its content, and one that does not, which
        // must not be created.
        for (const char* output : {"kept.plt", "new.plt"}) {
            const KelvaneRun run = runKelvane(dir, {row.input, output});
            EXPECT_EQ(run.status, 1) << row.input;
            // Compared in full: the error follows the echo directly, without the XML parser's
            // message about the missing configuration, so the input is checked before the settings
            // are read.
            EXPECT_EQ(run.errors, echoOf({row.input, output}) + row.message);
        }
        EXPECT_EQ(readFile(dir.file("kept.plt")), "kept") << row.input;
        EXPECT_NE(access(dir.file("new.plt").c_str(), F_OK), 0) << row.input;
        EXPECT_EQ(report.arguments(), "") << row.input;
    }
}

TEST(KelvaneCli, InputAsItsOwnOutputIsLeftAlone) {
    TempDir dir;
    ReportProgram report(dir);
    // The second pair names one file in two ways, so comparing the path texts would not be enough.
    // Opening the output for writing would empty the input before it was copied.
    const std::vector<std::string> sameFile[] = {{"x.plt", "x.plt"}, {"x.plt", "./x.plt"}};
    for (const auto& args : sameFile) {
        writeFile(dir.file("x.plt"), "IN;SP1;");
        EXPECT_EQ(runKelvane(dir, args).status, 0);
        EXPECT_EQ(readFile(dir.file("x.plt")), "IN;SP1;") << args[1];
    }
}

TEST(KelvaneCli, ParsesOptionsThenInputThenOutput) {
    struct Row {
        std::vector<const char*> args;
        bool ok;
        CnvCommandLine expected;
    };
    // Expected values stand in the order dxf, breakMode, splitMode, pageSize, input, output.
    // Options end at the first argument that is not one, so "-dxf" after "in" is the output name,
    // and a lone "-" is an input. A repeated -split takes the later size, 7, and a missing output
    // becomes out.plt.
    const Row rows[] = {
        // Unknown (case differs) skipped, the next still an option.
        {{"-DXF", "-dxf", "in", "out"}, true, {true, false, false, 0, "in", "out"}},
        {{"-", "out"}, true, {false, false, false, 0, "-", "out"}},
        {{"-split", "500", "-dxf", "in", "out"}, true, {true, false, true, 500, "in", "out"}},
        {{"-break", "-split", "10", "in", "out"}, true, {false, true, true, 10, "in", "out"}},
        {{"-dxf", "in"}, true, {true, false, false, 0, "in", "out.plt"}},
        {{"in", "out", "more", "-dxf"}, true, {false, false, false, 0, "in", "out"}},
        {{"in", "-dxf"}, true, {false, false, false, 0, "in", "-dxf"}},
        {{"-split", "2.5", "-split", "7", "in", "out"}, true, {false, false, true, 7, "in", "out"}},
        {{"-dxf", "-split"}, false, {}},
        {{"-split", "0", "in", "out"}, false, {}},
        {{"-split", "-4", "in", "out"}, false, {}},
        {{"-split", "page", "in", "out"}, false, {}},
        {{"-split", "10"}, false, {}},
        {{"-dxf", "-break"}, false, {}},
    };
    for (const Row& row : rows) {
        // The program name fills argv[0], so the count passed on is one more than the row's
        // arguments.
        std::vector<char*> argv{const_cast<char*>("kelvane")};
        std::string shown;
        for (const char* arg : row.args) {
            argv.push_back(const_cast<char*>(arg));
            shown += std::string(arg) + " ";
        }
        CnvCommandLine line;
        ASSERT_EQ(cnvParseCommandLine(int(argv.size()), argv.data(), line), row.ok) << shown;
        // After a refusal the contents of line are not checked, so those rows need no expected
        // values.
        if (!row.ok) {
            continue;
        }
        const CnvCommandLine& want = row.expected;
        EXPECT_EQ(line.dxf, want.dxf) << shown;
        EXPECT_EQ(line.breakMode, want.breakMode) << shown;
        EXPECT_EQ(line.splitMode, want.splitMode) << shown;
        EXPECT_EQ(line.pageSize, want.pageSize) << shown;
        EXPECT_EQ(line.input, want.input) << shown;
        EXPECT_EQ(line.output, want.output) << shown;
    }
}
