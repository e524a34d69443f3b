// The DXF reader with the real filter: dxf2xml is found on PATH and gets each path as one argument;
// its temporary document never outlives the read.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "converter/cnv_globals.h"
#include "converter/dxf_document.h"
#include "tests/converter/folder_testing.h"
#include "tests/converter/point_testing.h"
#include "tests/support/temp_dir.h"

using testing::HasSubstr;
using testing::MatchesRegex;
using testsupport::ScopedEnv;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// An ASCII drawing of the given entity groups, one "code\nvalue" pair a line.
std::string dxfDrawing(const std::string& entities) {
    // The drawing has an ENTITIES section and nothing else; the filter accepts it without header
    // or tables.
    return "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

std::string dxfLine(int color, double x1) {
    // Group 62 is the colour, 10, 20 and 30 the start point and 11, 21 and 31 the end point, so
    // the line runs from the origin to (x1, 0, 0).
    return "0\nLINE\n8\n0\n62\n" + std::to_string(color) + "\n10\n0\n20\n0\n30\n0\n11\n" +
           std::to_string(x1) + "\n21\n0\n31\n0\n";
}

// The filter found on PATH, temporary files in a folder of their own, and the lines read freed.
class DxfFilePeer : public testing::Test {
  protected:
    DxfFilePeer()
        : path_("PATH", folderOf(DXF2XML_PATH) + ":/usr/bin:/bin"), tmp_("TMPDIR", temporaries_.path()) {}

    void TearDown() override {
        // The reader leaves its lines in a global list; without this they would leak and turn up
        // in the next test.
        cnvForEach(g_loose_polylines, [](VCnvPolyline& line) { delete &line; });
        g_loose_polylines.clear();
    }

    // Reads the drawing at path; what the reader wrote to stderr.
    std::string read(const std::string& path) {
        // Everything the reader prints is captured, so a caller can compare the complete message
        // text.
        testing::internal::CaptureStderr();
        cnvReadDxfFile(path);
        return testing::internal::GetCapturedStderr();
    }

    std::vector<VCnvPolyline*> lines() const {
        std::vector<VCnvPolyline*> out;
        cnvForEach(g_loose_polylines, [&out](VCnvPolyline& line) { out.push_back(&line); });
        return out;
    }

    TempDir dir_;
    // Has to be declared before tmp_, whose initialiser uses its path, as members are initialised
    // in declaration order. They are destroyed in reverse, so TMPDIR is restored before the folder
    // goes.
    TempDir temporaries_;
    ScopedEnv path_;
    ScopedEnv tmp_;
};

TEST_F(DxfFilePeer, LinesBecomePolylinesWithTheColourAsPen) {
    const std::string drawing = dir_.file("lines.dxf");
    writeFile(drawing, dxfDrawing(dxfLine(7, 10) + dxfLine(300, 20)));
    const std::string messages = read(drawing);
    // The regular expression covers the whole output, so an extra message would fail it. The six
    // dots stand for the random end of the temporary name.
    EXPECT_THAT(messages, MatchesRegex("cmd=dxf2xml \"" + drawing + "\" \"" + temporaries_.path() +
                                       "/kelvane_dxf_......\"\n"));
    // From here on the name read means this vector and hides the fixture's method.
    const auto read = lines();
    ASSERT_EQ(read.size(), 2u);
    EXPECT_TRUE(
        samePoints(PointVector(read[0]->points, read[0]->points + read[0]->npts), {{0, 0, 0}, {10, 0, 0}}));
    EXPECT_EQ(read[0]->pen(), 7);
    EXPECT_EQ(read[0]->id, -1);
    EXPECT_EQ(read[1]->pen(), 44);  // the low 8 bits of 300
    EXPECT_EQ(entriesIn(temporaries_.path()), 0);
}

TEST_F(DxfFilePeer, PathsReachTheFilterWholeAndRunNothing) {
    // The process id keeps the names apart from those of other runs in the same working directory.
    const std::string marker = "pwned_" + std::to_string(getpid());
    // A shell would end the quoted argument at the embedded quote, or run touch through the
    // semicolon, the $() or the backticks. Each form has a marker name of its own.
    const std::string drawing =
        dir_.file("a\" \"b;touch " + marker + ";$(touch " + marker + "2)`touch " + marker + "3`.dxf");
    writeFile(drawing, dxfDrawing(dxfLine(1, 5)));
    read(drawing);
    // One line read shows that the odd name reached the filter unchanged and whole.
    EXPECT_EQ(lines().size(), 1u);
    for (const std::string& name : {marker, marker + "2", marker + "3"}) {
        // A stray touch would leave its file in the working directory; the drawing's folder is
        // checked as well.
        EXPECT_NE(access(name.c_str(), F_OK), 0) << name;
        EXPECT_NE(access(dir_.file(name).c_str(), F_OK), 0) << name;
    }
    EXPECT_EQ(entriesIn(temporaries_.path()), 0);
}

TEST_F(DxfFilePeer, FailuresGiveNoPolylinesAndLeaveNoTemporaryFile) {
    const std::string garbage = dir_.file("garbage.dxf");
    writeFile(garbage, "this is no drawing\n");
    // Bad content, a missing drawing and a missing filter all end in the same parse error.
    EXPECT_THAT(read(garbage), HasSubstr("Error parsing document '"));
    EXPECT_THAT(read(dir_.file("missing.dxf")), HasSubstr("Error parsing document '"));
    const std::string drawing = dir_.file("lines.dxf");
    writeFile(drawing, dxfDrawing(dxfLine(1, 5)));
    {
        // PATH now names only the folder with the drawings, so dxf2xml is not found. The inner
        // scope restores it afterwards.
        ScopedEnv noFilter("PATH", dir_.path());
        EXPECT_THAT(read(drawing), HasSubstr("Error parsing document '"));
    }
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(entriesIn(temporaries_.path()), 0);
    {
        // A folder that does not exist makes the temporary file fail before any parsing, which has
        // a message of its own. The count of leftover files is taken before this, while TMPDIR is
        // still usable.
        ScopedEnv noTemporaries("TMPDIR", dir_.file("no/such/folder"));
        EXPECT_THAT(read(drawing), HasSubstr("Error: cannot make a temporary file for the DXF filter"));
    }
    EXPECT_TRUE(lines().empty());
}

}  // namespace
