// What the drawing readers' tests share: the lines of a job as plain values, and a job read from text.
#pragma once

#include "jobs/job.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace importtesting {

using Points = std::vector<point3d>;

struct Line {
    int tool = 0;
    Points points;
};

inline Points pointsOf(const Polyline& polyline) {
    return Points(polyline.points.begin(), polyline.points.begin() + polyline.n_points);
}

// The cut list in its order.
inline std::vector<Line> linesOf(const PolylineArray& list) {
    std::vector<Line> lines;
    for (unsigned i = 0; i < list.count; ++i) {
        lines.push_back({list[i]->tool, pointsOf(*list[i])});
    }
    return lines;
}

inline std::ostream& operator<<(std::ostream& out, const Line& line) {
    out << "tool " << line.tool << ":";
    for (const point3d& p : line.points) {
        out << " (" << p.x << ", " << p.y << ", " << p.z << ")";
    }
    return out;
}

inline testing::AssertionResult sameLines(const std::vector<Line>& actual, const std::vector<Line>& expected,
                                          double tolerance = 1e-9) {
    bool same = actual.size() == expected.size();
    for (size_t i = 0; same && i < actual.size(); ++i) {
        same = actual[i].tool == expected[i].tool && actual[i].points.size() == expected[i].points.size();
        for (size_t k = 0; same && k < actual[i].points.size(); ++k) {
            const point3d& a = actual[i].points[k];
            const point3d& e = expected[i].points[k];
            same = std::fabs(a.x - e.x) <= tolerance && std::fabs(a.y - e.y) <= tolerance &&
                   std::fabs(a.z - e.z) <= tolerance;
        }
    }
    if (same) {
        return testing::AssertionSuccess();
    }
    testing::AssertionResult failure = testing::AssertionFailure();
    failure << "got " << actual.size() << " lines:";
    for (const Line& line : actual) {
        failure << "\n  " << line;
    }
    failure << "\nwanted " << expected.size() << ":";
    for (const Line& line : expected) {
        failure << "\n  " << line;
    }
    return failure;
}

// Bytes of every value in no order a reader could make sense of.
inline std::string garbageBytes(size_t length) {
    std::string bytes;
    for (size_t i = 0; i < length; ++i) {
        bytes += char((i * 7919 + i / 13) % 256);
    }
    return bytes;
}

// A job that read the text from a file with the reader.
template <class Read>
void readText(Job& job, const std::string& text, Read read) {
    testsupport::TempDir dir;
    const std::string path = dir.file("drawing");
    ASSERT_TRUE(testsupport::writeFile(path, text));
    (job.*read)(path.c_str());
}

}  // namespace importtesting
