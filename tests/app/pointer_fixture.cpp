/*
 * Drives the work area's pointer handling with synthetic GDK events aimed at table points, in a
 * window that is really shown and painted. SetUp resets the shared view, drag and drawing globals
 * and then paints, because send needs the g_view_box that painting fills to turn table points into
 * pixels. The single-event helpers fill in their event and pass it through send to the widget, and
 * drag chains three of them. pressAsTable instead calls the handler directly with table
 * coordinates.
 */
#include "tests/app/pointer_fixture.h"

#include "app/widget_image.h"
#include "app/widget_lookup.h"
#include "app/work_area_frame_state.h"
#include "app/work_area_pointer.h"
#include "app/work_area_view.h"
#include "tests/app/work_area_window.h"
#include "tests/support/gui/main_loop.h"

#include <GL/gl.h>

namespace testsupport {

void PointerTest::SetUp() {
    GuiTest::SetUp();
    // A fatal assertion in the base SetUp leaves only that function, so the failure has to be
    // checked here.
    if (HasFatalFailure()) {
        return;
    }
    prefs_->limit_min = {0, 0, 0};
    prefs_->limit_max = {1000, 500, 0};
    g_head_position = PathPoint{};
    g_mouse_mode = 0;
    g_drag_start = g_drag_end = point3d{};
    g_draw_point_count = 0;
    g_draw_anchor = -1;
    g_image_corner = -1;
    GtkWidget* viewport = nullptr;
    window_ = workAreaWindow(kAreaWidth, kAreaHeight, &viewport);
    // Named on the window but kept out of it, so that it takes no room from the area.
    statusbar_ = GTK_WIDGET(g_object_ref_sink(gtk_statusbar_new()));
    registerWidget(window_, statusbar_, "statusbar");
    // Zeroed first, so the box values asserted below can only come from this window's painting.
    g_view_window = g_view_box = ViewBox{};
    ASSERT_TRUE(showAndPaint(window_));
    ASSERT_NE(g_drawing_area, nullptr);
    ASSERT_EQ(g_drawing_area->allocation.width, kAreaWidth);
    ASSERT_EQ(g_drawing_area->allocation.height, kAreaHeight);
    // The table fitted to the area: X -4 to 1004, Y -132 to 632 (the draw tests' arithmetic).
    ASSERT_DOUBLE_EQ(g_view_box.minX, -4);
    ASSERT_DOUBLE_EQ(g_view_box.maxY, 632);
}

void PointerTest::TearDown() {
    // The selection refers to lines by pointer, so it is emptied before the job is let go.
    g_selection.clear();
    setCurrentJob(nullptr);
    g_drag_start = g_drag_end = point3d{};
    g_mouse_mode = 0;
    // SetUp may have stopped before creating the window or the status bar.
    if (window_) {
        gtk_widget_destroy(window_);
    }
    if (statusbar_) {
        gtk_widget_destroy(statusbar_);
        g_object_unref(statusbar_);
    }
    g_main_window = nullptr;
}

// Undoes the view's mapping for an unturned view: the box's centre, (500, 250), lands at half the
// area's width and height. The results go through pointers because each event struct keeps x and y
// in its own place.
void PointerTest::send(GdkEvent& event, double x, double y, double* ex, double* ey) {
    const ViewBox& b = g_view_box;
    *ex = (x - b.minX) / (b.maxX - b.minX) * kAreaWidth;
    *ey = kAreaHeight - (y - b.minY) / (b.maxY - b.minY) * kAreaHeight;
    // The window is borrowed without a reference, so this stack event must not go to
    // gdk_event_free.
    event.any.window = g_drawing_area->window;
    event.any.send_event = TRUE;
    gtk_widget_event(g_drawing_area, &event);
}

void PointerTest::press(double x, double y, guint button, guint state, GdkEventType type) {
    GdkEvent event{};
    event.type = type;
    event.button.button = button;
    event.button.state = state;
    send(event, x, y, &event.button.x, &event.button.y);
}

// The button field stays 0; the handler learns the button from the mask in state, which must still
// hold it.
void PointerTest::release(double x, double y, guint state) {
    GdkEvent event{};
    event.type = GDK_BUTTON_RELEASE;
    event.button.state = state;
    send(event, x, y, &event.button.x, &event.button.y);
}

void PointerTest::motion(double x, double y, guint state) {
    GdkEvent event{};
    event.type = GDK_MOTION_NOTIFY;
    event.motion.state = state;
    send(event, x, y, &event.motion.x, &event.motion.y);
}

void PointerTest::scroll(double x, double y, GdkScrollDirection direction, guint state) {
    GdkEvent event{};
    event.type = GDK_SCROLL;
    event.scroll.direction = direction;
    event.scroll.state = state;
    send(event, x, y, &event.scroll.x, &event.scroll.y);
}

void PointerTest::drag(double x0, double y0, double x1, double y1, guint state) {
    // GDK's state is the one before the event, so the press lacks the button 1 mask that motion
    // and release carry.
    press(x0, y0, 1, state);
    motion(x1, y1, state | GDK_BUTTON1_MASK);
    release(x1, y1, state | GDK_BUTTON1_MASK);
}

void PointerTest::pressAsTable(double x, double y, guint button) {
    GdkEvent event{};
    event.type = GDK_BUTTON_PRESS;
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    on_drawing_area_pointer_event(nullptr, &event, nullptr);
}

Job& PointerTest::newJob() {
    auto job = std::make_shared<Job>();
    setCurrentJob(job);
    return *job;
}

Polyline* PointerTest::addLine(Job& job, std::initializer_list<point3d> points, int tool) {
    auto* line = new Polyline(int(points.size()), points.begin());
    job.addPolyline(line, tool, 0, 0, 0);
    return line;
}

void PointerTest::saveFrame(const std::string& name) {
    // Repaints at once instead of waiting for the main loop, then waits for GL and the X server,
    // so that the saved image shows the current state and not an earlier frame.
    gdk_window_invalidate_rect(g_drawing_area->window, nullptr, FALSE);
    gdk_window_process_updates(g_drawing_area->window, FALSE);
    glFinish();
    gdk_display_sync(gtk_widget_get_display(g_drawing_area));
    EXPECT_TRUE(saveWidgetImage(g_drawing_area, artifactPath(name).c_str()));
}

std::vector<Polyline*> selectionLines() {
    std::vector<Polyline*> lines;
    g_selection.walk([&](Polyline* line) { lines.push_back(line); });
    return lines;
}

}  // namespace testsupport
