// The jog dialog's display: a stand-in jog_dialog under Xvfb, the position and jog axis from a recording
// controller, read back from the live spin buttons, radio buttons and their style.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/jog_display.h"
#include "app/work_area_frame_state.h"
#include "control/controller.h"
#include "dialogs/dialog_registry.h"
#include "geometry/angles.h"
#include "program/action_context.h"
#include "program/dh_chain.h"
#include "tests/app/coordinate_display_fixture.h"
#include "tests/support/gui/main_loop.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

const char* const kCurrent[] = {"curr_x", "curr_y", "curr_z", "curr_a", "curr_b", "curr_c"};
const char* const kToolRadios[] = {"tool0_radiobutton", "tool1_radiobutton", "tool2_radiobutton",
                                   "tool3_radiobutton", "tool4_radiobutton", "tool5_radiobutton"};

struct Rgb16 {
    guint16 red, green, blue;
};
constexpr Rgb16 kRed = {65535, 0, 0}, kGrey = {32768, 32768, 32768}, kGreen = {0, 65535, 0};

bool sameColour(const GdkColor& colour, const Rgb16& expected) {
    return colour.red == expected.red && colour.green == expected.green && colour.blue == expected.blue;
}

class JogDisplayGui : public apptest::DisplayTest {
  protected:
    void TearDown() override {
        g_jog_tcp_chain = nullptr;
        g_jog_tcp_tool_length = 0;
        g_jog_key_axis = ' ';
        DisplayTest::TearDown();
    }

    // The stand-in dialog, shown: positions, the six work origins and the head tools.
    void makeDialog() {
        apptest::NamedWidgets widgets;
        for (const char* name : kCurrent) {
            widgets.push_back({name, apptest::positionSpin()});
        }
        // The names are formatted into a member array, so the pointers handed to the widget list
        // stay valid as long as the fixture. The axis letter minus 'x' is the second index: n = 2
        // and "y" write "orig2_y" into origin_names_[1][1].
        for (int n = 1; n <= 6; ++n) {
            for (const char* axis : {"x", "y", "z"}) {
                snprintf(origin_names_[n - 1][axis[0] - 'x'], sizeof origin_names_[0][0], "orig%d_%s", n,
                         axis);
                widgets.push_back({origin_names_[n - 1][axis[0] - 'x'], apptest::positionSpin()});
            }
        }
        GSList* group = nullptr;
        for (const char* name : kToolRadios) {
            GtkWidget* radio = gtk_radio_button_new_with_label(group, name);
            // GTK prepends each new button to the group's list, so the head has to be read again
            // before the next radio button joins.
            group = gtk_radio_button_get_group(GTK_RADIO_BUTTON(radio));
            widgets.push_back({name, radio});
        }
        dialog_ = standIn(&g_jog_dialog, "jog_dialog", widgets);
        ASSERT_TRUE(testsupport::showAndPaint(dialog_));
    }
    GdkColor background(const char* name) {
        return gtk_widget_get_style(named(dialog_, name))->base[GTK_STATE_NORMAL];
    }
    void moveAxis(char letter) { controller_->plcAxisRequest.store({letter, -1, 0.001, -1, -1}); }

    GtkWidget* dialog_ = nullptr;
    char origin_names_[6][3][16] = {};
};

TEST_F(JogDisplayGui, PositionsAreShownInDisplayUnitsAndDegreesAtTheToolPointUnderTcpJog) {
    // With 25.4 as the display unit, 254 is shown as 10 and -25.4 as -1. Angles are held in
    // radians and shown in degrees whatever the length unit: pi/2 becomes 90.
    prefs_->length_units = 25.4;
    makeDialog();
    PathPoint p;
    p.x = 254;
    p.y = 127;
    p.z = -25.4;
    p.a = kPi / 2;
    p.b = -kPi / 4;
    p.c = kPi;
    controller_->setMachinePosition(p);
    updateJogCoordinates(false);
    const double expected[] = {10, 5, -1, 90, -45, 180};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(spinValue(dialog_, kCurrent[i]), expected[i], 1e-9) << kCurrent[i];
    }
    EXPECT_EQ(g_head_position.x, 254);

    auto chain = std::make_shared<DhChain>();
    DhRow row;
    row.cell[kColumnA] = 25.4;
    chain->rows.push_back(row);
    g_jog_tcp_chain = chain;
    g_jog_tcp_tool_length = 50.8;
    const point3d tip = toolPointAt(*chain, p, 50.8);
    // Were the tip's offset zero, the checks below would also pass for an update that ignored the
    // chain.
    ASSERT_NE(tip.x, 0);
    updateJogCoordinates(false);
    EXPECT_DOUBLE_EQ(g_head_position.x, 254 + tip.x);
    EXPECT_NEAR(spinValue(dialog_, "curr_x"), (254 + tip.x) / 25.4, 1e-9);
    EXPECT_NEAR(spinValue(dialog_, "curr_z"), (-25.4 + tip.z) / 25.4, 1e-9);
    EXPECT_NEAR(spinValue(dialog_, "curr_a"), 90, 1e-9);
}

TEST_F(JogDisplayGui, TheMovingOrChosenAxisIsRedTheOthersGreyOrGreenUnderTcpJog) {
    struct Case {
        char moving;
        char key;
        bool tcp;
        int red;  // index into curr_x .. curr_c, -1 none
    };
    // '1' names no axis, so the key axis decides: {'1', 'B'} marks index 4, curr_b. A moving axis
    // wins over the key, as {'X', 'B'} marks curr_x, and with neither no field is red.
    const Case cases[] = {
        {'Y', ' ', false, 1}, {'1', 'B', false, 4}, {'X', 'B', false, 0},
        {'C', ' ', true, 5},  {'1', ' ', true, -1},
    };
    for (const Case& c : cases) {
        makeDialog();
        moveAxis(c.moving);
        g_jog_key_axis = c.key;
        g_jog_tcp_chain = c.tcp ? std::make_shared<DhChain>() : nullptr;
        updateJogCoordinates(false);
        for (int i = 0; i < 6; ++i) {
            // Red comes before green, and green goes to the three linear axes alone: under TCP jog
            // with C moving, x, y and z are green, a and b grey, c red.
            const Rgb16& expected = i == c.red ? kRed : i < 3 && c.tcp ? kGreen : kGrey;
            EXPECT_TRUE(sameColour(background(kCurrent[i]), expected))
                << c.moving << " key " << c.key << " tcp " << c.tcp << ": " << kCurrent[i];
        }
    }
}

TEST_F(JogDisplayGui, TheHighlightFollowsTheAxisAndAChangedTcpChain) {
    makeDialog();
    moveAxis('Z');
    updateJogCoordinates(false);
    EXPECT_TRUE(sameColour(background("curr_z"), kRed));
    moveAxis('A');
    updateJogCoordinates(false);
    EXPECT_TRUE(sameColour(background("curr_z"), kGrey));
    EXPECT_TRUE(sameColour(background("curr_a"), kRed));
    // An empty chain is enough to count as TCP jog. The moving axis stays A here, so the change of
    // chain alone must recolour curr_z.
    g_jog_tcp_chain = std::make_shared<DhChain>();
    updateJogCoordinates(false);
    EXPECT_TRUE(sameColour(background("curr_z"), kGreen));
    EXPECT_TRUE(sameColour(background("curr_a"), kRed));
}

TEST_F(JogDisplayGui, OriginsAndTheHeadToolAreShownWithOriginsOrOnAToolChange) {
    prefs_->length_units = 25.4;
    // The index is the number in the widget's name: entry 2 appears in orig2_x, orig2_y and
    // orig2_z as 10, -2 and 0.1 once divided by 25.4.
    prefs_->cnc_coordsys[2] = {254, -50.8, 2.54};
    prefs_->cnc_coordsys[6] = {25.4, 0, 0};
    makeDialog();
    controller_->currentTool = 3;
    updateJogCoordinates(false);
    // Without the origins flag the origin stays at 0, though the head tool is already marked.
    EXPECT_EQ(spinValue(dialog_, "orig2_x"), 0);
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(named(dialog_, "tool3_radiobutton"))));

    updateJogCoordinates(true);
    EXPECT_NEAR(spinValue(dialog_, "orig2_x"), 10, 1e-9);
    EXPECT_NEAR(spinValue(dialog_, "orig2_y"), -2, 1e-9);
    EXPECT_NEAR(spinValue(dialog_, "orig2_z"), 0.1, 1e-9);
    EXPECT_NEAR(spinValue(dialog_, "orig6_x"), 1, 1e-9);
    for (int n = 0; n < 6; ++n) {
        GtkWidget* radio = named(dialog_, kToolRadios[n]);
        EXPECT_EQ(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(radio)), n == 3) << n;
        EXPECT_TRUE(sameColour(gtk_widget_get_style(radio)->bg[GTK_STATE_ACTIVE], n == 3 ? kGreen : kGrey))
            << n;
    }

    controller_->currentTool = 5;
    updateJogCoordinates(false);
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(named(dialog_, "tool5_radiobutton"))));
}

TEST_F(JogDisplayGui, AHiddenDialogIsLeftAlone) {
    makeDialog();
    gtk_widget_hide(dialog_);
    PathPoint p;
    p.x = 5;
    controller_->setMachinePosition(p);
    // The origins flag is set as well, so even a full update must leave the hidden dialog's 0 in
    // place.
    updateJogCoordinates(true);
    EXPECT_EQ(spinValue(dialog_, "curr_x"), 0);
}

}  // namespace
