/*
 * Assembles the settings dialog from constant tables and nine page functions, then has buildDialog
 * make the widgets. settingsDialogLayout puts the window frame with its notebook first, then the
 * pages, the button row and finally the tables that connect signals, keys and mnemonics. Those
 * last tables refer to widgets by name, many of them created by the page functions, so a widget
 * renamed on its page needs the same change here. create_settings_dialog builds the layout and
 * then sets the notebook's tab side on the finished widget.
 */
#include "dialogs/settings_dialog.h"

#include "app/widget_lookup.h"
#include "dialogs/dialog_builder.h"
#include "dialogs/dialog_gettext.h"
#include "dialogs/settings_pages.h"
#include "dialogs/settings_rows.h"

namespace settings_layout {
namespace {

// The whole notebook, tabs included, scrolls inside the viewport, so the button row stays in view
// however small the window is.
constexpr DialogNode kSettingsFrameRows[] = {
    widgetRow(K::Window, "settings_dialog")
        .title("Settings:")
        .position(GTK_WIN_POS_CENTER)
        .modal()
        .defaultSize(760, 580)
        .iconName("gtk-preferences"),
    widgetRow(K::VBox, "vbox2").in("settings_dialog"),
    widgetRow(K::ScrolledWindow, "scrolledwindow2")
        .in("vbox2")
        .pack(true, true)
        .policy(GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC)
        .noFocus(),
    widgetRow(K::Viewport, "settings_viewport").in("scrolledwindow2").shadow(GTK_SHADOW_NONE),
    widgetRow(K::Notebook, "notebook").in("settings_viewport").scrollableTabs(),
};

// The button box goes into vbox2, beside the scrolled window and not inside it. It is packed
// without expand, while the scrolled window expands, so a taller window gives its extra height to
// the pages. The buttons carry no response ids, as the toplevel is a plain window: what they do
// comes from their "clicked" rows in kSettingsSignals.
constexpr DialogNode kSettingsButtonRows[] = {
    widgetRow(K::HButtonBox, "hbuttonbox1")
        .in("vbox2")
        .pack(false, true, 2)
        .border(4)
        .layout(GTK_BUTTONBOX_SPREAD)
        .spacing(30),
    rowButton("ok_button", "hbuttonbox1", "OK", "Save settings and close this window."),
    rowButton("apply_button", "hbuttonbox1", "Apply", "Apply current settings."),
    rowButton("cancel_button", "hbuttonbox1", "Cancel", "Cancel current changes."),
};

// Every connection of the dialog, in the order they are made; each page's rows come with its widgets.
constexpr SignalRow kSettingsSignals[] = {
    {"settings_dialog", "delete_event", "gtk_widget_hide"},
    {"admin_pass_button", "clicked", "on_admin_pass_button_clicked"},
    {"change_admin_pass_button", "clicked", "on_change_admin_pass_button_clicked"},
    {"save_profile_button", "clicked", "on_save_profile_button_clicked"},
    {"load_profile_button", "clicked", "on_load_profile_button_clicked"},
    {"pool_timeout_spinbutton", "scroll_event", "gtk_true"},
    {"plt_resolution_spinbutton", "scroll_event", "gtk_true"},
    {"auto_z_clearance_spinbutton", "scroll_event", "gtk_true"},
    {"default_coordsys_spinbutton", "scroll_event", "gtk_true"},
    {"offset_y_spinbutton", "scroll_event", "gtk_true"},
    {"offset_z_spinbutton", "scroll_event", "gtk_true"},
    {"offset_x_spinbutton", "scroll_event", "gtk_true"},
    {"home_speed_spinbutton", "changed", "on_turn_dist_spinbutton_changed"},
    {"start_speed_spinbutton", "changed", "on_turn_dist_spinbutton_changed"},
    {"stop_speed_spinbutton", "changed", "on_turn_dist_spinbutton_changed"},
    {"manual_speed_spinbutton", "changed", "on_turn_dist_spinbutton_changed"},
    {"home_rot_rel_speed_spinbutton", "changed", "on_turn_dist_spinbutton_changed"},
    {"rapids_start_speed_spinbutton", "changed", "on_turn_dist_spinbutton_changed"},
    {"rapids_stop_speed_spinbutton", "changed", "on_turn_dist_spinbutton_changed"},
    {"x_max_speed_rpm_spinbutton", "changed", "on_turn_dist_spinbutton_changed"},
    {"x_torque_freq_curve", "expose_event", "on_torque_freq_curve_expose_event"},
    {"edit_x_ft_table_button", "clicked", "on_edit_ft_table_button_clicked"},
    {"x_resonance_freq_spinbutton", "changed", "on_turn_dist_spinbutton_changed"},
    {"x_resonance_bandwidth_spinbutton", "changed", "on_turn_dist_spinbutton_changed"},
    {"y_max_speed_rpm_spinbutton", "changed", "on_turn_dist_spinbutton_changed"},
    {"y_torque_freq_curve", "expose_event", "on_torque_freq_curve_expose_event"},
    {"edit_y_ft_table_button", "clicked", "on_edit_ft_table_button_clicked"},
    {"y_resonance_freq_spinbutton", "changed", "on_turn_dist_spinbutton_changed"},
    {"y_resonance_bandwidth_spinbutton", "changed", "on_turn_dist_spinbutton_changed"},
    {"z_max_speed_rpm_spinbutton", "changed", "on_turn_dist_spinbutton_changed"},
    {"z_torque_freq_curve", "expose_event", "on_torque_freq_curve_expose_event"},
    {"edit_z_ft_table_button", "clicked", "on_edit_ft_table_button_clicked"},
    {"z_resonance_freq_spinbutton", "changed", "on_turn_dist_spinbutton_changed"},
    {"z_resonance_bandwidth_spinbutton", "changed", "on_turn_dist_spinbutton_changed"},
    {"x_turn_dist_spinbutton", "changed", "on_turn_dist_spinbutton_changed"},
    {"y_turn_dist_spinbutton", "changed", "on_turn_dist_spinbutton_changed"},
    {"z_turn_dist_spinbutton", "changed", "on_turn_dist_spinbutton_changed"},
    {"x2_turn_dist_spinbutton", "changed", "on_turn_dist_spinbutton_changed"},
    {"y2_turn_dist_spinbutton", "changed", "on_turn_dist_spinbutton_changed"},
    {"z2_turn_dist_spinbutton", "changed", "on_turn_dist_spinbutton_changed"},
    {"setup_home_rotor_pos_button", "clicked", "on_setup_home_rotor_pos_button_clicked"},
    {"ok_button", "clicked", "on_settings_ok_button_clicked"},
    {"apply_button", "clicked", "on_settings_apply_button_clicked"},
    {"cancel_button", "clicked", "gtk_widget_hide", "settings_dialog", G_CONNECT_SWAPPED},
};

// Escape acts as a click on Cancel. That button's signal row is connected swapped with
// settings_dialog as its object, so gtk_widget_hide receives the window and hides it, not the
// button.
constexpr AcceleratorRow kSettingsKeys[] = {{"cancel_button", "clicked", GDK_Escape}};

// Row labels whose mnemonic goes to their row's field.
constexpr MnemonicRow kSettingsMnemonics[] = {
    {"server_url_label", "server_url_entry"},
    {"units_label", "units_combo_entry"},
    {"io_auto_start_label", "enable_autostart_checkbutton"},
    {"io_auto_pause_label", "pause_on_tool_change_checkbutton"},
    {"io_analog_threshold_label", "analog_threshold_spinbutton"},
    {"io_home_ready_label", "enable_homeready_checkbutton"},
    {"interface_type_label", "driver_type_combo_entry"},
    {"parallel_port_address_label", "interface_board_address_entry"},
};

}  // namespace
}  // namespace settings_layout

DialogLayout settingsDialogLayout() {
    using namespace settings_layout;
    DialogLayout layout;
    // The frame rows hold the notebook, so they go in ahead of the pages.
    layout.translateWith(dialogGettext).add(kSettingsFrameRows);
    // The call order is the page order, counted from 0: this page is 0, Alarm Sensors is 6 and
    // Axis Parameters is 7.
    addGeneralSetupPage(layout);
    addTableDimensionsPage(layout);
    addToolParametersPage(layout);
    addDynamicsPage(layout);
    addInterpolationPage(layout);
    addInputOutputPage(layout);
    addAlarmSensorsPage(layout);
    // Some names in kSettingsSignals are formed from templates on this page:
    // "%s_turn_dist_spinbutton" with the prefix "x2" gives x2_turn_dist_spinbutton. The gantry
    // frames "uv" and "w" show the distance as a read-only entry instead, so they have no such
    // signal row.
    addAxisParametersPage(layout);
    addInterfaceBoardPage(layout);
    // These tables come last because they refer to widgets described before them, the three
    // buttons included. Among the signal rows, "scroll_event" goes to gtk_true, which returns TRUE
    // and so ends the event's handling: turning the wheel over those spin buttons leaves their
    // values alone.
    layout.add(kSettingsButtonRows).add(kSettingsSignals).add(kSettingsKeys).add(kSettingsMnemonics);
    return layout;
}

GtkWidget* create_settings_dialog() {
    // The layout is a temporary that lasts until buildDialog returns; from here on the work is on
    // real widgets. The lookup below depends on the name "notebook" given in kSettingsFrameRows.
    GtkWidget* dialog = buildDialog(settingsDialogLayout());
    // The tabs run down the left side: in a row they are wider than a small screen, where the last of
    // them ran off its edge.
    gtk_notebook_set_tab_pos(GTK_NOTEBOOK(lookup_widget(dialog, "notebook")), GTK_POS_LEFT);
    return dialog;
}
