// The jog dialog read back from the live tree under Xvfb: its registered names, the direction buttons,
// the connections in their order with the handlers they name, the state as built, the names the jog
// logic forms, the origin fields' limits and what typing does to them, and its screenshot.
#include <gtest/gtest.h>

#include "dialogs/jog_dialog.h"
#include "dialogs/manual_controls_dialog.h"
#include "tests/dialogs/operating_dialog_fixture.h"
#include "tests/support/dialogs/widget_readers.h"
#include "tests/support/gui/main_loop.h"

#include <string>
#include <vector>

using testsupport::labelTextOf;
using testsupport::tooltipOf;
using testsupport::widgetName;

namespace {

// Builds the jog dialog in a fixture whose recorder notes which project handler ran, then compares
// the live widgets with tables of expected facts. The list of connections serves twice: its
// widgets and signals must match the live connections in order, and its handler names must match
// what the recorder notes when the signals are emitted. Other tests take the dialog by the names
// that code forms from numbers, or type into its fields. Tests that send keys or read visibility
// show the dialog first, while those on structure work on the tree as built.
struct Handled {
    std::string widget;
    std::string signal;
    // Compared with the recorder's name for the call; the rows naming gtk_widget_hide are left out
    // of that comparison.
    std::string handler;
};

// The connections in the order the jog commands rely on, with the handlers they name.
std::vector<Handled> jogConnections() {
    // Order matters in this list, because the test compares it with the live connections element
    // by element. Press and release of a key share one handler, as do focus in and focus out.
    std::vector<Handled> rows = {
        {"jog_dialog", "delete-event", "gtk_widget_hide"},
        {"jog_dialog", "key-press-event", "on_jog_dialog_key_press_event"},
        {"jog_dialog", "key-release-event", "on_jog_dialog_key_press_event"},
        {"jog_dialog", "focus-in-event", "on_jog_dialog_focus_in_event"},
        {"jog_dialog", "focus-out-event", "on_jog_dialog_focus_in_event"},
    };
    // These sixteen buttons act on both press and release, so each adds two rows, 32 in all. They
    // stand in connection order, which differs from their order on screen.
    for (const char* button :
         {"x_left_button", "x_right_button", "y_up_button", "y_down_button", "ur_button", "dr_button",
          "dl_button", "ul_button", "a_down_button", "a_up_button", "b_up_button", "c_up_button",
          "b_down_button", "c_down_button", "z_down_button", "z_up_button"}) {
        rows.push_back({button, "pressed", "on_jog_direction_button_pressed"});
        rows.push_back({button, "released", "on_jog_direction_button_pressed"});
    }
    // The automatic Z button has a single clicked connection, so it stays out of the loop above.
    rows.push_back({"z_auto_button", "clicked", "on_z_auto_button_clicked"});
    // The code is the outer loop and the letter the inner one: button_g54, button_x54 and so on to
    // button_n54, then button_g55, ending with button_n59. Swapping the loops would give the same
    // 36 rows in an order that fails the comparison.
    for (int code = 54; code <= 59; ++code) {
        for (char letter : std::string("gxyzmn")) {
            rows.push_back({"button_" + std::string(1, letter) + std::to_string(code), "clicked",
                            "on_origin_button_clicked"});
        }
    }
    // The two tcp push buttons connect only pressed, unlike the direction buttons, and share one
    // handler.
    const std::vector<Handled> tail = {
        {"change_tool_button", "clicked", "on_change_tool_button_clicked"},
        {"approach_button", "clicked", "on_approach_button_clicked"},
        {"console_button", "clicked", "on_jog_console_button_clicked"},
        {"tcp_togglebutton", "toggled", "on_tcp_togglebutton_toggled"},
        {"tcp_ret_button", "pressed", "on_tcp_ret_button_pressed"},
        {"tcp_adv_button", "pressed", "on_tcp_ret_button_pressed"},
        {"cancelbutton5", "clicked", "gtk_widget_hide"},
        {"okbutton5", "clicked", "on_okbutton5_clicked"},
    };
    rows.insert(rows.end(), tail.begin(), tail.end());
    // The total is 5 window rows, 32 direction rows, 1 for automatic Z, 36 origin rows and 8 in
    // the tail, which makes 82.
    return rows;
}

// Where one button is expected: the title of the frame around it, its zero-based cell in that
// frame's table, and the caption inside it.
struct Direction {
    const char* name;
    const char* frame;
    guint column, row;
    const char* caption;
};

// Titles are compared exactly, so the spaces around "XY Axis:" count. Cells start again at 0, 0 in
// each frame, and cell 1, 1 of the XY frame has no entry here because the eight directions
// surround it.
const Direction kDirections[] = {
    {"ul_button", " XY Axis: ", 0, 0, "UL"},
    {"y_up_button", " XY Axis: ", 1, 0, "U"},
    {"ur_button", " XY Axis: ", 2, 0, "UR"},
    {"x_left_button", " XY Axis: ", 0, 1, "L"},
    {"x_right_button", " XY Axis: ", 2, 1, "R"},
    {"dl_button", " XY Axis: ", 0, 2, "DL"},
    {"y_down_button", " XY Axis: ", 1, 2, "D"},
    {"dr_button", " XY Axis: ", 2, 2, "DR"},
    {"z_up_button", "Z Axis:", 0, 0, "U"},
    {"z_down_button", "Z Axis:", 0, 1, "D"},
    {"z_auto_button", "Z Axis:", 0, 2, "A"},
    {"a_up_button", "ABC Rotation Axis:", 0, 0, "A+"},
    {"a_down_button", "ABC Rotation Axis:", 0, 1, "A-"},
    {"b_up_button", "ABC Rotation Axis:", 1, 0, "B+"},
    {"b_down_button", "ABC Rotation Axis:", 1, 1, "B-"},
    {"c_up_button", "ABC Rotation Axis:", 2, 0, "C+"},
    {"c_down_button", "ABC Rotation Axis:", 2, 1, "C-"},
};

// The caption label and the image inside an image button.
GtkWidget* innerOf(GtkWidget* button, GType type) {
    // The first widget of the asked type wins, so the result is clear only while a button holds
    // one label and one image. A button without that type gives null, which the caller checks for
    // the image.
    for (GtkWidget* widget : testsupport::widgetAndDescendants(button)) {
        if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type)) {
            return widget;
        }
    }
    return nullptr;
}

// Takes the nearest enclosing frame, so a button in nested frames reports the inner title. Without
// a frame the result is an empty string, which matches no title in the table.
std::string frameTitleAround(GtkWidget* widget) {
    GtkWidget* frame = gtk_widget_get_ancestor(widget, GTK_TYPE_FRAME);
    return frame ? labelTextOf(gtk_frame_get_label_widget(GTK_FRAME(frame))) : "";
}

using testsupport::isActive;

using testsupport::spinValue;

}  // namespace

// Adds nothing to the shared fixture; the separate type gives these tests their own suite name and
// the creator to build with.
class JogDialogLayoutGui : public OperatingDialogTest<create_jog_dialog> {};

TEST_F(JogDialogLayoutGui, Its305WidgetsAndTheTooltipsAreRegisteredUnderTheirOwnNames) {
    EXPECT_EQ(checkDialogLayout(jogDialogLayout()), std::vector<std::string>{});
    EXPECT_EQ(buildWarnings_, std::vector<std::string>{});  // every pixmap found, every name known
    const std::vector<GtkWidget*> widgets = testsupport::namedWidgets(dialog_);
    EXPECT_EQ(widgets.size(), 305u);
    for (GtkWidget* widget : widgets) {
        // Looking a widget up by its own name must give back the same pointer. If two widgets
        // shared a name, the lookup could return only one of them and the other would fail here.
        EXPECT_EQ(named(widgetName(widget)), widget) << widgetName(widget);
    }
    // The tooltips object is not a widget, so it is not part of the 305 and has to be checked
    // through the window's object data.
    EXPECT_TRUE(GTK_IS_TOOLTIPS(g_object_get_data(G_OBJECT(dialog_), "tooltips")));
    EXPECT_EQ(gtk_accel_groups_from_object(G_OBJECT(dialog_)), nullptr);

    ASSERT_TRUE(GTK_IS_DIALOG(dialog_));
    EXPECT_EQ(widgetName(dialog_), "jog_dialog");
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog_)), "Jog Dialog");
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog_)));
    EXPECT_EQ(gtk_window_get_type_hint(GTK_WINDOW(dialog_)), GDK_WINDOW_TYPE_HINT_DIALOG);
    // GtkDialog makes its own content box and action area, and the registered names must point at
    // those rather than at boxes added beside them.
    EXPECT_EQ(named("dialog_vbox8"), GTK_DIALOG(dialog_)->vbox);
    EXPECT_EQ(named("dialog_action_area8"), GTK_DIALOG(dialog_)->action_area);
    // The responses are what gtk_dialog_run returns for these buttons, so a swap would turn a
    // cancel into an acceptance.
    EXPECT_EQ(gtk_dialog_get_response_for_widget(GTK_DIALOG(dialog_), named("cancelbutton5")),
              GTK_RESPONSE_CANCEL);
    EXPECT_EQ(gtk_dialog_get_response_for_widget(GTK_DIALOG(dialog_), named("okbutton5")), GTK_RESPONSE_OK);
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(dialog_)), nullptr);
}

TEST_F(JogDialogLayoutGui, TheDirectionButtonsSitInTheirFramesWithTheirPixmapsAndCaptions) {
    for (const Direction& d : kDirections) {
        SCOPED_TRACE(d.name);
        GtkWidget* button = named(d.name);
        ASSERT_TRUE(GTK_IS_BUTTON(button));
        EXPECT_EQ(frameTitleAround(button), d.frame);
        const testsupport::TableCell cell = testsupport::tableCellOf(button);
        EXPECT_EQ(cell.left, d.column);
        EXPECT_EQ(cell.top, d.row);
        EXPECT_EQ(labelTextOf(innerOf(button, GTK_TYPE_LABEL)), d.caption);
        GtkWidget* image = innerOf(button, GTK_TYPE_IMAGE);
        ASSERT_NE(image, nullptr);
        // An image widget exists even when no picture was loaded into it; the storage type tells
        // the two apart.
        EXPECT_NE(gtk_image_get_storage_type(GTK_IMAGE(image)), GTK_IMAGE_EMPTY);
    }
    for (const char* name : {"ul_button", "dl_button"}) {
        const std::string tooltip = tooltipOf(named(name));
        EXPECT_EQ(tooltip.back(), ' ') << name;
    }
    EXPECT_EQ(tooltipOf(named("x_left_button")), "Reduce X (Arrow Left Key)");
    EXPECT_EQ(tooltipOf(named("z_auto_button")), "Automatic Z Down (Sensor)");
}

TEST_F(JogDialogLayoutGui, The82ConnectionsAreMadeInTheirOrderAndNothingElseIsConnected) {
    const std::vector<Handled> expected = jogConnections();
    ASSERT_EQ(expected.size(), 82u);
    std::vector<testsupport::Connection> wanted;
    // The live connections are compared by widget and signal only, so the handler names are
    // dropped here and proved by emitting the signals further down.
    for (const Handled& row : expected) {
        wanted.push_back({row.widget, row.signal});
    }
    EXPECT_EQ(connections(), wanted);
    // gtk_widget_hide is GTK's own function and leaves no record, so the cancel button's
    // connection is looked up by function and data instead. A handler id of 0 would mean that no
    // such connection exists.
    EXPECT_NE(
        testsupport::handlerCalling(named("cancelbutton5"), "clicked", G_CALLBACK(gtk_widget_hide), dialog_),
        0u);
    EXPECT_TRUE(recorder_.calls().empty());  // building set active buttons and values, and ran no handler

    // Each of the project's connections calls the handler it names.
    for (const Handled& row : expected) {
        // The window's signals carry an event argument that this plain emission does not supply,
        // and the cancel button would hide the dialog without leaving a record. Keys and focus
        // have their own test.
        if (row.widget == "jog_dialog" || row.widget == "cancelbutton5") {
            continue;
        }
        const std::size_t before = recorder_.calls().size();
        g_signal_emit_by_name(named(row.widget), row.signal.c_str());
        // Exactly one new call is required before the last one is read, so a signal that reached
        // no handler cannot pass on the record of the signal before it.
        ASSERT_EQ(recorder_.calls().size(), before + 1) << row.widget << " " << row.signal;
        EXPECT_EQ(recorder_.calls().back().handler, row.handler) << row.widget;
        EXPECT_EQ(recorder_.calls().back().data, nullptr) << row.widget;
    }
}

TEST_F(JogDialogLayoutGui, KeysAndTheFocusReachTheirHandlersBothWays) {
    show();
    // Counted after showing, so that calls caused by the window appearing do not enter the sums
    // below.
    const std::size_t before = recorder_.calls().size();
    ASSERT_TRUE(testsupport::sendKey(dialog_, GDK_Left));
    ASSERT_EQ(recorder_.calls().size(), before + 2);  // the press and the release
    EXPECT_EQ(recorder_.calls()[before].handler, "on_jog_dialog_key_press_event");
    EXPECT_EQ(recorder_.calls()[before + 1].handler, "on_jog_dialog_key_press_event");

    for (int in : {1, 0}) {
        GdkEvent* event = gdk_event_new(GDK_FOCUS_CHANGE);
        // gdk_event_free drops a reference on the event's window. The extra reference taken here
        // pays for that; without it the dialog would lose one it still needs. The window exists
        // only once the dialog is realized, which is why it is shown first.
        event->focus_change.window = GDK_WINDOW(g_object_ref(dialog_->window));
        event->focus_change.in = in;
        const std::size_t calls = recorder_.calls().size();
        gtk_widget_event(dialog_, event);
        gdk_event_free(event);
        ASSERT_EQ(recorder_.calls().size(), calls + 1);
        EXPECT_EQ(recorder_.calls().back().handler, "on_jog_dialog_focus_in_event");
    }
}

TEST_F(JogDialogLayoutGui, PressingAndReleasingADirectionButtonCallsItsHandlerOnceEach) {
    // Goes through GTK's button functions instead of emitting the signals by name. The handler
    // name is the same for both calls, so the count of two is what shows that the release arrived
    // as well.
    gtk_button_pressed(GTK_BUTTON(named("x_left_button")));
    gtk_button_released(GTK_BUTTON(named("x_left_button")));
    ASSERT_EQ(recorder_.calls().size(), 2u);
    for (const testsupport::HandlerCall& call : recorder_.calls()) {
        EXPECT_EQ(call.handler, "on_jog_direction_button_pressed");
    }
}

TEST_F(JogDialogLayoutGui, ShownAsBuiltTheOptionalButtonsAreHiddenFreeAndNoToolAreChosenAndEveryFieldIsZero) {
    show();
    for (GtkWidget* widget : testsupport::namedWidgets(dialog_)) {
        const std::string name = widgetName(widget);
        // The flag read here is the widget's own and says nothing about its parents, so every
        // named widget must be marked visible except the two optional buttons.
        EXPECT_EQ(GTK_WIDGET_VISIBLE(widget), name != "z_auto_button" && name != "tcp_togglebutton") << name;
    }
    EXPECT_TRUE(isActive(named("move_free_radiobutton")));
    EXPECT_TRUE(isActive(named("tool0_radiobutton")));
    int spins = 0;
    for (GtkWidget* widget : testsupport::namedWidgets(dialog_)) {
        if (GTK_IS_SPIN_BUTTON(widget)) {
            ++spins;
            EXPECT_EQ(spinValue(widget), 0) << widgetName(widget);
            EXPECT_TRUE(gtk_spin_button_get_numeric(GTK_SPIN_BUTTON(widget))) << widgetName(widget);
        }
    }
    // The count keeps the loop honest: had it met no spin button, its checks would all have
    // passed.
    EXPECT_EQ(spins, 24);
    for (int tool = 0; tool <= 5; ++tool) {
        GtkWidget* radio = named("tool" + std::to_string(tool) + "_radiobutton");
        // With the mode off, a radio button is drawn as an ordinary push button without the round
        // indicator, yet still excludes the others of its group.
        EXPECT_FALSE(gtk_toggle_button_get_mode(GTK_TOGGLE_BUTTON(radio))) << tool;
        EXPECT_EQ(radio->parent, named("change_tool_button")->parent);
    }
    for (const char* name : {"curr_x", "curr_y", "curr_z", "curr_a", "curr_b", "curr_c"}) {
        EXPECT_FALSE(GTK_WIDGET_SENSITIVE(named(name))) << name;
    }
    EXPECT_EQ(labelTextOf(named("units")), "units");
}

TEST_F(JogDialogLayoutGui, EveryNameTheJogLogicFormsResolvesWithItsKindAndNoOtherNumberDoes) {
    // Each family is a name pattern with the first and last number that must exist and the type
    // the widget must have.
    const struct {
        const char* format;
        int first, last;
        GType type;
    } families[] = {
        {"orig%d_x", 1, 6, GTK_TYPE_SPIN_BUTTON}, {"orig%d_y", 1, 6, GTK_TYPE_SPIN_BUTTON},
        {"orig%d_z", 1, 6, GTK_TYPE_SPIN_BUTTON}, {"tool%d_radiobutton", 0, 5, GTK_TYPE_RADIO_BUTTON},
        {"button_g%d", 54, 59, GTK_TYPE_BUTTON},  {"button_x%d", 54, 59, GTK_TYPE_BUTTON},
        {"button_y%d", 54, 59, GTK_TYPE_BUTTON},  {"button_z%d", 54, 59, GTK_TYPE_BUTTON},
        {"button_m%d", 54, 59, GTK_TYPE_BUTTON},  {"button_n%d", 54, 59, GTK_TYPE_BUTTON},
    };
    // Must be in place before the lookups, since a failed lookup is expected to leave one warning.
    testsupport::WarningCatcher warnings;
    int missing = 0;
    for (const auto& family : families) {
        // The numbers lie on and just beyond the ends of the ranges. The three origin families
        // miss 6 of the 9 each, the tool family 6 and the six button families 7 each, so 18 + 6 +
        // 42 = 66 lookups must fail.
        for (int number : {0, 1, 5, 6, 7, 53, 54, 59, 60}) {
            const std::string name = numberedName(family.format, number);
            GtkWidget* widget = lookup_widget(dialog_, name.c_str());
            if (number < family.first || number > family.last) {
                EXPECT_EQ(widget, nullptr) << name;
                missing += widget == nullptr;
                continue;
            }
            ASSERT_NE(widget, nullptr) << name;
            EXPECT_TRUE(G_TYPE_CHECK_INSTANCE_TYPE(widget, family.type)) << name;
        }
    }
    EXPECT_EQ(int(warnings.messages().size()), missing);
    // The origin buttons' captions carry the code their handler reads from the name.
    EXPECT_EQ(labelTextOf(innerOf(named("button_g59"), GTK_TYPE_LABEL)), "G59");
    EXPECT_EQ(testsupport::captionOf(named("button_n59")), "Y/2 59");
    // The table row equals the origin's number.
    EXPECT_EQ(testsupport::tableCellOf(named("orig6_x")).top, 6u);
}

// The limits of both windows where the operator types positions, as set by code and as typed.
TEST_F(JogDialogLayoutGui, ValuesStopAtEachFieldsLimitsInTheJogAndManualWindows) {
    GtkWidget* manual = buildRecorded(create_manual_controls_dialog, built_);
    const struct {
        GtkWidget* window;
        const char* field;
        double set, reads;
    } cases[] = {
        {dialog_, "orig1_x", 30000, 25000},       {dialog_, "orig3_y", -30000, -25000},
        {dialog_, "orig4_x", 30000, 10000},       {dialog_, "orig6_y", 30000, 10000},
        {dialog_, "orig6_z", -20000, -10000},     {dialog_, "orig1_z", 12000, 10000},
        {dialog_, "curr_a", 400000, 360000},      {manual, "a_spinbutton", 8000, 7200},
        {manual, "a_spinbutton", -8000, -7200},   {manual, "c_spinbutton", 721, 720},
        {manual, "b_spinbutton", 400000, 360000}, {manual, "x_spinbutton", -200000, -100000},
        {manual, "speed_spinbutton", -5, 0},
    };
    for (const auto& c : cases) {
        GtkWidget* spin = lookup_widget(c.window, c.field);
        // Setting a value by code clamps it at once, with no commit needed: 721 in c_spinbutton
        // reads 720. The limits differ between origins too, as 30000 becomes 25000 in orig1_x but
        // 10000 in orig4_x.
        gtk_spin_button_set_value(GTK_SPIN_BUTTON(spin), c.set);
        EXPECT_EQ(spinValue(spin), c.reads) << c.field << " " << c.set;
    }
}

TEST_F(JogDialogLayoutGui, LettersAreRefusedAndTypedValuesBeyondALimitAreClampedOnCommit) {
    GtkWidget* manual = buildRecorded(create_manual_controls_dialog, built_);
    // Each case has two results: the text left after typing, where refused characters are gone but
    // the number may be too large, and the value after the commit. "800e" shows 800 and then
    // becomes 720, while "abc" leaves an empty field that commits as 0.
    const struct {
        GtkWidget* window;
        const char* field;
        const char* typed;
        const char* shown;
        double committed;
    } cases[] = {
        {dialog_, "orig1_x", "1x2y.5", "12.5", 12.5},  {dialog_, "orig2_z", "abc", "", 0},
        {dialog_, "orig1_x", "30000", "30000", 25000}, {dialog_, "orig5_y", "-12345", "-12345", -10000},
        {manual, "x_spinbutton", "7q7", "77", 77},     {manual, "a_spinbutton", "-9000", "-9000", -7200},
        {manual, "c_spinbutton", "800e", "800", 720},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        // The modal jog dialog would take the keys meant for the manual window.
        if (!GTK_WIDGET_VISIBLE(c.window)) {
            gtk_widget_hide(c.window == manual ? dialog_ : manual);
            ASSERT_TRUE(testsupport::showAsBuilt(c.window));
        }
        GtkWidget* spin = lookup_widget(c.window, c.field);
        // Emptied first, or the typed characters would join the number already shown.
        gtk_entry_set_text(GTK_ENTRY(spin), "");
        typeInto(spin, c.typed);
        EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(spin)), c.shown);
        // Typing alone leaves the adjustment as it was; this update parses the text and applies
        // the limits.
        gtk_spin_button_update(GTK_SPIN_BUTTON(spin));
        EXPECT_EQ(spinValue(spin), c.committed);
    }
}

TEST_F(JogDialogLayoutGui, ItsLayoutIsSavedAsADumpBesideItsScreenshot) {
    // Only the success of saving is checked; nothing here compares the result with an earlier
    // picture.
    ASSERT_TRUE(testsupport::saveDialogLayout(dialog_));
}
