// The work-area pointer modes under Xvfb: events go to the real drawing_area through gtk_widget_event
// at the pixels that show the table points named here, and the test reads back the job, the
// selection, the view and the globals the modes change.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/pointer_state.h"
#include "app/work_area_frame_state.h"
#include "app/work_area_pointer.h"
#include "app/work_area_view.h"
#include "jobs/job.h"
#include "tests/app/pointer_fixture.h"
#include "tests/support/gui/pixels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// p turned clockwise (Y up) about c by degrees.
point3d turnedClockwise(const point3d& p, const point3d& c, double degrees) {
    // With Y up, a positive angle turns clockwise: at 90 degrees, (200, 100) about (150, 150) has
    // dx 50 and dy -50 and lands on (100, 100). Z passes through unchanged.
    const double a = degrees * kPi / 180, dx = p.x - c.x, dy = p.y - c.y;
    return {c.x + dx * std::cos(a) + dy * std::sin(a), c.y - dx * std::sin(a) + dy * std::cos(a), p.z};
}

// The tolerance absorbs the rounding of the trip from table point to pixel and back, and of the
// sines and cosines.
void expectNear(const point3d& got, const point3d& want) {
    EXPECT_NEAR(got.x, want.x, 1e-6);
    EXPECT_NEAR(got.y, want.y, 1e-6);
    EXPECT_NEAR(got.z, want.z, 1e-6);
}

}  // namespace

// An empty subclass, which gives these tests their own suite name while the fixture's helpers do
// the set-up.
class PointerModesGui : public testsupport::PointerTest {};

TEST_F(PointerModesGui, TableCoordinatesWithoutAWidgetActAsThePixelEvent) {
    for (bool rotate : {false, true}) {
        prefs_->rotate_view = rotate;
        press(123.25, 77.5, 1);
        const point3d byPixel = g_drag_start;
        // Cleared so that the second press has to set the point itself. Left as it was, the
        // comparison below would pass even if pressAsTable did nothing.
        g_drag_start = point3d{};
        pressAsTable(byPixel.x, byPixel.y, 1);
        expectNear(g_drag_start, byPixel);
    }
    // The turned view: the pixel that shows (123.25, 77.5) unturned shows its mirror through the centre.
    prefs_->rotate_view = true;
    press(123.25, 77.5, 1);
    // The mirror of a value is the view's minimum plus its maximum, less the value: in a view from
    // 0 to 1000, X 123.25 becomes 876.75.
    expectNear(g_drag_start,
               {g_view_box.maxX + g_view_box.minX - 123.25, g_view_box.maxY + g_view_box.minY - 77.5, 0});
}

TEST_F(PointerModesGui, RightButtonInDragModeLeavesTheSelectionAndEndsTheMode) {
    Job& job = newJob();
    Polyline* line = addLine(job, {{100, 100, 0}, {200, 100, 0}});
    g_selection.append(line);
    // Mode 4 is the mode in which the selection follows the pointer. The last pointer is 150 away
    // from the press in X and Y, so a press handled as a move would shift the line visibly, and
    // the drag points start non-zero so that their clearing shows.
    g_mouse_mode = 4;
    g_last_pointer = PathPoint{150, 150, 0};
    g_drag_start = {1, 2, 0};
    g_drag_end = {3, 4, 0};
    press(300, 300, 3);
    EXPECT_EQ(g_mouse_mode, 0);
    expectNear(line->points[0], {100, 100, 0});
    expectNear(line->points[1], {200, 100, 0});
    EXPECT_EQ(g_selection.count, 1u);
    expectNear(g_drag_start, {});
    expectNear(g_drag_end, {});
}

// One wheel step turns by 2 degrees, or by 0.25 with Shift; up is clockwise and down the reverse.
// For the first case, (200, 100) about (150, 150) goes to about (198.22, 98.29).
TEST_F(PointerModesGui, WheelInDragModeTurnsTheSelectionAboutThePointer) {
    struct Case {
        GdkScrollDirection direction;
        guint state;
        double degrees;
    };
    const Case cases[] = {
        {GDK_SCROLL_UP, 0, 2}, {GDK_SCROLL_UP, GDK_SHIFT_MASK, 0.25}, {GDK_SCROLL_DOWN, 0, -2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        Job& job = newJob();
        Polyline* line = addLine(job, {{100, 100, 0}, {200, 100, 0}});
        // Each case starts with just its own new line selected, so the turn is applied once to
        // untouched coordinates.
        g_selection.clear();
        g_selection.append(line);
        g_mouse_mode = 4;
        // The last pointer equals the scroll position, so no movement of the pointer mixes with
        // the turn.
        g_last_pointer = PathPoint{150, 150, 0};
        // Reset after the line is added, so that a true value below can come only from the scroll.
        job.changed = false;
        scroll(150, 150, c.direction, c.state);
        expectNear(line->points[1], turnedClockwise({200, 100, 0}, {150, 150, 0}, c.degrees));
        expectNear(line->points[0], turnedClockwise({100, 100, 0}, {150, 150, 0}, c.degrees));
        EXPECT_TRUE(job.changed);
        EXPECT_EQ(g_mouse_mode, 4);
    }
}

// Follows one line through pick-up, move, mirror, half turn and put-down. Mode 3 waits for a
// pick-up and mode 4 carries the selection; each step starts from the coordinates the step before
// left.
TEST_F(PointerModesGui, DragModeMovesMirrorsAndHalfTurnsWhileDragging) {
    Job& job = newJob();
    Polyline* line = addLine(job, {{100, 100, 0}, {200, 120, 0}});
    g_selection.append(line);
    g_mouse_mode = 3;
    press(150, 150, 2);  // waiting: the middle button does nothing
    expectNear(line->points[1], {200, 120, 0});
    press(150, 150, 1);  // picked up
    EXPECT_EQ(g_mouse_mode, 4);
    motion(160, 145);  // dragged by (10, -5)
    expectNear(line->points[0], {110, 95, 0});
    // The move has left the second point at (210, 115). Mirroring about X 160 gives 320 - 210 =
    // 110 and keeps Y.
    press(160, 145, 2, GDK_CONTROL_MASK);  // mirrored about x 160
    expectNear(line->points[1], {110, 115, 0});
    // The half turn about (160, 145) takes (110, 115) to (320 - 110, 290 - 115), which is (210,
    // 175).
    press(160, 145, 2);  // half turned about the point
    expectNear(line->points[1], {210, 175, 0});
    press(160, 145, 1);  // put down
    EXPECT_EQ(g_mouse_mode, 3);
    // Back in mode 3 the selection no longer follows the pointer, so this motion must leave the
    // line where it was put down.
    motion(300, 300);
    expectNear(line->points[1], {210, 175, 0});
}

TEST_F(PointerModesGui, ControlPressInDragModeDuplicatesTheSelection) {
    Job& job = newJob();
    std::vector<Polyline*> originals;
    for (double y : {100.0, 200.0, 300.0}) {
        originals.push_back(addLine(job, {{100, y, 0}, {200, y, 0}}, 2));
        g_selection.append(originals.back());
    }
    // Only the middle line gets this value, so copies that lose the field or come out in another
    // order are noticed.
    originals[1]->toolbox_tool = 7;
    g_mouse_mode = 3;
    // The press falls on the last pointer, so the copies start exactly over their originals and
    // the points can be compared directly.
    g_last_pointer = PathPoint{500, 250, 0};
    press(500, 250, 1, GDK_CONTROL_MASK);
    EXPECT_EQ(job.polylines.count, 6u);
    // After the press the selection holds the copies and no longer the originals; mode 4 then
    // carries the copies while the originals stay in the job.
    const std::vector<Polyline*> copies = testsupport::selectionLines();
    // Fatal on a mismatch, because the loop indexes originals by the position of each copy.
    ASSERT_EQ(copies.size(), 3u);
    for (size_t i = 0; i < copies.size(); ++i) {
        EXPECT_EQ(std::count(originals.begin(), originals.end(), copies[i]), 0);
        EXPECT_NE(job.polylines.find(copies[i]), nullptr);
        EXPECT_EQ(copies[i]->tool, 2);
        EXPECT_EQ(copies[i]->toolbox_tool, originals[i]->toolbox_tool);
        ASSERT_EQ(copies[i]->n_points, 2);
        expectNear(copies[i]->points[1], originals[i]->points[1]);
    }
    EXPECT_EQ(g_mouse_mode, 4);
}

TEST_F(PointerModesGui, ClickPicksTheNearestLine) {
    struct Case {
        const char* name;
        double x, y;
        guint state;
        std::vector<int> selectedAfter;  // indices of the lines
    };
    // Lines 0 and 1 start selected; line 0 runs along y 100, line 2 along y 300.
    const Case cases[] = {
        {"nothing within 10", 500, 450, 0, {}},
        {"nothing within 10, Control", 500, 450, GDK_CONTROL_MASK, {0, 1}},
        {"on line 2", 150, 305, 0, {2}},
        {"on line 2, Shift", 150, 305, GDK_SHIFT_MASK, {0, 1, 2}},
        {"on selected line 0, Control", 150, 100, GDK_CONTROL_MASK, {1}},
        {"on line 2, Control", 150, 300, GDK_CONTROL_MASK, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Job& job = newJob();
        std::vector<Polyline*> lines;
        for (double y : {100.0, 200.0, 300.0}) {
            lines.push_back(addLine(job, {{100, y, 0}, {200, y, 0}}));
        }
        g_selection.clear();
        g_selection.append(lines[0]);
        g_selection.append(lines[1]);
        click(c.x, c.y, c.state);
        // The lines are made anew for each case, so the table holds indices that are turned into
        // pointers here. The comparison covers order as well as membership.
        std::vector<Polyline*> want;
        for (int i : c.selectedAfter) {
            want.push_back(lines[size_t(i)]);
        }
        EXPECT_EQ(testsupport::selectionLines(), want);
    }
}

TEST_F(PointerModesGui, RectangleSelectsAndShiftAppends) {
    Job& job = newJob();
    Polyline* inside = addLine(job, {{20, 20, 0}, {90, 40, 0}});
    Polyline* across = addLine(job, {{50, 30, 0}, {150, 30, 0}});
    Polyline* away = addLine(job, {{400, 400, 0}, {450, 400, 0}});
    g_selection.append(away);
    // A drag to the right takes only lines wholly inside the rectangle. The second line runs to X
    // 150, past the edge at 100, and is left out; Shift keeps the line selected before and puts
    // the new one after it.
    drag(10, 10, 100, 50, GDK_SHIFT_MASK);
    EXPECT_EQ(testsupport::selectionLines(), (std::vector<Polyline*>{away, inside}));
    drag(10, 10, 100, 50);
    EXPECT_EQ(testsupport::selectionLines(), (std::vector<Polyline*>{inside}));
    drag(100, 50, 10, 10);  // leftwards: every line it touches
    EXPECT_EQ(testsupport::selectionLines(), (std::vector<Polyline*>{inside, across}));
    expectNear(g_drag_start, {});
    expectNear(g_drag_end, {});
}

TEST_F(PointerModesGui, ZoomWindowEitherWayGivesOneViewAndAClickZoomsTwice) {
    const ViewBox whole = g_view_box;
    std::vector<ViewBox> views;
    for (bool backwards : {false, true}) {
        g_mouse_mode = 1;
        // Both drags span the same rectangle, 200 by 100, from opposite corners.
        backwards ? drag(300, 200, 100, 100) : drag(100, 100, 300, 200);
        EXPECT_EQ(g_mouse_mode, 0);
        EXPECT_TRUE(g_work_area_reshape);
        // The release asks for a reshape, and the view box is read only after a frame has been
        // drawn, when the fitting has been done.
        saveFrame("pointer_zoom_window.png");
        views.push_back(g_view_box);
        // The second drag must start from the same view as the first, or the two results could not
        // be compared.
        g_view_window = g_view_box = whole;
    }
    EXPECT_DOUBLE_EQ(views[0].minX, views[1].minX);
    EXPECT_DOUBLE_EQ(views[0].maxX, views[1].maxX);
    EXPECT_DOUBLE_EQ(views[0].minY, views[1].minY);
    EXPECT_DOUBLE_EQ(views[0].maxY, views[1].maxY);
    EXPECT_LE(views[0].minX, 100);
    EXPECT_GE(views[0].maxX, 300);
    EXPECT_LT(views[0].maxX - views[0].minX, 400);

    g_mouse_mode = 1;
    // Press and release at one point leave a window of no width. The next frame opens it to half
    // the view box, centred on that point.
    click(300, 200);
    EXPECT_DOUBLE_EQ(g_view_window.minX, g_view_window.maxX);
    saveFrame("pointer_zoom_click.png");
    EXPECT_NEAR((g_view_box.minX + g_view_box.maxX) / 2, 300, 1e-6);
    EXPECT_NEAR((g_view_box.minY + g_view_box.maxY) / 2, 200, 1e-6);
    const double width = g_view_box.maxX - g_view_box.minX, before = whole.maxX - whole.minX;
    // The margins keep the ratio slightly above one half: fitted to a square area, a view 1008
    // wide becomes 516 wide, a ratio of about 0.512.
    EXPECT_NEAR(width / before, 0.5, 0.02);  // half, with the fitting's margins
}

TEST_F(PointerModesGui, MoveToNearestCentresTheLineWithoutMarkingTheJob) {
    Job& job = newJob();
    Polyline* line = addLine(job, {{100, 100, 0}, {140, 120, 0}});
    g_mouse_mode = 8;
    job.changed = false;
    motion(125, 115, GDK_BUTTON1_MASK);  // only a press acts
    expectNear(line->points[0], {100, 100, 0});
    // The line's centre is (120, 110), so centring it on (125, 115) moves both points by (5, 5).
    // The press is about 2.2 from the line, well within reach.
    press(125, 115, 1);
    expectNear(line->points[0], {105, 105, 0});
    expectNear(line->points[1], {145, 125, 0});
    EXPECT_FALSE(job.changed);
    EXPECT_EQ(g_mouse_mode, 8);
    press(600, 450, 1);  // nothing within 10
    expectNear(line->points[0], {105, 105, 0});
}

TEST_F(PointerModesGui, RestartPointIsPickedAndTheModeReturnsToSelect) {
    Job& job = newJob();
    Polyline* first = addLine(job, {{100, 100, 0}, {200, 100, 0}});
    addLine(job, {{100, 300, 0}, {200, 300, 0}});
    g_mouse_mode = 9;
    // The press lies exactly on the second line, so the picked point is the pressed one. The line
    // before it in the job is marked done.
    press(150, 300, 1);
    EXPECT_EQ(g_mouse_mode, 0);
    EXPECT_TRUE(first->done);
    expectNear(g_drag_start, {150, 300, 0});
}

TEST_F(PointerModesGui, PositionImageGrabsACornerDragsTheFrameAndTurnsIt) {
    const point3d square[4] = {{100, 200, 0}, {100, 100, 0}, {200, 100, 0}, {200, 200, 0}};
    // Fills four corners only. The fifth entry is left for the mode to write and is checked after
    // the turn.
    std::copy(square, square + 4, g_image_frame_corners);
    g_mouse_mode = 5;
    // The press is about 8.1 from (100, 100). The motion then puts the corner at the pointer
    // itself, (90, 95), and does not keep the offset of the grab.
    press(104, 107, 1);  // within 10 of corner 1
    EXPECT_EQ(g_image_corner, 1);
    motion(90, 95, GDK_BUTTON1_MASK);
    expectNear(g_image_frame_corners[1], {90, 95, 0});
    // Undoes the corner drag so that the next part starts from the square again.
    g_image_frame_corners[1] = square[1];

    press(150, 150, 1);  // no corner within 10: the whole frame follows
    EXPECT_EQ(g_image_corner, -1);
    motion(160, 155, GDK_BUTTON1_MASK);
    for (int i = 0; i < 4; ++i) {
        expectNear(g_image_frame_corners[i], {square[i].x + 10, square[i].y + 5, 0});
    }
    std::copy(square, square + 4, g_image_frame_corners);

    // A wheel step turns the frame by 1 degree here, against 2 for a selection.
    scroll(150, 150, GDK_SCROLL_UP);
    for (int i = 0; i < 4; ++i) {
        expectNear(g_image_frame_corners[i], turnedClockwise(square[i], {150, 150, 0}, 1));
    }
    // The fifth entry repeats the first, which closes the outline, and has to follow when the
    // frame turns.
    expectNear(g_image_frame_corners[4], g_image_frame_corners[0]);
    scroll(150, 150, GDK_SCROLL_DOWN);
    for (int i = 0; i < 4; ++i) {
        expectNear(g_image_frame_corners[i], square[i]);
    }
    EXPECT_EQ(g_mouse_mode, 5);
}

// Sends presses, drags, a release and a wheel step in each mode from 0 to 9, with no job for the
// handlers to work on.
TEST_F(PointerModesGui, WithoutAJobNoModeChangesAnything) {
    for (int mode = 0; mode <= 9; ++mode) {
        SCOPED_TRACE(mode);
        // Set on each pass, since the events of the pass before may have changed the mode.
        g_mouse_mode = mode;
        g_draw_point_count = 0;
        press(100, 100, 1, GDK_CONTROL_MASK);
        motion(200, 150, GDK_BUTTON1_MASK);
        release(200, 150, GDK_BUTTON1_MASK | GDK_SHIFT_MASK);
        press(200, 150, 2);
        scroll(200, 150, GDK_SCROLL_UP);
        motion(250, 150);
        EXPECT_EQ(currentJob(), nullptr);
        EXPECT_EQ(g_selection.count, 0u);
        EXPECT_EQ(g_draw_point_count, 0);
    }
}

// The frame after a drag has selected two lines and a second drag is under way: the selection shows
// and the band's corner is drawn in its own colour.
TEST_F(PointerModesGui, TheFrameShowsTheRubberBandAndTheSelection) {
    Job& job = newJob();
    for (double y : {100.0, 200.0, 300.0, 400.0}) {
        addLine(job, {{100, y, 0}, {400, y + 50, 0}, {700, y, 0}});
    }
    // Dragged to the right, so lines must lie wholly inside: the first two reach Y 150 and 250,
    // below the edge at 270, while the third starts at 300.
    drag(50, 80, 750, 270);
    EXPECT_EQ(g_selection.count, 2u);
    // The button stays down through the motion, so the frame is taken in mid-drag, before a
    // release could replace the selection.
    press(300, 180, 1);
    motion(900, 450, GDK_BUTTON1_MASK);
    saveFrame("pointer_select.png");
    // The band's far corner, (900, 450), in pixels.
    const int px = int((900 - g_view_box.minX) / (g_view_box.maxX - g_view_box.minX) * kAreaWidth);
    // Pixel rows count downwards while the table's Y goes up, hence the subtraction from the
    // area's height.
    const int py =
        int(kAreaHeight - (450 - g_view_box.minY) / (g_view_box.maxY - g_view_box.minY) * kAreaHeight);
    bool band = false;
    // Searches the 3 by 3 pixels around the computed corner, because rounding can put the drawn
    // mark one pixel off.
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            // A pixel that cannot be read comes back empty; the test on it comes first, so its
            // colours are never taken from an empty value.
            const std::optional<testsupport::Rgb> pixel =
                testsupport::readPixel(g_drawing_area, px + dx, py + dy);
            band = band ||
                   (pixel && std::abs(pixel->r - 128) <= 1 && std::abs(pixel->g - 128) <= 1 && pixel->b <= 1);
        }
    }
    EXPECT_TRUE(band);
}
