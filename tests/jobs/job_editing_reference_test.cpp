// Random simple polygons against areas, containment and crossings computed once with shapely
// (data/polygon_reference.py).
#include "jobs/polyline_array.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

// Each text line starts with a letter that says what it carries. P replaces the current polygon,
// and the A, C and S lines after it are checked against that polygon, so a P line has to come
// first.
TEST(JobEditing, RandomPolygonsAgreeWithTheReference) {
    std::string folder = __FILE__;
    folder.erase(folder.find_last_of('/') + 1);
    std::ifstream file(folder + "data/polygon_reference.txt");
    std::unique_ptr<Polyline> polygon;
    int polygons = 0, points = 0, probes = 0;
    for (std::string text; std::getline(file, text);) {
        std::istringstream in(text);
        char kind = 0;
        in >> kind;
        if (kind == 'P') {
            int n = 0;
            in >> n;
            polygon = std::make_unique<Polyline>();
            for (int i = 0; i < n; ++i) {
                point3d p;
                in >> p.x >> p.y;
                polygon->appendPoint(p);
            }
            // Repeating the first corner closes the outline, so n corners become n + 1 points.
            polygon->appendPoint(polygon->points[0]);
            ++polygons;
        } else if (kind == 'A') {
            double area = 0;
            in >> area;
            EXPECT_NEAR(polygon->signedArea(), area, 1e-9) << text;
        } else if (kind == 'C') {
            point3d p;
            int inside = 0;
            in >> p.x >> p.y >> inside;
            EXPECT_EQ(polygon->containsPoint(p), inside != 0) << text;
            ++points;
        } else if (kind == 'S') {
            point3d ends[2];
            int n = 0;
            in >> ends[0].x >> ends[0].y >> ends[1].x >> ends[1].y >> n;
            const Polyline probe(2, ends);
            PolylineArray outline;
            // The array only borrows the polygon, which the unique_ptr keeps for the following
            // lines.
            outline.append(polygon.get());
            const CrossingList crossings = probe.intersectionsWith(outline);
            // The distances follow the count in the text line, so the counts must agree before the
            // two are paired off in order.
            ASSERT_EQ(int(crossings.size()), n) << text;
            for (const Crossing& c : crossings) {
                double distance = 0;
                in >> distance;
                EXPECT_NEAR(c.distance, distance, 1e-9) << text;
            }
            ++probes;
        }
    }
    // A file that fails to open skips the loop without an error; these totals turn that, or a
    // shortened file, into a failure.
    EXPECT_EQ(polygons, 200);
    EXPECT_EQ(points, 600);
    EXPECT_EQ(probes, 200);
}

}  // namespace
