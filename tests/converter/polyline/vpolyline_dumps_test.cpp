/*
 * Checks the two debug outputs of a polyline, PostScript pages in debug.ps and a G-code listing on
 * stderr, by comparing their exact text. Page tests write from a child process that first moves
 * into a temporary folder, and the parent reads the file once the child has ended. Ghostscript
 * then reads some pages as a second opinion on their syntax.
 */
#include "converter/polyline/vpolyline.h"
#include "platform/process.h"

#include "tests/converter/polyline/vpolyline_testing.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

using namespace polyline_flag;

const PointVector kTriangle{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};

const char* const kPageStart = "gsave\n25.4 72 div dup scale\n200 200 translate\n";
const char* const kPageEnd = "stroke\ngrestore\nshowpage\n\n";

// The page file is opened once per process, so every run of it happens in a child process: a fresh
// run of the program, in folder. The child's exit status is body's result.
int runInFreshProcess(const std::string& folder, const std::function<int()>& body) {
    // Empties the parent's output buffers before the fork, so that the child does not inherit
    // pending text and print it a second time.
    fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // The folder change stays in the child, so the test program keeps its own directory. 99
        // tells a failed chdir from the 0 and 1 of writePages. _exit does not flush stdio buffers,
        // so the pages must have been written out before body returns.
        _exit(chdir(folder.c_str()) == 0 ? body() : 99);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal gives -1, so a crash does not pass for a failing status.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Writes a page of each line in turn; 0 when every call answers 0, else 1.
int writePages(const std::vector<const VPolyline*>& lines) {
    // Goes on after a failure, so that later calls are tried as well.
    int failures = 0;
    for (const VPolyline* line : lines) {
        failures += line->writePostScript() != 0;
    }
    return failures == 0 ? 0 : 1;
}

std::string pageOf(const std::string& drawing) {
    return kPageStart + drawing + kPageEnd;
}

// Both lines are written in one process, so the header appears once ahead of two pages. The second
// run leaves only its own page, which shows that the file is started anew and not appended to.
TEST(PolylineDump, PagesShareOneHeaderAndARunStartsAfresh) {
    testsupport::TempDir folder;
    auto closedTriangle = makeLine(kTriangle, closed);
    auto openTriangle = makeLine(kTriangle);
    ASSERT_EQ(runInFreshProcess(folder.path(),
                                [&] {
                                    return writePages({closedTriangle.get(), openTriangle.get()});
                                }),
              0);
    const std::string drawing = "0 0 moveto\n10 0 lineto\n0 10 lineto\n";
    EXPECT_EQ(testsupport::readFile(folder.file("debug.ps")),
              "%!PS-Adobe\n\n" + pageOf(drawing + "closepath\n") + pageOf(drawing));

    // The height 9 does not appear on the page.
    auto point = makeLine({{1.5, -2.25, 9}});
    ASSERT_EQ(runInFreshProcess(folder.path(), [&] { return writePages({point.get()}); }), 0);
    EXPECT_EQ(testsupport::readFile(folder.file("debug.ps")),
              "%!PS-Adobe\n\n" + pageOf("1.5 -2.25 moveto\n"));
}

TEST(PolylineDump, ALineWithoutPointsGetsAnEmptyPage) {
    testsupport::TempDir folder;
    VPolyline empty;
    empty.flags = closed;
    ASSERT_EQ(runInFreshProcess(folder.path(), [&] { return writePages({&empty}); }), 0);
    EXPECT_EQ(testsupport::readFile(folder.file("debug.ps")), "%!PS-Adobe\n\n" + pageOf(""));
}

TEST(PolylineDump, AFileThatCannotBeOpenedGivesAFailingStatus) {
    testsupport::TempDir folder;
    ASSERT_EQ(mkdir(folder.file("debug.ps").c_str(), 0755), 0);  // unwritable, even for root
    auto line = makeLine(kTriangle);
    // The second call shows that writing again after a failed open is harmless: the child still
    // ends normally with 1.
    EXPECT_EQ(runInFreshProcess(folder.path(), [&] { return writePages({line.get(), line.get()}); }), 1);
    struct stat status {};
    ASSERT_EQ(stat(folder.file("debug.ps").c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
}

TEST(PolylineDumpPeer, GhostscriptReadsThePages) {
    testsupport::TempDir folder;
    auto closedTriangle = makeLine(kTriangle, closed);
    VPolyline empty;
    // Very large and very small coordinates, to see that Ghostscript also accepts the way such
    // numbers are written.
    auto longLine = makeLine({{-100, 0.125, 0}, {1e6, 3, 0}, {7, -2e-5, 0}});
    ASSERT_EQ(runInFreshProcess(folder.path(),
                                [&] {
                                    return writePages({closedTriangle.get(), &empty, longLine.get()});
                                }),
              0);
    // Needs gs on the search path. The nullpage device draws nothing, so the exit status only
    // tells whether the pages could be interpreted, and -dBATCH makes gs quit after the file
    // instead of waiting for input.
    EXPECT_EQ(platform::runProgram({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage",
                                    folder.file("debug.ps")}),
              0);
}

std::string gcodeOf(const VPolyline& line) {
    testing::internal::CaptureStderr();
    line.dumpGcode();
    return testing::internal::GetCapturedStderr();
}

// The first point is a G0 move and the others are G1. A closed line adds a G1 back to its first
// point, unless it has no points. t shows the low byte of the flags without the closed, out or
// border bits, and layer 0x120003 is printed as 3.
TEST(PolylineDump, GcodeListing) {
    struct Case {
        const char* name;
        PointVector points;
        uint32_t flags;
        uint32_t layer;
        double vertAngle;
        const char* expected;
    };
    const Case cases[] = {
        {"open",
         {{1, 2, 3}, {4, 5, 6}},
         2,
         7,
         0,
         "(2 points (open), layer 7 va=0 t=2 out=0)\n\tG0X1 Y2 Z3\n\tG1X4 Y5 Z6\n\n"},
        {"closed returns to its start",
         {{1, 2, 3}, {4, 5, 6}},
         closed | 2,
         7,
         0,
         "(2 points (closed), layer 7 va=0 t=2 out=0)\n\tG0X1 Y2 Z3\n\tG1X4 Y5 Z6\n\tG1X1 Y2 Z3\n\n"},
        {"sublayer not printed",
         {{0.5, -1e-7, 1e7}},
         out | border | 255,
         0x120003,
         12.5,
         "(1 points (open), layer 3 va=12.5 t=255 out=1)\n\tG0X0.5 Y-1e-07 Z1e+07\n\n"},
        {"no points", {}, closed, 0, 0, "(0 points (closed), layer 0 va=0 t=0 out=0)\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto line = makeLine(c.points, c.flags);
        line->layer = c.layer;
        line->vert_angle = c.vertAngle;
        EXPECT_EQ(gcodeOf(*line), c.expected);
    }
}

}  // namespace
