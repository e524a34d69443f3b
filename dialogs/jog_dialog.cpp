/*
 * Describes the manual movement window as constant tables: direction buttons, step choice, work
 * origins, head tool choice and position display. Small helper functions write the rows that
 * repeat a pattern, and families number the origins and tools from one template. jogDialogLayout
 * joins containers before their contents and widgets before their signals, and the dialog engine
 * builds the window from the result. Behaviour lives in handlers named by string, and several of
 * them serve many widgets and tell them apart by widget name. The names are therefore part of the
 * logic, and renaming a button can change what it does.
 */
#include "dialogs/jog_dialog.h"

#include "dialogs/dialog_builder.h"

#include <iterator>

namespace jog_layout {
namespace {

using K = WidgetKind;

// Lets a table cell take a share of the spare space and its widget fill it; GTK_FILL alone fills
// just the space the cell already has.
constexpr int kExpandFill = GTK_EXPAND | GTK_FILL;

// A button that moves one axis one way while it is held down; its handler reads the axis and the sense
// from the first three letters of its name.
constexpr DialogNode direction(const char* name, const char* table, int column, int row, const char* pixmap,
                               const char* caption, const char* tooltip) {
    // By those three letters x_left_button is x_l and x_right_button x_r, while the diagonals are
    // ul_, ur_, dl_ and dr_. A new button needs a name the handler knows and also an entry in
    // kDirectionOrder, or it is drawn without being connected.
    return widgetRow(K::ImageButton, name)
        .in(table)
        .attach(column, column + 1, row, row + 1)
        .options(GTK_FILL, 0)
        .pixmap(pixmap)
        .text(caption)
        .tooltip(tooltip);
}

// The XY plane; the centre cell stays empty. Two tooltips end in a blank, as the catalogue has them.
constexpr DialogNode kXyButtons[] = {
    direction("ul_button", "xy_table", 0, 0, "top_left.xpm", "UL", "Reduce X / Increase Y "),
    direction("y_up_button", "xy_table", 1, 0, "top_arrow.xpm", "U", "Increase Y (Arrow Up Key)"),
    direction("ur_button", "xy_table", 2, 0, "top_right_arrow.xpm", "UR", "Increase X and Y"),
    direction("x_left_button", "xy_table", 0, 1, "left_arrow.xpm", "L", "Reduce X (Arrow Left Key)"),
    direction("x_right_button", "xy_table", 2, 1, "right_arrow.xpm", "R", "Increase X (Right Arrow Key)"),
    direction("dl_button", "xy_table", 0, 2, "down_left.xpm", "DL", "Reduce X and Y "),
    direction("y_down_button", "xy_table", 1, 2, "down_arrow.xpm", "D", "Reduce Y (Arrow Down Key)"),
    direction("dr_button", "xy_table", 2, 2, "down_right.xpm", "DR", "Increase X / Reduce Y"),
};
// Each axis has its own column, with increase above reduce. Options set after direction() replace
// its GTK_FILL and 0, as on a_up_button.
constexpr DialogNode kRotaryButtons[] = {
    direction("a_up_button", "abc_table", 0, 0, "top_arrow.xpm", "A+", "Increase A (Keypad +)")
        .options(0, GTK_EXPAND),
    direction("a_down_button", "abc_table", 0, 1, "down_arrow.xpm", "A-", "Reduce A (Keypad -)"),
    direction("b_up_button", "abc_table", 1, 0, "top_arrow.xpm", "B+", "Increase B (Insert Key)"),
    direction("b_down_button", "abc_table", 1, 1, "down_arrow.xpm", "B-", "Reduce B (Delete Key)"),
    direction("c_up_button", "abc_table", 2, 0, "top_arrow.xpm", "C+", "Increase C (Home Key)"),
    direction("c_down_button", "abc_table", 2, 1, "down_arrow.xpm", "C-", "Reduce C (End Key)"),
};
// By their tooltips these run opposite to the rotary axes: the up button reduces Z and the down
// button increases it. Keep the sense in mind when changing names or pictures.
constexpr DialogNode kZButtons[] = {
    direction("z_up_button", "z_table", 0, 0, "top_arrow.xpm", "U", "Reduce Z (PageUp Key)")
        .options(0, GTK_EXPAND),
    direction("z_down_button", "z_table", 0, 1, "down_arrow.xpm", "D", "Increase Z (PageDown Key)"),
    // Shown by the jog command only where the automatic search of the material top is configured.
    widgetRow(K::ImageButton, "z_auto_button")
        .in("z_table")
        .attach(0, 1, 2, 3)
        .options(GTK_FILL, 0)
        .stock("gtk-go-down")
        .text("A")
        .tooltip("Automatic Z Down (Sensor)")
        .hidden(),
};

// Containers without a widget name carry a key, and the rows inside them give that key to in().
// The four rows of jog_table are the title, the XY and Z frames side by side, the step choice and
// the ABC frame. The attach numbers are left, right, top and bottom edges, so (0, 1, 1, 2) is
// column 0, row 1.
constexpr DialogNode kJogTopRows[] = {
    widgetRow(K::Dialog, "jog_dialog").title("Jog Dialog").modal().typeHint(GDK_WINDOW_TYPE_HINT_DIALOG),
    widgetRow(K::DialogBox, "dialog_vbox8").in("jog_dialog"),
    widgetRow(K::VBox).keyed("content").in("dialog_vbox8").pack(true, true),
    widgetRow(K::HBox).keyed("upper").in("content").pack(true, true),
    widgetRow(K::VBox).keyed("jog_column").in("upper").pack(true, true),
    widgetRow(K::Table).keyed("jog_table").in("jog_column").pack(false, false).cells(4, 2).border(2),
    widgetRow(K::Frame)
        .keyed("xy_frame")
        .in("jog_table")
        .attach(0, 1, 1, 2)
        .options(GTK_EXPAND, GTK_EXPAND)
        .title(" XY Axis: "),
    widgetRow(K::Table)
        .keyed("xy_table")
        .in("xy_frame")
        .cells(3, 3)
        .homogeneous()
        .border(2)
        .tableSpacing(3, 2),
};

// The title and the ABC frame span both columns, edges 0 to 2, on rows 0 and 3. abc_table has to
// be described here, ahead of kRotaryButtons, whose rows name it as their parent.
constexpr DialogNode kJogMiddleRows[] = {
    widgetRow(K::Label)
        .in("jog_table")
        .attach(0, 2, 0, 1)
        .options(GTK_FILL, 0)
        .cellPadding(0, 10)
        .text("Jog Control:"),
    widgetRow(K::Frame)
        .keyed("abc_frame")
        .in("jog_table")
        .attach(0, 2, 3, 4)
        .options(GTK_FILL, kExpandFill)
        .title("ABC Rotation Axis:"),
    widgetRow(K::Table)
        .keyed("abc_table")
        .in("abc_frame")
        .cells(2, 3)
        .homogeneous()
        .border(4)
        .tableSpacing(2, 9),
};

// z_table is homogeneous with three rows, so the space for z_auto_button on row 2 stays reserved
// while that button is hidden.
constexpr DialogNode kZFrameRows[] = {
    widgetRow(K::Frame)
        .keyed("z_frame")
        .in("jog_table")
        .attach(1, 2, 1, 2)
        .options(0, kExpandFill)
        .title("Z Axis:"),
    widgetRow(K::Table).keyed("z_table").in("z_frame").cells(3, 1).homogeneous().border(2).tableSpacing(2, 2),
};
// The jog step: free movement, or one of three step lengths; the jog handlers read which is active.
constexpr DialogNode kStepButtons[] = {
    widgetRow(K::HBox).keyed("step_box").in("jog_table").attach(0, 1, 2, 3).options(0, GTK_FILL),
    widgetRow(K::RadioButton, "move_free_radiobutton")
        .in("step_box")
        .pack(false, false)
        .text("Free")
        .active(),
    widgetRow(K::RadioButton, "jog_10micron_radiobutton")
        .in("step_box")
        .pack(false, false)
        .text("0.01mm")
        .group("move_free_radiobutton"),
    widgetRow(K::RadioButton, "jog_100micron_radiobutton")
        .in("step_box")
        .pack(false, false)
        .text("0.1mm")
        .group("move_free_radiobutton"),
    widgetRow(K::RadioButton, "jog_1000micron_radiobutton")
        .in("jog_table")
        .attach(1, 2, 2, 3)
        .options(GTK_FILL, 0)
        .text("1mm")
        .group("move_free_radiobutton"),
};

// Heads stand on row 0 over the field columns 1 to 3; column 0 and columns 4 to 8 hold buttons and
// get no head.
constexpr DialogNode columnTitle(int column, const char* text) {
    return widgetRow(K::Label)
        .in("origin_table")
        .attach(column, column + 1, 0, 1)
        .options(GTK_FILL, 0)
        .text(text)
        .mnemonic();
}

// The eight rows of origin_table are the heads, origins 1 to 6 on rows 1 to 6, and the unit label
// on row 7. Its nine columns are one button, three fields and five more buttons.
constexpr DialogNode kOriginTopRows[] = {
    widgetRow(K::Frame).keyed("origin_frame").in("upper").pack(true, true).title("Work Origin Settings:"),
    widgetRow(K::Table).keyed("origin_table").in("origin_frame").cells(8, 9).border(2).tableSpacing(-1, 3),
    columnTitle(1, "X:"),
    columnTitle(2, "Y:"),
    columnTitle(3, "Z:"),
};

// One origin's row, written for origin 1 (G54) in table row 1; origin k takes row k, its number k in
// the names of its fields and its code 53 + k in the names and captions of its buttons. The origin
// handler reads the button's name as "button_", a letter and the code.
constexpr DialogNode originButton(WidgetKind kind, const char* name, int column, const char* caption,
                                  const char* tooltip) {
    // In names and captions %c becomes the origin's code and %d its number: for origin 1,
    // button_g%c is button_g54, in the same row as orig1_x. Table row 1 is written here, and the
    // family moves the later origins down.
    return widgetRow(kind, name)
        .in("origin_table")
        .attach(column, column + 1, 1, 2)
        .options(GTK_FILL, 0)
        .text(caption)
        .tooltip(tooltip);
}
constexpr DialogNode originImageButton(const char* name, int column, const char* stock, const char* caption,
                                       const char* tooltip) {
    // Takes its place and options from the plain origin button and adds a stock picture.
    return originButton(K::ImageButton, name, column, caption, tooltip).stock(stock);
}
constexpr DialogNode originField(const char* name, int column, double limit) {
    // The range is symmetric about the starting 0: a limit of 25000 allows -25000 to 25000, in
    // steps of 0.1 with three decimals shown.
    return widgetRow(K::SpinButton, name)
        .in("origin_table")
        .attach(column, column + 1, 1, 2)
        .options(kExpandFill, 0)
        .adjust(0, -limit, limit, 0.1, 1)
        .digits(3)
        .numeric();
}
// Has a name of its own because kOriginDifferences builds on the same node and changes just its
// options.
constexpr DialogNode kUseCurrentPosition =
    originImageButton("button_g%c", 0, "gtk-home", "G%c", "Use current position.");
constexpr DialogNode kOriginRows[] = {
    kUseCurrentPosition,
    originField("orig%d_x", 1, 25000),
    originField("orig%d_y", 2, 25000),
    originField("orig%d_z", 3, 10000),
    originImageButton("button_x%c", 4, "gtk-go-back", "X%c", "Use only current X position."),
    originImageButton("button_y%c", 5, "gtk-goto-last", "Y%c", "Use only current Y position."),
    originImageButton("button_z%c", 6, "gtk-go-down", "Z%c", "Use only current Z position."),
    originButton(K::Button, "button_m%c", 7, "X/2 %c",
                 "Calculate middle point (current X and saved X position) / 2."),
    originButton(K::Button, "button_n%c", 8, "Y/2 %c",
                 "Calculate middle point (current Y and saved Y position) / 2."),
};
// First origin, last origin, the offset from number to code, and the row step: origin 6 lies on
// row 6 with orig6_x and button_g59. kOriginSignals is expanded with this same family, which keeps
// its names in step with the buttons.
constexpr Family kOrigins{1, 6, 53, 1};
// G54 to G56 reach across the whole table; G57 to G59 and every Z only 10 m either way.
constexpr FamilyDifference kOriginDifferences[] = {
    {2, 5, kUseCurrentPosition.options(0, 0)},
    {4, 5, originField("orig%d_x", 1, 10000)},
    {6, 6, originField("orig%d_x", 1, 10000).options(kExpandFill, GTK_FILL)},
    {4, 6, originField("orig%d_y", 2, 10000)},
};

// tool0_radiobutton is written out here because it has its own caption and leads the radio group;
// the numbered tools name it as their group, so it comes before them. The unit label lies on row
// 7, below the six origins, across columns 1 to 4.
constexpr DialogNode kToolRows[] = {
    // Replaced by the creator with the name of the length unit the origins are shown in.
    widgetRow(K::Label, "units").in("origin_table").attach(1, 5, 7, 8).options(GTK_FILL, 0).text("units"),

    widgetRow(K::Frame)
        .keyed("tool_frame")
        .in("content")
        .pack(true, true)
        .border(2)
        .shadow(GTK_SHADOW_NONE)
        .title("Selected Tool:")
        .titleMarkup(),
    widgetRow(K::Alignment)
        .keyed("tool_alignment")
        .in("tool_frame")
        .align(0.5, 0.5)
        .scale(1, 1)
        .alignmentPadding(0, 0, 12, 0),
    widgetRow(K::HBox).keyed("tool_box").in("tool_alignment").spacing(2),
    widgetRow(K::RadioButton, "tool0_radiobutton")
        .in("tool_box")
        .pack(false, false)
        .text("None")
        .pushButton(),
};
// The logic reads and sets the head tool by the name tool%d_radiobutton, 0 (none) to 5.
constexpr DialogNode kToolRadios[] = {widgetRow(K::RadioButton, "tool%d_radiobutton")
                                          .in("tool_box")
                                          .pack(false, false)
                                          .text("Tool %d")
                                          .group("tool0_radiobutton")
                                          .pushButton()};
// Makes tool1_radiobutton to tool5_radiobutton; number 0 is the separate None button. No row step
// is given, since tool_box packs them one after another instead of placing them in table rows.
constexpr Family kTools{1, 5};

// The label gets a key, by which kAxisLabels ties it to its field, and is aligned right so that
// its text ends next to that field. A GtkTable column expands as soon as one single-column child
// asks for it, so the Z label alone does this for column 0 while X and Y pass just GTK_FILL.
constexpr DialogNode axisLabel(const char* key, int column, int row, const char* text, int xOptions) {
    return widgetRow(K::Label)
        .keyed(key)
        .in("position_table")
        .attach(column, column + 1, row, row + 1)
        .options(xOptions, 0)
        .text(text)
        .mnemonic()
        .align(1, 0.5);
}
// Display only: the logic writes the position (angles in degrees) and colours the background.
constexpr DialogNode positionField(const char* name, int column, int row, double limit) {
    // The limit also bounds what can be shown, because the adjustment holds a larger value at its
    // end. X and Y reach 25000 and Z 10000; the 360000 degrees of the angles are 1000 full turns.
    return widgetRow(K::SpinButton, name)
        .in("position_table")
        .attach(column, column + 1, row, row + 1)
        .options(kExpandFill, 0)
        .adjust(0, -limit, limit, 0.1, 1)
        .digits(3)
        .numeric()
        .insensitive();
}
// The TCP buttons' handler tells them apart by "_adv_" in the name.
constexpr DialogNode tcpButton(const char* name, int row, const char* pixmap, const char* caption,
                               const char* tooltip) {
    // The two buttons take rows 0 and 2 of column 3, so row 1 between them stays empty. Renaming
    // tcp_adv_button without "_adv_" would remove the difference the handler goes by.
    return widgetRow(K::ImageButton, name)
        .in("position_table")
        .attach(3, 4, row, row + 1)
        .pixmap(pixmap)
        .text(caption)
        .tooltip(tooltip);
}

// Added after the tool radios, so Change Tool and Approach are packed behind them, while Aux
// Console is packed from the other end of the box. The columns of position_table are the XYZ
// labels, the XYZ fields, the TCP toggle across all three rows, the TCP buttons, the ABC labels
// and the ABC fields.
constexpr DialogNode kToolTailRows[] = {
    widgetRow(K::Button, "change_tool_button").in("tool_box").pack(false, false).text("Change Tool"),
    widgetRow(K::Button, "approach_button")
        .in("tool_box")
        .pack(false, false)
        .text("Approach")
        .tooltip("Define selected tool approach coordinates"),
    widgetRow(K::Button, "console_button").in("tool_box").packEnd(false, false).text("Aux Console"),

    widgetRow(K::Frame).keyed("position_frame").in("content").pack(true, true).title("Curr. Pos:"),
    widgetRow(K::Table).keyed("position_table").in("position_frame").cells(3, 6).border(2),
    axisLabel("x_axis_label", 0, 0, "X:", GTK_FILL),
    axisLabel("y_axis_label", 0, 1, "Y:", GTK_FILL),
    axisLabel("z_axis_label", 0, 2, "Z:", kExpandFill),
    positionField("curr_x", 1, 0, 25000),
    positionField("curr_y", 1, 1, 25000),
    positionField("curr_z", 1, 2, 10000),
    // Shown by the jog command only when TCP data exist.
    widgetRow(K::ToggleButton, "tcp_togglebutton")
        .in("position_table")
        .attach(2, 3, 0, 3)
        .options(GTK_FILL, 0)
        .cellPadding(4, 4)
        .border(2)
        .text("TCP")
        .tooltip("Show tool/TCP or machine XYZ coordinates")
        .hidden(),
    tcpButton("tcp_ret_button", 0, "top_arrow.xpm", "TCP Tool\nRetreat",
              "Retreat tool (Warning: please check if the correct tool is selected)"),
    tcpButton("tcp_adv_button", 2, "down_arrow.xpm", "TCP Tool\nAdvance",
              "Advance tool (Warning: please check if the correct tool is selected)"),
    axisLabel("a_axis_label", 4, 0, "A:", kExpandFill),
    axisLabel("b_axis_label", 4, 1, "B:", kExpandFill),
    axisLabel("c_axis_label", 4, 2, "C:", kExpandFill),
    positionField("curr_a", 5, 0, 360000).snap(),
    positionField("curr_b", 5, 1, 360000).snap(),
    positionField("curr_c", 5, 2, 360000).snap(),

    widgetRow(K::DialogActionArea, "dialog_action_area8").in("jog_dialog"),
    widgetRow(K::StockButton, "cancelbutton5")
        .in("dialog_action_area8")
        .stock("gtk-cancel")
        .response(GTK_RESPONSE_CANCEL),
    widgetRow(K::StockButton, "okbutton5")
        .in("dialog_action_area8")
        .stock("gtk-ok")
        .response(GTK_RESPONSE_OK),
};

// The left entries are the keys given to axisLabel and the right ones the fields' widget names, so
// a change to either has to be repeated here.
constexpr MnemonicRow kAxisLabels[] = {
    {"x_axis_label", "curr_x"}, {"y_axis_label", "curr_y"}, {"z_axis_label", "curr_z"},
    {"a_axis_label", "curr_a"}, {"b_axis_label", "curr_b"}, {"c_axis_label", "curr_c"},
};

// The key handler moves the machine from the keyboard; the focus handler follows whether it may.
constexpr SignalRow kWindowSignals[] = {
    {"jog_dialog", "delete_event", "gtk_widget_hide"},
    {"jog_dialog", "key_press_event", "on_jog_dialog_key_press_event"},
    {"jog_dialog", "key_release_event", "on_jog_dialog_key_press_event"},
    {"jog_dialog", "focus_in_event", "on_jog_dialog_focus_in_event"},
    {"jog_dialog", "focus_out_event", "on_jog_dialog_focus_in_event"},
};

// The direction buttons in the order their connections are made.
constexpr const char* kDirectionOrder[] = {
    "x_left_button", "x_right_button", "y_up_button",   "y_down_button", "ur_button",   "dr_button",
    "dl_button",     "ul_button",      "a_down_button", "a_up_button",   "b_up_button", "c_up_button",
    "b_down_button", "c_down_button",  "z_down_button", "z_up_button",
};
// Wraps the array because a C++ function cannot return a bare one.
struct DirectionSignalTable {
    // Two rows for each button: 16 buttons give 32 rows.
    SignalRow rows[2 * std::size(kDirectionOrder)];
};
// One handler for both edges of every direction button; it tells them apart by the button's state.
constexpr DirectionSignalTable directionSignals() {
    // The braces initialise the rows before the loop fills them; before C++20 a constexpr function
    // may not leave a local uninitialised.
    DirectionSignalTable table{};
    for (std::size_t i = 0; i < std::size(kDirectionOrder); ++i) {
        // Button i takes rows 2i and 2i + 1: x_left_button has 0 and 1, and z_up_button, the
        // sixteenth, has 30 and 31. Movement lasts while a button is held, so the handler must
        // hear of the release as well as the press.
        table.rows[2 * i] = {kDirectionOrder[i], "pressed", "on_jog_direction_button_pressed"};
        table.rows[2 * i + 1] = {kDirectionOrder[i], "released", "on_jog_direction_button_pressed"};
    }
    return table;
}
// Evaluated at compile time, so an index past the end of the rows would stop the build.
constexpr DirectionSignalTable kDirectionSignals = directionSignals();
// Uses clicked, which comes once after a full press and release, while the direction buttons
// report both edges.
constexpr SignalRow kZAutoSignal[] = {{"z_auto_button", "clicked", "on_z_auto_button_clicked"}};

// Six letters for six origins make 36 connections to one handler, which gets letter and code from
// the button's name.
constexpr SignalRow kOriginSignals[] = {
    {"button_g%c", "clicked", "on_origin_button_clicked"},
    {"button_x%c", "clicked", "on_origin_button_clicked"},
    {"button_y%c", "clicked", "on_origin_button_clicked"},
    {"button_z%c", "clicked", "on_origin_button_clicked"},
    {"button_m%c", "clicked", "on_origin_button_clicked"},
    {"button_n%c", "clicked", "on_origin_button_clicked"},
};

// The TCP buttons share one handler and are connected to pressed, so it runs as the button goes
// down. Cancel is connected swapped so that jog_dialog is hidden and not the button; OK goes to
// its own handler.
constexpr SignalRow kTailSignals[] = {
    {"change_tool_button", "clicked", "on_change_tool_button_clicked"},
    {"approach_button", "clicked", "on_approach_button_clicked"},
    {"console_button", "clicked", "on_jog_console_button_clicked"},
    {"tcp_togglebutton", "toggled", "on_tcp_togglebutton_toggled"},
    {"tcp_ret_button", "pressed", "on_tcp_ret_button_pressed"},
    {"tcp_adv_button", "pressed", "on_tcp_ret_button_pressed"},
    {"cancelbutton5", "clicked", "gtk_widget_hide", "jog_dialog", G_CONNECT_SWAPPED},
    {"okbutton5", "clicked", "on_okbutton5_clicked"},
};

}  // namespace
}  // namespace jog_layout

DialogLayout jogDialogLayout() {
    using namespace jog_layout;
    DialogLayout layout;
    // kJogTopRows brings xy_table and kJogMiddleRows abc_table, each just ahead of the buttons
    // placed in it.
    layout.add(kJogTopRows).add(kXyButtons).add(kJogMiddleRows).add(kRotaryButtons);
    // z_table comes before the Z buttons. In kStepButtons the free movement radio comes before the
    // three that join its group; the 1mm one lies in jog_table and not in step_box, which the
    // group allows because it does not depend on the parent.
    layout.add(kZFrameRows).add(kZButtons).add(kStepButtons);
    // One template row gives all six origins. The differences cover the G button's options for
    // origins 2 to 5 and the narrower X and Y fields for origins 4 to 6.
    layout.add(kOriginTopRows).add(kOriginRows, kOrigins, kOriginDifferences);
    // The label links come last, when both the labels and the fields they join have been
    // described.
    layout.add(kToolRows).add(kToolRadios, kTools).add(kToolTailRows).add(kAxisLabels);
    // kOrigins is passed again with the origin signals because their names hold %c too and have to
    // expand to the same codes as the buttons.
    layout.add(kWindowSignals)
        .add(kDirectionSignals.rows)
        .add(kZAutoSignal)
        .add(kOriginSignals, kOrigins)
        .add(kTailSignals);
    return layout;
}

GtkWidget* create_jog_dialog() {
    return buildDialog(jogDialogLayout());
}
