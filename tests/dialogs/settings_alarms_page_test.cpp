// Page 6 of the settings dialog, "Alarm Sensors", read back from the live tree under Xvfb: the thirteen
// alarm frames, the names the settings logic forms for each alarm, the tooltips, each alarm's own
// severity group, how the spin buttons wrap, and what the fields take.
#include <gtest/gtest.h>

#include "tests/dialogs/settings_shown_page.h"
#include "tests/support/dialogs/dialog_dump.h"
#include "tests/support/gui/warning_catcher.h"

#include <set>
#include <string>
#include <vector>

using settings_page::frameTitle;
using settings_page::isActive;
using testsupport::widgetName;

namespace {

// Checks the alarm page by forming the widget names from an alarm number and one of these nine
// endings, then reading the widgets so found. The first two tests compare the page's structure,
// names and tooltips without showing it; the later ones show page 6, because key presses need a
// visible, focused field. Loops that run over the alarms rely on the numbers 0 to 12, and one goes
// on to 13 to prove that the row of alarms ends there.
const char* const kAlarmForms[] = {
    "active_checkbutton",         "caption_entry",
    "input_sensor_spinbutton",    "active_state_checkbutton",
    "error_severity_radiobutton", "warning_severity_radiobutton",
    "pause_severity_radiobutton", "tool_spinbutton",
    "timeout_spinbutton",
};

// The number is written without padding: alarm 3 with "caption_entry" gives
// "alarm3_caption_entry", and alarm 10 gives "alarm10_caption_entry".
std::string alarmName(int alarm, const char* form) {
    return "alarm" + std::to_string(alarm) + "_" + form;
}

}  // namespace

class SettingsLayoutAlarmsGui : public SettingsShownPageTest {
  protected:
    // Walks the tree from the page's outer box, so it also returns widgets that GTK made itself
    // and those that carry no name of their own.
    std::vector<GtkWidget*> pageWidgets() { return testsupport::widgetAndDescendants(named("vbox23")); }
};

TEST_F(SettingsLayoutAlarmsGui, ThirteenFramesNumberedWithoutLeadingZerosTheLastTakingTheSpareHeight) {
    const char* const frameNames[] = {"frame47",  "frame52",  "frame53", "frame54",  "frame55",
                                      "frame56",  "frame90",  "frame91", "frame100", "frame101",
                                      "frame102", "frame103", "frame104"};
    const std::vector<GtkWidget*> frames = settings_page::framesOf(named("vbox23"));
    // Must stop the test on a mismatch, since the loop below indexes both lists up to 12.
    ASSERT_EQ(frames.size(), 13u);
    EXPECT_EQ(testsupport::labelTextOf(named("lbl10a83")), "Alarm Sensors:");
    for (int alarm = 0; alarm < 13; ++alarm) {
        GtkWidget* frame = frames[alarm];
        SCOPED_TRACE(frameNames[alarm]);
        // The frame names follow no sequence, jumping from frame56 to frame90 for instance, so
        // they are compared with a list and not computed.
        EXPECT_EQ(widgetName(frame), frameNames[alarm]);
        EXPECT_EQ(frameTitle(frame), "Alarm " + std::to_string(alarm) + ":");
        EXPECT_EQ(testsupport::boxPackingOf(frame).expand, alarm == 12);
        EXPECT_TRUE(testsupport::boxPackingOf(frame).fill);
        EXPECT_EQ(gtk_container_get_border_width(GTK_CONTAINER(frame)), 0u);
        // Ties the frame's position to the alarm number: the caption entry sits two levels below
        // the frame, with one container between them.
        EXPECT_EQ(named(alarmName(alarm, "caption_entry"))->parent->parent, frame);
    }
    testsupport::WarningCatcher warnings;
    // A zero-padded number must not be registered. The catcher above takes the warning that this
    // failing lookup logs.
    EXPECT_EQ(named("alarm010_caption_entry"), nullptr);
    // Alarm 0's check button alone sits in a box across the field columns.
    GtkWidget* firstActive = named("alarm0_active_checkbutton");
    EXPECT_TRUE(GTK_IS_HBOX(firstActive->parent));
    EXPECT_EQ(testsupport::tableCellOf(firstActive->parent).right, 4u);
    GtkWidget* active = named("alarm1_active_checkbutton");
    EXPECT_TRUE(GTK_IS_TABLE(active->parent));
    EXPECT_EQ(testsupport::tableCellOf(active).right, 4u);
}

TEST_F(SettingsLayoutAlarmsGui, EveryNamedWidgetIsRegisteredAndOnlyTheAlarmFieldsHaveTooltips) {
    std::set<GtkWidget*> alarmFields;
    for (int alarm = 0; alarm <= 13; ++alarm) {
        for (const char* form : kAlarmForms) {
            // A fresh catcher for every lookup takes the warnings for alarm 13, whose names are
            // expected to be missing.
            testsupport::WarningCatcher warnings;
            GtkWidget* field = named(alarmName(alarm, form));
            EXPECT_EQ(field != nullptr, alarm <= 12) << alarmName(alarm, form);
            if (field) {
                alarmFields.insert(field);
            }
        }
    }
    // 13 alarms times 9 endings make 117. Since this is a set, two names leading to the same
    // widget would give a smaller number.
    EXPECT_EQ(alarmFields.size(), 117u);

    int registered = 0;
    std::set<GtkWidget*> withTooltip;
    for (GtkWidget* widget : pageWidgets()) {
        const std::string name = widgetName(widget);
        // Searching backwards from position 0 can match just at the start, so this is a test for
        // the prefix "Gtk".
        if (name.rfind("Gtk", 0) != 0) {  // GTK's own inner widgets bear their type's name
            ++registered;
            EXPECT_EQ(g_object_get_data(G_OBJECT(dialog_), name.c_str()), widget) << name;
        }
        if (!testsupport::tooltipOf(widget).empty()) {
            withTooltip.insert(widget);
        }
    }
    EXPECT_EQ(registered, 276);  // the page's tab label stands outside its tree
    // Comparing the sets works both ways: an alarm field without a tooltip fails, and so does a
    // tooltip on any other widget of the page.
    EXPECT_EQ(withTooltip, alarmFields);
    EXPECT_EQ(testsupport::tooltipOf(named("alarm2_active_state_checkbutton")),
              "Alarm occoura when sensor is  the high state or when sensor is in the low state.");
    const std::string toolTip =
        "Alarm active only when a tool is enabled (0 = requires no tool / -1 = any tool enabled)";
    // The texts are compared to the last character; those of alarms 2 and 3 end in a newline,
    // those of 1 and 4 do not.
    EXPECT_EQ(testsupport::tooltipOf(named("alarm1_tool_spinbutton")), toolTip);
    EXPECT_EQ(testsupport::tooltipOf(named("alarm2_tool_spinbutton")), toolTip + "\n");
    EXPECT_EQ(testsupport::tooltipOf(named("alarm3_tool_spinbutton")), toolTip + "\n");
    EXPECT_EQ(testsupport::tooltipOf(named("alarm4_tool_spinbutton")), toolTip);
}

TEST_F(SettingsLayoutAlarmsGui, EachAlarmHasItsOwnSeverityGroupAndItsSpinButtonsWrap) {
    // A radio group has one active member, so thirteen active error buttons already show that the
    // alarms do not share a group. The click on alarm 3 below must then leave the other twelve
    // unchanged.
    for (int alarm = 0; alarm <= 12; ++alarm) {
        EXPECT_TRUE(isActive(named(alarmName(alarm, "error_severity_radiobutton")))) << alarm;
    }
    gtk_button_clicked(GTK_BUTTON(named("alarm3_pause_severity_radiobutton")));
    for (int alarm = 0; alarm <= 12; ++alarm) {
        SCOPED_TRACE(alarm);
        EXPECT_EQ(isActive(named(alarmName(alarm, "error_severity_radiobutton"))), alarm != 3);
        EXPECT_EQ(isActive(named(alarmName(alarm, "pause_severity_radiobutton"))), alarm == 3);
        GSList* group = gtk_radio_button_get_group(
            GTK_RADIO_BUTTON(named(alarmName(alarm, "pause_severity_radiobutton"))));
        // Three members: error, warning and pause of the same alarm.
        EXPECT_EQ(g_slist_length(group), 3u);
    }
    EXPECT_TRUE(recorder_.calls().empty());

    showPage(6);
    // Each row gives the field, its start value, the key and the value expected after it. Stepping
    // past a bound lands on the opposite one, so the tool field goes from 5 up to -1 and from -1
    // down to 5.
    expectKeySteps({
        {"alarm0_input_sensor_spinbutton", 1023, GDK_Up, 0},
        {"alarm12_input_sensor_spinbutton", 0, GDK_Down, 1023},
        {"alarm5_tool_spinbutton", 5, GDK_Up, -1},
        {"alarm5_tool_spinbutton", -1, GDK_Down, 5},
        {"alarm9_timeout_spinbutton", 1000, GDK_Up, 0},
    });
    // These two texts depend on the steps just made, which left the timeout at 0 and alarm 12's
    // sensor at 1023. The first also shows that the timeout is drawn with one decimal.
    EXPECT_STREQ(textOf("alarm9_timeout_spinbutton"), "0.0");
    EXPECT_STREQ(textOf("alarm12_input_sensor_spinbutton"), "1023");
    GtkWidget* table = named("alarm7_timeout_spinbutton")->parent;
    EXPECT_EQ(testsupport::labelTextOf(settings_page::cellAt(table, 2, 5)), "sec\t");
}

TEST_F(SettingsLayoutAlarmsGui, CaptionsTakeAnyLengthAndSpinButtonsRefuseLetters) {
    showPage(6);
    std::string caption;
    // Two thousand letters would be cut by an entry with a shorter maximum length. The letters are
    // all lower case, so the "Z" typed afterwards is plainly the new last character.
    for (int i = 0; i < 2000; ++i) {
        caption += char('a' + i % 26);
    }
    gtk_entry_set_text(GTK_ENTRY(named("alarm10_caption_entry")), caption.c_str());
    focusAtEnd("alarm10_caption_entry");
    type("Z");
    EXPECT_EQ(textOf("alarm10_caption_entry"), caption + "Z");
    for (const char* name :
         {"alarm0_input_sensor_spinbutton", "alarm6_tool_spinbutton", "alarm12_timeout_spinbutton"}) {
        expectLettersRefused(name);
    }
}

TEST_F(SettingsLayoutAlarmsGui, ThePageIsSavedAsScreenshotsWithItsWidgetsInTheDialogsDump) {
    EXPECT_GE(savePageScreens(6, "settings_dialog_alarms"), 1);
    // The whole dialog's dump beside them comes from the frame's test; this page is in it.
    EXPECT_NE(testsupport::dumpDialog(dialog_).find("\nalarm12_timeout_spinbutton\t"), std::string::npos);
}
