// Generated nests through joining, clean-up and part building: the parts found are the parts made,
// and Boost.Geometry, as an independent judge, finds every inner line within its outline.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "converter/line_cleanup.h"
#include "tests/converter/cnv_pass_testing.h"
#include "tests/converter/nest_strokes.h"
#include "tests/converter/random_geometry.h"

namespace {

using CnvPartsVsBoost = CnvPassTest;

// The gaps move no corner, so the boxes are those drawn.
constexpr double kBoxAccuracy = 1e-9;

using ClockwisePolygon = bg::model::polygon<BoostPoint>;

// Takes a nest through the passes up to the parts and returns the size that cnvBuildParts reports.
// The order matters, since each pass works on the global lists the one before it left. Lines are
// numbered from 1.
point3d buildNest(const Nest& nest) {
    for (size_t i = 0; i < nest.strokes.size(); ++i) {
        const NestStroke& stroke = nest.strokes[i];
        g_loose_polylines.append(newCnvLine(stroke.points, stroke.pen, int(i) + 1));
    }
    // Joining repeats until a pass returns false, so a chain of several pieces is not left half
    // joined.
    while (cnvJoinPolylines(0.5)) {
    }
    cnvSplitOffSpurs();
    cnvCloseAndOrient();
    cnvBuildShrunkCopies();
    // Whatever part building prints to stderr is caught and dropped, to keep it out of the test
    // output.
    testing::internal::CaptureStderr();
    const point3d size = cnvBuildParts();
    testing::internal::GetCapturedStderr();
    return size;
}

// Returns the first made part whose two box corners both match, or nullptr. The result points into
// nest, so nest must outlive it.
const NestPart* madePartAt(const Nest& nest, const CnvPart& part) {
    for (const NestPart& made : nest.parts) {
        if (nearPoint(made.box_min, part.box_min, kBoxAccuracy) &&
            nearPoint(made.box_max, part.box_max, kBoxAccuracy)) {
            return &made;
        }
    }
    return nullptr;
}

}  // namespace

TEST_F(CnvPartsVsBoost, GeneratedNestsGiveBackTheirParts) {
    for (unsigned seed : {1u, 2u, 3u}) {
        const Nest nest = NestGenerator(seed).make(40);
        buildNest(nest);
        EXPECT_EQ(g_cnv_parts.count, int(nest.parts.size())) << seed;
        EXPECT_EQ(g_orphan_lines.count, 0) << seed;
        cnvForEach(g_cnv_parts, [&](CnvPart& part) {
            const NestPart* made = madePartAt(nest, part);
            // A failed ASSERT leaves only this lambda, so the remaining parts are still checked.
            ASSERT_NE(made, nullptr) << seed << ": a part no one made at " << part.box_min << part.box_max;
            EXPECT_EQ(part.lines.count, made->lines) << seed << " at " << part.box_min;
            ClockwisePolygon outline = toBoost<ClockwisePolygon>(pointsOf(*part.outline));
            // Boost expects a closed clockwise ring here; within is not reliable on a ring of the
            // other direction.
            bg::correct(outline);
            cnvForEach(part.lines, [&](VCnvPolyline& line) {
                // The outline is one of the part's own lines, and a line that lies on the boundary
                // is not within.
                if (&line != part.outline) {
                    EXPECT_TRUE(bg::within(toBoost<BoostLine>(pointsOf(line)), outline))
                        << seed << " at " << part.box_min;
                }
            });
        });
        // The counts above are per seed, so the global lists have to be emptied before the next
        // one. The fixture runs TearDown once more at the end.
        TearDown();
    }
}
