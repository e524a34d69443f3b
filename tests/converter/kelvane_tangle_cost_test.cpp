// Drawings where redrawing tangled strokes cost the most (data/tangle_cost, made by
// make_tangles.py): stars of strokes from one point, crowds of strokes on a lattice and a spire of
// two long strokes. kelvane must write the cut jobs that it wrote for them before those costs were
// cut. And a spire ten thousand kilometres high, whose strokes are longer than a count of steps
// along them fits an int, is read whole, while one beyond the farthest cell that kelvane files is
// kept apart without harm.
#include <gtest/gtest.h>

#include <string>

#include "tests/converter/cutfile_testing.h"
#include "tests/converter/e2e_parts.h"
#include "tests/converter/kelvane_runner.h"

using testsupport::readFile;

namespace {

const std::string kTangleData = CONVERTER_TEST_DIR "/data/tangle_cost/";

// kelvane on a drawing of data/tangle_cost, writing a cut job with the common cut off.
struct TangleRun : KelvaneRunner {
    explicit TangleRun(const std::string& drawing) {
        configure(readFile(CONVERTER_TEST_DIR "/data/e2e/kelvane_xml.xml"));
        run({kTangleData + drawing + ".plt", dir.file("out.xml")});
        written = readFile(dir.file("out.xml"));
    }

    std::string written;
};

class KelvaneTangleCost : public testing::TestWithParam<std::string> {};

TEST_P(KelvaneTangleCost, CutJobEqualsTheOneWrittenBefore) {
    const TangleRun run(GetParam());
    EXPECT_EQ(run.status, 0) << run.messages;
    EXPECT_TRUE(maskedCutfileTime(run.written) ==
                maskedCutfileTime(readFile(kTangleData + GetParam() + "_out.xml")))
        << "the cut job differs from the one written before";
}

INSTANTIATE_TEST_SUITE_P(Drawings, KelvaneTangleCost,
                         testing::Values("star21", "star101", "star_near_centre", "lattice", "spire"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

// Whether some part's outline runs through the point.
bool outlineThrough(const std::string& job, const e2e::CutPoint& point) {
    for (const auto& [number, polylines] : e2e::cutJobPolylines(job)) {
        for (const e2e::CutPolyline& polyline : polylines) {
            for (const e2e::CutPoint& p : polyline.out ? polyline.points : std::vector<e2e::CutPoint>{}) {
                if (p.x == point.x && p.y == point.y) {
                    return true;
                }
            }
        }
    }
    return false;
}

// The spire's left side is split where the stroke from the square's corner ends on it, half way up,
// so the spire's outline runs through that end; beyond the farthest cell no point is filed, the two
// long strokes never meet at the top, and the spire is no part.
TEST(KelvaneTangleCostFar, ALongStrokeIsSplitWhereAnotherEndsOnIt) {
    const struct {
        const char* drawing;
        e2e::CutPoint halfWay;
        bool spire;
    } cases[] = {
        {"spire", {24.75, 5e3}, true},
        {"spire_far", {25, 1e10}, true},
        {"spire_beyond", {25, 5e16}, false},
    };
    for (const auto& c : cases) {
        const TangleRun run(c.drawing);
        EXPECT_EQ(run.status, 0) << c.drawing << ": " << run.messages;
        EXPECT_EQ(outlineThrough(run.written, c.halfWay), c.spire) << c.drawing;
        EXPECT_EQ(e2e::cutJobPolylines(run.written).size(), c.spire ? 2u : 1u) << c.drawing;
    }
}

}  // namespace
