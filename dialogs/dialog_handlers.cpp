/*
 * Turns the handler names of signal rows into live GObject connections. connectNamedHandler first
 * tries the handlers gtkOwnHandler knows, then asks the current resolver for a closure, and
 * records the name as unbound when neither answers. The resolver is a process-wide pointer that
 * starts as tableHandlerClosure, a search of the static name table. The list of unbound names is
 * process-wide as well, so it gathers the names of all windows built so far.
 */
#include "dialogs/dialog_handlers.h"

#include "app/view_3d.h"
#include "app/work_area_view.h"
#include "commands/job_execution.h"
#include "commands/job_file.h"
#include "commands/jog_keys.h"
#include "commands/jog_mode.h"
#include "commands/live_offset.h"
#include "commands/main_window_controls.h"
#include "commands/manual_move.h"
#include "commands/material_top.h"
#include "commands/operator_prompts.h"
#include "commands/seek_mode.h"
#include "commands/server_job_commands.h"
#include "commands/tcp_jog.h"
#include "commands/tool_heights.h"
#include "commands/tool_warehouse_dialog.h"
#include "commands/top_programs.h"
#include "commands/work_origins.h"
#include "settings/admin_lock.h"
#include "settings/freq_torque.h"
#include "settings/import_tool_settings.h"
#include "settings/settings_dialog_frame.h"

#include <algorithm>
#include <cstring>

namespace {

// G_CALLBACK erases the handler's type, so the compiler cannot check its parameters against the
// signal it gets connected to. A signal row and its handler have to agree on the arguments, their
// order (swapped or not) and the return type.
struct HandlerRow {
    const char* name;
    GCallback callback;
};

// Every handler a window's signal row may name, by its name.
const HandlerRow kDialogHandlers[] = {
    {"on_viewport_map", G_CALLBACK(on_viewport_map)},
    {"on_main_window_delete_event", G_CALLBACK(on_main_window_delete_event)},
    {"on_main_window_key_press_event", G_CALLBACK(on_main_window_key_press_event)},
    {"on_file_entry_activate", G_CALLBACK(on_file_entry_activate)},
    {"on_relcoord_togglebutton_toggled", G_CALLBACK(on_relcoord_togglebutton_toggled)},
    {"on_tcpcoord_togglebutton_toggled", G_CALLBACK(on_tcpcoord_togglebutton_toggled)},
    {"on_message_dialog_key_press_event", G_CALLBACK(on_message_dialog_key_press_event)},
    {"on_status_button_clicked", G_CALLBACK(on_status_button_clicked)},
    {"on_disable_tool_button_clicked", G_CALLBACK(on_disable_tool_button_clicked)},
    {"on_button2_clicked", G_CALLBACK(on_button2_clicked)},
    {"on_button3_clicked", G_CALLBACK(on_button3_clicked)},
    {"on_button4_clicked", G_CALLBACK(on_button4_clicked)},
    {"on_top_dialog_key_press_event", G_CALLBACK(on_top_dialog_key_press_event)},
    {"on_program_radiobutton_toggled", G_CALLBACK(on_program_radiobutton_toggled)},
    {"on_import_draw_tool_save_button_clicked", G_CALLBACK(on_import_draw_tool_save_button_clicked)},
    {"on_import_draw_tool_load_button_clicked", G_CALLBACK(on_import_draw_tool_load_button_clicked)},
    {"on_yes_button_clicked", G_CALLBACK(on_yes_button_clicked)},
    {"on_value_ok_button_clicked", G_CALLBACK(on_value_ok_button_clicked)},
    {"on_admin_pass_button_clicked", G_CALLBACK(on_admin_pass_button_clicked)},
    {"on_change_admin_pass_button_clicked", G_CALLBACK(on_change_admin_pass_button_clicked)},
    {"on_admin_password_ok_button_clicked", G_CALLBACK(on_admin_password_ok_button_clicked)},
    {"on_password_entry_activate", G_CALLBACK(on_password_entry_activate)},
    {"on_username_entry_activate", G_CALLBACK(on_username_entry_activate)},
    {"on_login_password_entry_activate", G_CALLBACK(on_login_password_entry_activate)},
    {"on__3d_frame_map", G_CALLBACK(on__3d_frame_map)},
    {"on_interleave_spinbutton_changed", G_CALLBACK(on_interleave_spinbutton_changed)},
    {"on_reset_z_view_button_clicked", G_CALLBACK(on_reset_z_view_button_clicked)},
    {"on_xy_view_button_clicked", G_CALLBACK(on_xy_view_button_clicked)},
    {"on_xz_view_button_clicked", G_CALLBACK(on_xz_view_button_clicked)},
    {"on_yz_view_button_clicked", G_CALLBACK(on_yz_view_button_clicked)},
    {"on_settings_apply_button_clicked", G_CALLBACK(on_settings_apply_button_clicked)},
    {"on_settings_ok_button_clicked", G_CALLBACK(on_settings_ok_button_clicked)},
    {"on_save_profile_button_clicked", G_CALLBACK(on_save_profile_button_clicked)},
    {"on_load_profile_button_clicked", G_CALLBACK(on_load_profile_button_clicked)},
    {"on_turn_dist_spinbutton_changed", G_CALLBACK(on_turn_dist_spinbutton_changed)},
    {"on_setup_home_rotor_pos_button_clicked", G_CALLBACK(on_setup_home_rotor_pos_button_clicked)},
    {"on_edit_ft_table_button_clicked", G_CALLBACK(on_edit_ft_table_button_clicked)},
    {"on_torque_freq_curve_expose_event", G_CALLBACK(on_torque_freq_curve_expose_event)},
    {"on_freq_torque_ok_button_clicked", G_CALLBACK(on_freq_torque_ok_button_clicked)},
    {"on_jog_direction_button_pressed", G_CALLBACK(on_jog_direction_button_pressed)},
    {"on_jog_dialog_focus_in_event", G_CALLBACK(on_jog_dialog_focus_in_event)},
    {"on_jog_dialog_key_press_event", G_CALLBACK(on_jog_dialog_key_press_event)},
    {"on_change_tool_button_clicked", G_CALLBACK(on_change_tool_button_clicked)},
    {"on_jog_console_button_clicked", G_CALLBACK(on_jog_console_button_clicked)},
    {"on_tcp_togglebutton_toggled", G_CALLBACK(on_tcp_togglebutton_toggled)},
    {"on_tcp_ret_button_pressed", G_CALLBACK(on_tcp_ret_button_pressed)},
    {"on_origin_button_clicked", G_CALLBACK(on_origin_button_clicked)},
    {"on_okbutton5_clicked", G_CALLBACK(on_okbutton5_clicked)},
    {"on_approach_button_clicked", G_CALLBACK(on_approach_button_clicked)},
    {"on_z_auto_button_clicked", G_CALLBACK(on_z_auto_button_clicked)},
    {"on_toolbox_ok_button_clicked", G_CALLBACK(on_toolbox_ok_button_clicked)},
    {"on_toolbox_cancel_button_clicked", G_CALLBACK(on_toolbox_cancel_button_clicked)},
    {"on_toolbox_dialog_delete_event", G_CALLBACK(on_toolbox_dialog_delete_event)},
    {"on_toolbox_open_button_clicked", G_CALLBACK(on_toolbox_open_button_clicked)},
    {"on_toolbox_save_button_clicked", G_CALLBACK(on_toolbox_save_button_clicked)},
    {"on_execute_button_clicked", G_CALLBACK(on_execute_button_clicked)},
    {"on_seek_target_button_clicked", G_CALLBACK(on_seek_target_button_clicked)},
    {"on_measure_point_button_clicked", G_CALLBACK(on_measure_point_button_clicked)},
    {"on_switch_to_jog_button_clicked", G_CALLBACK(on_switch_to_jog_button_clicked)},
    {"on_manual_offset_dialog_key_press_event", G_CALLBACK(on_manual_offset_dialog_key_press_event)},
    {"on_up_button_clicked", G_CALLBACK(on_up_button_clicked)},
    {"on_down_button_clicked", G_CALLBACK(on_down_button_clicked)},
    {"on_radial_adjustment_dialog_key_press_event", G_CALLBACK(on_radial_adjustment_dialog_key_press_event)},
    {"on_left_button_clicked", G_CALLBACK(on_left_button_clicked)},
    {"on_right_button_clicked", G_CALLBACK(on_right_button_clicked)},
    {"on_clear_button_clicked", G_CALLBACK(on_clear_button_clicked)},
};

// Not null at any time: installHandlerResolver puts the table's lookup in place of a null, so
// connectNamedHandler calls through it without a test.
HandlerResolver g_handler_resolver = tableHandlerClosure;

// The list is made on the first call, so it exists whenever it is asked for, even while other
// files' statics are still being initialised.
std::vector<std::string>& unboundNames() {
    static std::vector<std::string> names;
    return names;
}

// The search compares contents, not pointers, so one name written in two rows is kept once. The
// name is copied, so the list does not depend on the row's text staying alive.
void noteUnbound(const char* handler) {
    std::vector<std::string>& names = unboundNames();
    if (std::find(names.begin(), names.end(), handler) == names.end()) {
        names.emplace_back(handler);
    }
}

// Tells event-like signals from plain ones by their declared return type: "delete_event" returns a
// gboolean and gives true, "clicked" returns nothing and gives false. The signal has to exist on
// the widget's type or a parent type, as the query fills in the return type only for a signal that
// was found.
bool answersWithBoolean(GtkWidget* widget, const char* signal) {
    GSignalQuery query;
    g_signal_query(g_signal_lookup(signal, G_OBJECT_TYPE(widget)), &query);
    // GLib may mark a return type with the static scope flag; unless it is masked out, a boolean
    // signal carrying it would not compare equal.
    return (query.return_type & ~G_SIGNAL_TYPE_STATIC_SCOPE) == G_TYPE_BOOLEAN;
}

// GTK's own handlers. An event signal wants an answer, which gtk_widget_hide does not give: there it
// becomes gtk_widget_hide_on_delete, which hides and ends the event, so a close request can never go
// on to destroy a window that a global holds.
GCallback gtkOwnHandler(GtkWidget* widget, const char* signal, const char* handler) {
    if (std::strcmp(handler, "gtk_widget_hide") == 0) {
        return answersWithBoolean(widget, signal) ? G_CALLBACK(gtk_widget_hide_on_delete)
                                                  : G_CALLBACK(gtk_widget_hide);
    }
    // gtk_true answers TRUE, so on a delete_event it ends the event and the window stays open.
    if (std::strcmp(handler, "gtk_true") == 0) {
        return G_CALLBACK(gtk_true);
    }
    // Null is no error here: it sends connectNamedHandler on to the resolver.
    return nullptr;
}

}  // namespace

// Names match exactly, case included, and the first matching row wins. The closure comes back with
// a floating reference, which connecting it takes over; a caller that does not connect it has to
// release it.
GClosure* tableHandlerClosure(const char* name, gpointer data, bool swapped) {
    for (const HandlerRow& row : kDialogHandlers) {
        if (std::strcmp(row.name, name) == 0) {
            // The null is the destroy notifier: the closure does not own data, which therefore has
            // to live as long as the connection can fire.
            return swapped ? g_cclosure_new_swap(row.callback, data, nullptr)
                           : g_cclosure_new(row.callback, data, nullptr);
        }
    }
    return nullptr;
}

// Only connections made afterwards are affected; those already made keep their closures, and the
// list of unbound names is not cleared.
void installHandlerResolver(HandlerResolver resolver) {
    g_handler_resolver = resolver ? resolver : tableHandlerClosure;
}

// GTK's own handlers are looked up before the resolver, so an installed resolver is not asked for
// "gtk_widget_hide" or "gtk_true". The signal has to exist on the widget in either case.
bool connectNamedHandler(GtkWidget* widget, const char* signal, const char* handler, gpointer data,
                         int flags) {
    if (GCallback own = gtkOwnHandler(widget, signal, handler)) {
        // Here GLib builds the closure itself, so the flags go in whole, SWAPPED included.
        g_signal_connect_data(widget, signal, own, data, nullptr, GConnectFlags(flags));
        return true;
    }
    // Swapping is a property of the closure and has to be settled when it is made, whereas AFTER
    // belongs to the connection. With SWAPPED and AFTER both set, the resolver gets swapped as
    // true and the connect call below gets after as true.
    GClosure* closure = g_handler_resolver(handler, data, flags & G_CONNECT_SWAPPED);
    if (!closure) {
        noteUnbound(handler);
        return false;
    }
    // The connection takes over the floating reference, so the closure is released with the
    // connection and needs no unref here.
    g_signal_connect_closure(widget, signal, closure, (flags & G_CONNECT_AFTER) != 0);
    return true;
}

// This is the live list, not a copy: a later failed connection may append to it and invalidate
// iterators or element references taken earlier.
const std::vector<std::string>& unboundDialogHandlers() {
    return unboundNames();
}
