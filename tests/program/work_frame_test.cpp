/*
 * Checks the frame that carries workpiece points to machine points and back, and the file it is
 * kept in. Mapping is compared with a table of computed cases and then undone by the inverse. The
 * file tests write a frame and read it back, then feed the reader broken text to see what it
 * refuses and which values it has already stored by then.
 */
#include "program/work_frame.h"

#include "tests/program/dh_testing.h"
#include "tests/support/temp_dir.h"

#include "tests/program/path_point_testing.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Indices 0 to 2 are the origin, 3 to 5 the offset and 6 to 14 the axes, so the number in a
// failure message names the field.
void expectSameFrame(const WorkFrame& a, const WorkFrame& b, double tolerance) {
    const double va[15] = {a.X0,  a.Y0,  a.Z0,  a.OffX, a.OffY, a.OffZ, a.VxX, a.VxY,
                           a.VxZ, a.VyX, a.VyY, a.VyZ,  a.VzX,  a.VzY,  a.VzZ};
    const double vb[15] = {b.X0,  b.Y0,  b.Z0,  b.OffX, b.OffY, b.OffZ, b.VxX, b.VxY,
                           b.VxZ, b.VyX, b.VyY, b.VyZ,  b.VzX,  b.VzY,  b.VzZ};
    for (int i = 0; i < 15; ++i) {
        EXPECT_NEAR(va[i], vb[i], tolerance) << "value " << i;
    }
}

// The first two axes have lengths 2 and 3, so the constructor has to scale them to 0,1,0 and
// -1,0,0.
WorkFrame skewedFrame() {
    return WorkFrame({10.5, -20.25, 3}, {100, 200.125, -5}, {0, 2, 0}, {-3, 0, 0}, {0, 0, 1});
}

TEST(WorkFrame, MapAndInverseMatchNumpyForRandomOrthonormalFrames) {
    std::ifstream table(programDataFile("frames.txt"));
    ASSERT_TRUE(table);
    std::string line;
    int cases = 0;
    while (std::getline(table, line)) {
        std::istringstream in(line);
        // Each line of the table holds origin, offset, three axes, a workpiece point and the
        // machine point expected for it.
        point3d v[7];
        for (point3d& p : v) {
            in >> p.x >> p.y >> p.z;
        }
        ASSERT_TRUE(in) << line;
        const WorkFrame frame(v[0], v[1], v[2], v[3], v[4]);
        PathPoint p = point(v[5].x, v[5].y, v[5].z);
        // These two are not coordinates of the mapping, so they must come through both directions
        // unchanged.
        p.a = 0.5;
        p.n = 7;
        const PathPoint machine = frame.map(p);
        EXPECT_NEAR(machine.x, v[6].x, 1e-9);
        EXPECT_NEAR(machine.y, v[6].y, 1e-9);
        EXPECT_NEAR(machine.z, v[6].z, 1e-9);
        const PathPoint back = frame.inverseMap(machine);
        EXPECT_NEAR(back.x, p.x, 1e-9);
        EXPECT_NEAR(back.y, p.y, 1e-9);
        EXPECT_NEAR(back.z, p.z, 1e-9);
        EXPECT_EQ(back.a, 0.5);
        EXPECT_EQ(back.n, 7);
        ++cases;
    }
    // Without this count an empty or shortened table would pass unnoticed.
    EXPECT_EQ(cases, 40);
}

TEST(WorkFrame, AxesAreNormalisedUnlessTooShort) {
    const WorkFrame frame({0, 0, 0}, {0, 0, 0}, {0, 2, 0}, {1e-7, 0, 0}, {0, 0, 0});
    EXPECT_EQ(frame.VxY, 1);
    // Too short to be scaled, so it is kept as given, while the X axis of length 2 became 1.
    EXPECT_EQ(frame.VyX, 1e-7);
    // A projection on an axis without length gives the origin's coordinate.
    EXPECT_EQ(frame.inverseMap(point(5, 5, 5)).z, 0);
}

TEST(WorkFrame, IdentityToleratesHalfAMicrometre) {
    struct Case {
        point3d offset;
        bool identity;
    };
    // An offset of 5e-7 on an axis still counts as none, while 1e-5 does not.
    const Case cases[] = {
        {{0, 0, 0}, true}, {{0, 0, 1e-5}, false}, {{5e-7, 0, 0}, true}, {{0, -5e-7, 0}, true}};
    for (const Case& c : cases) {
        const WorkFrame frame({0, 0, 0}, c.offset, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
        EXPECT_EQ(frame.isIdentity(), c.identity) << c.offset.x << " " << c.offset.y << " " << c.offset.z;
    }
    EXPECT_FALSE(skewedFrame().isIdentity());
}

TEST(WorkFrame, FileRoundTripKeepsSixDecimals) {
    testsupport::TempDir dir;
    const std::string path = dir.file("qorcontrol_workpiece_tr.dat");
    const WorkFrame written = skewedFrame();
    ASSERT_TRUE(written.writeFile(path));
    const std::string text = testsupport::readFile(path);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(text.substr(0, 41), "X0=10.500000 Y0=-20.250000 Z0=3.000000 Of");
    WorkFrame read;
    // Shows that the read really overwrites the field.
    read.X0 = 99;
    ASSERT_TRUE(read.readFile(path));
    // Six decimals round by at most half of the last digit, 5e-7.
    expectSameFrame(read, written, 5e-7);
    // The folder does not exist, and writing does not create it.
    EXPECT_FALSE(written.writeFile(dir.file("missing/folder/file.dat")));
}

TEST(WorkFrame, FileReadsGroupsOnSeparateLinesAndRefusesBrokenFiles) {
    testsupport::TempDir dir;
    const std::string separate =
        "X0=1 Y0=2 Z0=3\nOffX=4 OffY=5 OffZ=6\n  VxX=0 VxY=1 VxZ=0\nVyX=-1 VyY=0 VyZ=0\nVzX=0 VzY=0 VzZ=1\n";
    struct Case {
        const char* text;
        bool read;
    };
    const Case cases[] = {
        {separate.c_str(), true},
        {"X0=1 Y0=2 Z0=3 OffX=4 OffY=5 OffZ=6 VxX=0 VxY=1 VxZ=0 VzX=0 VzY=0 VzZ=1", false},  // no Vy group
        {"X0=1 Y0=2 Z0=3 OffX=4 OffY=5", false},                                             // truncated
        {"", false},
        {"garbage \x01\xff", false},
        {"X0=nonsense", false},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file("frame.dat");
        ASSERT_TRUE(testsupport::writeFile(path, c.text));
        // A new frame for each case, so values from an earlier read cannot hide a failure.
        WorkFrame frame;
        EXPECT_EQ(frame.readFile(path), c.read) << c.text;
    }
    WorkFrame frame;
    // The last case left broken text in this file, so the good text is written again.
    ASSERT_TRUE(testsupport::writeFile(dir.file("frame.dat"), separate));
    ASSERT_TRUE(frame.readFile(dir.file("frame.dat")));
    EXPECT_EQ(frame.OffZ, 6);
    EXPECT_EQ(frame.VyX, -1);
    EXPECT_FALSE(frame.readFile(dir.file("absent.dat")));
}

TEST(WorkFrame, PartialReadKeepsTheValuesBeforeTheFailingGroup) {
    testsupport::TempDir dir;
    ASSERT_TRUE(testsupport::writeFile(dir.file("f.dat"), "X0=1 Y0=2 Z0=3 OffX=4 OffY=oops"));
    WorkFrame frame;
    EXPECT_FALSE(frame.readFile(dir.file("f.dat")));
    // Values are stored as they are read and not undone on failure: the origin and OffX stay,
    // though their file is refused. The axes were not reached and keep their defaults.
    EXPECT_EQ(frame.Z0, 3);
    EXPECT_EQ(frame.OffX, 4);
    EXPECT_EQ(frame.VxX, 1);
}

}  // namespace
