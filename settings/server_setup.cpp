#include "settings/server_setup.h"

#include "app/ui_value_row.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "dialogs/dialog_registry.h"
#include "dialogs/server_dialog.h"

#include <iterator>
#include <memory>

namespace {

using ServerText32 = QorControlPrefs::pref_str32;

// The characters a text keeps: its field less the terminator; the log file's path is shorter than its
// field allows.
constexpr int kServerTextKept = sizeof(ServerText32) - 1;
constexpr int kServerLogFileKept = 255;
static_assert(kServerLogFileKept < int(sizeof(QorControlPrefs::server_logfile)));

UIValue serverTextRow(const char* name, char* field, int kept) {
    return boundUIValue(kUIString, name, field, 0, kept);
}

// user1_entry .. user10_entry (or the passwords) over the ten accounts' fields.
UIValue serverAccountRow(const char* name, ServerText32* fields) {
    UIValue row = serverTextRow(name, fields[0], kServerTextKept);
    row.first = 1;
    row.last = 1 + QorControlPrefs::kAccounts;
    row.stride = sizeof(ServerText32);
    return row;
}

// A radio button stands for the values min .. max; a check button for on and off.
UIValue serverSwitchRow(const char* name, bool* field, int min, int max) {
    return boundUIValue(kUIBool, name, field, min, max);
}

// Fills the dialog from prefs, or reads it back into them.
void syncServerDialog(QorControlPrefs& prefs, bool fill) {
    UIValue rows[] = {
        serverAccountRow("user%d_entry", prefs.server_username_a),
        serverAccountRow("pass%d_entry", prefs.server_password_a),
        serverTextRow("allow_addr_entry", prefs.server_allow_addr, kServerTextKept),
        serverTextRow("allow_mask_entry", prefs.server_allow_mask, kServerTextKept),
        serverTextRow("deny_addr_entry", prefs.server_deny_addr, kServerTextKept),
        serverTextRow("deny_mask_entry", prefs.server_deny_mask, kServerTextKept),
        serverSwitchRow("allow_radiobutton", &prefs.server_allow_first, 1, 1),
        serverSwitchRow("deny_radiobutton", &prefs.server_allow_first, 0, 0),
        serverSwitchRow("log_checkbutton", &prefs.server_log_requests, 0, 1),
        serverTextRow("logfile_entry", prefs.server_logfile, kServerLogFileKept),
        UIValue{},
    };
    if (fill) {
        fillUIValues(g_server_dialog, rows, int(std::size(rows)));
    } else {
        readUIValues(g_server_dialog, rows, int(std::size(rows)));
    }
}

}  // namespace

void on_server_setup_activate(GtkAction*, gpointer) {
    if (!currentPrefs()) {
        return;
    }
    if (!g_server_dialog) {
        g_server_dialog = create_server_dialog();
    }
    syncServerDialog(*currentPrefs(), true);
    for (;;) {
        const gint response = gtk_dialog_run(GTK_DIALOG(g_server_dialog));
        if (response == GTK_RESPONSE_CANCEL) {
            break;
        }
        // Read into the record current now: a reload while the dialog was open replaced the one filled.
        if (editCurrentPrefs([](QorControlPrefs& edited) { syncServerDialog(edited, false); })) {
            g_save_on_exit = true;
        }
        if (response != GTK_RESPONSE_APPLY) {
            break;
        }
    }
    gtk_widget_hide(g_server_dialog);
}
