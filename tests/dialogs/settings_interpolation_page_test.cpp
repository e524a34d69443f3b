// Page 4 of the settings dialog, "Interpolation", read back from the live tree under Xvfb: the five
// frames and the hidden one, the radio pairs, how arrows, typing and bounds treat the spin buttons, and
// screenshots.
#include <gtest/gtest.h>

#include "tests/dialogs/settings_page_fixture.h"

#include <string>
#include <vector>

using settings_page::isActive;
using testsupport::widgetName;

namespace {

// The rows stand in the order of the frames inside vbox33, since the layout test compares row i
// with the i-th frame. A frame that is added, removed or moved in the dialog needs the same change
// here.
const struct {
    const char* name;
    const char* title;
    guint padding;
} kInterpolationFrames[] = {
    {"frame81", "Interpolation Mode:", 0},
    {"frame82", "Common Parameters:", 0},
    {"frame78", "Spline Interpolator Parameters:", 4},
    {"frame80", "Vector Blending Interpolator Parameters:", 4},
    {"frame79", "Spline Interpolator using Pulse-Mode Cards:", 4},
};

// The four radio pairs, each its first member then its second.
const char* const kPairs[][2] = {
    {"spline_interp_radiobutton", "vector_blending_interp_radiobutton"},
    {"rel_speed_g1_radiobutton", "rel_speed_g0_radiobutton"},
    {"spline_c1_radiobutton", "spline_c2_radiobutton"},
    {"curvature_linear_radiobutton", "curvature_quad_radiobutton"},
};

}  // namespace

// Both helpers search the widget tree again at each call, so no list of widgets is carried from
// one test to the next.
class SettingsLayoutInterpGui : public SettingsPageTest {
  protected:
    std::vector<GtkWidget*> pageSpins() { return settings_page::spinButtonsIn(named("vbox33")); }
    // The spin buttons the user can reach: all but those of the hidden frame.
    std::vector<GtkWidget*> reachableSpins() {
        std::vector<GtkWidget*> spins;
        for (GtkWidget* widget : pageSpins()) {
            // The first argument is the widget and the second its possible ancestor, at whatever
            // depth. Fields in the hidden frame are left out because an unmapped field cannot be
            // typed into as a user would.
            if (!gtk_widget_is_ancestor(widget, named("frame79"))) {
                spins.push_back(widget);
            }
        }
        return spins;
    }
};

TEST_F(SettingsLayoutInterpGui, FiveFramesWithoutAPageTitle) {
    const std::vector<GtkWidget*> frames = settings_page::framesOf(named("vbox33"));
    // This has to be an assertion that ends the test, because the loop below uses the frame's
    // index to read the table and a sixth frame would read past its end.
    ASSERT_EQ(frames.size(), std::size(kInterpolationFrames));
    GList* children = gtk_container_get_children(GTK_CONTAINER(named("vbox33")));
    EXPECT_EQ(g_list_length(children),
              std::size(kInterpolationFrames));  // no title label before the first frame
    // GTK hands over a newly allocated list whose widgets still belong to the box, so only the
    // list is freed.
    g_list_free(children);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(kInterpolationFrames[i].title);
        EXPECT_EQ(frames[i], named(kInterpolationFrames[i].name));
        EXPECT_EQ(settings_page::frameTitle(frames[i]), kInterpolationFrames[i].title);
        const testsupport::BoxPacking packing = testsupport::boxPackingOf(frames[i]);
        // Without expand, a frame gets no share of spare height, so the frames keep their natural
        // height however tall the page is.
        EXPECT_TRUE(!packing.expand && packing.fill);
        EXPECT_EQ(packing.padding, kInterpolationFrames[i].padding);
    }
    EXPECT_EQ(gtk_frame_get_label_widget(GTK_FRAME(named("frame81"))), named("interp_mode_label"));
    for (const char* unit : {"units29_label", "units30_label", "units31_label", "units32_label"}) {
        EXPECT_EQ(testsupport::labelTextOf(named(unit)), "units") << unit;
    }
}

TEST_F(SettingsLayoutInterpGui, TheHiddenFrameStaysInvisibleWhileItsFieldsHoldTheirValues) {
    show();
    // Visible is a widget's own flag, while mapped also needs its ancestors to be shown. The two
    // fields below are therefore visible and yet unmapped.
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(named("frame79")));
    EXPECT_FALSE(GTK_WIDGET_MAPPED(named("frame79")));
    EXPECT_TRUE(GTK_WIDGET_VISIBLE(named("frame80")));
    for (const char* name : {"interp_base_spinbutton", "interp_factor_spinbutton"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(GTK_WIDGET_VISIBLE(named(name)));  // shown, inside a frame that is not
        EXPECT_FALSE(GTK_WIDGET_MAPPED(named(name)));
        // 3.5 has an exact binary form, so the value can be compared for equality.
        gtk_spin_button_set_value(spin(name), 3.5);
        EXPECT_EQ(valueOf(name), 3.5);
    }
    // A step of 0: a step leaves the base increment as it is, a page moves it by 1.
    gtk_spin_button_set_value(spin("interp_base_spinbutton"), 0.1);
    // An increment of 0 tells GTK to use the adjustment's own step or page size. The step leaves
    // 0.1 alone and the page gives 0.1 + 1 = 1.1, compared with a tolerance because neither 0.1
    // nor 1.1 is exact in binary.
    gtk_spin_button_spin(spin("interp_base_spinbutton"), GTK_SPIN_STEP_FORWARD, 0);
    EXPECT_EQ(valueOf("interp_base_spinbutton"), 0.1);
    gtk_spin_button_spin(spin("interp_base_spinbutton"), GTK_SPIN_PAGE_FORWARD, 0);
    EXPECT_NEAR(valueOf("interp_base_spinbutton"), 1.1, 1e-9);
}

TEST_F(SettingsLayoutInterpGui, EachRadioPairKeepsItsChoiceWhenAnotherChanges) {
    show();
    for (const auto& pair : kPairs) {
        EXPECT_TRUE(isActive(named(pair[0])) && !isActive(named(pair[1]))) << pair[0];
        // A group of exactly two shows that the pairs are not chained together, which is what lets
        // one pair change without clearing a choice in another.
        EXPECT_EQ(g_slist_length(gtk_radio_button_get_group(GTK_RADIO_BUTTON(named(pair[0])))), 2u);
    }
    // Two pairs are changed by different routes, one by setting the state and one by a click. The
    // other two are left alone and must still show their first member.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(named("spline_c2_radiobutton")), TRUE);
    gtk_button_clicked(GTK_BUTTON(named("vector_blending_interp_radiobutton")));
    EXPECT_TRUE(isActive(named("vector_blending_interp_radiobutton")));
    EXPECT_FALSE(isActive(named("spline_interp_radiobutton")));
    EXPECT_TRUE(isActive(named("rel_speed_g1_radiobutton")));
    EXPECT_TRUE(isActive(named("spline_c2_radiobutton")));
    EXPECT_TRUE(isActive(named("curvature_linear_radiobutton")));
    EXPECT_TRUE(recorder_.calls().empty());  // the page has no handlers
}

TEST_F(SettingsLayoutInterpGui, ArrowKeysStopAtTheBoundsAndOnlyTheSmoothLevelWraps) {
    show();
    // Each row gives a field, its starting value, the key pressed and the value expected, with the
    // displayed text where that matters. The smooth level goes from 16 up to 0 and from 0 down to
    // 16, while the others stay on their bound; 249 to 250 shows a step that lands on one.
    expectKeySteps({
        {"smooth_level_spinbutton", 16, GDK_Up, 0},
        {"smooth_level_spinbutton", 0, GDK_Down, 16},
        {"round_corners_spinbutton", 0, GDK_Up, 0.00999999977648, "0.0100"},
        {"round_corners_spinbutton", 2.5, GDK_Up, 2.5},
        {"vec_blend_accel_spinbutton", 9.99999974738e-06, GDK_Down, 9.99999974738e-06},
        {"working_acc_time_spinbutton", 20, GDK_Down, 20},
        {"working_acc_time_spinbutton", 30000, GDK_Up, 30000},
        {"rapids_acc_time_spinbutton", 20, GDK_Down, 20},
        {"rapids_acc_time_spinbutton", 10000, GDK_Up, 10000},
        {"edge_blend_precision_spinbutton", 100, GDK_Up, 100},
        {"curve_blend_precision_spinbutton", 249, GDK_Up, 250},
        {"filter_precision_spinbutton", 0.01, GDK_Down, 0.01},
        {"corner_delay_spinbutton", 0, GDK_Down, 0},
    });
    // Setting 0 from code is clamped as well: the value becomes the lower bound, which reads
    // 0.00001 with five decimals.
    gtk_spin_button_set_value(spin("vec_blend_accel_spinbutton"), 0);
    EXPECT_STREQ(textOf("vec_blend_accel_spinbutton"), "0.00001");
    for (GtkWidget* widget : pageSpins()) {
        EXPECT_EQ(gtk_spin_button_get_wrap(GTK_SPIN_BUTTON(widget)),
                  widgetName(widget) == "smooth_level_spinbutton")
            << widgetName(widget);
    }
}

TEST_F(SettingsLayoutInterpGui, TypedLettersAreRefusedAndATypedValueBeyondABoundIsClamped) {
    show();
    // Only reachable fields are tried here, whereas the wrap check in the arrow test can include
    // the hidden ones because it reads a property.
    for (GtkWidget* widget : reachableSpins()) {
        expectLettersRefused(widgetName(widget));
    }
    // Wrapping applies to steps and not to typed numbers, so 40 in the smooth level becomes 16 and
    // does not start again from 0. The first row types the upper bound itself, which is kept.
    expectTypedValues({
        {"curve_blend_precision_spinbutton", "250", 250},
        {"edge_blend_precision_spinbutton", "250", 100},
        {"working_acc_time_spinbutton", "5", 20},
        {"rapids_acc_time_spinbutton", "30000", 10000},
        {"smooth_level_spinbutton", "40", 16},
        {"round_corners_spinbutton", "9", 2.5},
        {"vec_blend_accel_spinbutton", "0", 9.99999974738e-06},
    });
}

TEST_F(SettingsLayoutInterpGui, ThePageIsSavedAsAScreenshot) {
    EXPECT_GE(savePageScreens(4, "settings_dialog_interpolation"), 1);
}
