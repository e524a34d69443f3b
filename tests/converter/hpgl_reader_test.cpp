// The HPGL reader: fields, commands, pens, strokes and the stroke finisher.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "converter/cnv_globals.h"
#include "converter/hpgl_reader.h"
#include "tests/converter/hpgl_testing.h"
#include "tests/support/temp_dir.h"

using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// Writes plot text to a temporary file, runs the reader on it and compares the resulting strokes
// by pen, id and points. Finished strokes land on the global g_loose_polylines; readPlotFile
// empties that list after the read, so the test owns the lines and the next read starts with none
// left over. Ids come from the global g_polyline_counter, which runs on from file to file.
// Expected coordinates are millimetres, at 40 plotter units each.
class HpglReader : public testing::Test {
  protected:
    // The counter outlives a test, so without this reset the expected ids would depend on which
    // tests ran before in the same process.
    void SetUp() override { g_polyline_counter = 0; }

    // Overwrites the same plot.plt on each call and leaves the counter alone, so a second read in
    // one test continues the numbering.
    LineVector read(const std::string& plot) {
        const std::string path = dir_.file("plot.plt");
        writeFile(path, plot);
        return readPlotFile(path);
    }

    TempDir dir_;
};

// Holds no id, because the table test derives the id from the stroke's position in the result.
struct ExpectedPlotLine {
    int pen;
    PointVector points;
};

TEST_F(HpglReader, TurnsCommandsIntoStrokes) {
    struct Row {
        const char* what;
        std::string plot;
        std::vector<ExpectedPlotLine> lines;
    };
    // Reader state starts anew with each file: the row after "SP4;PR;..." expects pen 1 again. In
    // that IN row the x of 2 mm is 40 units from PU plus 40 from the relative PD, so the position
    // survived, while the PU point itself is gone from the stroke. The closing rows vary one
    // condition at a time: sides of 25+25+25+24 = 99 mm with a 1 mm gap gain a copy of the start,
    // 5+5+5+4 = 19 mm with the same gap do not.
    const Row rows[] = {
        {"plotter units to millimetres",
         "IN;SP1;PU100,100;PD200,100,200,200;PU;",
         {{1, {{2.5, 2.5}, {5, 2.5}, {5, 5}}}}},
        {"a dot", "PU10,10;PD;PU;", {{1, {{0.25, 0.25}}}}},
        {"pen-up moves alone", "PU10,10;PU20,20;", {}},
        {"pen-up pairs ended by the file's end", "PU10,10,20,20;", {{1, {{0.25, 0.25}, {0.5, 0.5}}}}},
        {"relative pairs count from the pair before",
         "PU0,0;PR;PD40,0,40,0;",
         {{1, {{0, 0}, {1, 0}, {2, 0}}}}},
        {"absolute again", "PR;PD40,0;PA;PD40,40;PU;", {{1, {{1, 0}, {1, 1}}}}},
        {"SP0, SP9, SP, SP 3, SP8",
         "SP0;PD0,0,40,0;SP9;PD0,0,40,0;SP;PD0,0,40,0;SP 3;PD0,0,40,0;SP8;PD0,0,40,0;",
         {{1, {{0, 0}, {1, 0}}},
          {1, {{0, 0}, {1, 0}}},
          {1, {{0, 0}, {1, 0}}},
          {3, {{0, 0}, {1, 0}}},
          {8, {{0, 0}, {1, 0}}}}},
        {"lower case, and a field that starts with a blank",
         "pu0,0;pd40,0; PD80,0;PU;",
         {{1, {{0, 0}, {1, 0}}}}},
        {"CR LF, empty and blank fields", "IN;;\r\n  ;\r\nPU0,0\r\nPD40,40\r\n", {{1, {{0, 0}, {1, 1}}}}},
        {"a comma right after the mnemonic", "PD,40,40;PU;", {{1, {{1, 1}}}}},
        {"a lone trailing number", "PD10,20,30;", {{1, {{0.25, 0.5}}}}},
        {"a blank before the separator", "PD10 ,20;", {}},
        {"a minus sign as the separator", "PD10-20;", {{1, {{0.25, 0.5}}}}},
        {"IN keeps pen, mode and position", "SP4;PR;PU40,0;IN;PD40,0;PU;", {{4, {{2, 0}}}}},
        {"PG ends the run", "PD0,0,40,0;PG;PD80,0;PU;", {{1, {{0, 0}, {1, 0}}}, {1, {{2, 0}}}}},
        {"other commands are ignored", "PD0,0;LT2;LBtext\3;PW1;PD40,0;PU;", {{1, {{0, 0}, {1, 0}}}}},
        {"closed: long, ends 1 mm apart",
         "PU0,0;PD1000,0,1000,1000,0,1000,0,40;PU;",
         {{1, {{0, 0}, {25, 0}, {25, 25}, {0, 25}, {0, 1}, {0, 0}}}}},
        {"not closed: ends 5 mm apart",
         "PU0,0;PD1000,0,1000,1000,0,1000,0,200;PU;",
         {{1, {{0, 0}, {25, 0}, {25, 25}, {0, 25}, {0, 5}}}}},
        {"not closed: ends already meet",
         "PU0,0;PD1000,0,1000,1000,0,1000,0,0;PU;",
         {{1, {{0, 0}, {25, 0}, {25, 25}, {0, 25}, {0, 0}}}}},
        {"not closed: 19 mm long",
         "PU0,0;PD200,0,200,200,0,200,0,40;PU;",
         {{1, {{0, 0}, {5, 0}, {5, 5}, {0, 5}, {0, 1}}}}},
        {"zero sweep adds the run's last point again",
         "PU0,0;PD400,0;AA0,0,0;PU;",
         {{1, {{0, 0}, {10, 0}, {10, 0}}}}},
        {"absolute arc on an empty run", "PU;AA0,0,90;PD400,0;PU;", {{1, {{10, 0}}}}},
        {"relative arc on an empty run", "PU;AR10,10,90;PD400,0;PU;", {{1, {{10, 0}}}}},
        {"arc with too few numbers", "PU0,0;PD400,0;AA0,0;PU;", {{1, {{0, 0}, {10, 0}}}}},
        {"circle of radius 0", "PU40,40;PD;CI0;PU;", {{1, {{1, 1}}}}},
        {"circle without a radius", "PU40,40;PD;CI;PU;", {{1, {{1, 1}}}}},
    };
    for (const Row& row : rows) {
        // Restarting at 0 for each row lets the id check below expect index + 1.
        g_polyline_counter = 0;
        const LineVector lines = read(row.plot);
        // Must stop the test on a mismatch, since the loop indexes row.lines by the number of
        // lines read.
        ASSERT_EQ(lines.size(), row.lines.size()) << row.what;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i]->pen(), row.lines[i].pen) << row.what << " line " << i;
            EXPECT_EQ(lines[i]->id, int(i) + 1) << row.what << " line " << i;
            EXPECT_TRUE(samePoints(pointsOf(*lines[i]), row.lines[i].points)) << row.what << " line " << i;
        }
    }
}

TEST_F(HpglReader, FinishedStrokesCarryTheirDefaultsAndCloseOnlyByTheRule) {
    // The first stroke is 99 mm long with its ends 1 mm apart and gets closed; the second is a
    // plain 1 mm segment and stays open.
    const LineVector lines = read("PU0,0;PD1000,0,1000,1000,0,1000,0,40;PU;PD0,0,40,0;");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0]->isClosed());
    EXPECT_FALSE(lines[1]->isClosed());
    for (const auto& line : lines) {
        EXPECT_EQ(line->tool_comp, 0);
        EXPECT_EQ(line->max_speed, DBL_MAX);
        EXPECT_EQ(line->flags, 1u) << "the pen byte only";
    }

    VCnvPolyline* finished = new VCnvPolyline(2, PointVector{{0, 0}, {30, 0}}.data());
    // Calls the stroke finisher directly, with values a plot file would not give. The low byte of
    // 0x107 is 7, the pen expected below; 250 is the speed and 3 the tool compensation.
    cnvAddLoosePolyline(finished, 0x107, 250.0, 3);
    const LineVector added = takeLooseLines();
    ASSERT_EQ(added.size(), 1u);
    // The two strokes read above took ids 1 and 2, so the finisher itself hands out the next
    // number.
    EXPECT_EQ(added[0]->id, 3);
    EXPECT_EQ(added[0]->pen(), 7);
    EXPECT_EQ(added[0]->max_speed, 250.0);
    EXPECT_EQ(added[0]->tool_comp, 3);
    EXPECT_EQ(added[0]->npts, 2) << "its ends lie 30 mm apart";
}

TEST_F(HpglReader, NumbersStrokesAcrossFilesAndNothingForEmptyOrMissingFiles) {
    // The bare "PD;PU;" in the middle has no point to draw, so it makes no stroke and uses up no
    // id. The strokes left are the dot at (0, 0) and the one at (1, 0), which the end of the file
    // finishes.
    EXPECT_EQ(read("PD0,0;PU;PD;PU;PD40,0;").size(), 2u);
    EXPECT_EQ(g_polyline_counter, 2);
    const LineVector more = read("PD0,0,40,0;");
    ASSERT_EQ(more.size(), 1u);
    EXPECT_EQ(more[0]->id, 3);

    EXPECT_TRUE(read("").empty());
    EXPECT_TRUE(readPlotFile(dir_.file("missing.plt")).empty());
    EXPECT_TRUE(readPlotFile(dir_.path()).empty()) << "a folder";
    // Still 3: the empty file, the missing one and the folder took no numbers.
    EXPECT_EQ(g_polyline_counter, 3);
}

TEST_F(HpglReader, ArcsAndCirclesLeaveThePositionWhereThePairsPutIt) {
    // A quarter turn of radius 10 round the origin from (10, 0), then a relative pair that still
    // counts from (400, 0) plotter units.
    LineVector lines = read("PU0,0;PD400,0;AR-400,0,90;PR;PD10,0;PU;");
    ASSERT_EQ(lines.size(), 1u);
    const PointVector arc = pointsOf(*lines[0]);
    // Two points come from the pairs, 31 from the arc with its end at index 32, and one from the
    // closing relative pair.
    ASSERT_EQ(arc.size(), 2u + 31u + 1u);
    // Skips index 0, the pen-up point at the centre, and the last point, which is off the arc.
    // Index 1 is the arc's start, already placed by PD400,0.
    for (size_t i = 1; i < arc.size() - 1; ++i) {
        EXPECT_NEAR(std::hypot(arc[i].x, arc[i].y), 10, 1e-9) << i;
    }
    EXPECT_TRUE(nearPoint(arc[32], {0, 10, 0}, 1e-9)) << arc[32];
    // 400 + 10 = 410 units, or 10.25 mm. Had the arc moved the position to its end at (0, 10),
    // this point would be (0.25, 10).
    EXPECT_TRUE(nearPoint(arc[33], {10.25, 0, 0}, 1e-12)) << arc[33];

    // A circle of radius 3 mm round (3, 3), counter-clockwise from its leftmost point: it replaces
    // a one-point run and joins a longer one.
    lines = read("PU120,120;CI120;PU;PU800,0;PD800,400;PA120,120;CI120;PU;");
    ASSERT_EQ(lines.size(), 2u);
    const PointVector circle = pointsOf(*lines[0]);
    ASSERT_EQ(circle.size(), 127u) << "the start, 125 steps of 0.05 rad and the end";
    EXPECT_TRUE(nearPoint(circle[0], {0, 3, 0}, 1e-12));
    EXPECT_LT(circle[1].y, 3) << "counter-clockwise from the left runs downwards";
    for (const point3d& point : circle) {
        EXPECT_NEAR(std::hypot(point.x - 3, point.y - 3), 3, 1e-9);
    }
    const PointVector joined = pointsOf(*lines[1]);
    // The pairs are (20, 0), (20, 10) and the centre (3, 3), which PA adds as a point like any
    // other pair. The circle therefore starts at index 3.
    ASSERT_EQ(joined.size(), 3u + 1u + 126u) << "three pairs, the start and the circle";
    EXPECT_TRUE(nearPoint(joined[3], {0, 3, 0}, 1e-12));
}

TEST_F(HpglReader, KeepsTheFirst16384PointsOfARunWhileThePositionMovesOn) {
    const LineVector lines = read("PU0,0;PR;" + repeat("PD1,0;", 20000) + "PU;PD0,0;PU;");
    ASSERT_EQ(lines.size(), 2u);
    // The run is offered 20001 points, the pen-up one and 20000 steps of one unit, so the last
    // 3617 are dropped.
    ASSERT_EQ(lines[0]->npts, 16384);
    EXPECT_NEAR(lines[0]->points[16383].x, 16383 * 0.025, 1e-9);
    ASSERT_EQ(lines[1]->npts, 1);
    // The relative PD0,0 draws at the current position. It shows 20000 units, not 16383, so the
    // dropped points were still counted.
    EXPECT_NEAR(lines[1]->points[0].x, 20000 * 0.025, 1e-9);
}

TEST_F(HpglReader, CutsAFieldAfter8000CharactersAndSkipsTheNext) {
    // 2 + 1333 * 6 = 8000 characters fill the field; the '4' after them is skipped and the rest,
    // "0,40,40,...", is a field of its own that names no command.
    const LineVector lines = read("PU0,0;PD" + repeat("40,40,", 2000) + ";PU;");
    ASSERT_EQ(lines.size(), 1u);
    // One point from PU0,0 and one for each whole pair that fits; the other 667 of the 2000 pairs
    // draw nothing.
    EXPECT_EQ(lines[0]->npts, 1 + 1333);
}

}  // namespace
