/*
 * Builds the main window's menus from one constant table and gives the window the action group
 * behind them. The table is walked once from top to bottom, and the place of an entry decides its
 * menu: a menu-bar item opens a menu that takes the entries after it, and a submenu item opens one
 * that takes the entries flagged for it. Items are made from actions of the group, so the group
 * exists before the walk begins. The widgets and the menus are registered on the window under
 * their table names, and the group stays attached to the window, where it can be fetched later.
 */
#include "app/main_menu.h"

#include "app/actions.h"
#include "app/widget_lookup.h"
#include "dialogs/dialog_layout.h"

namespace {

// The kind decides both which widget is made and whether a menu is opened below it. Only BarItem
// and Submenu open one, and only BarItem goes straight onto the menu bar.
enum class MenuEntryKind : unsigned char { BarItem, Submenu, Item, Separator };

// One entry of a menu, in menu order. An item names its action; a menu-bar item or a submenu item has
// a label of its own and the name of the menu it opens. Entries follow the last menu-bar item's menu,
// or the last submenu's when they say so.
struct MenuEntry {
    // The kind also settles how text is read: as the name of an action for Item, as a label for
    // BarItem and Submenu, and not at all for Separator.
    MenuEntryKind kind;
    const char* name;
    const char* text;  // the action's name (items) or the label (menu-bar items, submenus)
    // Read only for the two kinds that open a menu; the others keep the empty default.
    const char* menu = "";
    // True puts the entry in the submenu opened last instead of the bar item's menu. A bar item
    // ignores it.
    bool inSubmenu = false;
};

// The entry keeps the pointers it is given and copies no text, so the strings must outlive it, as
// the table's literals do.
constexpr MenuEntry barItem(const char* name, const char* label, const char* menu) {
    return {MenuEntryKind::BarItem, name, label, menu};
}
// The flag stays false here, so a submenu item sits directly in a bar item's menu and submenus go
// one level deep.
constexpr MenuEntry submenuItem(const char* name, const char* label, const char* menu) {
    return {MenuEntryKind::Submenu, name, label, menu};
}
// With the defaults left in place the entry goes to the current bar item's menu, even right after
// a submenu's entries, which is how a submenu's run of entries ends.
constexpr MenuEntry actionItem(const char* name, const char* action) {
    return {MenuEntryKind::Item, name, action};
}
// The empty menu name is passed only to reach the flag behind it, which sends the entry to the
// latest submenu.
constexpr MenuEntry actionSubitem(const char* name, const char* action) {
    return {MenuEntryKind::Item, name, action, "", true};
}
// The empty text is never used, because makeMenuEntry returns the separator before it gets to the
// label. The name still matters, since separators are registered like other entries.
constexpr MenuEntry menuSeparator(const char* name) {
    return {MenuEntryKind::Separator, name, ""};
}

// Order is meaning here: moving a line can move it to another menu. The first entry has to be a
// bar item, and a subitem has to come after its own submenuItem, or it lands in an earlier
// submenu. An action's text is looked up whole, colon and suffix included, so
// "on_sel_by_tool_activate:1" and "on_sel_by_tool_activate:2" are two separate actions, and each
// must exist in the group under exactly that name. Widget names differ throughout, so that no
// registration stands for two widgets.
constexpr MenuEntry kMainMenuEntries[] = {
    barItem("file", "_File", "file_menu"),
    actionItem("open_file", "on_open_file_activate"),
    actionItem("merge_file", "on_merge_file_activate"),
    menuSeparator("separator14"),
    actionItem("download_from_server", "on_download_from_server_activate"),
    actionItem("pool_server_jobs", "on_pool_server_jobs_activate"),
    actionItem("clear_server_jobs_queue", "on_clear_server_jobs_queue_activate"),
    actionItem("reload_job_from_server", "on_reload_job_from_server_activate"),
    menuSeparator("separador1"),
    actionItem("top_used_files", "on_top_used_files_activate"),
    menuSeparator("separador8"),
    actionItem("open_image", "on_open_image_activate"),
    actionItem("discard_image", "on_discard_image_activate"),
    menuSeparator("separator2"),
    actionItem("save_cnc_file", "on_save_cnc_file_activate"),
    actionItem("save_to_top", "on_save_to_top_activate"),
    actionItem("edit_program_file", "on_edit_program_file_activate"),
    menuSeparator("separador2"),
    actionItem("next_page", "on_next_page_activate"),
    actionItem("previous_page", "on_previous_page_activate"),
    actionItem("rewind", "on_rewind_activate"),
    actionItem("goto_page_nr", "on_goto_page_nr_activate"),
    menuSeparator("separator17"),
    actionItem("set_job_repetitions", "on_set_job_repetitions_activate"),
    menuSeparator("separator4"),
    actionItem("settings", "on_settings_activate"),
    actionItem("working_parameters", "on_working_parameters_activate"),
    actionItem("console_setup", "on_console_setup_activate"),
    actionItem("server_setup", "on_server_setup_activate"),
    actionItem("tool_warehouse_setup", "on_tool_warehouse_setup_activate"),
    actionItem("vision_settings", "on_vision_settings_activate"),
    menuSeparator("separator15"),
    actionItem("multi_head_swa_slave", "on_multi_head_swa_slave_activate"),
    actionItem("multihead_shared_work_area_settings", "on_multihead_shared_work_area_settings_activate"),
    menuSeparator("separator1"),
    actionItem("exit", "on_exit_activate"),

    barItem("edit", "_Edit", "edit_menu"),
    actionItem("unselect", "on_unselect_activate"),
    actionItem("invert_selection", "on_invert_selection_activate"),
    actionItem("select_all", "on_select_all_activate"),
    submenuItem("select_by_tool", "Select by tool", "select_by_tool_menu"),
    actionSubitem("sel_by_tool_1", "on_sel_by_tool_activate:1"),
    actionSubitem("sel_by_tool_2", "on_sel_by_tool_activate:2"),
    actionSubitem("sel_by_tool_3", "on_sel_by_tool_activate:3"),
    actionSubitem("sel_by_tool_4", "on_sel_by_tool_activate:4"),
    actionSubitem("sel_by_tool_5", "on_sel_by_tool_activate:5"),
    menuSeparator("separador3"),
    actionItem("delete_selected_lines", "on_delete_selected_lines_activate"),
    actionItem("disable_lines", "on_disable_lines_activate"),
    actionItem("enable_lines", "on_enable_lines_activate"),
    actionItem("select_disabled_lines", "on_select_disabled_lines_activate"),
    menuSeparator("separator8"),
    actionItem("change_tool", "on_change_tool_activate"),
    actionItem("change_speed", "on_change_speed_activate"),
    actionItem("change_depth", "on_change_depth_activate"),
    actionItem("change_n_passes", "on_change_n_passes_activate"),
    actionItem("change_coordinate_system", "on_change_coordinate_system_activate"),
    actionItem("change_tool_radius", "on_change_tool_radius_activate"),
    actionItem("change_all_parameters", "on_change_all_parameters_activate"),
    menuSeparator("separador10"),
    actionItem("measure_line_extents", "on_measure_line_extents_activate"),
    actionItem("exact_move", "on_exact_move_activate"),
    actionItem("exact_rotate", "on_exact_rotate_activate"),
    actionItem("absolute_move_selection", "on_absolute_move_selection_activate"),
    actionItem("drag_and_rotate", "on_drag_and_rotate_activate"),
    actionItem("position_engrave_image", "on_position_engrave_image_activate"),
    actionItem("move_nearest_to_point", "on_move_nearest_to_point_activate"),
    actionItem("draw_lines", "on_draw_lines_activate"),
    actionItem("create_array", "on_create_array_activate"),
    menuSeparator("separator5"),
    actionItem("use_2d_drawing_import_tool_table", "on_use_2d_drawing_import_tool_table_activate"),
    actionItem("tool_convertion", "on_tool_convertion_activate"),

    barItem("control", "_Control", "control_menu"),
    actionItem("start", "on_start_activate"),
    actionItem("pause", "on_pause_activate"),
    actionItem("emergency_stop", "on_emergency_stop_activate"),
    actionItem("forced_start", "on_forced_start_activate"),
    actionItem("interrupt_execution", "on_interrupt_execution_activate"),
    actionItem("define_restart_point", "on_define_restart_point_activate"),
    actionItem("simulation_start_without_tools", "on_simulation_start_without_tools_activate"),
    menuSeparator("separador4"),
    actionItem("move_home", "on_move_home_activate"),
    actionItem("goto_park_position", "on_goto_park_position_activate"),
    actionItem("fast_move_home", "on_fast_move_home_activate"),
    menuSeparator("separator11"),
    actionItem("manual_controls", "on_manual_controls_activate"),
    actionItem("manual_jog", "on_manual_jog_activate"),
    actionItem("manual_z_adjustment", "on_manual_z_adjustment_activate"),
    actionItem("manual_radial_adjustment", "on_manual_radial_adjustment_activate"),
    actionItem("auto_measure_tool_length1", "on_auto_measure_tool_length1_activate"),
    actionItem("auto_measure_tool_radius", "on_auto_measure_tool_radius_activate"),
    actionItem("auto_measure_material_thickness", "on_auto_measure_material_thickness_activate"),
    menuSeparator("separador7"),
    actionItem("locate_targets", "on_locate_targets_activate"),
    menuSeparator("separator12"),
    actionItem("engrave_image", "on_engrave_image_activate"),
    menuSeparator("separator3"),
    actionItem("drill_cutting_table", "on_drill_cutting_table_activate"),
    actionItem("equalize_cutting_table", "on_equalize_cutting_table_activate"),
    menuSeparator("separador12"),
    actionItem("calculate_exec_time", "on_calculate_exec_time_activate"),
    menuSeparator("separator16"),
    submenuItem("workpiece_rotation", "Workpiece Rotation", "workpiece_rotation_menu"),
    actionSubitem("clear_workpiece_rotation", "on_clear_workpiece_rotation_activate"),
    actionSubitem("workpiece_rotation_coordsys", "on_workpiece_rotation_coordsys_activate:coordsys"),
    actionSubitem("workpiece_rotation_currpos", "on_workpiece_rotation_coordsys_activate:currpos"),
    actionSubitem("repeat_workpiece_rotation", "on_repeat_workpiece_rotation_activate"),

    barItem("operation", "_Operation", "operation_menu"),
    actionItem("disable_drives", "on_disable_drives_activate"),
    actionItem("reneable_drives", "on_reneable_drives_activate"),
    actionItem("auxiliary_console", "on_auxiliary_console_activate"),
    actionItem("escape_from_material", "on_escape_from_material_activate"),
    actionItem("slow_jog", "on_slow_jog_activate"),
    actionItem("execute_gcode", "on_execute_gcode_activate"),
    menuSeparator("separator9"),
    actionItem("enable_vacuum", "on_enable_vacuum_activate"),
    actionItem("disable_vacuum", "on_disable_vacuum_activate"),
    actionItem("feed_roll_page", "on_feed_roll_page_activate"),
    menuSeparator("separator10"),
    submenuItem("tool_loading1", "Tool _Loading", "tool_loading1_menu"),
    actionSubitem("unload_tool_in_use", "on_unload_tool_in_use_activate"),
    actionSubitem("load_tool_nr", "on_load_tool_nr_activate"),
    actionSubitem("force_loaded_tool", "on_force_loaded_tool_activate"),
    menuSeparator("separator6"),
    actionItem("add_contour_line", "on_add_contour_line_activate"),
    actionItem("clear_contour_lines", "on_clear_contour_lines_activate"),
    menuSeparator("separator7"),
    actionItem("define_material_thichness", "on_define_material_thichness_activate"),
    menuSeparator("separator13"),
    actionItem("edit_tool_approach_depth1", "on_edit_tool_approach_depth1_activate"),

    barItem("view", "_View", "view_menu"),
    actionItem("zoom_window", "on_zoom_window_activate"),
    actionItem("zoom_out", "on_zoom_out_activate"),
    actionItem("view_extents", "on_view_extents_activate"),
    actionItem("view_program_extents1", "on_view_program_extents1_activate"),
    actionItem("follow_cutting_head", "on_follow_cutting_head_activate"),
    menuSeparator("separador11"),
    actionItem("miniminal_view", "on_miniminal_view_activate"),
    actionItem("expanded_view", "on_expanded_view_activate"),
    actionItem("show_grid", "on_show_grid_activate"),
    actionItem("_3d_view", "on__3d_view_activate"),
    menuSeparator("separador9"),
    actionItem("load_table_image", "on_load_table_image_activate"),
    menuSeparator("separador6"),
    submenuItem("toolbar", "Toolbar Buttons", "toolbar_menu"),
    actionSubitem("view_buttons_as_text", "on_view_buttons_as_text_activate"),
    actionSubitem("view_buttons_as_icons", "on_view_buttons_as_icons_activate"),
    actionSubitem("show_both1", "on_show_both1_activate"),

    barItem("help", "_Help", "help_menu"),
    actionItem("about", "on_about_activate"),
};

// buildMainMenus stores the group under this key and mainWindowActions reads it back, so both must
// use the same one.
constexpr const char* kActionGroupKey = "main_window_actions";

// An action's menu item, with the action's tooltip in the window's tooltips (GTK 2's menu items take
// no tooltip from their action).
GtkWidget* actionMenuItem(GtkAction* action, GtkTooltips* tooltips) {
    // The item is a proxy of the action: activating it activates the action, and it follows the
    // action's label and sensitivity without further code here.
    GtkWidget* item = gtk_action_create_menu_item(action);
    // An action without a tooltip gives null, and its item is then left without a tip.
    if (const gchar* tooltip = gtk_action_get_tooltip(action)) {
        gtk_tooltips_set_tip(tooltips, item, tooltip, nullptr);
    }
    return item;
}

// Makes the widget alone. It is not yet named, shown or placed, and a menu it should open is not
// attached; adoptMenuWidget and openedMenu do that afterwards, in this order.
GtkWidget* makeMenuEntry(const MenuEntry& entry, GtkActionGroup* group, GtkTooltips* tooltips) {
    switch (entry.kind) {
        case MenuEntryKind::Item:
            // The group returns null for a name it does not hold, and GTK cannot make an item from
            // that, so a new table line needs its action added to the group as well.
            return actionMenuItem(gtk_action_group_get_action(group, entry.text), tooltips);
        case MenuEntryKind::Separator: {
            GtkWidget* separator = gtk_separator_menu_item_new();
            // A separator only divides the entries, so it is made insensitive and takes no input.
            gtk_widget_set_sensitive(separator, FALSE);
            return separator;
        }
        // Both kinds leave the switch for the shared return below, since they differ only in where
        // the item is placed. There is no default case, so a kind added later would also end up as
        // a labelled item unless it gets a case of its own.
        case MenuEntryKind::BarItem:
        case MenuEntryKind::Submenu:
            break;
    }
    // The underscore is interpreted in the text catalogueText returns, not in the table's: if that
    // is "_File", the F is underlined and serves as the mnemonic.
    return gtk_menu_item_new_with_mnemonic(catalogueText(kTextDomain, entry.text));
}

// Names, shows, places and registers a menu widget.
void adoptMenuWidget(GtkWidget* window, GtkWidget* widget, const char* name, GtkWidget* shell) {
    gtk_widget_set_name(widget, name);
    gtk_widget_show(widget);
    // Appending keeps the table's order on screen. It also hands the new widget's floating
    // reference to the shell, so nothing here has to release it.
    gtk_menu_shell_append(GTK_MENU_SHELL(shell), widget);
    registerWidget(window, widget, name);
}

// The menu the entry opens, named and registered; menus stay hidden until they pop up.
GtkWidget* openedMenu(GtkWidget* window, GtkWidget* item, const char* name) {
    GtkWidget* menu = gtk_menu_new();
    gtk_widget_set_name(menu, name);
    // From here on the item holds the menu, which therefore lives as long as the item does unless
    // it is replaced.
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), menu);
    registerWidget(window, menu, name);
    return menu;
}

}  // namespace

// Call it once the window has its accelerator group, its registered "main_menubar" and its
// "tooltips" data, since all three are read from the window here. The returned group is borrowed:
// the window holds the reference, and a caller that needs the group for longer must take its own.
GtkActionGroup* buildMainMenus(GtkWidget* window) {
    // The list belongs to GTK and is not freed. Only its first group is used; with none attached,
    // makeActionGroup is given null.
    GSList* accelGroups = gtk_accel_groups_from_object(G_OBJECT(window));
    GtkActionGroup* group = makeActionGroup(accelGroups ? GTK_ACCEL_GROUP(accelGroups->data) : nullptr);
    // The window takes over the group's reference and drops it when it is destroyed or when other
    // data is set under the same key.
    g_object_set_data_full(G_OBJECT(window), kActionGroupKey, group, g_object_unref);

    GtkWidget* menubar = lookup_widget(window, "main_menubar");
    auto* tooltips = GTK_TOOLTIPS(g_object_get_data(G_OBJECT(window), "tooltips"));
    // Both stay null until the walk meets the first entry that opens such a menu. A new bar item
    // replaces menu but leaves submenu pointing at the previous one.
    GtkWidget* menu = nullptr;
    GtkWidget* submenu = nullptr;
    for (const MenuEntry& entry : kMainMenuEntries) {
        // For example "edit" goes on the bar, "select_by_tool" into edit_menu, "sel_by_tool_1"
        // into select_by_tool_menu, and "separador3", which has no flag, into edit_menu again.
        GtkWidget* shell = entry.kind == MenuEntryKind::BarItem ? menubar : entry.inSubmenu ? submenu : menu;
        GtkWidget* widget = makeMenuEntry(entry, group, tooltips);
        adoptMenuWidget(window, widget, entry.name, shell);
        // The menu is opened only after its item has been placed, and the change takes effect from
        // the next entry on, so an item never lands in the menu it opens itself.
        if (entry.kind == MenuEntryKind::BarItem) {
            menu = openedMenu(window, widget, entry.menu);
        } else if (entry.kind == MenuEntryKind::Submenu) {
            submenu = openedMenu(window, widget, entry.menu);
        }
    }
    return group;
}

// Gives null for a window on which buildMainMenus has not stored a group. The pointer is borrowed
// from the window, so it must not be unreferenced by the caller.
GtkActionGroup* mainWindowActions(GtkWidget* window) {
    return static_cast<GtkActionGroup*>(g_object_get_data(G_OBJECT(window), kActionGroupKey));
}
