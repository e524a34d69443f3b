// Clipping judged by Boost.Geometry's intersection of a line with a polygon. Steps that cross the
// outline more than once, and points within 1e-3 mm of it, are the cases the clipping's own rules
// decide (the first meeting on the outline, touching), and are left out.
#include "converter/geometry/path_length.h"
#include "converter/geometry/region_ops.h"
#include "converter/geometry/segments.h"

#include "tests/converter/random_geometry.h"

#include <gtest/gtest.h>

namespace {

// A walk of short steps, so that most steps cross the outline at most once.
PointVector walk(RandomGeometry& random, int count) {
    point3d start = random.point();
    start.z = 0;
    PointVector points = {start};
    for (int i = 1; i < count; ++i) {
        const point3d& last = points.back();
        points.push_back({last.x + random.uniform(-5, 5), last.y + random.uniform(-5, 5), 0});
    }
    return points;
}

bool decidedByRules(const PointVector& line, const PointVector& outline) {
    const BoostLine border = toBoost<BoostLine>(outline);
    for (size_t i = 0; i < line.size(); ++i) {
        if (bg::distance(toBoost(line[i]), border) < 1e-3) {
            return true;
        }
        if (i > 0 &&
            cnvPolylineCrossings(2, &line[i - 1], int(outline.size()), outline.data(), nullptr, 0) > 1) {
            return true;
        }
    }
    return false;
}

TEST(RegionOpsVsBoost, ClippedPiecesAgreeWithBoostsIntersection) {
    RandomGeometry random(175);
    const point3d rect[2] = {{-1000, -1000, 0}, {1000, 1000, 0}};
    int compared = 0;
    for (int trial = 0; trial < 500; ++trial) {
        PointVector star = random.starPolygon(random.between(3, 20));
        for (point3d& p : star) {
            p.z = 0;
        }
        const BoostPolygon polygon = toBoost<BoostPolygon>(star);
        star.push_back(star.front());
        const PointVector line = walk(random, 40);
        if (decidedByRules(line, star)) {
            continue;
        }
        ++compared;
        const CnvPointArray region(int(star.size()), star.data());
        col_list<CnvPointArray> pieces;
        cnvClipToRegion(region, rect, line.data(), int(line.size()), pieces);
        double length = 0;
        col_list_node* node = pieces.first;
        for (int i = 0; i < pieces.count; ++i, node = node->next) {
            auto* piece = static_cast<CnvPointArray*>(node->data);
            length += cnvPathLength(piece->count, piece->points, 0, -1);
            delete piece;
        }
        const int count = pieces.count;
        pieces.clear();
        bg::model::multi_linestring<BoostLine> expected;
        bg::intersection(toBoost<BoostLine>(line), polygon, expected);
        EXPECT_NEAR(length, bg::length(expected), 1e-6) << "trial " << trial;
        EXPECT_EQ(count, int(expected.size())) << "trial " << trial;
    }
    EXPECT_GT(compared, 100);
}

}  // namespace
