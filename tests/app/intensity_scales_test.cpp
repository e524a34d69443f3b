// The main window's intensity frames under Xvfb, set from the preferences and the controller's outputs
// and read back from the live widgets.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/intensity_scales.h"
#include "app/work_area_view.h"
#include "control/controller.h"
#include "tests/app/named_window.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/control/virtual_clock.h"
#include "tests/support/gui/gui_session.h"

#include <memory>
#include <string>

namespace {

// A frame with its caption and slider, as the main window holds them.
struct Slider {
    // Plain pointers that the struct does not free; a copy refers to the same widgets.
    GtkWidget* frame;
    GtkWidget* label;
    GtkWidget* scale;

    // The caption "?" and the range 0 to 1 are values no test expects, so a matching caption or
    // upper limit must have been written by the update.
    static Slider make() {
        return {gtk_frame_new(nullptr), gtk_label_new("?"), gtk_hscale_new_with_range(0, 1, 0.1)};
    }

    std::string caption() const { return gtk_label_get_text(GTK_LABEL(label)); }
    double lower() const { return gtk_range_get_adjustment(GTK_RANGE(scale))->lower; }
    double upper() const { return gtk_range_get_adjustment(GTK_RANGE(scale))->upper; }
    double value() const { return gtk_range_get_value(GTK_RANGE(scale)); }
    // Reads the frame's own visible flag, which says nothing of whether its parents are shown.
    bool shown() const { return GTK_WIDGET_VISIBLE(frame); }
};

// The update takes no arguments: it works from g_main_window, g_controller and the preferences.
// The fixture therefore swaps in a window with the six widget names and a controller of its own,
// and puts the earlier pointers back afterwards.
class IntensityScalesGui : public testsupport::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        first_ = Slider::make();
        second_ = Slider::make();
        window_ = testsupport::namedWindow("main_window", {{"intensity_frame", first_.frame},
                                                           {"intensity_label", first_.label},
                                                           {"intensity_hscale", first_.scale},
                                                           {"intensity2_frame", second_.frame},
                                                           {"intensity2_label", second_.label},
                                                           {"intensity2_hscale", second_.scale}});
        // Everything starts out shown, so a frame found hidden was hidden by the update.
        gtk_widget_show_all(window_);
        previous_main_ = g_main_window;
        g_main_window = window_;
        g_tsc_ticks_per_second = clock_.rate();
        controller_ = std::make_unique<QorControl>(*prefs_, true);
        previous_controller_ = g_controller;
        g_controller = controller_.get();
    }
    void TearDown() override {
        g_controller = previous_controller_;
        g_tsc_ticks_per_second = -1;
        // The global is put back before the window is destroyed, so it is not left pointing at a
        // dead widget.
        g_main_window = previous_main_;
        gtk_widget_destroy(window_);
    }

    testsupport::VirtualClock clock_;
    testsupport::ScopedPrefs prefs_;
    Slider first_{}, second_{};
    GtkWidget* window_ = nullptr;
    GtkWidget* previous_main_ = nullptr;
    // Comes after the clock and the preferences, and so is destroyed before them; it is built from
    // the preferences.
    std::unique_ptr<QorControl> controller_;
    QorControl* previous_controller_ = nullptr;
};

TEST_F(IntensityScalesGui, OffHidesBothFrames) {
    prefs_->enable_intensity = false;
    // The second frame is asked for here, yet it must stay hidden while the first is off.
    prefs_->enable_intensity2 = true;
    updateIntensityScales();
    EXPECT_FALSE(first_.shown());
    EXPECT_FALSE(second_.shown());
}

TEST_F(IntensityScalesGui, TheSelectedChannelGivesCaptionRangeAndValue) {
    prefs_->enable_intensity = true;
    // The two channels differ in both limits, so a mix-up between them would show. The sp2_
    // settings are for channel 1 of the first frame; the settings ending in 2, used in the last
    // test, are for the second frame.
    prefs_->intensity_min_lim = 5;
    prefs_->intensity_range = 100;
    prefs_->sp2_intensity_min_lim = 10;
    prefs_->sp2_intensity_range = 200;
    controller_->intensityChannels[0].lastValue = 256;  // of 0 to 1024
    controller_->intensityChannels[1].lastValue = 512;
    // The slider shows the output with the scale divided out. Channel 0: 256 / 1024 x 100 = 25,
    // and 25 / 0.5 = 50. Channel 1: 512 / 1024 x 200 = 100, and 100 / 0.5 = 200, which is just the
    // top of its range.
    controller_->intensityScale = 0.5;
    struct Case {
        int channel;
        const char* caption;
        double lower, upper, value;
    } cases[] = {{1, "Sp. 2 Speed", 10, 200, 200}, {0, "Spindle Speed", 5, 100, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        controller_->intensityChannel = c.channel;
        updateIntensityScales();
        EXPECT_TRUE(first_.shown());
        EXPECT_FALSE(second_.shown());
        EXPECT_EQ(first_.caption(), c.caption);
        EXPECT_EQ(first_.lower(), c.lower);
        EXPECT_EQ(first_.upper(), c.upper);
        EXPECT_DOUBLE_EQ(first_.value(), c.value);
    }
}

TEST_F(IntensityScalesGui, BothChannelsShowTheSecondFrame) {
    prefs_->enable_intensity = true;
    prefs_->enable_intensity2 = true;
    prefs_->intensity_min_lim2 = 0;
    prefs_->intensity_range2 = 40;
    // 768 / 1024 x 40 = 30, the value expected below.
    controller_->intensity2Channels[0].lastValue = 768;  // of 0 to 1024
    updateIntensityScales();
    EXPECT_TRUE(first_.shown());
    EXPECT_TRUE(second_.shown());
    EXPECT_EQ(second_.caption(), "Abrasive");
    EXPECT_EQ(second_.upper(), 40);
    EXPECT_DOUBLE_EQ(second_.value(), 30);
}

}  // namespace
