// The work area on a real GL context under Xvfb: the drawing area the viewport's map makes, the
// projection on the model-view matrix, what the canvas draws and what it must not, textures, and bad
// limits and sizes.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtk/gtkgl.h>

#include "app/gl_work_area_canvas.h"
#include "app/view_math.h"
#include "app/view_projection.h"
#include "app/widget_image.h"
#include "app/widget_lookup.h"
#include "app/work_area_view.h"
#include "tests/app/ortho_matrix.h"
#include "tests/app/work_area_window.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/gui/main_loop.h"
#include "tests/support/gui/pixels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// The tests show a real window holding the viewport, set the view again from the start state and
// then read back what GL, the rulers or the screen hold. Control mostly runs from
// reshapeFromStart, which fills g_view_box, through drawFrame, which puts a frame on the screen,
// to showsNear or shownBytes, which read the pixels. They share the program's globals for the
// drawing area, the canvas and the view. pixelOf reads g_view_box, so a reshape has to come before
// it, and GL calls need the work area's context to be current.
constexpr int kViewportSize = 200;
// Ruler ranges are in points, 72 to the inch, whatever metric the ruler shows: 1004 mm is 1004 *
// 72 / 25.4, about 2845.98 points.
constexpr double kInch = 25.4, kPointsPerMm = 72 / 25.4;
// GL keeps its matrices in single precision.
constexpr double kGlPrecision = 1e-6;
// The table's outline, one strip.
constexpr point3d kOutline[] = {{0, 0, 0}, {1000, 0, 0}, {1000, 500, 0}, {0, 500, 0}, {0, 0, 0}};

// Copies the widget's pixels off the screen as tightly packed rows, so that two shots can be
// compared with ==. An empty result means that the shot failed, and a caller has to rule that out
// before it compares.
std::vector<guchar> shownBytes(GtkWidget* widget) {
    const int width = widget->allocation.width, height = widget->allocation.height;
    // With no destination given, GDK makes a new pixbuf, which this function owns and has to
    // unref.
    GdkPixbuf* shot =
        gdk_pixbuf_get_from_drawable(nullptr, widget->window, nullptr, 0, 0, 0, 0, width, height);
    std::vector<guchar> bytes;
    if (!shot) {
        return bytes;
    }
    const guchar* pixels = gdk_pixbuf_get_pixels(shot);
    const int row = width * gdk_pixbuf_get_n_channels(shot);
    for (int y = 0; y < height; ++y) {
        // A pixbuf row may be padded up to its rowstride. Only the pixel bytes are copied, since
        // the padding has no defined content and the last row may end without it.
        bytes.insert(bytes.end(), pixels + y * gdk_pixbuf_get_rowstride(shot),
                     pixels + y * gdk_pixbuf_get_rowstride(shot) + row);
    }
    g_object_unref(shot);
    return bytes;
}

}  // namespace

// A window as the main window holds the work area: the viewport between its two rulers.
class WorkAreaGlGui : public testsupport::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before any widget is made.
        if (HasFatalFailure()) {
            return;
        }
        // The table is 1000 by 500 with no height. The view box numbers expected in the tests
        // follow from these limits.
        prefs_->limit_min = {0, 0, 0};
        prefs_->limit_max = {1000, 500, 0};
        window_ = testsupport::workAreaWindow(kViewportSize, kViewportSize, &viewport_);
        ASSERT_TRUE(testsupport::showAndPaint(window_));
        // Nothing here creates the area itself: it has to exist once the window has been shown.
        ASSERT_NE(g_drawing_area, nullptr);
    }

    void TearDown() override {
        // The window is still null when SetUp stopped early.
        if (window_) {
            gtk_widget_destroy(window_);
        }
        // The global pointed at the window just destroyed and would dangle into the next test.
        g_main_window = nullptr;
    }

    // What the first expose does before it draws, at once, from the view state at start: whatever
    // covers the window now, the view is set.
    static void reshapeFromStart() {
        g_view_window = g_view_box = ViewBox{};
        g_work_area_visibility = GDK_VISIBILITY_UNOBSCURED;
        // GL calls act on the current context, so this has to come before the state and the
        // projection are set.
        ASSERT_TRUE(makeWorkAreaCurrent());
        initGlState();
        reshapeWorkArea();
    }

    // One frame: the table outline in blue, then whatever else, swapped onto the screen.
    static void drawFrame(const std::function<void()>& more = [] {}) {
        GdkGLDrawable* drawable = makeWorkAreaCurrent();
        ASSERT_TRUE(drawable);
        // After a swap the back buffer's content is undefined, so each frame starts from a clear.
        glClear(GL_COLOR_BUFFER_BIT);
        // Colour and width are set for every frame because the canvas may still hold what an
        // earlier callback left, such as red.
        g_gl_canvas->setColour(0, 0, 1, 1);
        g_gl_canvas->setLineWidth(1);
        g_gl_canvas->lineStrip(5, kOutline);
        // Runs after the outline and before the swap, so its drawing lands in the same frame and
        // on top of the outline.
        more();
        gdk_gl_drawable_swap_buffers(drawable);
        // Waits for GL and then for the X server, so that a pixel read straight afterwards finds
        // this frame.
        glFinish();
        gdk_display_sync(gtk_widget_get_display(g_drawing_area));
    }

    // The pixel of the area where the table point lies, as the view box maps it.
    static std::pair<int, int> pixelOf(double x, double y) {
        const GtkAllocation& area = g_drawing_area->allocation;
        const ViewBox& v = g_view_box;
        // Scales the point's share of the view box to the area and turns Y over, since the table's
        // Y goes up and the window's goes down. In a 200 by 200 area with X from -4 to 1004 and Y
        // from -258 to 758, the point (500, 0) gives 504 / 1008 * 200 = 100 and 200 - 258 / 1016 *
        // 200 = 149.2, so pixel (100, 149).
        return {int(std::floor((x - v.minX) / (v.maxX - v.minX) * area.width)),
                int(std::floor(area.height - (y - v.minY) / (v.maxY - v.minY) * area.height))};
    }

    // The colour at the pixel or one of its neighbours within the area.
    static bool showsNear(std::pair<int, int> pixel, int r, int g, int b) {
        const GtkAllocation& area = g_drawing_area->allocation;
        // The one-pixel margin absorbs rounding between pixelOf and GL's rasteriser. The bounds
        // are clamped, so a pixel in column 0 has only columns 0 and 1 looked at. One exact match
        // is enough.
        for (int y = std::max(pixel.second - 1, 0); y <= std::min(pixel.second + 1, area.height - 1); ++y) {
            for (int x = std::max(pixel.first - 1, 0); x <= std::min(pixel.first + 1, area.width - 1); ++x) {
                const auto shown = testsupport::readPixel(g_drawing_area, x, y);
                if (shown && shown->r == r && shown->g == g && shown->b == b) {
                    return true;
                }
            }
        }
        return false;
    }

    // Constructed before SetUp runs, so messages logged while the window is first shown are in its
    // text too.
    testsupport::ScopedLog log_;
    testsupport::ScopedPrefs prefs_;
    GtkWidget* window_ = nullptr;
    // Belongs to window_ and is destroyed along with it.
    GtkWidget* viewport_ = nullptr;
};

TEST_F(WorkAreaGlGui, MapMakesOneGlAreaThatStaysWhenShownAgain) {
    GtkWidget* area = g_drawing_area;
    EXPECT_EQ(area->parent, viewport_);
    EXPECT_STREQ(gtk_widget_get_name(area), "drawing_area");
    EXPECT_EQ(lookup_widget(window_, "drawing_area"), area);
    EXPECT_TRUE(gtk_widget_is_gl_capable(area));
    EXPECT_EQ(g_main_window, window_);
    EXPECT_EQ(g_gl_canvas, &g_work_area_canvas);
    EXPECT_EQ(log_.text().find("ERROR - Detected GDK error"), std::string::npos);

    // Hiding and showing maps the viewport a second time, which must neither add a second area nor
    // replace the first.
    gtk_widget_hide(viewport_);
    ASSERT_FALSE(GTK_WIDGET_MAPPED(viewport_));
    gtk_widget_show(viewport_);
    ASSERT_TRUE(testsupport::pumpUntil([this] { return GTK_WIDGET_MAPPED(viewport_); }));
    GList* children = gtk_container_get_children(GTK_CONTAINER(viewport_));
    EXPECT_EQ(g_list_length(children), 1u);
    // The list is null when there are no children, and the failed count above does not stop the
    // test.
    EXPECT_EQ(children ? children->data : nullptr, area);
    g_list_free(children);
    EXPECT_EQ(g_drawing_area, area);
}

TEST_F(WorkAreaGlGui, ProjectionIsTheViewBoxOnTheModelViewAndTheRulers) {
    // The two cases differ in units and in rotate_view. Rotation swaps the ends of both rulers,
    // while the view box and the matrix expected below are the same for both.
    const struct {
        double length_units;
        bool rotate_view;
        GtkMetricType metric;
        double hLower, hUpper, vLower, vUpper;
    } cases[] = {
        {kInch, false, GTK_INCHES, -4, 1004, 758, -258},
        {1, true, GTK_CENTIMETERS, 1004, -4, -258, 758},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length_units);
        prefs_->length_units = c.length_units;
        prefs_->rotate_view = c.rotate_view;
        reshapeFromStart();
        // The square area shows the whole table, with the margin on X.
        const ViewBox& v = g_view_box;
        // The numbers below hold for a square area only, so another shape stops the test here.
        ASSERT_EQ(g_drawing_area->allocation.width, g_drawing_area->allocation.height);
        EXPECT_DOUBLE_EQ(v.minX, -4);
        EXPECT_DOUBLE_EQ(v.maxY, 758);

        std::array<double, 16> model_view{};
        glGetDoublev(GL_MODELVIEW_MATRIX, model_view.data());
        // The projection is looked for on the model-view matrix, and both arrays list the 16
        // elements in the same order.
        const auto expected = testsupport::orthoMatrixOf(-4, 1004, -258, 758, 250 + 100, -(100 + 250));
        for (int i = 0; i < 16; ++i) {
            EXPECT_NEAR(model_view[i], expected[i], kGlPrecision) << "element " << i;
        }
        const ViewBox& bounds = g_work_area_canvas.bounds();
        // The canvas's bounds reach 250 beyond the view on X: -4 - 250 = -254. The upper Z is 100
        // + 250 = 350.
        EXPECT_DOUBLE_EQ(bounds.minX, -254);
        EXPECT_DOUBLE_EQ(bounds.maxZ, 350);

        const std::pair<const char*, std::pair<double, double>> rulers[] = {
            {"main_hruler", {c.hLower, c.hUpper}}, {"main_vruler", {c.vLower, c.vUpper}}};
        for (const auto& [name, range] : rulers) {
            GtkRuler* ruler = GTK_RULER(lookup_widget(window_, name));
            gdouble lower, upper, position, max_size;
            // GTK fills in all four values, but only the two ends of the range are compared.
            gtk_ruler_get_range(ruler, &lower, &upper, &position, &max_size);
            EXPECT_EQ(gtk_ruler_get_metric(ruler), c.metric);
            EXPECT_NEAR(lower, range.first * kPointsPerMm, 1e-9) << name;
            EXPECT_NEAR(upper, range.second * kPointsPerMm, 1e-9) << name;
        }
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(WorkAreaGlGui, CanvasDrawsWhereTheViewPutsTheTable) {
    reshapeFromStart();
    drawFrame();
    EXPECT_TRUE(showsNear(pixelOf(500, 0), 0, 0, 255));
    EXPECT_TRUE(showsNear(pixelOf(500, 500), 0, 0, 255));
    EXPECT_TRUE(showsNear(pixelOf(0, 250), 0, 0, 255));
    // The middle of the table is about 50 rows from the nearest outline, so the neighbour margin
    // cannot reach a line and the clear colour has to show.
    EXPECT_TRUE(showsNear(pixelOf(500, 250), 0, 0, 0));
    EXPECT_TRUE(saveWidgetImage(g_drawing_area, testsupport::artifactPath("work_area_view.png").c_str()));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(WorkAreaGlGui, NothingReachesTheFrameWhileDrawingIsOffOrFromNoPoints) {
    reshapeFromStart();
    drawFrame();
    const std::vector<guchar> outline_only = shownBytes(g_drawing_area);
    ASSERT_FALSE(outline_only.empty());

    // Red occurs nowhere in the reference frame, so anything that leaks through changes the bytes.
    const unsigned char red_pixel[] = {255, 0, 0, 255};
    const unsigned texture = g_gl_canvas->uploadTexture(red_pixel, 1, 1, true);
    ASSERT_NE(texture, 0u);
    // Taken as pairs, these points are the table's two diagonals; as a strip they add the top edge
    // between them.
    const point3d cross[] = {{0, 0, 0}, {1000, 500, 0}, {0, 500, 0}, {1000, 0, 0}};
    const struct {
        const char* name;
        std::function<void()> draw;
    } cases[] = {
        {"drawing off",
         [&] {
             g_gl_canvas->setDrawingEnabled(false);
             g_gl_canvas->setColour(1, 0, 0, 1);
             g_gl_canvas->lineStrip(4, cross);
             g_gl_canvas->linePairs(4, cross);
             g_gl_canvas->setPointSize(5);
             g_gl_canvas->drawPoints(4, cross);
             g_gl_canvas->drawTexture(texture, cross);
             // The switch outlasts the callback. Left off, it would also suppress the outline of
             // the next case's frame.
             g_gl_canvas->setDrawingEnabled(true);
             g_gl_canvas->setPointSize(1);
         }},
        {"no points",
         [&] {
             g_gl_canvas->setColour(1, 0, 0, 1);
             // The pointer is valid and only the count is 0, so the count alone has to stop the
             // drawing.
             g_gl_canvas->lineStrip(0, cross);
             g_gl_canvas->linePairs(0, cross);
             g_gl_canvas->drawPoints(0, cross);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        drawFrame(c.draw);
        EXPECT_TRUE(g_gl_canvas->drawingEnabled());
        // The whole area is compared byte for byte, so a single changed pixel fails the case.
        EXPECT_TRUE(shownBytes(g_drawing_area) == outline_only);
    }
    g_gl_canvas->deleteTexture(texture);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(WorkAreaGlGui, TextureShowsOverItsCornersAndGoesWithoutGlErrors) {
    reshapeFromStart();
    // Top row green, bottom row white, so the image's top must land at corners 0 and 3.
    const std::vector<unsigned char> rgba = {0,   255, 0,   255, 0,   255, 0,   255,
                                             255, 255, 255, 255, 255, 255, 255, 255};
    // A row here is 6 bytes, not a multiple of 4. Under GL's default unpack alignment the second
    // row would be read from byte 8 instead of byte 6, which would spoil the white row.
    const std::vector<unsigned char> rgb = {0, 255, 0, 0, 255, 0, 255, 255, 255, 255, 255, 255};
    // The corners run from top left down to bottom left, then to bottom right and up to top right.
    const point3d corners[] = {{200, 400, 0}, {200, 100, 0}, {800, 100, 0}, {800, 400, 0}};
    const struct {
        bool rgba;
        const std::vector<unsigned char>& pixels;
    } cases[] = {{true, rgba}, {false, rgb}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rgba);
        ASSERT_TRUE(makeWorkAreaCurrent());
        const unsigned texture = g_gl_canvas->uploadTexture(c.pixels.data(), 2, 2, c.rgba);
        ASSERT_NE(texture, 0u);
        drawFrame([&] { g_gl_canvas->drawTexture(texture, corners); });
        // The quad spans Y 100 to 400, so 325 and 175 are the middles of its upper and lower
        // halves, well away from the edge between the colours.
        EXPECT_TRUE(showsNear(pixelOf(500, 325), 0, 255, 0));
        EXPECT_TRUE(showsNear(pixelOf(500, 175), 255, 255, 255));
        g_gl_canvas->deleteTexture(texture);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    // Without pixels there is no texture, and 0 is the answer that says so.
    EXPECT_EQ(g_gl_canvas->uploadTexture(nullptr, 2, 2, true), 0u);
}

TEST_F(WorkAreaGlGui, BadLimitsGiveAViewWithoutGlErrors) {
    const struct {
        const char* name;
        point3d limit_min, limit_max;
    } cases[] = {
        {"all limits 0", {0, 0, 0}, {0, 0, 0}},
        {"the table's Z 700 the wrong way round", {0, 0, 700}, {1000, 500, 0}},
        {"minimum and maximum swapped", {1000, 500, 0}, {0, 0, 0}},
    };
    // Each case starts from a cleared view, so no box from the case before can stand in for a
    // missing one. The box must have a real extent on both axes, because a projection divides by
    // its width and height.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prefs_->limit_min = c.limit_min;
        prefs_->limit_max = c.limit_max;
        reshapeFromStart();
        drawFrame();
        const ViewBox& v = g_view_box;
        EXPECT_LT(v.minX, v.maxX);
        EXPECT_LT(v.minY, v.maxY);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(WorkAreaGlGui, AnAreaOfOnePixelOnlyClearsTheReshapeRequest) {
    // Every field differs, so a view that was recomputed would not match by chance.
    const ViewBox window{10, 20, 0, 30, 40, 0}, view{1, 2, 3, 4, 5, 6};
    const GtkAllocation sizes[] = {{0, 0, 1, 1}, {0, 0, 1, kViewportSize}, {0, 0, kViewportSize, 1}};
    // Taken by value because GTK wants a pointer to a non-const allocation.
    for (GtkAllocation size : sizes) {
        SCOPED_TRACE(size.width * 1000 + size.height);
        gtk_widget_size_allocate(g_drawing_area, &size);
        // The state is set after the allocation, so whatever the size change itself sets off
        // cannot affect the check.
        g_view_window = window;
        g_view_box = view;
        // Starts at zero, so extents taken from the 1000 wide table would show up in maxX.
        g_table_extents = ViewBox{};
        g_work_area_reshape = true;
        reshapeWorkArea();
        EXPECT_FALSE(g_work_area_reshape);
        EXPECT_EQ(g_view_window.maxX, window.maxX);
        EXPECT_EQ(g_view_box.maxZ, view.maxZ);
        EXPECT_EQ(g_table_extents.maxX, 0);
        ASSERT_TRUE(makeWorkAreaCurrent());
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}
