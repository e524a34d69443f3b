// The work area's view arithmetic and the view commands, without a display: fitting the window to the
// area, the collapsed zoom window, zoom out, program extents, following the head, the rulers and the
// projection's volume.
#include <gtest/gtest.h>

#include "app/pointer_state.h"
#include "app/view_commands.h"
#include "app/view_math.h"
#include "app/work_area_view.h"
#include "jobs/job.h"
#include "jobs/polyline.h"
#include "tests/support/control/scoped_prefs.h"

#include <cmath>
#include <limits>

namespace {

// Twice as wide as high and without depth, so a square area must add room on Y and all depth in a
// view comes from the margin.
constexpr ViewBox kTable{0, 0, 0, 1000, 500, 0};

void expectBox(const ViewBox& actual, const ViewBox& expected) {
    EXPECT_DOUBLE_EQ(actual.minX, expected.minX);
    EXPECT_DOUBLE_EQ(actual.minY, expected.minY);
    EXPECT_DOUBLE_EQ(actual.minZ, expected.minZ);
    EXPECT_DOUBLE_EQ(actual.maxX, expected.maxX);
    EXPECT_DOUBLE_EQ(actual.maxY, expected.maxY);
    EXPECT_DOUBLE_EQ(actual.maxZ, expected.maxZ);
}

}  // namespace

// The view commands, run as the menu runs them, set the view globals from the table and the job.
class WorkAreaViewMath : public testing::Test {
  protected:
    // Every test starts from the same view globals, which outlive the fixture.
    void SetUp() override { startView(); }
    // The current job is global too; dropping it keeps one test's job from reaching the next.
    void TearDown() override { setCurrentJob(nullptr); }

    static void startView() {
        g_table_extents = kTable;
        // A window of 200 by 100 in the middle of the table, with the reshape flag down, so that a
        // command's effect on either shows.
        g_view_window = {400, 200, 0, 600, 300, 0};
        g_work_area_reshape = false;
    }

    testsupport::ScopedPrefs prefs_;
};

TEST_F(WorkAreaViewMath, ReshapeFitsTheWindowToTheArea) {
    // X gets a margin of 4 at each end, which makes 1008. In a square area Y then needs 504 either
    // side of 250, plus its own 4, which gives -258 to 758. Z is the table's, widened by 100 each
    // way.
    constexpr ViewBox kWholeTableView{-4, -258, -100, 1004, 758, 100};
    const struct {
        const char* name;
        ViewState before;
        ViewBox table;
        int width, height;
        ViewState after;
    } cases[] = {
        {"zero state shows the whole table", {}, kTable, 300, 300, {kTable, kWholeTableView}},
        {"a tall table takes the margin on Y",
         {},
         {0, 0, 0, 500, 1000, 0},
         300,
         300,
         {{0, 0, 0, 500, 1000, 0}, {-254, -4, -100, 754, 1004, 100}}},
        {"a wide area", {kTable, {}}, kTable, 200, 100, {kTable, {-4, -6, -100, 1004, 506, 100}}},
        {"a window dragged backwards is sorted",
         {{1000, 500, 0, 0, 0, 0}, kWholeTableView},
         kTable,
         300,
         300,
         {{1000, 500, 0, 0, 0, 0}, kWholeTableView}},
        {"a collapsed window opens to half the view box about its point",
         {{500, 250, 0, 500, 250, 0}, kWholeTableView},
         kTable,
         300,
         300,
         {{248, -4, -50, 752, 504, 50}, {242, -8, -100, 758, 508, 100}}},
        {"the table's depth",
         {},
         {0, 0, -50, 1000, 500, 20},
         300,
         300,
         {{0, 0, -50, 1000, 500, 20}, {-4, -258, -150, 1004, 758, 120}}},
        {"all limits zero", {}, {}, 300, 300, {{}, {-4, -8, -100, 4, 8, 100}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The window comes back along with the view. An all-zero window is replaced by the table
        // and a collapsed one by the opened box, while a backwards one is returned as it was and
        // sorted only for the view.
        const ViewState after = reshapedView(c.before, c.table, c.width, c.height);
        expectBox(after.window, c.after.window);
        expectBox(after.view, c.after.view);
    }
}

// Zooming out adds half the window's size on each side and stops at the table's edge in X and Y,
// not in Z: 0 to 200 would become -100 to 300 and is cut to 0 to 300. Program extents add 10
// around the job, cut the same way, and take Z from the table. Following the head centres on it a
// tenth of the given box plus 20 each side in X and Y: 3000 gives 300 + 40 = 340, so 330 to 670
// about 500.
TEST_F(WorkAreaViewMath, WindowsOfTheViewCommands) {
    const ViewBox table{0, 0, -10, 1000, 500, 10};
    const struct {
        const char* name;
        ViewBox window, expected;
    } cases[] = {
        {"zoom out of the full table keeps X and Y and doubles Z",
         zoomedOutWindow(table, table),
         {0, 0, -20, 1000, 500, 20}},
        {"zoom out in the middle",
         zoomedOutWindow({400, 200, 0, 600, 300, 0}, table),
         {300, 150, 0, 700, 350, 0}},
        {"zoom out of a window dragged backwards",
         zoomedOutWindow({600, 300, 0, 400, 200, 0}, table),
         {300, 150, 0, 700, 350, 0}},
        {"zoom out at the table's corner",
         zoomedOutWindow({0, 0, 0, 200, 100, 0}, table),
         {0, 0, 0, 300, 150, 0}},
        {"program extents without a job", programExtentsWindow(table, std::nullopt), table},
        {"program extents of a job",
         programExtentsWindow(table, ViewBox{100, 100, -5, 200, 300, 5}),
         {90, 90, -10, 210, 310, 10}},
        {"program extents of a job touching the table's corner",
         programExtentsWindow(table, ViewBox{0, 0, 0, 50, 30, 0}),
         {0, 0, -10, 60, 40, 10}},
        {"program extents of a job in the far corner",
         programExtentsWindow(table, ViewBox{950, 470, 0, 1000, 500, 0}),
         {940, 460, -10, 1000, 500, 10}},
        {"follow head on a 3000 x 2000 table",
         followHeadWindow({500, 700, -10}, ViewBox{0, 0, -200, 3000, 2000, 0}),
         {330, 580, -20, 670, 820, 0}},
        {"follow head sized by a job",
         followHeadWindow({500, 700, -10}, ViewBox{0, 0, 0, 1000, 400, 0}),
         {430, 660, -10, 570, 740, -10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectBox(c.window, c.expected);
    }
}

TEST_F(WorkAreaViewMath, RulersCountPointsAndTurnWithTheView) {
    // Points per millimetre, at 72 points to the inch.
    constexpr double k = 72 / 25.4;
    const ViewBox view{-4, -258, -100, 1004, 758, 100};
    // The vertical ruler runs from the larger Y to the smaller, as its top shows the highest
    // value; turning the view swaps the ends of both rulers. The largest size is a tenth of the
    // visible length, 1008 / 10 = 100.8. The unit 25.39 checks that a value just short of an inch
    // does not count as inches.
    const struct {
        double length_units;
        bool rotate_view, inches;
        RulerRange horizontal, vertical;
    } cases[] = {
        {25.4, false, true, {-4 * k, 1004 * k, 100.8 * k}, {758 * k, -258 * k, 101.6 * k}},
        {25.39, false, false, {-4 * k, 1004 * k, 100.8 * k}, {758 * k, -258 * k, 101.6 * k}},
        {1, true, false, {1004 * k, -4 * k, 100.8 * k}, {-258 * k, 758 * k, 101.6 * k}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length_units);
        const RulerSettings rulers = rulerSettings(view, c.length_units, c.rotate_view);
        EXPECT_EQ(rulers.inches, c.inches);
        const std::pair<RulerRange, RulerRange> pairs[] = {{rulers.horizontal, c.horizontal},
                                                           {rulers.vertical, c.vertical}};
        for (const auto& [actual, expected] : pairs) {
            EXPECT_DOUBLE_EQ(actual.lower, expected.lower);
            EXPECT_DOUBLE_EQ(actual.upper, expected.upper);
            EXPECT_NEAR(actual.maxSize, expected.maxSize, 1e-9);
        }
    }
}

TEST_F(WorkAreaViewMath, ProjectionVolumeSeesTheCanvasMarginInDepth) {
    // Depth gets 250 more at each end, so Z from -100 to 100 becomes 350 to -350.
    const OrthoVolume volume = orthoVolumeOf({-4, -258, -100, 1004, 758, 100});
    EXPECT_EQ(volume.left, -4);
    EXPECT_EQ(volume.right, 1004);
    EXPECT_EQ(volume.bottom, -258);
    EXPECT_EQ(volume.top, 758);
    EXPECT_EQ(volume.nearZ, 350);
    EXPECT_EQ(volume.farZ, -350);

    // NaN compares unequal to everything, itself included, so a check that only asks whether left
    // and right differ would accept it.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // In the case without depth, Z runs from 600 down to 100: the -500 between them and the 500 of
    // margin cancel, leaving near and far equal.
    const struct {
        const char* name;
        ViewBox view;
        bool usable;
    } cases[] = {
        {"a box", {0, 0, 0, 10, 10, 0}, true},
        {"no width", {5, 0, 0, 5, 10, 0}, false},
        {"no height", {0, 5, 0, 10, 5, 0}, false},
        {"no depth: the table's Z 700 the wrong way round", {0, 0, 600, 10, 10, 100}, false},
        {"no number", {0, 0, 0, nan, 10, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isUsableVolume(orthoVolumeOf(c.view)), c.usable);
    }
}

TEST_F(WorkAreaViewMath, CommandsSetTheViewWindowAndAskForAReshape) {
    // The job spans (0, 0) to (50, 30). With 10 added and the table's edge as the limit, its
    // window is 0 to 60 by 0 to 40.
    auto corner_job = std::make_shared<Job>();
    const point3d corner[] = {{0, 0, 0}, {50, 30, 0}};
    corner_job->addPolyline(new Polyline(2, corner), 1, 0, 0, 0);
    const struct {
        const char* name;
        void (*command)(GtkAction*, gpointer);
        std::shared_ptr<Job> job;
        ViewBox expected;
    } cases[] = {
        {"view extents", on_view_extents_activate, nullptr, kTable},
        {"program extents without a job", on_view_program_extents1_activate, nullptr, kTable},
        {"program extents of an empty job", on_view_program_extents1_activate, std::make_shared<Job>(),
         kTable},
        {"program extents of a job in the corner",
         on_view_program_extents1_activate,
         corner_job,
         {0, 0, 0, 60, 40, 0}},
        {"zoom out", on_zoom_out_activate, nullptr, {300, 150, 0, 700, 350, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The command before has changed the window and raised the flag, so both are set back or a
        // command that did nothing could pass.
        startView();
        // Also clears the job of the case before when this case has none.
        setCurrentJob(c.job);
        c.command(nullptr, nullptr);
        expectBox(g_view_window, c.expected);
        EXPECT_TRUE(g_work_area_reshape);
    }
}

TEST_F(WorkAreaViewMath, FollowHeadNeedsAController) {
    // Nothing in this fixture sets a controller, so there is no head position to follow and both
    // the window and the flag must stay as they were.
    on_follow_cutting_head_activate(nullptr, nullptr);
    expectBox(g_view_window, {400, 200, 0, 600, 300, 0});
    EXPECT_FALSE(g_work_area_reshape);
}
