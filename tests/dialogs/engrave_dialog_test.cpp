// The engraving dialog read back from the live tree under Xvfb: its frames and rows, the spin buttons
// against one table written from the layout's description, the three radio groups, and how a run of it
// ends for each button, Escape and the window's close.
#include <gtest/gtest.h>

#include "dialogs/engrave_dialog.h"
#include "tests/dialogs/operating_dialog_fixture.h"
#include "tests/dialogs/registered_names.h"
#include "tests/support/gui/main_loop.h"

#include <functional>
#include <string>
#include <vector>

using testsupport::captionOf;
using testsupport::labelTextOf;
using testsupport::tableCellOf;
using testsupport::tooltipOf;

namespace {

// The expected state of the spin buttons as built. The page increment of 1 and page size of 0 are
// the same for all of them, so the test checks those directly instead of repeating them in each
// row.
const struct {
    const char* name;
    double value, lower, upper, step;
    guint digits;
    // True where a step beyond one limit leads to the opposite limit, false where the value stops
    // at the limit.
    bool wraps;
    const char* tooltip;
} kSpins[] = {
    {"x_pos_spinbutton", 0, -10000, 10000, 0.1, 5, false, "Image Center."},
    {"y_pos_spinbutton", 0, -10000, 10000, 0.1, 5, false, "Image Center."},
    {"z_pos_spinbutton", 0, -10000, 10000, 0.1, 5, false, "Image Center."},
    {"x_dim_spinbutton", 0, 0, 10000, 0.1, 5, false, "Image/Engraving Dimensions."},
    {"y_dim_spinbutton", 0, 0, 10000, 0.1, 5, false, "Image/Engraving Dimensions."},
    {"z_dim_spinbutton", 0, 0, 10000, 0.1, 5, false, "Image/Engraving Dimensions."},
    {"rot_spinbutton", 0, -180, 180, 0.1, 2, true, "Rotation angle."},
    {"contrast_spinbutton", 50, 0, 100, 0.1, 1, false, "Contrast."},
    {"brightness_spinbutton", 50, 0, 100, 0.1, 1, false, "Brightness."},
    {"tool_spinbutton", 1, 0, 5, 1, 0, true, "Tool used during engraving (0 = none)."},
    {"step_spinbutton", 0, 0, 10000, 0.1, 5, false, "Distance between scan lines (milling tool radius)."},
    {"speed_spinbutton", 0, 0, 10000, 0.1, 5, false, "Engraving speed."},
    {"intensity_spinbutton", 0, 0, 1000, 0.1, 5, false, "Maximum laser power."},
    {"spindle_spinbutton", 3000, -100000, 100000, 0.1, 2, false, "Spindle rotation speed (milling only)."},
    {"back_z_spinbutton", 0, -10000, 10000, 0.1, 5, false, "Back Z coordinate for high speed traversals."},
};

// Check buttons and radio buttons share this table because captions and tooltips are read the same
// way for both. Grouping and starting state are checked separately.
const struct {
    const char* name;
    const char* caption;
    const char* tooltip;
} kToggles[] = {
    {"keep_dim_checkbutton", "Keep Existing Dimensions",
     "Maintain existing dimensions (defined with drag & rotate)"},
    {"mirror_none_radiobutton", "Disabled", "Mirror Disabled"},
    {"mirror_x_radiobutton", "Mirror X", "Mirror X Axis"},
    {"mirror_y_radiobutton", "Mirror Y", "Mirror Y Axis"},
    {"mirror_both_radiobutton", "Mirror Both", "Mirror Both Axis"},
    {"invert_checkbutton", "Invert Image", "Engrave Negative Image"},
    {"milling_radiobutton", "2.5D Milling", "Execute a 3D milling profile."},
    {"laser_radiobutton", "Laser Engraving", "Use a pulsed laser head."},
    {"unidirectional_radiobutton", "UniDirectional", "Always scan from left to right."},
    {"bidirectional_radiobutton", "BiDirectional", "Start scanning from both scan line endpoints."},
};

// Captions in column 0 and units in column 2: name, table, row, text.
const struct {
    const char* name;
    const char* table;
    guint row;
    // The column also decides the expected alignment: captions in column 0 are set to the right,
    // units in column 2 to the left, so both stand next to the field between them.
    guint column;
    const char* text;
} kLabels[] = {
    {"label16369", "table69", 0, 0, "Change:"},
    {"label1617", "table69", 1, 0, "Center Position:"},
    {"units1_label", "table69", 1, 2, "units"},
    {"label1621", "table69", 2, 0, "Dimensions:"},
    {"units2_label", "table69", 2, 2, "units"},
    {"label1625", "table69", 3, 0, "Rotation:"},
    {"label1628", "table69", 3, 2, "Deg."},
    {"label16362", "table69", 4, 0, "Mirror:"},
    {"label16363", "table79", 0, 0, "Invert:"},
    {"label16364", "table79", 1, 0, "Contrast:"},
    {"label16366", "table79", 1, 2, "%"},
    {"label16365", "table79", 2, 0, "Brightness:"},
    {"label16367", "table79", 2, 2, "%"},
    {"label1641", "table70", 0, 0, "Engraving Process:"},
    {"label16262", "table70", 1, 0, "Scan Direction:"},
    {"label16267", "table70", 2, 0, "Engrave Tool Nr.:"},
    {"label1642", "table70", 3, 0, "Scan Step:"},
    {"units3_label", "table70", 3, 2, "units"},
    {"label1629", "table70", 4, 0, "Advance speed:"},
    {"label1638", "table70", 4, 2, "m/min"},
    {"label1644", "table70", 5, 0, "Laser Intensity:"},
    {"label1649", "table70", 5, 2, "%"},
    {"label1647", "table70", 6, 0, "Spindle Speed:"},
    {"label1648", "table70", 6, 2, "rpm"},
    {"label1645", "table70", 7, 0, "Back Z:"},
    {"units4_label", "table70", 7, 2, "units"},
};

// Acts on the dialog once a run has it on the screen; gives up with a response of its own, which fails
// the test, when it never gets there.
class ActWhenShown {
  public:
    // The timer starts here but can fire only while a main loop runs, which gtk_dialog_run
    // provides. It is given this object's address, so the object has to stay in place until the
    // run is over.
    ActWhenShown(GtkWidget* dialog, std::function<void()> act)
        : dialog_(dialog), act_(std::move(act)), source_(g_timeout_add(10, step, this)) {}
    ~ActWhenShown() {
        // Still set only if the run ended before step() had finished its work. Removing the timer
        // then keeps it from calling into a destroyed object.
        if (source_) {
            g_source_remove(source_);
        }
    }
    // A copy would hold the same timer id and remove it a second time, while the timer itself
    // would go on pointing to the first object.
    ActWhenShown(const ActWhenShown&) = delete;
    ActWhenShown& operator=(const ActWhenShown&) = delete;

    // GTK's predefined responses are negative, so this positive number cannot be taken for a
    // button, Escape or a close.
    static constexpr gint kGaveUp = 1000;

  private:
    // Called about every 10 ms. Returning TRUE keeps the timer going; returning FALSE makes GLib
    // remove it, so source_ is cleared on both of those paths.
    static gboolean step(gpointer self) {
        auto* run = static_cast<ActWhenShown*>(self);
        // Mapped, not merely visible: the dialog has to be on the screen before keys and close
        // requests are sent to it.
        if (GTK_WIDGET_MAPPED(run->dialog_)) {
            // Cleared before the action, because the timer ends with this call and the destructor
            // must not remove it again.
            run->source_ = 0;
            run->act_();
            return FALSE;
        }
        // With 10 ms between rounds, this gives up after roughly five seconds.
        if (++run->rounds_ > 500) {
            run->source_ = 0;
            // Without a response gtk_dialog_run would go on waiting and the test would hang
            // instead of failing.
            gtk_dialog_response(GTK_DIALOG(run->dialog_), kGaveUp);
            return FALSE;
        }
        return TRUE;
    }

    GtkWidget* dialog_;
    std::function<void()> act_;
    // Id of the pending timer, or 0 once it has ended by itself.
    guint source_;
    int rounds_ = 0;
};

}  // namespace

// Adds runs to the fixture that builds the engraving dialog. The tests read the dialog through
// dialog_ and named(), and runWhile() carries out an action in the middle of a modal run.
class EngraveLayoutGui : public OperatingDialogTest<create_engrave_dialog> {
  protected:
    gint runWhile(std::function<void()> act) {
        // Has to be set up before the next line, which blocks until the dialog gets a response.
        // The actor lives until that call has returned.
        ActWhenShown actor(dialog_, std::move(act));
        return gtk_dialog_run(GTK_DIALOG(dialog_));
    }
};

TEST_F(EngraveLayoutGui, TheThreeFramesHoldTheirCaptionedRowsAndEveryNameIsRegistered) {
    EXPECT_EQ(checkDialogLayout(engraveDialogLayout()), std::vector<std::string>{});
    EXPECT_EQ(buildWarnings_, std::vector<std::string>{});
    for (GtkWidget* widget : testsupport::namedWidgets(dialog_)) {
        // Looking up a widget's own name must lead back to that same widget, which fails for one
        // of two widgets sharing a name.
        EXPECT_EQ(named(testsupport::widgetName(widget)), widget) << testsupport::widgetName(widget);
    }
    EXPECT_EQ(
        unregisteredNames(
            dialog_, {"engrave_dialog", "dialog_vbox6", "vbox25",     "label16246", "frame66",
                      "label16251",     "table69",      "hbox164",    "label1618",  "label1619",
                      "label1620",      "hbox165",      "label1622",  "label1623",  "label1624",
                      "hbox170",        "frame72",      "label16368", "table79",    "frame67",
                      "label16261",     "table70",      "hbox168",    "hbox169",    "dialog_action_area6",
                      "cancelbutton4",  "applybutton2", "okbutton4"}),
        std::vector<std::string>{});
    EXPECT_TRUE(GTK_IS_TOOLTIPS(g_object_get_data(G_OBJECT(dialog_), "tooltips")));
    EXPECT_EQ(g_slist_length(gtk_accel_groups_from_object(G_OBJECT(dialog_))), 1u);
    // The close request is the only signal connected from the rows. The buttons need no handlers
    // because they end a run through their response ids.
    EXPECT_EQ(connections(), (std::vector<testsupport::Connection>{{"engrave_dialog", "delete-event"}}));

    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog_)), "Image Engraving:");
    // The dialog is built without being modal; gtk_dialog_run makes it so for the length of a run.
    EXPECT_FALSE(gtk_window_get_modal(GTK_WINDOW(dialog_)));
    EXPECT_EQ(gtk_window_get_type_hint(GTK_WINDOW(dialog_)), GDK_WINDOW_TYPE_HINT_DIALOG);
    EXPECT_EQ(labelTextOf(named("label16246")), "Image Engraving:");
    const struct {
        const char* frame;
        const char* title;
        const char* titleName;
        const char* table;
        guint rows;
    } frames[] = {{"frame66", "Image Dimensions:", "label16251", "table69", 5},
                  {"frame72", "Image Settings:", "label16368", "table79", 3},
                  {"frame67", "Engraving Parameters:", "label16261", "table70", 8}};
    for (const auto& frame : frames) {
        SCOPED_TRACE(frame.frame);
        EXPECT_EQ(gtk_frame_get_label_widget(GTK_FRAME(named(frame.frame))), named(frame.titleName));
        EXPECT_EQ(labelTextOf(named(frame.titleName)), frame.title);
        GtkWidget* table = named(frame.table);
        // The table is the frame's direct child, with no alignment or box between them.
        EXPECT_EQ(table->parent, named(frame.frame));
        guint rows, columns;
        gtk_table_get_size(GTK_TABLE(table), &rows, &columns);
        EXPECT_EQ(rows, frame.rows);
        // One column each for caption, field and unit.
        EXPECT_EQ(columns, 3u);
        EXPECT_EQ(gtk_container_get_border_width(GTK_CONTAINER(table)), 6u);
    }
    for (const auto& label : kLabels) {
        SCOPED_TRACE(label.name);
        GtkWidget* widget = named(label.name);
        EXPECT_EQ(widget->parent, named(label.table));
        EXPECT_EQ(labelTextOf(widget), label.text);
        EXPECT_EQ(tableCellOf(widget).top, label.row);
        EXPECT_EQ(tableCellOf(widget).left, label.column);
        gfloat x, y;
        gtk_misc_get_alignment(GTK_MISC(widget), &x, &y);
        EXPECT_EQ(x, label.column == 0 ? 1.0f : 0.0f);
        EXPECT_EQ(y, 0.5f);
    }
    for (const char* box : {"hbox170", "hbox168", "hbox169"}) {
        EXPECT_EQ(gtk_box_get_spacing(GTK_BOX(named(box))), 5) << box;
        // The right edge at 3 means that the box reaches through the last column, which rows with
        // a unit label use for that label.
        EXPECT_EQ(tableCellOf(named(box)).right, 3u) << box;
    }
    EXPECT_EQ(gtk_dialog_get_response_for_widget(GTK_DIALOG(dialog_), named("cancelbutton4")),
              GTK_RESPONSE_CANCEL);
    EXPECT_EQ(gtk_dialog_get_response_for_widget(GTK_DIALOG(dialog_), named("applybutton2")),
              GTK_RESPONSE_APPLY);
    EXPECT_EQ(gtk_dialog_get_response_for_widget(GTK_DIALOG(dialog_), named("okbutton4")), GTK_RESPONSE_OK);
}

TEST_F(EngraveLayoutGui, SpinButtonsHoldTheirRangesAndOnlyRotationAndToolWrapPastTheTop) {
    for (const auto& expected : kSpins) {
        SCOPED_TRACE(expected.name);
        GtkWidget* widget = named(expected.name);
        ASSERT_TRUE(GTK_IS_SPIN_BUTTON(widget));
        GtkSpinButton* spin = GTK_SPIN_BUTTON(widget);
        GtkAdjustment* adjustment = gtk_spin_button_get_adjustment(spin);
        // Exact comparison works for these doubles because nothing has been calculated yet: both
        // sides come from the same written numbers.
        EXPECT_EQ(adjustment->value, expected.value);
        EXPECT_EQ(adjustment->lower, expected.lower);
        EXPECT_EQ(adjustment->upper, expected.upper);
        EXPECT_EQ(adjustment->step_increment, expected.step);
        EXPECT_EQ(adjustment->page_increment, 1);
        EXPECT_EQ(adjustment->page_size, 0);
        EXPECT_EQ(gtk_spin_button_get_digits(spin), expected.digits);
        EXPECT_EQ(gtk_spin_button_get_wrap(spin) != 0, expected.wraps);
        EXPECT_TRUE(gtk_spin_button_get_numeric(spin));
        EXPECT_EQ(tooltipOf(widget), expected.tooltip);

        // Started from the limit itself, because GTK wraps only from there. A step that would
        // overshoot from just below it stops at the limit first.
        gtk_spin_button_set_value(spin, expected.upper);
        gtk_spin_button_spin(spin, GTK_SPIN_STEP_FORWARD, expected.step);
        // Rotation goes from 180 to -180 and the tool from 5 to 0, while contrast stays at 100.
        EXPECT_EQ(gtk_spin_button_get_value(spin), expected.wraps ? expected.lower : expected.upper);
        // A wrapping button now stands at its lower limit, so this step back must take it to the
        // upper one.
        gtk_spin_button_spin(spin, GTK_SPIN_STEP_BACKWARD, expected.step);
        // A button that does not wrap is now one step below its upper limit, far from the end
        // still to be tested, so it is first moved to the lower limit.
        if (!expected.wraps) {
            gtk_spin_button_set_value(spin, expected.lower);
            gtk_spin_button_spin(spin, GTK_SPIN_STEP_BACKWARD, expected.step);
        }
        // Rotation is back at 180, whereas the X position has stopped at -10000.
        EXPECT_EQ(gtk_spin_button_get_value(spin), expected.wraps ? expected.upper : expected.lower);
    }
}

TEST_F(EngraveLayoutGui, ChoicesFormTheirGroupsAndKeepingTheDimensionsStartsOn) {
    for (const auto& toggle : kToggles) {
        SCOPED_TRACE(toggle.name);
        EXPECT_EQ(captionOf(named(toggle.name)), toggle.caption);
        EXPECT_EQ(tooltipOf(named(toggle.name)), toggle.tooltip);
    }
    const std::vector<std::vector<const char*>> groups = {
        {"mirror_none_radiobutton", "mirror_x_radiobutton", "mirror_y_radiobutton",
         "mirror_both_radiobutton"},
        {"milling_radiobutton", "laser_radiobutton"},
        {"unidirectional_radiobutton", "bidirectional_radiobutton"},
    };
    for (const auto& members : groups) {
        SCOPED_TRACE(members.front());
        GSList* group = gtk_radio_button_get_group(GTK_RADIO_BUTTON(named(members.front())));
        // The equal count together with the search for each member rules out strangers in the
        // group.
        EXPECT_EQ(g_slist_length(group), members.size());
        for (const char* member : members) {
            EXPECT_NE(g_slist_find(group, named(member)), nullptr) << member;
        }
        // The first name in each list above is also the one expected to be on: no mirroring,
        // milling, and scanning in one direction. A new first entry would change this expectation.
        EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(named(members.front()))));
    }
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(named("keep_dim_checkbutton"))));
    EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(named("invert_checkbutton"))));
}

// The command engraves only on OK or Apply, so every other end of a run must answer something else.
TEST_F(EngraveLayoutGui, ARunEndsWithEachButtonsResponseAndAWindowCloseWithTheDeleteResponse) {
    const struct {
        const char* how;
        std::function<void()> act;
        gint response;
    } ends[] = {
        {"Cancel", [this] { gtk_button_clicked(GTK_BUTTON(named("cancelbutton4"))); }, GTK_RESPONSE_CANCEL},
        {"Apply", [this] { gtk_button_clicked(GTK_BUTTON(named("applybutton2"))); }, GTK_RESPONSE_APPLY},
        {"OK", [this] { gtk_button_clicked(GTK_BUTTON(named("okbutton4"))); }, GTK_RESPONSE_OK},
        {"Escape", [this] { testsupport::sendKey(dialog_, GDK_Escape); }, GTK_RESPONSE_CANCEL},
        {"close", [this] { testsupport::sendDelete(dialog_); }, GTK_RESPONSE_DELETE_EVENT},
    };
    // The same dialog goes through all five endings, so each one also proves that the one before
    // left it usable. Escape must answer like Cancel; GtkDialog's own Escape binding would give
    // the delete response instead.
    for (const auto& end : ends) {
        SCOPED_TRACE(end.how);
        const gint response = runWhile(end.act);
        EXPECT_EQ(response, end.response);
        // Checked before the hide below, so it is the close itself that must have hidden the
        // window.
        if (end.response == GTK_RESPONSE_DELETE_EVENT) {
            EXPECT_FALSE(GTK_WIDGET_VISIBLE(dialog_));  // hidden, and kept
            ASSERT_TRUE(GTK_IS_DIALOG(dialog_));
        }
        // A button's response ends the run but leaves the dialog on the screen. Hiding it makes
        // the next run start from a hidden dialog again; after a close this changes nothing.
        gtk_widget_hide(dialog_);
    }
    // Shown again after the close, the dialog holds what it held.
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(named("rot_spinbutton")), 45);
    EXPECT_EQ(runWhile([&] { testsupport::sendDelete(dialog_); }), GTK_RESPONSE_DELETE_EVENT);
    EXPECT_EQ(gtk_spin_button_get_value(GTK_SPIN_BUTTON(named("rot_spinbutton"))), 45);
    // Nothing in any of the runs called a recorded handler, so the answers came from the responses
    // alone.
    EXPECT_TRUE(recorder_.calls().empty());
}

TEST_F(EngraveLayoutGui, ItsScreenshotAndDumpAreSaved) {
    EXPECT_TRUE(testsupport::saveDialogLayout(dialog_));
}
