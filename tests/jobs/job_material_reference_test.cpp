// Points over nested contours against shapely (data/material_reference.py).
#include "jobs/job.h"
#include "tests/support/control/scoped_prefs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

// Each line of the data begins with its kind: R is a ring with its number of points and their
// coordinates, Q a point with the expected answer, E the end of a set.
TEST(JobPicking, MaterialOverNestedContoursAgreesWithTheReference) {
    testsupport::ScopedPrefs prefs;
    // The data is found next to this source file, so the test does not depend on the current
    // folder.
    std::string folder = __FILE__;
    folder.erase(folder.find_last_of('/') + 1);
    std::ifstream file(folder + "data/material_reference.txt");
    auto job = std::make_unique<Job>();
    int points = 0, sets = 0;
    for (std::string text; std::getline(file, text);) {
        std::istringstream in(text);
        char kind = 0;
        in >> kind;
        if (kind == 'R') {
            int n = 0;
            in >> n;
            Polyline* ring = new Polyline;
            // One round more than there are points: the last repeats the first and closes the
            // ring, so 4 corners give 5 points.
            for (int i = 0; i <= n; ++i) {
                point3d p;
                if (i < n) {
                    in >> p.x >> p.y;
                }
                ring->appendPoint(i < n ? p : ring->points[0]);
            }
            job->addPolyline(ring, -1, 0, 0, 0);
        } else if (kind == 'Q') {
            point3d p;
            int inside = 0;
            in >> p.x >> p.y >> inside;
            EXPECT_EQ(job->isInsideMaterial(p), inside != 0) << text;
            ++points;
        } else if (kind == 'E') {
            ASSERT_GT(job->contours.count, 0u);
            // The next set needs a job without the contours of this one.
            job = std::make_unique<Job>();
            ++sets;
        }
    }
    // The totals make sure the data was read: with a missing file the loop would end at once and
    // check nothing.
    EXPECT_EQ(sets, 50);
    EXPECT_EQ(points, 1000);
}

}  // namespace
