/*
 * Checks how toolPathsFor turns one imported line into tool paths according to the rows of an
 * import tool table. Each test builds a table from short rows, converts a square or an open line,
 * and looks at the tool, side, depth and points of the paths that come back. The results arrive in
 * an array shared between calls, so one helper moves them into owning pointers before the next
 * conversion. Preferences and the current toolbox also steer the outcome, and the tests set them
 * before converting.
 */
#include "jobs/import_tool_paths.h"

#include "config/toolbox_current.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>
#include "tests/support/control/unowned.h"

namespace {

using testsupport::ScopedPrefs;
using testsupport::TempDir;

using Points = std::vector<point3d>;
using Paths = std::vector<std::unique_ptr<Polyline>>;

// The squares repeat their first point at the end, which makes them closed. They differ only in
// direction, so a different result for the two must come from orientation.
const Points kBigCounterClockwiseSquare = {{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}, {0, 0, 0}};
const Points kBigClockwiseSquare = {{0, 0, 0}, {0, 20, 0}, {20, 20, 0}, {20, 0, 0}, {0, 0, 0}};
const Points kOpenLine = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};

struct Row {
    int pen;
    int tool;
    int side = 0;
    bool fill = false;
};

// Rows are filled from index 0 without a bounds check, so a test must not pass more than the table
// holds. Fields not set here keep the defaults of a new table.
ImportToolTable tableOf(const std::vector<Row>& rows) {
    ImportToolTable table;
    for (size_t i = 0; i < rows.size(); ++i) {
        ImportToolRow& row = table.rows[i];
        row.active = true;
        row.pen_nr = rows[i].pen;
        row.tool_nr = rows[i].tool;
        row.comp_side = rows[i].side;
        row.fill = rows[i].fill;
    }
    return table;
}

// The result taken out of the shared array, as the importers do.
Paths convert(const ImportToolTable& table, int pen, const Points& points) {
    const Polyline line(int(points.size()), points.data());
    PolylineArray& result = toolPathsFor(table, pen, line);
    Paths paths;
    for (unsigned i = 0; i < result.count; ++i) {
        // Each path is owned by its unique_ptr from here on.
        paths.emplace_back(result[i]);
    }
    // Must follow the loop and must not delete the paths, which now belong to the caller. Left in
    // place, they would still be in the shared array at the next conversion.
    result.clear();
    return paths;
}

std::vector<int> toolsOf(const Paths& paths) {
    std::vector<int> tools;
    for (const auto& path : paths) {
        tools.push_back(path->tool);
    }
    return tools;
}

// The warehouse of one test in currentToolbox(), the previous one back afterwards.
class ScopedToolbox {
  public:
    // The previous toolbox is saved in the initializer list, before the body replaces it.
    ScopedToolbox() : previous_(currentToolbox()) { setCurrentToolbox(testsupport::unowned(&table_)); }
    // Runs before table_ is destroyed, so the current toolbox never points to a dead member.
    ~ScopedToolbox() { setCurrentToolbox(previous_); }
    ScopedToolbox(const ScopedToolbox&) = delete;
    ScopedToolbox& operator=(const ScopedToolbox&) = delete;
    ToolBoxTable* operator->() { return &table_; }

  private:
    ToolBoxTable table_;
    std::shared_ptr<ToolBoxTable> previous_;
};

TEST(ImportToolPaths, RowsTakeTheirPens) {
    ScopedPrefs prefs;
    const ImportToolTable catchAll = tableOf({{2, 2}, {0, 3}});
    // A row of pen 0 is the catch-all. With rows {2, 2} and {0, 3}, pen 2 gets only tool 2, while
    // pen 5, which no row names, falls through to tool 3. Pens 0 and 20 are looked up as pen 1,
    // which is why a row of pen 20 finds no line.
    struct {
        const char* what;
        ImportToolTable table;
        int pen;
        std::vector<int> tools;
    } cases[] = {
        {"a new table converts nothing", ImportToolTable(), 1, {}},
        {"two rows of pen 1, in row order", tableOf({{1, 1}, {1, 2}}), 1, {1, 2}},
        {"pen 20 is pen 1", tableOf({{1, 1}, {20, 4}}), 20, {1}},
        {"a row of pen 20 never applies", tableOf({{20, 4}}), 20, {}},
        {"pen 0 counts as pen 1", tableOf({{1, 2}}), 0, {2}},
        {"a pen's own row before the catch-all", catchAll, 2, {2}},
        {"the catch-all takes a pen no row took", catchAll, 5, {3}},
        {"a catch-all of head tool 0 takes nothing", tableOf({{0, 0}}), 5, {}},
        {"another pen's row", tableOf({{3, 1}}), 1, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toolsOf(convert(c.table, c.pen, kOpenLine)), c.tools) << c.what;
    }
    ImportToolTable inactive = tableOf({{1, 1}});
    inactive.rows[0].active = false;
    EXPECT_TRUE(convert(inactive, 1, kOpenLine).empty());
}

TEST(ImportToolPaths, RowValuesReachEveryPoint) {
    ScopedPrefs prefs;
    ImportToolTable table = tableOf({{1, 2}});
    table.rows[0].depth = 3;
    table.rows[0].n_pass = 4;
    table.rows[0].adv_speed = 55;
    // With this scale the depth of 3 becomes z -3, while x and y come through unchanged.
    table.scale = -1;
    const Paths paths = convert(table, 1, kOpenLine);
    ASSERT_EQ(paths.size(), 1u);
    const Polyline& path = *paths[0];
    ASSERT_EQ(path.n_points, 3);
    for (int i = 0; i < path.n_points; ++i) {
        EXPECT_EQ(path.points[i].x, kOpenLine[i].x);
        EXPECT_EQ(path.points[i].y, kOpenLine[i].y);
        EXPECT_EQ(path.points[i].z, -3);
    }
    EXPECT_EQ(path.n_pass, 4);
    EXPECT_EQ(path.speed, 55);
    EXPECT_EQ(path.work_offset, 1);
    EXPECT_EQ(path.toolbox_tool, 0);
}

TEST(ImportToolPaths, SideByOrientationFollowsTheArea) {
    ScopedPrefs prefs;
    // Sides 2 and -2 depend on the direction of a closed line: 2 gives 1 counterclockwise and -1
    // clockwise, and -2 gives the opposite. An open line has no direction to go by and gets 0.
    // Sides 1 and -1 pass through whatever the shape.
    struct {
        int side;
        const Points& points;
        int expected;
    } cases[] = {
        {2, kBigCounterClockwiseSquare, 1},
        {2, kBigClockwiseSquare, -1},
        {-2, kBigCounterClockwiseSquare, -1},
        {-2, kBigClockwiseSquare, 1},
        {2, kOpenLine, 0},
        {-2, kOpenLine, 0},
        {1, kBigClockwiseSquare, 1},
        {-1, kOpenLine, -1},
    };
    for (const auto& c : cases) {
        const Paths paths = convert(tableOf({{1, 1, c.side}}), 1, c.points);
        ASSERT_EQ(paths.size(), 1u);
        EXPECT_EQ(paths[0]->comp_side, c.expected)
            << "side " << c.side << ", area " << paths[0]->signedArea();
    }
}

TEST(ImportToolPaths, FillHatchesClosedOutlinesBeforeThem) {
    ScopedPrefs prefs;
    // The hatch lines lie 1.9 radii apart, a little less than the tool's width, so neighbouring
    // passes overlap: 1.9 * 2 = 3.8.
    prefs->tool_radius[1] = 2;
    const Paths paths = convert(tableOf({{1, 1, 0, true}}), 1, kBigCounterClockwiseSquare);
    ASSERT_GT(paths.size(), 2u);
    // The five-point outline comes last, after its two-point hatch lines.
    EXPECT_EQ(paths.back()->n_points, 5);
    for (size_t i = 0; i + 1 < paths.size(); ++i) {
        EXPECT_EQ(paths[i]->n_points, 2);
        EXPECT_EQ(paths[i]->tool, 1);
        if (i > 0) {
            EXPECT_NEAR(std::fabs(paths[i]->points[0].y - paths[i - 1]->points[0].y), 3.8, 1e-9);
        }
    }
    EXPECT_EQ(convert(tableOf({{1, 1, 0, true}}), 1, kOpenLine).size(), 1u) << "open lines get no hatch";
    EXPECT_EQ(convert(tableOf({{1, 0, 0, true}}), 1, kBigCounterClockwiseSquare).size(), 1u)
        << "nor lines without a head tool";
    // At 1.9 radii this would need about 105 million lines to cover the 20 mm square, so the fill
    // is left out and the outline stays.
    prefs->tool_radius[1] = 1e-7;
    EXPECT_EQ(convert(tableOf({{1, 1, 0, true}}), 1, kBigCounterClockwiseSquare).size(), 1u)
        << "nor a radius too small to hatch with";
}

TEST(ImportToolPaths, WarehouseToolsRunOnTheirHolders) {
    ScopedPrefs prefs;
    ScopedToolbox toolbox;
    // Entries are indexed from the first warehouse number, so tool 8 is found at 8 less that
    // number.
    toolbox->entries[8 - ToolBoxTable::kFirstToolNumber].holder = 3;
    toolbox->entries[8 - ToolBoxTable::kFirstToolNumber].comp_r = 1;
    const ImportToolTable table = tableOf({{1, 8, 0, true}});

    Paths paths = convert(table, 1, kOpenLine);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0]->tool, 0) << "without use_toolbox";
    EXPECT_EQ(paths[0]->toolbox_tool, 0);

    // Now tool 8 resolves to its holder: the path runs on head tool 3 and keeps 8 as its warehouse
    // number.
    prefs->use_toolbox = true;
    paths = convert(table, 1, kOpenLine);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0]->tool, 3);
    EXPECT_EQ(paths[0]->toolbox_tool, 8);

    paths = convert(table, 1, kBigCounterClockwiseSquare);
    ASSERT_GT(paths.size(), 2u);
    EXPECT_NEAR(std::fabs(paths[1]->points[0].y - paths[0]->points[0].y), 1.9, 1e-9)
        << "the hatch follows the warehouse tool's radius";

    // The change reaches the converter because the current toolbox is this same table. Without a
    // usable holder the head tool is 0, and so the fill falls away too.
    toolbox->entries[8 - ToolBoxTable::kFirstToolNumber].holder = 9;
    paths = convert(table, 1, kBigCounterClockwiseSquare);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0]->tool, 0) << "an entry naming no holder of the machine";
}

TEST(ImportToolPaths, BadRowsFromAFileConvertSafely) {
    ScopedPrefs prefs;
    TempDir dir;
    ImportToolTable written = tableOf({{1, 150}});
    ASSERT_TRUE(ImportToolTable::saveFile(&written, dir.file("bad.qct").c_str()));
    std::unique_ptr<ImportToolTable> table(ImportToolTable::loadFile(dir.file("bad.qct").c_str()));
    ASSERT_TRUE(table);
    // Saving and loading keep the 150 as it is, so it is the conversion that has to cope with it.
    ASSERT_EQ(table->rows[0].tool_nr, 150);

    // The path is still made, but with head tool 0 and no warehouse tool.
    const Paths paths = convert(*table, -3, kOpenLine);
    ASSERT_EQ(paths.size(), 1u) << "pen -3 counts as pen 1";
    EXPECT_EQ(paths[0]->tool, 0);
    EXPECT_EQ(paths[0]->toolbox_tool, 0);
    EXPECT_TRUE(convert(*table, 1, {}).empty()) << "an empty line";
}

}  // namespace
