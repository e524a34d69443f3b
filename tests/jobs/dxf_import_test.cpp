/*
 * Runs XML documents and one real drawing through the job's DXF import and compares the lines,
 * tools, job state and log text with what is expected. One fixture replaces the filter command
 * with cp, so a hand-written document reaches the reader as it stands; the other runs the built
 * filter. Preferences steer the import, so a test sets them before importing. The log gathers text
 * over all the cases of a test, so messages are searched for in it, not compared whole.
 */
#include "jobs/dxf_reader.h"
#include "tests/jobs/dxf_import_testing.h"
#include "tests/jobs/import_testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace {

using importtesting::Line;
using importtesting::linesOf;
using importtesting::Points;
using importtesting::sameLines;
using testsupport::ScopedEnv;

// rest takes whole sections, such as tables or blocks, and puts them ahead of the entities.
std::string document(const std::string& entities, const std::string& rest = "") {
    return "<?xml version=\"1.0\"?>\n<dxf:file xmlns:dxf=\"urn:qorcontrol:dxf\">" + rest +
           "<dxf:section name=\"entities\">" + entities + "</dxf:section></dxf:file>\n";
}

const std::string kLayers =
    "<dxf:section name=\"tables\"><dxf:table name=\"layer\"><dxf:layer name=\"CUT\" color=\"2\"/>"
    "<dxf:layer name=\"CUT\" color=\"4\"/></dxf:table></dxf:section>";

// Hand-written documents go through the import with "cp" standing in for the filter.
class JobDxf : public dxftesting::DxfImportTest {
  protected:
    JobDxf() { std::snprintf(prefs_->dxf2xml_cmd, sizeof prefs_->dxf2xml_cmd, "cp"); }

    // Calls overwrite the same drawing.xml. The write is checked with EXPECT_TRUE because
    // ASSERT_TRUE does not compile in a function returning a value. A failed import still returns
    // a job, and shows in its state.
    std::unique_ptr<Job> importXml(const std::string& xml) {
        const std::string path = dir_.file("drawing.xml");
        EXPECT_TRUE(testsupport::writeFile(path, xml));
        return import(path);
    }
};

// The first number of an expected line is its tool, equal to the colour since the fixture maps
// pens 1 to 8 to themselves. The mirrored normal negates Z as well as X, so (4, 5, 1) becomes (-4,
// 5, -1). The solid leaves out its fourth corner, which repeats the third before the outline
// closes, making five points. In the last case x1 overflows and falls back to 0, while y1 stays 2.
TEST_F(JobDxf, EntitiesBecomeLines) {
    struct {
        const char* what;
        std::string entities;
        std::vector<Line> lines;
    } cases[] = {
        {"a line of colour 3",
         "<dxf:line color=\"3\" x=\"1\" y=\"2\" z=\"3\" x1=\"4\" y1=\"5\" z1=\"6\"/>",
         {{3, {{1, 2, 3}, {4, 5, 6}}}}},
        {"a closed lwpolyline ends on its first point",
         "<dxf:lwpolyline color=\"1\" flags=\"1\"><dxf:vertex x=\"0\" y=\"0\"/><dxf:vertex x=\"10\" y=\"0\"/>"
         "<dxf:vertex x=\"10\" y=\"10\"/></dxf:lwpolyline>",
         {{1, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}}}}},
        {"normal-z -1 negates X",
         "<dxf:point color=\"2\" x=\"4\" y=\"5\" z=\"1\" normal-x=\"0\" normal-y=\"0\" normal-z=\"-1\"/>",
         {{2, {{-4, 5, -1}}}}},
        {"a normal needs all three values",
         "<dxf:point color=\"2\" x=\"4\" y=\"5\" normal-z=\"-1\"/>",
         {{2, {{4, 5, 0}}}}},
        {"faces close on their first corner",
         "<dxf:solid color=\"4\" x=\"0\" y=\"0\" x1=\"1\" y1=\"0\" x2=\"0\" y2=\"1\"/>",
         {{4, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, 0}}}}},
        {"spline control points up to their count",
         "<dxf:spline color=\"5\" control-count=\"2\"><dxf:control x=\"1\"/><dxf:control x=\"2\"/>"
         "<dxf:control x=\"3\"/></dxf:spline>",
         {{5, {{1, 0, 0}, {2, 0, 0}}}}},
        {"colour 256 is no pen", "<dxf:point color=\"256\" x=\"1\"/>", {{1, {{1, 0, 0}}}}},
        {"text is skipped, other kinds with a warning",
         "<dxf:text string=\"a\"/><dxf:mtext string=\"b\"/><dxf:hatch/><dxf:point color=\"2\" x=\"1\"/>",
         {{2, {{1, 0, 0}}}}},
        {"numbers that are no finite numbers read as their defaults",
         "<dxf:line color=\"nan\" x=\"nan\" y=\"inf\" x1=\"1e999\" y1=\"2\"/>",
         {{1, {{0, 0, 0}, {0, 2, 0}}}}},
    };
    for (const auto& c : cases) {
        const auto job = importXml(document(c.entities));
        EXPECT_TRUE(sameLines(linesOf(job->polylines), c.lines)) << c.what;
        EXPECT_EQ(job->state, kJobReady) << c.what;
    }
    // The log holds the output of all the cases above. Searching for text also rules out a message
    // about mtext, which contains that word.
    EXPECT_NE(log_.text().find("Warning: DXF entity not supported: hatch !\n"), std::string::npos);
    EXPECT_EQ(log_.text().find("text"), std::string::npos);
}

// Every point on the circle, and the point count.
void expectCircle(const Points& points, const point3d& centre, double radius, size_t count) {
    EXPECT_EQ(points.size(), count);
    for (const point3d& p : points) {
        EXPECT_NEAR(std::hypot(p.x - centre.x, p.y - centre.y), radius, 1e-9);
    }
}

bool passes(const Points& points, const point3d& q) {
    for (const point3d& p : points) {
        if (std::fabs(p.x - q.x) + std::fabs(p.y - q.y) < 1e-9) {
            return true;
        }
    }
    return false;
}

// The step count follows radius and sweep: radius 10 gives 60 steps of 6 degrees, radius 50 gives
// 120 of 3, and the arc from 350 to 10 degrees covers its 20 degrees in 4 steps of 5. There is one
// point more than steps.
TEST_F(JobDxf, ArcsCirclesAndBulges) {
    const auto job = importXml(
        document("<dxf:circle center-x=\"1\" center-y=\"2\" radius=\"10\"/><dxf:circle radius=\"50\"/>"
                 "<dxf:arc radius=\"5\" start-angle=\"350\" end-angle=\"10\"/>"
                 "<dxf:lwpolyline><dxf:vertex x=\"0\" y=\"0\" bulge=\"1\"/><dxf:vertex x=\"10\" "
                 "y=\"0\"/></dxf:lwpolyline>"
                 "<dxf:lwpolyline><dxf:vertex x=\"0\" y=\"0\" bulge=\"-1\"/><dxf:vertex x=\"10\" "
                 "y=\"0\"/></dxf:lwpolyline>"
                 "<dxf:ellipse center-x=\"inf\" major-axis-dx=\"4\" axis-ratio=\"1\" start-angle=\"nan\" "
                 "end-angle=\"6.283185307179586\"/>"));
    ASSERT_EQ(job->polylines.count, 6u);
    const auto lines = linesOf(job->polylines);
    expectCircle(lines[0].points, {1, 2, 0}, 10, 61);
    expectCircle(lines[1].points, {0, 0, 0}, 50, 121);
    expectCircle(lines[2].points, {0, 0, 0}, 5, 5);
    EXPECT_NEAR(lines[2].points.back().y, 5 * std::sin(10 * M_PI / 180), 1e-12) << "350 to 10 degrees";
    // A bulge is the tangent of a quarter of the arc's angle, so 1 and -1 are half circles. The
    // positive one runs counter-clockwise from (0, 0) and passes (5, -5), the negative one (5, 5);
    // centre, radius and ends are the same for both.
    for (int k : {3, 4}) {
        const Points& half = lines[k].points;
        expectCircle(half, {5, 0, 0}, 5, 31);
        EXPECT_TRUE(passes(half, {5, k == 3 ? -5.0 : 5.0, 0})) << "bulge " << (k == 3 ? 1 : -1);
        EXPECT_NEAR(half.front().x, 0, 1e-12);
        EXPECT_NEAR(half.back().x, 10, 1e-12);
    }
    expectCircle(lines[5].points, {0, 0, 0}, 4, 61);  // infinity and NaN read as their defaults
}

// Calls the point maker directly, since NaN or infinity in a document is replaced by a default
// before it gets this far. Sweeps beyond a full turn come down to one: 0 to 6 pi gives 61 points,
// not 181. An end below the start lies in the next turn, so pi to 0 is half a turn and 31 points.
// NaN or infinite input gives an empty list.
TEST_F(JobDxf, EllipsePointsEndOnAnyAngle) {
    const double huge = 1e300, nan = std::nan(""), inf = INFINITY;
    struct {
        const char* what;
        point3d centre, axis;
        double start, end;
        int points;  // -1: any count up to a full turn's
    } cases[] = {
        {"a zero axis", {1, 2, 0}, {0, 0, 0}, 0, 1, 1},
        {"a full turn", {0, 0, 0}, {4, 0, 0}, 0, 2 * M_PI, 61},
        {"whole turns more", {0, 0, 0}, {4, 0, 0}, 0, 6 * M_PI, 61},
        {"an end below the start", {0, 0, 0}, {4, 0, 0}, M_PI, 0, 31},
        {"huge angles", {0, 0, 0}, {4, 0, 0}, -huge, huge, -1},
        {"a NaN angle", {0, 0, 0}, {4, 0, 0}, 0, nan, 0},
        {"an infinite centre", {inf, 0, 0}, {4, 0, 0}, 0, 1, 0},
        {"a NaN axis", {0, 0, 0}, {nan, 0, 0}, 0, 1, 0},
    };
    for (const auto& c : cases) {
        const PointList points = DxfReader::ellipsePoints(c.centre, c.axis, 1, c.start, c.end);
        if (c.points < 0) {
            EXPECT_GE(points.count, 1) << c.what;
            EXPECT_LE(points.count, 61) << c.what;
        } else {
            EXPECT_EQ(points.count, c.points) << c.what;
        }
    }
}

TEST_F(JobDxf, Inserts) {
    const std::string blocks =
        "<dxf:section name=\"blocks\"><dxf:block block-name=\"ONE\"><dxf:line color=\"2\" "
        "x1=\"1\"/></dxf:block>"
        "<dxf:block block-name='B\"q' base-x=\"1\" base-y=\"1\"><dxf:line x=\"1\" y=\"1\" x1=\"2\" "
        "y1=\"1\"/></dxf:block>"
        "<dxf:block block-name=\"SELF\"><dxf:point x=\"7\"/><dxf:insert block-name=\"SELF\"/></dxf:block>"
        "<dxf:block block-name=\"A\"><dxf:insert block-name=\"B\"/></dxf:block>"
        "<dxf:block block-name=\"B\"><dxf:point x=\"8\"/><dxf:insert block-name=\"A\"/></dxf:block>"
        "</dxf:section>";
    // In the turned insert, the line from (1, 1) to (2, 1) first loses the base point, giving (0,
    // 0) to (1, 0); its end is then stretched to (3, 0), turned to (0, 3) and moved to (5, 9).
    // Another order would give other points. The unknown name holds characters that have a meaning
    // in XPath and must still be looked up as plain text.
    struct {
        const char* what;
        std::string insert;
        std::vector<Line> lines;
        const char* logged;
    } cases[] = {
        {"2 columns and 3 rows, row by row",
         "<dxf:insert block-name=\"ONE\" columns=\"2\" rows=\"3\" column-spacing=\"10\" row-spacing=\"5\"/>",
         {{2, {{0, 0, 0}, {1, 0, 0}}},
          {2, {{10, 0, 0}, {11, 0, 0}}},
          {2, {{0, 5, 0}, {1, 5, 0}}},
          {2, {{10, 5, 0}, {11, 5, 0}}},
          {2, {{0, 10, 0}, {1, 10, 0}}},
          {2, {{10, 10, 0}, {11, 10, 0}}}},
         nullptr},
        {"off the base point, scaled, turned, moved",
         "<dxf:insert block-name='B\"q' x=\"5\" y=\"6\" scale-x=\"3\" rotation=\"90\"/>",
         {{1, {{5, 6, 0}, {5, 9, 0}}}},
         nullptr},
        {"a block that inserts itself",
         "<dxf:insert block-name=\"SELF\"/>",
         {{1, {{7, 0, 0}}}},
         "Warning: DXF block 'SELF' inserts itself, insert skipped !\n"},
        {"blocks that insert each other",
         "<dxf:insert block-name=\"A\"/>",
         {{1, {{8, 0, 0}}}},
         "Warning: DXF block 'A' inserts itself, insert skipped !\n"},
        {"1e9 x 1e9 copies",
         "<dxf:insert block-name=\"ONE\" columns=\"1e9\" rows=\"1e9\"/>",
         {},
         "Warning: DXF insert of block 'ONE' asks for 1000000000 x 1000000000 copies, skipped !\n"},
        {"NaN rows give no copy",
         "<dxf:insert block-name=\"ONE\" rows=\"nan\" columns=\"-3\"/>",
         {},
         nullptr},
        {"an unknown block",
         "<dxf:insert block-name=\"ONE']|//*|x['\"/>",
         {},
         "ERROR: Cannot find block definition 'ONE']|//*|x[''\n"},
        {"no block name", "<dxf:insert/>", {}, "Error: Insert without a block name !\n"},
    };
    for (const auto& c : cases) {
        const auto job = importXml(document(c.insert, blocks));
        EXPECT_TRUE(sameLines(linesOf(job->polylines), c.lines, 1e-12)) << c.what;
        if (c.logged) {
            EXPECT_NE(log_.text().find(c.logged), std::string::npos) << c.what << "\n" << log_.text();
        }
    }
}

TEST_F(JobDxf, ColoursUnitsAndThePenTable) {
    const std::string entities =
        "<dxf:point color=\"3\" x=\"1\"/><dxf:point color=\"256\" layer=\"CUT\" x=\"1\"/>"
        "<dxf:point layer=\"CUT\" x=\"1\"/><dxf:point color=\"-1\" layer=\"NONE\" x=\"1\"/>";
    std::vector<int> tools;
    for (const Line& line : linesOf(importXml(document(entities, kLayers))->polylines)) {
        tools.push_back(line.tool);
    }
    EXPECT_EQ(tools, (std::vector<int>{3, 1, 1, 1}));
    {
        // With the variable set, the point without a colour takes its layer's, 2 from the first
        // CUT, while the one with colour 256 stays at tool 1. The braces end the setting before
        // the imports further down.
        ScopedEnv byLayer("DXF_SOLVE_COLOR_BYLAYER", "1");
        tools.clear();
        for (const Line& line : linesOf(importXml(document(entities, kLayers))->polylines)) {
            tools.push_back(line.tool);
        }
        EXPECT_EQ(tools, (std::vector<int>{3, 1, 2, 1})) << "the first layer of the name, 0 for none";
    }

    // The drawing is scaled first and the origin added after, so x 1 becomes 25.4 and then 125.4;
    // the other order would give 2565.4.
    prefs_->length_units = 25.4;
    prefs_->default_coordsys = 3;
    prefs_->cnc_coordsys[3] = {100, 0, 0};
    const std::string line = document("<dxf:line color=\"2\" x1=\"1\"/>");
    EXPECT_TRUE(sameLines(linesOf(importXml(line)->polylines), {{2, {{100, 0, 0}, {125.4, 0, 0}}}}));

    prefs_->import_tool_table_enabled = true;
    ImportToolRow& row = prefs_->import_tool_table->rows[0];
    // The row turns pen 2 into tool 4 and puts the line at Z -1.5. The home height of 50 does not
    // enter that Z, and the origin of system 3 is still added to X.
    row = ImportToolRow{true, 2, 4, 0, 1.5};
    prefs_->home_pos.z = 50;
    const auto job = importXml(line);
    EXPECT_TRUE(sameLines(linesOf(job->polylines), {{4, {{100, 0, -1.5}, {125.4, 0, -1.5}}}}));
    EXPECT_EQ(job->polylines[0]->work_offset, 1);
    EXPECT_EQ(job->state, kJobReady);
}

// The third case keeps the dxf prefix and changes what it stands for, so the reader has to match
// the namespace itself. An empty entities section and a lone text give no lines either, but no
// message is required for them.
TEST_F(JobDxf, DocumentsThatCannotBeUsed) {
    struct {
        const char* what;
        std::string xml;
        const char* logged;  // followed by the document's name
    } cases[] = {
        {"no XML", "<dxf:file", "Error parsing document '"},
        {"no dxf namespace", "<file><section name=\"entities\"><line x1=\"1\"/></section></file>",
         "Cannot find dxf namespace in document '"},
        {"another namespace",
         "<dxf:file xmlns:dxf=\"urn:other\"><dxf:section name=\"entities\"><dxf:line x1=\"1\"/>"
         "</dxf:section></dxf:file>",
         "Cannot find dxf namespace in document '"},
        {"no entities", document(""), nullptr},
        {"an external entity is never fetched",
         "<!DOCTYPE f [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>" + document("<dxf:text string=\"&e;\"/>"),
         nullptr},
    };
    for (const auto& c : cases) {
        const auto job = importXml(c.xml);
        EXPECT_EQ(job->state, kJobEmpty) << c.what;
        EXPECT_EQ(job->polylines.count, 0u) << c.what;
        if (c.logged) {
            EXPECT_NE(log_.text().find(c.logged), std::string::npos) << c.what << "\n" << log_.text();
        }
    }
    EXPECT_EQ(temporaryFiles(), 0);
}

TEST_F(JobDxf, FailingFiltersLeaveNothing) {
    const std::string path = dir_.file("drawing.xml");
    ASSERT_TRUE(testsupport::writeFile(path, document("<dxf:point x=\"1\"/>")));
    // A program that does not exist, one that exits with a failure code, and a shell that kills
    // itself and so ends by signal. The semicolon keeps the arguments added after the command out
    // of the kill.
    for (const char* filter : {"/nonexistent/dxf2xml", "false", "kill -9 $$;"}) {
        std::snprintf(prefs_->dxf2xml_cmd, sizeof prefs_->dxf2xml_cmd, "%s", filter);
        const auto job = import(path);
        EXPECT_EQ(job->state, kJobEmpty) << filter;
        EXPECT_EQ(job->polylines.count, 0u) << filter;
        EXPECT_NE(log_.text().find(std::string("Cannot execute ") + filter + " filter !\n"),
                  std::string::npos)
            << filter;
        EXPECT_EQ(temporaryFiles(), 0) << filter;
    }
}

// A drawing through the real filter.
class JobDxfFilter : public dxftesting::DxfImportTest {
  protected:
    JobDxfFilter() { std::snprintf(prefs_->dxf2xml_cmd, sizeof prefs_->dxf2xml_cmd, "%s", DXF2XML_PATH); }
};

TEST_F(JobDxfFilter, HostilePathImportsAndRunsNothing) {
    const std::string folder = dir_.file("work");
    std::filesystem::create_directory(folder);
    const std::string path = folder + "/a \"drawing\" $(touch x) `touch x`; touch x.dxf";
    // One line of colour 3 from (0, 0, 0) to (1, 0, 0). Adjacent literals join, so the 1 ending
    // the first row and the 1 opening the second form group code 11, the X of the end point.
    ASSERT_TRUE(testsupport::writeFile(path,
                                       "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n62\n3\n10\n0\n20\n0\n30\n0\n1"
                                       "1\n1\n21\n0\n31\n0\n0\nENDSEC\n0\nEOF\n"));
    const auto previous = std::filesystem::current_path();
    // A touch x run by a shell would leave its file in the working directory, so the import runs
    // from the folder where the check below looks. The old directory comes back before the checks.
    std::filesystem::current_path(folder);
    const auto job = import(path);
    std::filesystem::current_path(previous);
    EXPECT_TRUE(sameLines(linesOf(job->polylines), {{3, {{0, 0, 0}, {1, 0, 0}}}})) << log_.text();
    EXPECT_FALSE(std::filesystem::exists(folder + "/x"));
    EXPECT_EQ(temporaryFiles(), 0);
}

}  // namespace
