// The target points file written from a square: its exact text, the offset handed back, and the
// inputs that write nothing (no points, a folder that is not there, a full disk), each leaving the
// caller's offset and any earlier file as they were.
#include <gtest/gtest.h>

#include "commands/target_points_file.h"
#include "jobs/polyline.h"
#include "tests/support/temp_dir.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

namespace {

// The square from (10, 10) to (30, 30), its Z from 4 to 6.
Polyline square() {
    const point3d corners[] = {{10, 10, 4}, {30, 10, 6}, {30, 30, 6}, {10, 30, 4}};
    return Polyline(4, corners);
}

void expectSamePoint(const point3d& actual, const point3d& expected) {
    EXPECT_DOUBLE_EQ(actual.x, expected.x);
    EXPECT_DOUBLE_EQ(actual.y, expected.y);
    EXPECT_DOUBLE_EQ(actual.z, expected.z);
}

size_t filesIn(const std::string& folder) {
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++count;
    }
    return count;
}

TEST(TargetPointsFile, TheSquareIsCentredAndScaledAndTheOffsetLessItsCentreComesBack) {
    const struct Case {
        point3d offset;
        const char* text;
        point3d offsetAfter;
    } cases[] = {
        {{0, 0, 0},
         "4 points\n-20.000000 -20.000000\n20.000000 -20.000000\n20.000000 20.000000\n-20.000000 20.000000\n",
         {-20, -20, -5}},
        {{5, 0, 0},
         "4 points\n-10.000000 -20.000000\n30.000000 -20.000000\n30.000000 20.000000\n-10.000000 20.000000\n",
         {-15, -20, -5}},
    };
    testsupport::TempDir folder;
    const std::string path = folder.file("target_image.txt");
    testsupport::writeFile(path, "an older, longer outline that the new one replaces whole\n");
    for (const Case& c : cases) {
        point3d offset = c.offset;
        ASSERT_TRUE(writeTargetPointsFile(path.c_str(), square(), offset, 2));
        EXPECT_EQ(testsupport::readFile(path), c.text);
        expectSamePoint(offset, c.offsetAfter);
        EXPECT_EQ(filesIn(folder.path()), 1u);
    }
}

TEST(TargetPointsFile, NothingIsWrittenAndTheOffsetStaysForNoPointsOrNoFolder) {
    testsupport::TempDir folder;
    const Polyline empty, outline = square();
    const struct Case {
        const char* name;
        const Polyline& polyline;
        std::string path;
    } cases[] = {
        {"no points", empty, folder.file("target_image.txt")},
        {"no folder", outline, folder.file("missing/target_image.txt")},
        {"a folder there", outline, folder.path()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        point3d offset{1, 2, 3};
        EXPECT_FALSE(writeTargetPointsFile(c.path.c_str(), c.polyline, offset, 2));
        expectSamePoint(offset, {1, 2, 3});
        EXPECT_EQ(filesIn(folder.path()), 0u);
    }
}

// A disk that fills up halfway: the vision program would get half an outline, so the old file stays
// and the call fails. Run in a child, whose file size limit the test cannot take back.
TEST(TargetPointsFile, AFileCutShortByAFullDiskIsNoSuccess) {
    testsupport::TempDir folder;
    const std::string path = folder.file("target_image.txt");
    const std::string old = "1 points\n0.000000 0.000000\n";
    ASSERT_TRUE(testsupport::writeFile(path, old));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{20, 20};
        setrlimit(RLIMIT_FSIZE, &limit);
        point3d offset{1, 2, 3};
        const bool written = writeTargetPointsFile(path.c_str(), square(), offset, 2);
        _exit(!written && offset.x == 1 && offset.y == 2 && offset.z == 3 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(testsupport::readFile(path), old);
    EXPECT_EQ(filesIn(folder.path()), 1u);
}

}  // namespace
