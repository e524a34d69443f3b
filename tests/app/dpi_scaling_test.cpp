// The main window on screens of several resolutions, set on the Xvfb screen (which reports none of its
// own): the fixed-size fields and the rulers' thickness read back from the built window.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/dpi_scaling.h"
#include "app/main_window.h"
#include "app/widget_lookup.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/gui/main_loop.h"
#include "tests/support/gui/saved_picture.h"

#include <utility>
#include <vector>

namespace {

using Size = std::pair<int, int>;

// The twelve fields in the order the scaling treats them.
constexpr const char* kFields[] = {"file_entry",         "instant_speed_entry", "instant_intensity_entry",
                                   "elapsed_time_entry", "percent_entry",       "coord_x_entry",
                                   "coord_y_entry",      "coord_z_entry",       "coord_a_entry",
                                   "coord_b_entry",      "coord_c_entry",       "tool_entry"};

// The sizes as built: the file entry 320 x 23, the readouts 60 x 22, the other entries 80 x 23, percent 40 x
// 22, tool 160 x 23; the rulers have none.
std::vector<Size> sizesAt(int w320, int h23, int w60, int h22, int w80, int w40, int w160) {
    const Size readout{w60, h22}, field{w80, h23};
    return {{w320, h23}, readout, readout, field, {w40, h22}, field,
            field,       field,   field,   field, field,      {w160, h23}};
}

struct ScalingCase {
    double resolution;
    std::vector<Size> fields;
    int ruler;  // thickness; -1 for untouched
};

const ScalingCase kCases[] = {
    {96, sizesAt(320, 23, 60, 22, 80, 40, 160), 16},
    {120, sizesAt(400, 28, 75, 27, 100, 50, 200), 20},  // 23 x 1.25 = 28.75 is cut to 28
    {144, sizesAt(480, 34, 90, 33, 120, 60, 240), 24},
    {-1, sizesAt(320, 23, 60, 22, 80, 40, 160), -1},   // the screen reports no resolution
    {1.2, sizesAt(320, 23, 60, 22, 80, 40, 160), -1},  // the resolution, not the factor, is below 1.4
};

Size sizeRequest(GtkWidget* widget) {
    Size size;
    gtk_widget_get_size_request(widget, &size.first, &size.second);
    return size;
}

class DpiScalingGui : public testsupport::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        screen_ = gdk_screen_get_default();
        resolution_ = gdk_screen_get_resolution(screen_);
    }
    void TearDown() override {
        destroyWindow();
        gdk_screen_set_resolution(screen_, resolution_);
    }
    // A new main window on a screen of that resolution; changeBeforeScaling runs on it first.
    void buildScaled(double resolution, void (*changeBeforeScaling)(GtkWidget*) = nullptr) {
        destroyWindow();
        window_ = create_main_window();
        if (changeBeforeScaling) {
            changeBeforeScaling(window_);
        }
        gdk_screen_set_resolution(screen_, resolution);
        scaleMainWindowForDpi(window_);
    }
    void destroyWindow() {
        if (window_) {
            gtk_widget_destroy(window_);
            window_ = nullptr;
        }
    }
    GtkWidget* named(const char* name) { return lookup_widget(window_, name); }

    GdkScreen* screen_ = nullptr;
    double resolution_ = -1;
    GtkWidget* window_ = nullptr;
};

TEST_F(DpiScalingGui, FieldsAndRulersGrowWithTheScreensResolution) {
    for (const ScalingCase& c : kCases) {
        SCOPED_TRACE(c.resolution);
        buildScaled(c.resolution);
        std::vector<Size> fields;
        for (const char* name : kFields) {
            fields.push_back(sizeRequest(named(name)));
        }
        EXPECT_EQ(fields, c.fields);
        EXPECT_EQ(sizeRequest(named("main_hruler")), Size(-1, c.ruler));
        EXPECT_EQ(sizeRequest(named("main_vruler")), Size(c.ruler, -1));
        // Only the twelve fields and the rulers change.
        EXPECT_EQ(sizeRequest(named("speed_hscale")), Size(200, -1));
    }
}

TEST_F(DpiScalingGui, AnUnsetHeightStaysUnset) {
    buildScaled(144, [](GtkWidget* window) {
        gtk_widget_set_size_request(lookup_widget(window, "file_entry"), 400, -1);
    });
    EXPECT_EQ(sizeRequest(named("file_entry")), Size(600, -1));
}

// The longest text each field shows fits its text area whole, at any resolution the window was
// scaled for: the share at its end, a relative coordinate, an angle, a long run's time.
TEST_F(DpiScalingGui, EveryFieldHoldsItsLongestText) {
    const struct {
        const char* field;
        const char* longest;
    } fields[] = {
        {"percent_entry", "100%"},          {"coord_x_entry", "(-9999.999)"},
        {"coord_c_entry", "-360.00"},       {"elapsed_time_entry", "9999:59.99"},
        {"instant_speed_entry", "999.999"}, {"tool_entry", "05(100) Off 99.9A"},
    };
    testsupport::ScopedPrefs prefs;  // the work area draws with them
    for (double resolution : {96.0, -1.0}) {
        SCOPED_TRACE(resolution);
        buildScaled(resolution);
        fitFixedSizeFieldsToTheirTexts(window_);
        ASSERT_TRUE(testsupport::showAndPaint(window_));
        for (const auto& f : fields) {
            SCOPED_TRACE(f.field);
            GtkEntry* entry = GTK_ENTRY(named(f.field));
            gtk_entry_set_text(entry, f.longest);
            int textWidth = 0, textHeight = 0, areaWidth = 0, areaHeight = 0;
            pango_layout_get_pixel_size(gtk_entry_get_layout(entry), &textWidth, &textHeight);
            gdk_drawable_get_size(entry->text_area, &areaWidth, &areaHeight);
            EXPECT_LE(textWidth, areaWidth);
        }
        if (resolution == 96.0) {
            EXPECT_TRUE(testsupport::pumpUntil([] { return !gtk_events_pending(); }));
            EXPECT_TRUE(
                testsupport::savePicture(named("hbox1"), testsupport::artifactPath("status_row.png")));
        }
    }
}

}  // namespace
