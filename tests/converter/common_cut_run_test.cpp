// The common cut in whole conversions: squares that touch are written with every shared side once.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/point_xy.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "converter/cnv_main.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "tests/converter/hpgl_testing.h"
#include "tests/support/temp_dir.h"

using testsupport::readFile;
using testsupport::ScopedEnv;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

namespace bg = boost::geometry;
using BoostPoint = bg::model::d2::point_xy<double>;
using BoostLine = bg::model::linestring<BoostPoint>;

constexpr double kTol = 0.1;        // the configuration's default
constexpr double kSide = 100;       // mm
constexpr double kUnitsPerMm = 40;  // plotter units

// Squares of side 100 at the given lower left corners (in sides), each one closed stroke of pen 1.
std::string squaresPlot(const std::vector<std::pair<int, int>>& corners) {
    std::string plot = "IN;SP1;";
    for (const auto& [column, row] : corners) {
        const int x0 = int(column * kSide * kUnitsPerMm), y0 = int(row * kSide * kUnitsPerMm);
        const int x1 = x0 + int(kSide * kUnitsPerMm), y1 = y0 + int(kSide * kUnitsPerMm);
        plot += "PU" + std::to_string(x0) + "," + std::to_string(y0) + ";PD" + std::to_string(x1) + "," +
                std::to_string(y0) + "," + std::to_string(x1) + "," + std::to_string(y1) + "," +
                std::to_string(x0) + "," + std::to_string(y1) + "," + std::to_string(x0) + "," +
                std::to_string(y0) + ";PU;";
    }
    return plot;
}

std::string tolerance(const std::string& value) {
    return "<double name=\"common_cut_tol\">" + value + "</double>";
}

// kelvane on the plot, its standard error kept; a configuration holds the settings when given.
struct Conversion {
    Conversion(const std::string& plot, const std::string& settings = "")
        : drives("QORCONTROL_DRIVES", dir.path()), path("PATH", dir.file("bin") + ":" + getenv("PATH")) {
        mkdir(dir.file("bin").c_str(), 0755);
        writeFile(dir.file("bin/kelvane_report.bat"), "exit 0\n");
        writeFile(dir.file("stderr.sh"), "exec \"$@\" 2>\"$(dirname \"$0\")/stderr.txt\"\n");
        if (!settings.empty()) {
            platform::makeFolders("c:/vantrel/etc");
            writeFile(platform::mapPath(kCnvConfigPath),
                      "<?xml version=\"1.0\"?>\n<storable-file><object id=\"0\" class=\"STORABLE-HEADER\">"
                      "<int name=\"num-objects\">2</int></object><object id=\"1\" class=\"qorcnv-config\">" +
                          settings + "</object></storable-file>\n");
        }
        writeFile(dir.file("in.plt"), plot);
        status = platform::runProgram(
            {"/bin/sh", dir.file("stderr.sh"), KELVANE_PATH, dir.file("in.plt"), dir.file("out.plt")});
    }
    std::string written() const { return readFile(dir.file("out.plt")); }
    std::string messages() const { return readFile(dir.file("stderr.txt")); }
    // The written strokes of the pen, in millimetres.
    std::vector<PointVector> strokes(int pen = 1) const {
        std::vector<PointVector> written;
        for (const auto& line : readPlotFile(dir.file("out.plt"))) {
            if (line->pen() == pen) {
                written.push_back(pointsOf(*line));
            }
        }
        return written;
    }

    TempDir dir;
    ScopedEnv drives;
    ScopedEnv path;
    int status = -1;
};

double totalLength(const std::vector<PointVector>& strokes) {
    double total = 0;
    for (const PointVector& stroke : strokes) {
        BoostLine line;
        for (const point3d& p : stroke) {
            bg::append(line, BoostPoint(p.x, p.y));
        }
        total += bg::length(line);
    }
    return total;
}

struct Segment {
    point3d a, b;
};

// How far two segments run along one line: the overlap of their spans when both ends of the second
// lie on the first one's line.
double collinearOverlap(const Segment& s, const Segment& t) {
    const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y, length = std::hypot(dx, dy);
    if (length == 0) {
        return 0;
    }
    const auto offLine = [&](const point3d& p) {
        return std::fabs(dx * (p.y - s.a.y) - dy * (p.x - s.a.x)) / length;
    };
    if (offLine(t.a) > kTol / 2 || offLine(t.b) > kTol / 2) {
        return 0;
    }
    const auto along = [&](const point3d& p) { return (dx * (p.x - s.a.x) + dy * (p.y - s.a.y)) / length; };
    const double lo = std::max(0.0, std::min(along(t.a), along(t.b)));
    const double hi = std::min(length, std::max(along(t.a), along(t.b)));
    return std::max(0.0, hi - lo);
}

double largestDoubleCut(const std::vector<PointVector>& strokes) {
    std::vector<Segment> segments;
    for (const PointVector& stroke : strokes) {
        for (size_t i = 1; i < stroke.size(); ++i) {
            segments.push_back({stroke[i - 1], stroke[i]});
        }
    }
    double largest = 0;
    for (size_t i = 0; i < segments.size(); ++i) {
        for (size_t j = i + 1; j < segments.size(); ++j) {
            largest = std::max(largest, collinearOverlap(segments[i], segments[j]));
        }
    }
    return largest;
}

// Each pen's length of drawn lines in a nest (make_overlaps.py), its shared sides counted once.
std::map<int, double> drawnLengths(const std::string& path) {
    std::ifstream table(path);
    std::map<int, double> lengths;
    std::string row;
    while (std::getline(table, row)) {
        int pen = 0;
        double length = 0;
        if (row[0] != '#' && sscanf(row.c_str(), "%d %lf", &pen, &length) == 2) {
            lengths[pen] = length;
        }
    }
    return lengths;
}

double distanceToSegment(const point3d& p, const point3d& a, const point3d& b) {
    const double dx = b.x - a.x, dy = b.y - a.y, squared = dx * dx + dy * dy;
    const double t = squared > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / squared, 0.0, 1.0) : 0;
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

double distanceToStrokes(const point3d& p, const std::vector<PointVector>& strokes) {
    double nearest = INFINITY;
    for (const PointVector& stroke : strokes) {
        for (size_t i = 1; i < stroke.size(); ++i) {
            nearest = std::min(nearest, distanceToSegment(p, stroke[i - 1], stroke[i]));
        }
    }
    return nearest;
}

// The drawn length farthest from every written line, sampled every 0.1 mm along each stroke; the
// last 0.5 mm at each of its ends is left out, where strokes leave gaps or overlap.
double farthestLeftOut(const LineVector& drawn, const std::vector<PointVector>& written, point3d& where) {
    double farthest = 0;
    for (const auto& line : drawn) {
        const PointVector points = pointsOf(*line);
        double walked = 0;
        const double length = totalLength({points});
        for (size_t i = 1; i < points.size(); ++i) {
            const double side = std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
            for (double t = 0; t < side; t += 0.1) {
                const double f = t / side;
                const point3d p{points[i - 1].x + f * (points[i].x - points[i - 1].x),
                                points[i - 1].y + f * (points[i].y - points[i - 1].y), 0};
                const double off =
                    walked + t < 0.5 || walked + t > length - 0.5 ? 0 : distanceToStrokes(p, written);
                if (off > farthest) {
                    farthest = off;
                    where = p;
                }
            }
            walked += side;
        }
    }
    return farthest;
}

}  // namespace

TEST(CommonCutRun, TouchingSquaresAreWrittenWithEverySharedSideOnce) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> corners;
        int edges;  // distinct sides of the drawing
        int shared;
    };
    const Case cases[] = {
        {"2 x 2 grid", {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, 12, 4},
        {"row of four", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 13, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Conversion run(squaresPlot(c.corners));
        ASSERT_EQ(run.status, 0);
        const std::vector<PointVector> strokes = run.strokes();
        EXPECT_NEAR(totalLength(strokes), c.edges * kSide, 3 * kTol * c.shared);
        EXPECT_LE(largestDoubleCut(strokes), kTol);
    }
}

// Open strokes fall in no part; once an outline was cut they are written as parts of their own, each
// cut around its one line.
TEST(CommonCutRun, AfterACutTheOrphanLinesAreWrittenAsOutlines) {
    const std::string plot = squaresPlot({{0, 0}, {1, 0}}) + "PU0,10000;PD4000,10000;PU0,12000;PD4000,12400;";
    const Conversion run(plot, "<bool name=\"xml_output\">True</bool>");
    ASSERT_EQ(run.status, 0);
    for (const char* orphan : {"<point x=\"0.000\" y=\"250.000\"", "<point x=\"0.000\" y=\"300.000\""}) {
        const size_t at = run.written().find(orphan);
        ASSERT_NE(at, std::string::npos) << orphan;
        const size_t element = run.written().rfind("<polyline", at);
        EXPECT_NE(run.written().substr(element, at - element).find("out=\"true\""), std::string::npos)
            << orphan;
    }
    const std::string alone = squaresPlot({{0, 0}, {2, 0}}) + "PU0,10000;PD4000,10000;";
    EXPECT_EQ(Conversion(alone).written().find("PD4000,10000;"), std::string::npos);  // nothing was cut
}

TEST(CommonCutRun, ATinyToleranceIsRaisedAndTheRunEnds) {
    const std::string plot = squaresPlot({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    const Conversion tiny(plot, tolerance("1e-9"));
    const Conversion least(plot, tolerance("0.01"));
    ASSERT_EQ(tiny.status, 0);
    EXPECT_NE(tiny.messages().find("Warning: common_cut_tol 1e-09 is too small, 0.01 is used\n"),
              std::string::npos);
    EXPECT_EQ(least.messages().find("Warning"), std::string::npos);
    EXPECT_EQ(tiny.written(), least.written());
    EXPECT_NE(tiny.written(), Conversion(plot, tolerance("0")).written());
}

// Two parts of 59 x 106 mm side by side, each drawn as one ring whose ends lie 0.15 mm apart: the left
// ring starts a step back past the corner where it ends, the right one ends past its start on the side
// the two share. Closed, each ring turns back on itself at its closing vertex; the parts stay two and
// their shared side is cut once.
TEST(KelvaneFacesCommonCut, RingsClosingBackAlongTheirSharedSideStayTwoPartsCutOnce) {
    const Conversion run(
        "IN;SP1;PU2486,4354;PD120,4354,120,120,2480,120,2480,4354;PU2480,1975;"
        "PD2480,120,4840,120,4840,4354,2480,4354,2480,1969;PU;SP;");
    ASSERT_EQ(run.status, 0);
    std::istringstream messages(run.messages());
    std::vector<double> areas;
    for (std::string line; std::getline(messages, line);) {
        double area = 0;
        if (sscanf(line.c_str(), "Part w/ area %lf", &area) == 1) {
            areas.push_back(area);
        }
    }
    ASSERT_EQ(areas.size(), 2u) << run.messages();
    for (const double area : areas) {
        EXPECT_NEAR(area, 59 * 105.85, 0.1);
    }
    const std::vector<PointVector> strokes = run.strokes();
    EXPECT_NEAR(totalLength(strokes), 4 * 59 + 3 * 105.85, 3 * kTol);
    EXPECT_LE(largestDoubleCut(strokes), kTol);
}

// Nests of parts that share sides, as loose strokes that overlap where they meet and as one closed
// stroke a part (make_overlaps.py), with the default tolerance: the lines written with pens 1 to 8
// lie within 0.2 mm of every drawn stroke, also where a shared stretch was taken out, and each pen
// writes its drawn length once, the sides its parts share once.
TEST(KelvaneFacesCommonCut, EveryDrawnLineIsWrittenOnce) {
    for (int number = 1; number <= 24; ++number) {
        char number2[8];
        snprintf(number2, sizeof number2, "%02d", number);
        const std::string name = CONVERTER_TEST_DIR "/data/faces/overlaps" + std::string(number2);
        SCOPED_TRACE(name);
        const Conversion run(readFile(name + ".plt"));
        ASSERT_EQ(run.status, 0);
        std::vector<PointVector> written;
        const std::map<int, double> lengths = drawnLengths(name + ".pens");
        for (int pen = 1; pen <= 8; ++pen) {
            const std::vector<PointVector> strokes = run.strokes(pen);
            written.insert(written.end(), strokes.begin(), strokes.end());
            const double drawn = lengths.count(pen) ? lengths.at(pen) : 0;
            EXPECT_NEAR(totalLength(strokes), drawn, 2 + 0.005 * drawn) << "pen " << pen;
        }
        point3d where{};
        EXPECT_LE(farthestLeftOut(readPlotFile(name + ".plt"), written, where), 0.2)
            << where.x << ", " << where.y;
    }
}
