// Drawing lines and contours with the pointer on the real drawing_area under Xvfb.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/pointer_state.h"
#include "jobs/job.h"
#include "tests/app/pointer_fixture.h"

#include <vector>

namespace {

// Copies only the first n_points entries, the part of the line's storage that counts as its
// points.
std::vector<point3d> pointsOf(const Polyline& line) {
    return {line.points.begin(), line.points.begin() + line.n_points};
}

std::vector<point3d> drawnPoints() {
    return {g_drawn_points, g_drawn_points + g_draw_point_count};
}

// The size check comes first because its ASSERT leaves this helper at once, so the loop never
// indexes past the end of the shorter list. It leaves only the helper: the calling test goes on.
void expectPoints(const std::vector<point3d>& got, const std::vector<point3d>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(got[i].x, want[i].x, 1e-6);
        EXPECT_NEAR(got[i].y, want[i].y, 1e-6);
        EXPECT_NEAR(got[i].z, want[i].z, 1e-6);
    }
}

}  // namespace

class PointerModesGuiStrokes : public testsupport::PointerTest {
  protected:
    // Button 1 down at the first point, dragged through the others.
    void stroke(std::initializer_list<point3d> points, guint state = 0) {
        // The press carries the state as given, since button 1 is not yet down when it is sent.
        // Each later motion adds GDK_BUTTON1_MASK, without which the motion would end the stroke
        // instead of extending it.
        bool first = true;
        for (const point3d& p : points) {
            first ? press(p.x, p.y, 1, state) : motion(p.x, p.y, state | GDK_BUTTON1_MASK);
            first = false;
        }
    }
};

TEST_F(PointerModesGuiStrokes, ShiftHoldsTheStrokeToHorizontalOrVertical) {
    struct Case {
        const char* name;
        double firstLength;
        point3d shifted;
        std::vector<point3d> want;
    };
    // The larger distance picks the axis. In the first case (260, 180) lies 160 across and 80 down
    // from the first point (100, 100), so Y stays 100 and the 150 long segment is replaced. In the
    // second it lies 10 across and 80 down from the last point (350, 100), so X stays 350 and a
    // third point is added.
    const Case cases[] = {
        // Shorter than 200: cut back to the first point, then along the horizontal through it.
        {"after 150", 150, {260, 180, 0}, {{100, 100, 0}, {260, 100, 0}}},
        // Longer: on from the last point, here along the vertical through it.
        {"after 250", 250, {360, 180, 0}, {{100, 100, 0}, {350, 100, 0}, {350, 180, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Job& job = newJob();
        g_mouse_mode = 6;
        stroke({{100, 100, 0}, {100 + c.firstLength, 100, 0}});
        motion(c.shifted.x, c.shifted.y, GDK_BUTTON1_MASK | GDK_SHIFT_MASK);
        expectPoints(drawnPoints(), c.want);
        motion(400, 400);  // a plain motion ends the stroke into a line
        ASSERT_EQ(job.polylines.count, 1u);
        expectPoints(pointsOf(*job.polylines.first()), c.want);
        EXPECT_EQ(job.polylines.first()->tool, 1);
        EXPECT_EQ(g_draw_point_count, 0);
        EXPECT_EQ(g_draw_anchor, -1);
        EXPECT_EQ(g_mouse_mode, 6);
    }
}

TEST_F(PointerModesGuiStrokes, OnePointStrokesAreDroppedAndCloseNeighboursSkipped) {
    Job& job = newJob();
    g_mouse_mode = 6;
    stroke({{100, 100, 0}, {101, 101, 0}});  // the second within 2 of the first
    expectPoints(drawnPoints(), {{100, 100, 0}});
    motion(300, 300);
    EXPECT_EQ(job.polylines.count, 0u);
    EXPECT_EQ(g_draw_point_count, 0);
}

TEST_F(PointerModesGuiStrokes, AContourClosesOnItsFirstPointOnce) {
    // Both passes must give these four points: a stroke already back on its first point gets no
    // fifth one, and a stroke left open after three gets the closing point when it ends.
    const std::vector<point3d> square = {{100, 100, 0}, {200, 100, 0}, {200, 200, 0}, {100, 100, 0}};
    for (bool endsOnFirst : {true, false}) {
        SCOPED_TRACE(endsOnFirst);
        Job& job = newJob();
        g_mouse_mode = 7;
        stroke({square[0], square[1], square[2]});
        if (endsOnFirst) {
            motion(100, 100, GDK_BUTTON1_MASK);
        }
        // Cleared after the stroke is drawn, so the flag seen below can come only from ending it.
        job.changed = false;
        motion(400, 400);
        ASSERT_EQ(job.contours.count, 1u);
        EXPECT_EQ(job.polylines.count, 0u);
        EXPECT_EQ(job.contours.first()->tool, -1);
        expectPoints(pointsOf(*job.contours.first()), square);
        EXPECT_TRUE(job.changed);
    }
}

TEST_F(PointerModesGuiStrokes, The1025thPointIsRefused) {
    Job& job = newJob();
    g_mouse_mode = 6;
    // Fills the buffer directly up to one short of the limit, with neighbours 10 apart in X and 1
    // in Y, as (0, 0) and (10, 1). The press then takes the last place and the motion finds none.
    for (int i = 0; i < 1023; ++i) {
        g_drawn_points[i] = {double(i % 2) * 10, double(i), 0};
    }
    g_draw_point_count = 1023;
    press(900, 450, 1);
    EXPECT_EQ(g_draw_point_count, 1024);
    motion(950, 480, GDK_BUTTON1_MASK);
    EXPECT_EQ(g_draw_point_count, 1024);
    motion(990, 490);
    ASSERT_EQ(job.polylines.count, 1u);
    EXPECT_EQ(job.polylines.first()->n_points, 1024);
}

// The machine's own system (0) and a value outside G54 to G59 have no work origin: Z 0.
TEST_F(PointerModesGuiStrokes, StrokeZIsTheDefaultWorkOriginsZ) {
    // Each system gets a Z of its own, so the stroke's Z tells which entry was read: 30 can come
    // only from entry 3. Entry 0 gets -99 below, so using it would show as -99 and not as the
    // expected 0.
    for (int i = 1; i <= 6; ++i) {
        prefs_->cnc_coordsys[i] = {0, 0, 10.0 * i};
    }
    prefs_->cnc_coordsys[0] = {0, 0, -99};
    struct Case {
        int system;
        double z;
    };
    for (const Case& c : {Case{3, 30}, Case{6, 60}, Case{0, 0}, Case{7, 0}, Case{-1, 0}}) {
        SCOPED_TRACE(c.system);
        newJob();
        g_mouse_mode = 6;
        // No case ends its stroke, so the point of the case before is dropped here and the press
        // writes index 0 again.
        g_draw_point_count = 0;
        prefs_->default_coordsys = c.system;
        press(100, 100, 1);
        ASSERT_EQ(g_draw_point_count, 1);
        EXPECT_DOUBLE_EQ(g_drawn_points[0].z, c.z);
    }
}
