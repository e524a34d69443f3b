// Drawings written by python3-ezdxf go through the real dxf2xml and the reader, and come out as the
// polylines that ezdxf's own geometry gives: bulge arcs, arcs across 0 degrees, extrusion down the Z
// axis, inserts turned, mirrored, nested and in arrays, and units. The expected table was computed
// once by dxf_ezdxf_peer.py and is checked in.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "converter/cnv_globals.h"
#include "converter/dxf_document.h"
#include "platform/process.h"
#include "tests/converter/point_testing.h"
#include "tests/support/temp_dir.h"

using testsupport::ScopedEnv;
using testsupport::TempDir;

namespace {

// Compares what the DXF reader makes of real drawings with geometry from a reference table. A
// Python script writes the drawings into a temporary folder, cnvReadDxfFile turns each into
// polylines in a global list with the help of dxf2xml, and pens and points are then compared in
// list order. The table is read into ExpectedDrawing records, one ExpectedLine per polyline. Since
// the list is global, it has to be emptied after each drawing, or the next would be compared
// together with its lines.
struct ExpectedLine {
    int pen = 0;
    PointVector points;
};

struct ExpectedDrawing {
    std::string name;
    std::vector<ExpectedLine> lines;
};

std::vector<ExpectedDrawing> readReference(const std::string& path) {
    std::vector<ExpectedDrawing> drawings;
    std::ifstream in(path);
    std::string word;
    // The table is a stream of words: "drawing" and a name, or "line" with a pen, a point count
    // and that many x y z triples. Line breaks carry no meaning. A file that cannot be opened
    // gives an empty result, which the caller has to check.
    while (in >> word) {
        if (word == "drawing") {
            drawings.emplace_back();
            in >> drawings.back().name;
        } else if (word == "line" && !drawings.empty()) {
            ExpectedLine line;
            size_t count = 0;
            in >> line.pen >> count;
            line.points.resize(count);
            for (point3d& p : line.points) {
                in >> p.x >> p.y >> p.z;
            }
            drawings.back().lines.push_back(line);
        }
    }
    return drawings;
}

testing::AssertionResult closeTo(const PointVector& actual, const PointVector& expected) {
    // The sizes are compared first, so indexing expected below stays in range.
    bool same = actual.size() == expected.size();
    for (size_t i = 0; same && i < actual.size(); ++i) {
        const point3d& a = actual[i];
        const point3d& e = expected[i];
        // The tolerance is absolute near zero and relative for large values: 1e-9 at 0, about 1e-6
        // at 1000. A NaN fails the comparison and so counts as different.
        same = std::fabs(a.x - e.x) <= 1e-9 * (1 + std::fabs(e.x)) &&
               std::fabs(a.y - e.y) <= 1e-9 * (1 + std::fabs(e.y)) &&
               std::fabs(a.z - e.z) <= 1e-9 * (1 + std::fabs(e.z));
    }
    if (same) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "got " << actual << "\nwanted " << expected;
}

void freeLooseLines() {
    // The list holds plain pointers, so it is cleared right after the lines are deleted and no
    // dangling one stays behind.
    cnvForEach(g_loose_polylines, [](VCnvPolyline& line) { delete &line; });
    g_loose_polylines.clear();
}

}  // namespace

TEST(DxfVsEzdxfPeer, DrawingsGiveEzdxfsGeometry) {
    TempDir dir;
    ASSERT_EQ(platform::runProgram(
                  {"/usr/bin/python3", CONVERTER_TEST_DIR "/dxf_ezdxf_peer.py", "write", dir.path()}),
              0);
    // PATH becomes the folder of dxf2xml, cut at the last slash, followed by the system folders,
    // because the reader looks the filter up by name.
    ScopedEnv path(
        "PATH", std::string(DXF2XML_PATH).substr(0, std::string(DXF2XML_PATH).rfind('/')) + ":/usr/bin:/bin");
    const std::vector<ExpectedDrawing> drawings =
        readReference(CONVERTER_TEST_DIR "/dxf_ezdxf_reference.txt");
    // An empty table would let the loop below pass without checking anything.
    ASSERT_EQ(drawings.size(), 6u);
    for (const ExpectedDrawing& drawing : drawings) {
        testing::internal::CaptureStderr();
        cnvReadDxfFile(dir.file(drawing.name));
        const std::string messages = testing::internal::GetCapturedStderr();
        std::vector<VCnvPolyline*> lines;
        cnvForEach(g_loose_polylines, [&lines](VCnvPolyline& line) { lines.push_back(&line); });
        EXPECT_EQ(lines.size(), drawing.lines.size()) << drawing.name << "\n" << messages;
        // Bounded by both lists, since a differing count is reported above without ending the
        // test.
        for (size_t i = 0; i < lines.size() && i < drawing.lines.size(); ++i) {
            EXPECT_EQ(lines[i]->pen(), drawing.lines[i].pen) << drawing.name << " line " << i;
            EXPECT_TRUE(closeTo(PointVector(lines[i]->points, lines[i]->points + lines[i]->npts),
                                drawing.lines[i].points))
                << drawing.name << " line " << i;
        }
        freeLooseLines();
    }
}
