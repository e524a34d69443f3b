// The work-area frame drawn by its expose handler on a real GL context under Xvfb, read back pixel
// by pixel. The GL state leaves blending, smoothing and dithering off, so colours come back exact.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtk/gtkgl.h>

#include "app/grid_spacing.h"
#include "app/layout_mode.h"
#include "app/pointer_state.h"
#include "app/view_menu.h"
#include "app/widget_image.h"
#include "app/widget_lookup.h"
#include "app/work_area_expose.h"
#include "app/work_area_frame_state.h"
#include "app/work_area_view.h"
#include "dialogs/dialog_registry.h"
#include "jobs/job.h"
#include "jobs/raster_image.h"
#include "program/action_context.h"
#include "program/dh_chain.h"
#include "program/draw_canvas.h"
#include "remote/ctrl_server.h"
#include "tests/app/work_area_window.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/gui/main_loop.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kAreaWidth = 800, kAreaHeight = 600;
// The table 1000 x 500 fitted to 800 x 600: X gets the margin of 4 on both sides (1008 wide), Y is
// 1008 x 600 / 800 = 756 about the table's centre 250, plus the margin: -132 to 632.
constexpr double kViewMinX = -4, kViewMaxX = 1004, kViewMinY = -132, kViewMaxY = 632;
// The middle of the table and also of the view, since the margins are equal on opposite sides. A
// half turn about this point therefore maps the window onto itself.
constexpr double kViewCentreX = 500, kViewCentreY = 250;

// Channels run from 0 to 255 and are kept as int, so that the differences in the comparison can go
// negative before std::abs.
struct Rgb {
    int r, g, b;
    // GL's conversion to 8 bits may round either way.
    bool operator==(const Rgb& o) const {
        return std::abs(r - o.r) <= 1 && std::abs(g - o.g) <= 1 && std::abs(b - o.b) <= 1;
    }
};
// Expected values after GL has turned its colour fractions into bytes. Compare them only through
// Rgb's ==, which allows one step per channel.
constexpr Rgb kBlack{0, 0, 0}, kTableBlue{0, 0, 255}, kWorkAreaOrange{255, 153, 25}, kHeadYellow{191, 191, 0},
    kGridGrey{51, 51, 51}, kRubberBand{128, 128, 0}, kImageCorner{230, 0, 230}, kStrokeGreen{0, 255, 0},
    kSharedFirst{255, 0, 191}, kSharedSecond{128, 128, 191};

struct Pixel {
    int x, y;
};

// Table units to window pixels. Y is flipped because the view's Y grows upwards and pixel rows
// grow downwards: (0, 0) lands on pixel (3, 496), (1000, 500) on (796, 103) and the centre (500,
// 250) on (400, 300). The constants describe the table set in SetUp, so a test that changes the
// limits can't use this for its new view.
Pixel pixelOf(double x, double y) {
    return {int(std::floor((x - kViewMinX) / (kViewMaxX - kViewMinX) * kAreaWidth)),
            int(std::floor(kAreaHeight - (y - kViewMinY) / (kViewMaxY - kViewMinY) * kAreaHeight))};
}

// What the area shows, read once from the X server.
class Frame {
  public:
    // A failed read leaves pixels_ empty, which drawFrame reports through empty(). Otherwise the
    // pixels are stored row by row from the top, the order at() relies on for its index.
    explicit Frame(GtkWidget* widget) {
        GdkPixbuf* shot = gdk_pixbuf_get_from_drawable(nullptr, widget->window, nullptr, 0, 0, 0, 0,
                                                       kAreaWidth, kAreaHeight);
        if (!shot) {
            return;
        }
        const int channels = gdk_pixbuf_get_n_channels(shot), stride = gdk_pixbuf_get_rowstride(shot);
        const guchar* bytes = gdk_pixbuf_get_pixels(shot);
        for (int y = 0; y < kAreaHeight; ++y) {
            for (int x = 0; x < kAreaWidth; ++x) {
                // Rows are stepped by the stride because a pixbuf may pad them, and pixels by the
                // channel count because there may be an alpha byte, which is left out.
                const guchar* p = bytes + y * stride + x * channels;
                pixels_.push_back({p[0], p[1], p[2]});
            }
        }
        g_object_unref(shot);
    }
    bool empty() const { return pixels_.empty(); }
    // Points outside the window read as black, so the neighbourhood scans below need no clipping
    // at the borders.
    Rgb at(int x, int y) const {
        return x < 0 || y < 0 || x >= kAreaWidth || y >= kAreaHeight ? kBlack
                                                                     : pixels_[size_t(y * kAreaWidth + x)];
    }
    // The colour within a pixel of p (GL's rasterisation may put a line on either neighbour).
    bool showsNear(Pixel p, Rgb colour) const {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (at(p.x + dx, p.y + dy) == colour) {
                    return true;
                }
            }
        }
        return false;
    }
    bool shows(double x, double y, Rgb colour) const { return showsNear(pixelOf(x, y), colour); }
    // Nothing but black within two pixels of the point.
    bool blackAround(double x, double y) const {
        // Covers 5 x 5 pixels, about 6 table units each way. A sample point must therefore lie
        // more than 3 or 4 units from anything drawn, or the check fails on a neighbouring line.
        const Pixel p = pixelOf(x, y);
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                if (!(at(p.x + dx, p.y + dy) == kBlack)) {
                    return false;
                }
            }
        }
        return true;
    }

  private:
    std::vector<Rgb> pixels_;
};

// An event to hand straight to the handler. The count is the number of exposes still to follow, so
// 0 marks the last of a series. The window pointer is borrowed without a reference, so the widget
// must stay realized while the event is in use.
GdkEventExpose exposeEvent(GtkWidget* widget, int count) {
    GdkEventExpose event{};
    event.type = GDK_EXPOSE;
    event.window = widget->window;
    event.area = {0, 0, kAreaWidth, kAreaHeight};
    event.count = count;
    return event;
}

// The caller owns the line. Anything that keeps the raw pointer, as g_selection does, has to be
// emptied before the line goes.
std::unique_ptr<Polyline> lineThrough(std::initializer_list<point3d> points, int tool) {
    auto line = std::make_unique<Polyline>();
    for (const point3d& p : points) {
        line->appendPoint(p);
    }
    line->tool = tool;
    return line;
}

}  // namespace

class WorkAreaDrawGui : public testsupport::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the set-up would carry on without a usable session.
        if (HasFatalFailure()) {
            return;
        }
        // The view constants at the top are worked out from these limits; change them together.
        prefs_->limit_min = {0, 0, 0};
        prefs_->limit_max = {1000, 500, 0};
        // The head out of view, so that only what a case sets up shows.
        g_head_position = PathPoint{};
        g_head_position.x = g_head_position.y = -10000;
        window_ = testsupport::workAreaWindow(kAreaWidth, kAreaHeight, &viewport_);
        // Named on the window but kept out of it, so that it takes no room from the area.
        tcp_button_ = GTK_WIDGET(g_object_ref_sink(gtk_toggle_button_new_with_label("TCP")));
        registerWidget(window_, tcp_button_, "tcpcoord_togglebutton");
        // These are globals and outlive a test, so a view left by an earlier one is cleared before
        // the first paint.
        g_view_window = g_view_box = ViewBox{};
        g_work_area_visibility = GDK_VISIBILITY_UNOBSCURED;
        ASSERT_TRUE(testsupport::showAndPaint(window_));
        ASSERT_NE(g_drawing_area, nullptr);
        // Both pixelOf and Frame assume exactly this size; with another allocation each sampled
        // point would be off.
        ASSERT_EQ(g_drawing_area->allocation.width, kAreaWidth);
        ASSERT_EQ(g_drawing_area->allocation.height, kAreaHeight);
    }

    // Runs even when SetUp stopped half way, hence the null checks on the widgets. The globals are
    // put back so that one test's marks don't appear in the next one's frame.
    void TearDown() override {
        g_selection.clear();
        setCurrentJob(nullptr);
        setActiveDhChain(nullptr);
        g_drag_start = g_drag_end = point3d{};
        g_mouse_mode = 0;
        g_show_grid = false;
        g_show_tcp_coords = false;
        g_head_tool_oriented = g_head_tool_both_sides = false;
        g_head_tool_radius = 0;
        // The shared-area test publishes a server that is a local of its body, so the pointer must
        // not be carried into another test.
        g_command_server.store(nullptr);
        if (window_) {
            gtk_widget_destroy(window_);
        }
        if (tcp_button_) {
            // Destroying makes GTK drop its own ties to the button; the unref then gives back the
            // reference sunk in SetUp.
            gtk_widget_destroy(tcp_button_);
            g_object_unref(tcp_button_);
        }
        g_main_window = nullptr;
    }

    // One frame through the real expose, read back and saved as workarea_<name>.png.
    Frame drawFrame(const std::string& name) {
        g_work_area_reshape = true;
        gdk_window_invalidate_rect(g_drawing_area->window, nullptr, FALSE);
        // Runs the pending expose at once instead of waiting for the main loop, so the handler has
        // returned before the read-back starts.
        gdk_window_process_updates(g_drawing_area->window, FALSE);
        // Drawing is queued in two places: glFinish waits for the GL commands and the display sync
        // for the X requests. Without them the read could catch an unfinished frame.
        glFinish();
        gdk_display_sync(gtk_widget_get_display(g_drawing_area));
        EXPECT_TRUE(
            saveWidgetImage(g_drawing_area, testsupport::artifactPath("workarea_" + name + ".png").c_str()));
        Frame frame(g_drawing_area);
        EXPECT_FALSE(frame.empty());
        return frame;
    }

    testsupport::ScopedLog log_;
    testsupport::ScopedPrefs prefs_;
    GtkWidget* window_ = nullptr;
    GtkWidget* viewport_ = nullptr;
    GtkWidget* tcp_button_ = nullptr;
};

TEST_F(WorkAreaDrawGui, TableOutlineAloneOnBlack) {
    const Frame frame = drawFrame("table");
    EXPECT_FALSE(g_gl_state_pending);
    const Pixel low = pixelOf(0, 0), high = pixelOf(1000, 500);
    // Ten samples a side, at 5 %, 15 % and so on up to 95 %, which keeps them off the corners
    // where two sides meet.
    for (double t = 0.05; t < 1; t += 0.1) {
        EXPECT_TRUE(frame.shows(1000 * t, 0, kTableBlue)) << t;
        EXPECT_TRUE(frame.shows(1000 * t, 500, kTableBlue)) << t;
        EXPECT_TRUE(frame.shows(0, 500 * t, kTableBlue)) << t;
        EXPECT_TRUE(frame.shows(1000, 500 * t, kTableBlue)) << t;
    }
    // The samples prove the outline is there; this scan of the whole window proves nothing else
    // is. A pixel that isn't black counts unless it is blue and within one pixel of a side.
    int strays = 0;
    for (int y = 0; y < kAreaHeight; ++y) {
        for (int x = 0; x < kAreaWidth; ++x) {
            const bool onColumn =
                (std::abs(x - low.x) <= 1 || std::abs(x - high.x) <= 1) && y >= high.y - 1 && y <= low.y + 1;
            const bool onRow =
                (std::abs(y - low.y) <= 1 || std::abs(y - high.y) <= 1) && x >= low.x - 1 && x <= high.x + 1;
            const Rgb shown = frame.at(x, y);
            strays += !(shown == kBlack) && !((onColumn || onRow) && shown == kTableBlue);
        }
    }
    EXPECT_EQ(strays, 0);
}

TEST_F(WorkAreaDrawGui, RotatedViewMirrorsTheFrameAboutTheBoxCentre) {
    prefs_->workarea_enabled[0] = true;
    prefs_->workarea_ll[0] = {100, 100, 0};
    prefs_->workarea_ur[0] = {300, 200, 0};
    const Frame plain = drawFrame("work_area");
    EXPECT_TRUE(plain.shows(200, 100, kWorkAreaOrange));
    EXPECT_TRUE(plain.shows(100, 150, kWorkAreaOrange));
    EXPECT_TRUE(plain.blackAround(800, 350));

    prefs_->rotate_view = true;
    const Frame turned = drawFrame("rotate_view");
    // Mirrored about (500, 250), the point (200, 100) on the area's lower edge goes to (800, 400).
    EXPECT_TRUE(turned.shows(2 * kViewCentreX - 200, 2 * kViewCentreY - 100, kWorkAreaOrange));
    EXPECT_TRUE(turned.blackAround(200, 100));
    int unmatched = 0;
    for (int y = 0; y < kAreaHeight; ++y) {
        for (int x = 0; x < kAreaWidth; ++x) {
            const Rgb shown = plain.at(x, y);
            if (!(shown == kBlack)) {
                // The view's centre is the window's centre, so the half turn takes pixel (x, y) to
                // (799 - x, 599 - y). A neighbour will do, because a line on a pixel boundary may
                // round to the other side once turned.
                unmatched += !turned.showsNear({kAreaWidth - 1 - x, kAreaHeight - 1 - y}, shown);
            }
        }
    }
    EXPECT_EQ(unmatched, 0);
}

TEST_F(WorkAreaDrawGui, SharedAreasWithACrossAtTheOtherHeadOnly) {
    // Declared in the test body so that it outlives the frame, which reads it through
    // g_command_server.
    CtrlServer server(0, "127.0.0.1");
    point3d low{100, 100, 0}, high{400, 400, 0};
    ASSERT_TRUE(server.allocateSharedWorkingArea(0, 1, {200, 200, 0}, low, high));
    low = {600, 100, 0};
    high = {900, 400, 0};
    ASSERT_TRUE(server.allocateSharedWorkingArea(1, 2, {700, 300, 0}, low, high));
    auto border = std::make_shared<Polyline>();
    border->appendPoint({650, 200, 0});
    border->appendPoint({850, 200, 0});
    server.defineSharedWorkingAreaBorder(1, border);
    g_command_server.store(&server);
    prefs_->shared_wa_id = 0;
    const Frame frame = drawFrame("shared_areas");
    EXPECT_TRUE(frame.shows(100, 300, kSharedFirst));
    EXPECT_TRUE(frame.shows(900, 300, kSharedSecond));
    // The cross is sampled on its arms, 4 units above and to the right of (700, 300). The same
    // spot above (200, 200) must stay black, because that area has this head's own id, 0.
    EXPECT_TRUE(frame.shows(700, 300 + 4, kSharedSecond));
    EXPECT_TRUE(frame.shows(700 + 4, 300, kSharedSecond));
    EXPECT_TRUE(frame.blackAround(200, 200 + 4));
    EXPECT_FALSE(frame.blackAround(750, 200));  // the border the other head sent
    // Inside the second area but 50 units off the border and the cross, so the area is drawn as an
    // outline without a fill.
    EXPECT_TRUE(frame.blackAround(750, 250));
}

// With both sides on, the mark reaches 14 units along X and 7 along Y from the head. With one side
// it ends at -7 instead of -14. A turn of 90 degrees takes (14, 0) to (0, 14) and (0, 7) to (-7,
// 0), which gives the points (500, 264) and (493, 250).
TEST_F(WorkAreaDrawGui, HeadMarkFollowsTheToolFlagsAndTurnsWithC) {
    const struct {
        const char* name;
        bool oriented, both_sides;
        double c_degrees, radius;
        std::vector<point3d> marked, clear;
    } cases[] = {
        {"head_both_sides",
         true,
         true,
         0,
         0,
         {{514, 250}, {486, 250}, {500, 257}, {500, 243}},
         {{522, 250}, {478, 250}, {500, 262}}},
        {"head_one_side", true, false, 0, 0, {{514, 250}, {493, 250}}, {{486, 250}, {522, 250}}},
        {"head_turned", true, true, 90, 0, {{500, 264}, {500, 236}, {493, 250}}, {{514, 250}, {486, 250}}},
        {"head_circle", false, false, 0, 50, {{550, 250}, {500, 300}, {450, 250}, {500, 200}}, {{525, 250}}},
        {"head_no_tool",
         false,
         false,
         0,
         0,
         {{506, 250}, {494, 250}, {500, 256}},
         {{514, 250}, {486, 250}, {500, 264}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_head_position.x = 500;
        g_head_position.y = 250;
        // The table lists degrees for reading; the head position holds C in radians.
        g_head_position.c = c.c_degrees * M_PI / 180;
        g_head_tool_oriented = c.oriented;
        g_head_tool_both_sides = c.both_sides;
        g_head_tool_radius = c.radius;
        const Frame frame = drawFrame(c.name);
        for (const point3d& p : c.marked) {
            EXPECT_TRUE(frame.shows(p.x, p.y, kHeadYellow)) << p.x << ", " << p.y;
        }
        // These points tell the shapes apart: (525, 250) lies half way along the radius of 50, so
        // it is black only if the circle isn't filled.
        for (const point3d& p : c.clear) {
            EXPECT_TRUE(frame.blackAround(p.x, p.y)) << p.x << ", " << p.y;
        }
    }
}

TEST_F(WorkAreaDrawGui, GridLinesAreGreyAtTheirSpacing) {
    g_show_grid = true;
    const Frame frame = drawFrame("grid");
    // The table's 1000 x 500 in view: spacing 100, lines from 100 on.
    for (double x : {100, 300, 900}) {
        EXPECT_TRUE(frame.shows(x, 250 + 50, kGridGrey)) << x;
    }
    for (double y : {100, 400}) {
        // X = 50 lies between the table's edge and the first upright line at 100, so only a
        // horizontal line can make this point grey.
        EXPECT_TRUE(frame.shows(50, y, kGridGrey)) << y;
    }
    EXPECT_TRUE(frame.blackAround(150, 150));
}

TEST(WorkAreaGridSpacing, DoublesUntilFiftyLinesOrFewer) {
    // 6000 wide at spacing 100 would need 60 columns, so it goes to 200 and 30. With units of 25.4
    // the spacing is 4 x 25.4 = 101.6, and 4000 / 101.6 = 39.4 is cut to 39. Negative, infinite
    // and NaN sizes give no lines at all.
    const struct {
        double width, height, units, spacing;
        int columns, rows;
    } cases[] = {
        {4000, 1000, 1, 100, 40, 10},     {6000, 1000, 1, 200, 30, 5}, {1000, 6000, 1, 200, 5, 30},
        {4000, 1000, 25.4, 101.6, 39, 9}, {100, 100, 1, 100, 1, 1},    {-10, 10, 1, 100, 0, 0},
        {INFINITY, 10, 1, 100, 0, 0},     {NAN, 10, 1, 100, 0, 0},     {1e300, 1, 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const GridSpacing grid = gridSpacing(c.width, c.height, c.units);
        // Spacing 0 is this table's mark for a size too large to list an exact result; the call
        // just has to return with a bounded count.
        if (c.spacing == 0) {
            EXPECT_LE(grid.columns, 50);
            continue;
        }
        EXPECT_DOUBLE_EQ(grid.spacing, c.spacing);
        EXPECT_EQ(grid.columns, c.columns);
        EXPECT_EQ(grid.rows, c.rows);
    }
}

TEST_F(WorkAreaDrawGui, SelectionRubberBandImageCornersAndStroke) {
    std::vector<std::unique_ptr<Polyline>> owned;  // the selection owns nothing
    for (double y : {100.0, 200.0, 300.0}) {
        owned.push_back(lineThrough({{200, y, 0}, {800, y, 0}}, 1));
        g_selection.append(owned.back().get());
    }
    // The cursor is put on the middle line so that the check after the frame can show that drawing
    // leaves it where it was.
    g_selection.setCursor(1);
    const DrawColour tool = headToolColour(1);
    // The tool colour comes as fractions from 0 to 1 and is scaled to bytes, so the expectation
    // follows whatever headToolColour returns.
    const Rgb selected{int(std::lround(tool.red * 255)), int(std::lround(tool.green * 255)),
                       int(std::lround(tool.blue * 255))};
    Frame frame = drawFrame("selection");
    for (double y : {100.0, 200.0, 300.0}) {
        EXPECT_TRUE(frame.shows(500, y, selected)) << y;
    }
    EXPECT_EQ(g_selection.cursorIndex(), 1u);
    // Emptied while the lines in owned still exist, and so that they don't show in the next
    // frames.
    g_selection.clear();

    // A drag that hasn't moved has equal ends and must leave no dot behind.
    g_drag_start = g_drag_end = {300, 100, 0};
    frame = drawFrame("rubber_band_equal");
    EXPECT_TRUE(frame.blackAround(300, 100));
    g_drag_end = {700, 400, 0};
    frame = drawFrame("rubber_band");
    // The middles of the four sides of the rectangle spanned by the two drag ends.
    for (const point3d& p : std::vector<point3d>{{300, 250}, {700, 250}, {500, 100}, {500, 400}}) {
        EXPECT_TRUE(frame.shows(p.x, p.y, kRubberBand)) << p.x << ", " << p.y;
    }
    g_drag_start = g_drag_end = point3d{};

    RasterImage image;
    g_engrave_image = &image;
    const point3d corners[] = {{200, 100, 0}, {200, 400, 0}, {800, 400, 0}, {800, 100, 0}};
    std::copy(std::begin(corners), std::end(corners), g_image_frame_corners);
    g_mouse_mode = 5;
    frame = drawFrame("image_corners");
    // The image is a local of this test, so the global is cleared as soon as the frame is done.
    g_engrave_image = nullptr;
    for (const point3d& p : corners) {
        EXPECT_TRUE(frame.shows(p.x, p.y, kImageCorner)) << p.x << ", " << p.y;
    }
    // Half way between the last corner (800, 100) and the first (200, 100), so grey here means the
    // frame is closed.
    EXPECT_TRUE(frame.shows(500, 100, {128, 128, 128}));

    g_mouse_mode = 6;
    g_drawn_points[0] = {100, 450, 0};
    g_drawn_points[1] = {900, 450, 0};
    g_draw_point_count = 2;
    frame = drawFrame("stroke");
    EXPECT_TRUE(frame.shows(500, 450, kStrokeGreen));
}

TEST_F(WorkAreaDrawGui, ToolPointButtonFollowsJobAndChain) {
    setActiveDhChain(std::make_shared<DhChain>());
    g_head_position.x = 500;
    g_head_position.y = 250;
    // The button and the flag are both switched on first, so that finding them off after the frame
    // shows the handler did it.
    gtk_widget_show(tcp_button_);
    g_show_tcp_coords = true;
    Frame frame = drawFrame("tcp_without_job");
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(tcp_button_));
    EXPECT_FALSE(g_show_tcp_coords);
    EXPECT_FALSE(frame.shows(506, 250, kStrokeGreen));

    setCurrentJob(std::make_shared<Job>());
    frame = drawFrame("tcp_with_job");
    EXPECT_TRUE(GTK_WIDGET_VISIBLE(tcp_button_));
    // The result is added to the head's (500, 250) to get a place on the table; the mark is then
    // sampled 6 units out along each axis.
    const point3d tip = toolPointAt(*activeDhChain(), g_head_position, 0);
    EXPECT_TRUE(frame.shows(500 + tip.x + 6, 250 + tip.y, kStrokeGreen));
    EXPECT_TRUE(frame.shows(500 + tip.x, 250 + tip.y + 6, kStrokeGreen));
}

TEST_F(WorkAreaDrawGui, FurtherExposesAndTheMinimalLayoutDrawNothing) {
    drawFrame("before_skips");
    const GdkEventExpose more = exposeEvent(g_drawing_area, 1);
    // The smaller table makes a wrongly drawn frame visible. Fitted with the same margin, its
    // right edge would be at 504 / 508 x 800, column 793, while the old edge is at 796, too far
    // apart for showsNear to confuse them.
    prefs_->limit_max = {500, 250, 0};
    g_work_area_reshape = true;
    // The event is a const object, so the handler must not write through the cast pointer. TRUE
    // tells GTK the expose has been dealt with, though nothing was drawn.
    EXPECT_TRUE(on_drawing_area_expose_event(g_drawing_area, const_cast<GdkEventExpose*>(&more), nullptr));
    Frame frame(g_drawing_area);
    EXPECT_TRUE(frame.shows(1000, 250, kTableBlue));

    const GdkEventExpose last = exposeEvent(g_drawing_area, 0);
    // With count 0 the earlier skip no longer applies, so the FALSE comes from the layout mode.
    // The mode is set back here because TearDown doesn't do it.
    g_layout_mode = 0;
    EXPECT_FALSE(on_drawing_area_expose_event(g_drawing_area, const_cast<GdkEventExpose*>(&last), nullptr));
    g_layout_mode = 1;
    // Neither skipped call used up the reshape request, so it is still there for the next frame
    // that is drawn.
    EXPECT_TRUE(g_work_area_reshape);
}
