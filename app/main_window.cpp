#include "app/main_window.h"

#include "app/actions.h"
#include "app/main_menu.h"
#include "app/main_window_keys.h"
#include "app/ruler_drawing.h"
#include "app/widget_lookup.h"
#include "app/window_emergency.h"
#include "dialogs/dialog_builder.h"

#include <algorithm>

namespace {

using K = WidgetKind;

// The window's default size, which it can always be made as small as.
constexpr int kDefaultWidth = 800, kDefaultHeight = 600;
constexpr int kFileEntryWidth = 320;

// Every slider starts at its maximum and cannot go below 1.
constexpr DialogNode kSlider =
    widgetRow(K::HScale).size(200, -1).adjust(100, 1, 100, 1, 5).digits(2).valueAt(GTK_POS_RIGHT);
// The frames of the sliders, in the tool area's right column.
constexpr DialogNode kSliderFrame = widgetRow(K::Frame).in("vbox32").pack(true, true);
// The current speed and intensity beside their sliders.
constexpr DialogNode kInstantReadout = widgetRow(K::Entry).size(60, 22).maxLength(8).readOnly();
// The read-only fields of the coordinates and status rows.
constexpr DialogNode kReadout = widgetRow(K::Entry).pack(false, true).size(80, 23).readOnly();
constexpr DialogNode kAxisLabel = widgetRow(K::Label).pack(false, false).justify(GTK_JUSTIFY_CENTER);
constexpr DialogNode kCoordinateToggle =
    widgetRow(K::ImageToggleButton).in("hbox248").pack(false, false).stock("gtk-leave-fullscreen");

constexpr DialogNode kMainWindowRows[] = {
    widgetRow(K::Window, "main_window")
        .title("QorControl")
        .defaultSize(kDefaultWidth, kDefaultHeight)
        .iconName("stock_cut")
        .events(GDK_KEY_PRESS_MASK),
    widgetRow(K::VBox, "vbox1").in("main_window"),

    // The menu bar; its menus are the main menu's.
    widgetRow(K::HandleBox, "handlebox1").in("vbox1").pack(false, true).border(1),
    widgetRow(K::MenuBar, "main_menubar").in("handlebox1").border(2).tooltip("Main menu."),

    // The tool area: the file entry and the toolbars, then the speed and intensity sliders.
    widgetRow(K::HBox, "hbox225").in("vbox1").pack(false, true).spacing(3),
    widgetRow(K::VBox, "vbox31").in("hbox225").pack(true, true),
    widgetRow(K::HandleBox, "file_handlebox").in("vbox31").pack(false, true).border(1),
    widgetRow(K::HBox, "hbox129").in("file_handlebox"),
    widgetRow(K::Label, "file_label")
        .in("hbox129")
        .pack(false, false)
        .text("_File:")
        .mnemonic()
        .justify(GTK_JUSTIFY_CENTER)
        .miscPadding(4, 0),
    // Narrower than the path it may show, which scrolls in it: beside the file toolbar and the sliders
    // it fits the window's default width; it takes any room the window has beyond.
    widgetRow(K::Entry, "file_entry")
        .in("hbox129")
        .pack(true, true)
        .size(kFileEntryWidth, 23)
        .tooltip("File to open (ISO CNC G-Code, HPGL PLT, DXF and Vantrel XML)."),
    widgetRow(K::Toolbar, "file_toolbar")
        .in("hbox129")
        .pack(false, false)
        .border(2)
        .toolbarStyle(GTK_TOOLBAR_BOTH),
    widgetRow(K::HandleBox, "handlebox3").in("vbox31").pack(false, true).border(1),
    widgetRow(K::Toolbar, "commands_toolbar").in("handlebox3").border(2).toolbarStyle(GTK_TOOLBAR_BOTH),
    widgetRow(K::VBox, "vbox32").in("hbox225").pack(true, true),
    kSliderFrame.named("frame43").title("Speed:", "label1"),
    widgetRow(K::HBox, "hbox135").in("frame43"),
    kInstantReadout.named("instant_speed_entry")
        .in("hbox135")
        .pack(false, true, 2)
        .tooltip("Current Speed / Feed Rate (meters/min) - Use Ctrl+KP- / Ctrl+KP+"),
    kSlider.named("speed_hscale").in("hbox135").pack(true, true),
    kSliderFrame.named("intensity_frame").title("Intensity:", "intensity_label"),
    widgetRow(K::HBox, "hbox433").in("intensity_frame"),
    kInstantReadout.named("instant_intensity_entry")
        .in("hbox433")
        .pack(false, true)
        .tooltip("Current Intensity / Spindle Speed - Use Alt+KP- / Alt+KP+"),
    kSlider.named("intensity_hscale").in("hbox433").pack(true, true),
    kSliderFrame.named("intensity2_frame").title("Intensity2:", "intensity2_label"),
    kSlider.named("intensity2_hscale").in("intensity2_frame"),

    // The work area: the view in its viewport, the rulers above and at the left.
    widgetRow(K::Table, "viewport_table").in("vbox1").pack(true, true).cells(2, 2).border(1),
    widgetRow(K::HRuler, "main_hruler")
        .in("viewport_table")
        .attach(1, 2, 0, 1)
        .options(GTK_FILL, GTK_FILL)
        .ruler(0, 1500, 1464.14, 0),
    widgetRow(K::VRuler, "main_vruler")
        .in("viewport_table")
        .attach(0, 1, 1, 2)
        .options(GTK_FILL, GTK_FILL)
        .ruler(1000, 0, 818.436, 0),
    widgetRow(K::ScrolledWindow, "scrolledwindow1")
        .in("viewport_table")
        .attach(1, 2, 1, 2)
        .policy(GTK_POLICY_NEVER, GTK_POLICY_NEVER)
        .noFocus(),
    widgetRow(K::Viewport, "viewport").in("scrolledwindow1").shadow(GTK_SHADOW_NONE),

    // The coordinates row.
    widgetRow(K::HBox, "hbox248").in("vbox1").pack(false, true),
    kCoordinateToggle.named("relcoord_togglebutton")
        .text("Rel")
        .inner("alignment113", "hbox390", "image121", "label17063")
        .tooltip("Choose Relative/Absolute Coordinates"),
    kCoordinateToggle.named("tcpcoord_togglebutton")
        .text("TCP")
        .inner("alignment149", "hbox448", "image148", "label17280")
        .tooltip("Choose Tool(TCP) or machine XYZ Coordinates")
        .hidden(),
    kAxisLabel.named("label_x").in("hbox248").text("X:"),
    kReadout.named("coord_x_entry").in("hbox248").tooltip("Current X coordinate."),
    kAxisLabel.named("label_y").in("hbox248").text("Y:"),
    kReadout.named("coord_y_entry").in("hbox248").tooltip("Current Y coordinate."),
    kAxisLabel.named("label_z").in("hbox248").text("Z:"),
    kReadout.named("coord_z_entry").in("hbox248").tooltip("Current Z coordinate."),
    kAxisLabel.named("label_a").in("hbox248").text("A:"),
    kReadout.named("coord_a_entry").in("hbox248").tooltip("Current A coordinate."),
    kAxisLabel.named("label_b").in("hbox248").text("B:"),
    kReadout.named("coord_b_entry").in("hbox248").tooltip("Current B coordinate."),
    kAxisLabel.named("label_c").in("hbox248").text("C:"),
    kReadout.named("coord_c_entry").in("hbox248").tooltip("Current C coordinate."),
    kAxisLabel.named("label_tool").in("hbox248").text("Tool:"),
    kReadout.named("tool_entry").in("hbox248").size(160, 23).tooltip("Current Tool."),

    // The status row.
    widgetRow(K::HBox, "hbox1").in("vbox1").pack(false, true),
    kAxisLabel.named("lbl10a62").in("hbox1").text("T:"),
    kReadout.named("elapsed_time_entry").in("hbox1").tooltip("Running time"),
    widgetRow(K::Button, "status_button").in("hbox1").pack(false, false, 5).text(" Status "),
    widgetRow(K::Button, "disable_tool_button").in("hbox1").pack(false, false).text("Disable Tool").hidden(),
    widgetRow(K::Statusbar, "statusbar").in("hbox1").pack(true, true),
    widgetRow(K::Entry, "percent_entry")
        .in("hbox1")
        .pack(false, true)
        .size(40, 22)
        .maxLength(4)
        .tooltip("Percent work done."),
};

constexpr SignalRow kMainWindowSignals[] = {
    {"main_window", "delete_event", "on_main_window_delete_event"},
    {"main_window", "key_press_event", "on_main_window_key_press_event"},
    {"file_entry", "activate", "on_file_entry_activate"},
    {"viewport", "map", "on_viewport_map"},
    {"relcoord_togglebutton", "toggled", "on_relcoord_togglebutton_toggled"},
    {"tcpcoord_togglebutton", "toggled", "on_tcpcoord_togglebutton_toggled"},
    {"status_button", "clicked", "on_status_button_clicked"},
    {"disable_tool_button", "clicked", "on_disable_tool_button_clicked"},
};

constexpr MnemonicRow kMainWindowMnemonics[] = {{"file_label", "file_entry"}};

// Six coordinates and the tool take a little more than the default width: on a narrower window the
// row gives way at its right end, where the tool's field is, instead of widening the window.
void keepRowWithinDefaultWidth(GtkWidget*, GtkRequisition* size, gpointer) {
    size->width = std::min(size->width, kDefaultWidth);
}

}  // namespace

DialogLayout mainWindowLayout() {
    DialogLayout layout;
    layout.add(kMainWindowRows).add(kMainWindowSignals).add(kMainWindowMnemonics).keepAccelGroup();
    return layout;
}

GtkWidget* create_main_window() {
    installRulerDrawing();
    GtkWidget* window = buildDialog(mainWindowLayout());
    // The menus' connections come last, once every state is set, so building runs no handler.
    connectActions(buildMainMenus(window));
    installWindowEmergency();
    letFocusedEntryTakeKeysFirst(window);
    g_signal_connect_after(lookup_widget(window, "hbox248"), "size-request",
                           G_CALLBACK(keepRowWithinDefaultWidth), nullptr);
    return window;
}
