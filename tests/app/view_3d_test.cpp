// The 3D view on a real GL context under Xvfb: opened through its menu action, its drawing area made
// once, the handlers of its toolbar and pointer, the projection read back from GL, and the frame read
// back pixel by pixel against the test's own projection arithmetic.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtk/gtkgl.h>

#include "app/actions.h"
#include "app/gl_work_area_canvas.h"
#include "app/layout_mode.h"
#include "app/view_3d.h"
#include "app/widget_image.h"
#include "app/widget_lookup.h"
#include "app/work_area_frame_state.h"
#include "app/work_area_view.h"
#include "dialogs/dialog_registry.h"
#include "jobs/job.h"
#include "program/action_context.h"
#include "program/dh_chain.h"
#include "tests/app/ortho_matrix.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/gui/main_loop.h"
#include "tests/support/gui/message_clicker.h"
#include "tests/support/gui/pixels.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// Twice as wide as high, so that the aspect of 2 shows up a mix-up of width and height.
constexpr int kViewAreaWidth = 800, kViewAreaHeight = 400;

struct Colour {
    int r, g, b;
};
constexpr Colour kViewHeadYellow{255, 255, 0}, kToolPointGreen{0, 255, 0}, kCrossX{128, 0, 0},
    kCrossY{0, 128, 0};

// GL's conversion to 8 bits may round either way.
bool nearColour(const testsupport::Rgb& a, const Colour& b) {
    return std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1;
}

// The colour within a pixel of (x, y): GL may put a point or line on either neighbour.
bool showsNear(GtkWidget* area, int x, int y, const Colour& colour) {
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            // A pixel that gives no reading is passed over; one match among the nine is enough.
            const std::optional<testsupport::Rgb> shown = testsupport::readPixel(area, x + dx, y + dy);
            if (shown && nearColour(*shown, colour)) {
                return true;
            }
        }
    }
    return false;
}

// GL answers for the context that is current at the call, so this is used after a frame has been
// drawn.
std::array<double, 16> modelViewMatrix() {
    std::array<double, 16> m{};
    glGetDoublev(GL_MODELVIEW_MATRIX, m.data());
    return m;
}

// The pixel of a table point in the plan view (no turn): scaled by the zoom about the centre c, then
// the box of the table's diagonal d across the area's height and d times its aspect across the width.
struct PlanView {
    point3d c;
    double d, zoom;

    std::array<int, 2> pixelOf(const point3d& p) const {
        // With the centre (50, 25), d 111.8 and zoom 2, the point (70, 35) gives 40 / 223.6 =
        // 0.179 across and 20 / 111.8 = 0.179 up, which is pixel (471, 164). The y is taken from
        // the height because GL counts upwards and the widget's rows count downwards.
        const double a = double(kViewAreaWidth) / kViewAreaHeight;
        const double x = zoom * (p.x - c.x) / (d * a), y = zoom * (p.y - c.y) / d;
        return {int(std::floor((x + 1) / 2 * kViewAreaWidth)),
                int(std::floor(kViewAreaHeight - (y + 1) / 2 * kViewAreaHeight))};
    }
};

// GdkEvent is a union, so the values go into the member that belongs to the type; a type other
// than motion is filled in as a button event. The remaining fields, the window among them, stay
// zero.
GdkEvent pointerEvent(GdkEventType type, double x, double y, guint state) {
    GdkEvent event{};
    event.type = type;
    if (type == GDK_MOTION_NOTIFY) {
        event.motion.x = x, event.motion.y = y, event.motion.state = state;
    } else {
        event.button.x = x, event.button.y = y, event.button.state = state;
    }
    return event;
}

}  // namespace

class View3DGui : public testsupport::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        // A fatal failure in the base class only leaves that function, so it is asked for here
        // before the preferences and widgets are used.
        if (HasFatalFailure()) {
            return;
        }
        prefs_->enable_mode_3d = true;
        prefs_->limit_min = {0, 0, 0};
        prefs_->limit_max = {100, 50, 0};
        g_table_extents = {0, 0, 0, 100, 50, 0};
        g_view_box = {0, 0, 0, 100, 50, 0};
        g_head_position = PathPoint{};
        // Far outside the 100 by 50 table, which keeps the head out of the frame until a test
        // moves it in.
        g_head_position.x = g_head_position.y = -10000;
        g_3d_zoom = 2;
        g_3d_interleave = 1;
        std::fill(std::begin(g_3d_rotation), std::end(g_3d_rotation), 0);
        previous_canvas_ = g_gl_canvas;
        g_gl_canvas = &g_work_area_canvas;
        actions_ = makeActionGroup(nullptr);
        connectActions(actions_);
    }

    void TearDown() override {
        // The dialog is hidden and not destroyed, so the next test may find it already built.
        if (g_view_3d_dialog) {
            gtk_widget_hide(g_view_3d_dialog);
        }
        // TearDown also runs after a SetUp that returned early, when there is no action group yet.
        if (actions_) {
            g_object_unref(actions_);
        }
        setCurrentJob(nullptr);
        setActiveDhChain(nullptr);
        g_gl_canvas = previous_canvas_;
        g_table_extents = g_view_box = ViewBox{};
    }

    void activate() { gtk_action_activate(gtk_action_group_get_action(actions_, "on__3d_view_activate")); }

    // The dialog through its menu action, its area at the test's size and realized.
    void openView() {
        activate();
        ASSERT_NE(g_view_3d_dialog, nullptr);
        // The area is made while the dialog is being shown, so the main loop has to run before its
        // size can be set.
        ASSERT_TRUE(testsupport::pumpUntil(
            [] { return g_3d_drawing_area && GTK_WIDGET_REALIZED(g_3d_drawing_area); }));
        gtk_widget_set_size_request(g_3d_drawing_area, kViewAreaWidth, kViewAreaHeight);
        // GTK does not shrink a window below what its children ask for, so a wish for 1 by 1
        // leaves the area at its requested size instead of stretching it to fill a larger window.
        gtk_window_resize(GTK_WINDOW(g_view_3d_dialog), 1, 1);
        ASSERT_TRUE(testsupport::showAndPaint(g_view_3d_dialog));
        // The new size arrives through the main loop, and the pixel arithmetic holds only for
        // exactly this size.
        ASSERT_TRUE(testsupport::pumpUntil([] {
            return g_3d_drawing_area->allocation.width == kViewAreaWidth &&
                   g_3d_drawing_area->allocation.height == kViewAreaHeight;
        }));
    }

    // One frame through the configure handler, finished on the X server.
    void drawFrame() {
        ASSERT_TRUE(on_zoom_3d_dwarea_configure_event(g_3d_drawing_area, nullptr, nullptr));
        // GL and the X server both work behind the calls. Waiting for the two of them makes sure
        // that pixels read next belong to this frame.
        glFinish();
        gdk_display_sync(gtk_widget_get_display(g_3d_drawing_area));
    }

    GtkWidget* toolButton(const char* name) { return lookup_widget(g_view_3d_dialog, name); }

    testsupport::ScopedLog log_;
    testsupport::ScopedPrefs prefs_;
    GlCanvas* previous_canvas_ = nullptr;
    GtkActionGroup* actions_ = nullptr;
};

TEST_F(View3DGui, WithoutThreeDModeTheMenuStopsAndBuildsNothing) {
    prefs_->enable_mode_3d = false;
    // An earlier test may have left a dialog behind, so the check is that the pointer does not
    // change, not that it is null.
    GtkWidget* const before = g_view_3d_dialog;
    testsupport::MessageClicker clicker;
    activate();
    EXPECT_EQ(clicker.presses(), 1);
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(lookup_widget(g_message_dialog, "info_label"))),
                 "Error: Z Axis / 3D Mode isn't enabled !");
    EXPECT_EQ(g_view_3d_dialog, before);
}

TEST_F(View3DGui, ShownAgainTheFrameKeepsItsOneArea) {
    openView();
    GtkWidget* const area = g_3d_drawing_area;
    GtkWidget* const dialog = g_view_3d_dialog;
    GtkWidget* frame = lookup_widget(g_view_3d_dialog, "_3d_frame");
    // A toplevel shown again keeps its children mapped; the frame hidden with it maps again.
    gtk_widget_hide(frame);
    gtk_widget_hide(g_view_3d_dialog);
    int maps = 0;
    // The plus turns the lambda into a plain function pointer, which G_CALLBACK can cast, and the
    // swapped connection hands it &maps as its first argument. The count shows that the frame
    // really mapped again; without that, finding one area would prove little.
    const gulong counter = g_signal_connect_swapped(frame, "map", G_CALLBACK(+[](int* n) { ++*n; }), &maps);
    gtk_widget_show(frame);
    activate();
    ASSERT_TRUE(testsupport::showAndPaint(g_view_3d_dialog));
    // The handler points to a local variable, while the frame lives on after the test.
    g_signal_handler_disconnect(frame, counter);
    EXPECT_EQ(maps, 1);
    EXPECT_EQ(g_view_3d_dialog, dialog);
    EXPECT_EQ(g_3d_drawing_area, area);
    GList* children = gtk_container_get_children(GTK_CONTAINER(frame));
    int areas = 0;
    for (GList* child = children; child; child = child->next) {
        areas += std::string(gtk_widget_get_name(GTK_WIDGET(child->data))) == "zoom_3d_dwarea";
    }
    // Only the list is freed; the children still belong to the frame.
    g_list_free(children);
    EXPECT_EQ(areas, 1);
    EXPECT_EQ(lookup_widget(g_view_3d_dialog, "zoom_3d_dwarea"), area);
}

TEST_F(View3DGui, ToolbarAndPointerTurnAndZoomTheView) {
    openView();
    const struct {
        const char* button;
        double rotation[3];
    } plans[] = {
        {"xz_view_button", {-90, 0, 0}},
        {"yz_view_button", {-90, -90, 0}},
        {"xy_view_button", {0, 0, 0}},
    };
    for (const auto& plan : plans) {
        // None of the plans contains a 7, so a button that left an angle unset would show.
        g_3d_rotation[0] = g_3d_rotation[1] = g_3d_rotation[2] = 7;
        g_signal_emit_by_name(toolButton(plan.button), "clicked");
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(g_3d_rotation[i], plan.rotation[i]) << plan.button << " " << i;
        }
    }

    // The angles follow the pointer within the area's own size.
    GtkWidget* drag_area = GTK_WIDGET(g_object_ref_sink(gtk_drawing_area_new()));
    // The area is in no window, so its size is written straight into it. The pointer at (200, 150)
    // is then its centre, and each angle is 180 + 360 / 2 = 360.
    drag_area->allocation = {0, 0, 400, 300};
    // A drag turns only the first two angles, so this 7 must still be there afterwards.
    g_3d_rotation[2] = 7;
    g_3d_last_pointer[0] = g_3d_last_pointer[1] = 0;
    // A move without button 1 is accepted by the handler but turns nothing: the angle stays at the
    // 0 left by the last plan.
    GdkEvent free_move = pointerEvent(GDK_MOTION_NOTIFY, 200, 150, 0);
    EXPECT_TRUE(on_zoom_3d_dwarea_pointer_event(drag_area, &free_move, nullptr));
    EXPECT_EQ(g_3d_rotation[0], 0);
    GdkEvent drag = pointerEvent(GDK_MOTION_NOTIFY, 200, 150, GDK_BUTTON1_MASK);
    EXPECT_TRUE(on_zoom_3d_dwarea_pointer_event(drag_area, &drag, nullptr));
    EXPECT_EQ(g_3d_rotation[0], 360);
    EXPECT_EQ(g_3d_rotation[1], 360);
    EXPECT_EQ(g_3d_rotation[2], 7);
    EXPECT_EQ(g_3d_last_pointer[0], 200);
    EXPECT_EQ(g_3d_last_pointer[1], 150);
    g_object_unref(drag_area);

    GdkEvent wheel{};
    wheel.type = GDK_SCROLL;
    wheel.scroll.direction = GDK_SCROLL_DOWN;
    // One notch down from the zoom of 2 gives 2 * 1.1 = 2.2.
    on_zoom_3d_dwarea_pointer_event(g_3d_drawing_area, &wheel, nullptr);
    EXPECT_NEAR(g_3d_zoom, 2.2, 1e-12);
    g_signal_emit_by_name(toolButton("reset_z_view_button"), "clicked");
    EXPECT_EQ(g_3d_zoom, 2);

    GtkWidget* spin = toolButton("interleave_spinbutton");
    for (const char* text : {"0", "-3", "4"}) {
        // The new text takes effect at once, without Enter: 0 and -3 both give a step of 1, and 4
        // gives 4.
        gtk_entry_set_text(GTK_ENTRY(spin), text);
        EXPECT_EQ(g_3d_interleave, std::max(1, std::atoi(text))) << text;
    }
}

TEST_F(View3DGui, ProjectionIsTheTableDiagonalBoxEvenBeforeTheWorkAreaReshaped) {
    openView();
    const double d = std::sqrt(3000.0 * 3000 + 2000 * 2000 + 200 * 200);
    // At an aspect of 2 the box is 2 * d to each side and d up and down. The zoom is also 2 here,
    // but the matrix read back is expected to hold the box alone.
    const std::array<double, 16> expected = testsupport::orthoMatrixOf(-2 * d, 2 * d, -d, d, -2 * d, 2 * d);
    EXPECT_NEAR(2 * d, 7222.2, 0.05);
    // Limits of the same size as the table: the second case leaves the table empty, so the same
    // matrix can then come only from them.
    prefs_->limit_max = {3000, 2000, 200};
    const struct {
        const char* name;
        ViewBox table;
        int layout;
    } cases[] = {
        {"table", {0, 0, 0, 3000, 2000, 200}, 1},
        {"minimal layout, never reshaped", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_table_extents = c.table;
        g_layout_mode = c.layout;
        drawFrame();
        g_layout_mode = 1;
        const std::array<double, 16> m = modelViewMatrix();
        // The tolerance grows with the expected entry, so an entry that should be zero must be
        // exactly zero.
        for (int i = 0; i < 16; ++i) {
            // GL may keep its matrices in single precision.
            EXPECT_NEAR(m[size_t(i)], expected[size_t(i)], 1e-6 * std::fabs(expected[size_t(i)])) << i;
        }
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(View3DGui, AreaUnderTwoPixelsIsLeftAlone) {
    openView();
    drawFrame();
    const std::array<double, 16> before = modelViewMatrix();
    // The table and limits change after the first frame, so any frame drawn below would leave a
    // different matrix; an unchanged one shows that the handler stopped before setting the
    // projection.
    prefs_->limit_max = {3000, 2000, 200};
    g_table_extents = {0, 0, 0, 3000, 2000, 200};
    for (const GtkAllocation size :
         {GtkAllocation{0, 0, 1, kViewAreaHeight}, GtkAllocation{0, 0, kViewAreaWidth, 1}}) {
        // The size is falsified only for the one call and put back before the matrix is compared.
        const GtkAllocation kept = g_3d_drawing_area->allocation;
        g_3d_drawing_area->allocation = size;
        EXPECT_FALSE(on_zoom_3d_dwarea_configure_event(g_3d_drawing_area, nullptr, nullptr));
        g_3d_drawing_area->allocation = kept;
        EXPECT_EQ(modelViewMatrix(), before);
    }
}

TEST_F(View3DGui, PlanViewShowsHeadToolPointAndCross) {
    openView();
    auto job = std::make_shared<Job>();
    for (double y : {10.0, 20.0, 30.0, 40.0}) {
        auto* line = new Polyline;
        line->appendPoint({10, y, 0});
        line->appendPoint({90, y + 5, 0});
        job->addPolyline(line, 1 + int(y) / 10, 0, 0, 0);
    }
    setCurrentJob(job);
    auto chain = std::make_shared<DhChain>();
    chain->rows.push_back(DhRow{{-30, 0, 0, 0, 1, 0}, kFixedRow});
    setActiveDhChain(chain);
    g_head_position.x = 70;
    g_head_position.y = 35;
    g_head_position.z = 0;
    drawFrame();
    ASSERT_TRUE(saveWidgetImage(g_3d_drawing_area, testsupport::artifactPath("view_3d.png").c_str()));

    // The job lies at Z 0, as the view box: the centre is the box's.
    const PlanView view{{50, 25, 0}, std::sqrt(100.0 * 100 + 50 * 50), 2};
    // The tool point is worked out with the program's own chain arithmetic, and the head's 70 and
    // 35 are then added to give its place on the table.
    const point3d tool = toolPointAt(*chain, g_head_position, 0);
    // The last two marks lie 12 from the centre (50, 25), one along each arm of the cross, so that
    // each arm is seen in its own colour away from where they meet.
    const point3d marks[] = {
        xyz(g_head_position), {tool.x + 70, tool.y + 35, tool.z}, {62, 25, 0}, {50, 37, 0}};
    const Colour colours[] = {kViewHeadYellow, kToolPointGreen, kCrossX, kCrossY};
    ASSERT_GT(std::fabs(tool.x) + std::fabs(tool.y), 5);  // apart from the head
    for (int i = 0; i < 4; ++i) {
        // The order of marks and colours must match, as one index serves both.
        const std::array<int, 2> p = view.pixelOf(marks[i]);
        EXPECT_TRUE(showsNear(g_3d_drawing_area, p[0], p[1], colours[i]))
            << i << ": " << p[0] << ", " << p[1];
    }
}
