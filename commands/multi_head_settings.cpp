// The shared working-area settings dialog: one table binds its nine widgets to the preferences.
#include "commands/multi_head.h"

#include "app/ui_value_row.h"
#include "config/qorcontrol_prefs.h"
#include "dialogs/dialog_registry.h"
#include "dialogs/shared_workarea_dialog.h"
#include "settings/prefs_save_report.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

namespace {

// The server's name is read through its row's own text and copied into the field afterwards, at most
// the field less its terminator.
constexpr size_t kSharedServerKept = sizeof(QorControlPrefs::shared_wa_server) - 1;
constexpr int kSharedServerRow = 1;

UIValue sharedAreaExtension(const char* name, double* field) {
    return boundUIValue(kUIDouble, name, field, -DBL_MAX, DBL_MAX);
}

struct SharedAreaRows {
    UIValue rows[10];
};

SharedAreaRows sharedAreaRows(QorControlPrefs& prefs) {
    return {{
        boundUIValue(kUIBool, "enable_checkbutton", &prefs.shared_wa_enabled, 0, 1),
        boundUIValue(kUIString, "server_entry", nullptr, 0, FLT_MAX),
        boundUIValue(kUIInt, "wa_id_spinbutton", &prefs.shared_wa_id, -INT_MAX, INT_MAX),
        sharedAreaExtension("x_minus_ext_spinbutton", &prefs.shared_wa_x_minus_ext),
        sharedAreaExtension("x_plus_ext_spinbutton", &prefs.shared_wa_x_plus_ext),
        sharedAreaExtension("y_minus_ext_spinbutton", &prefs.shared_wa_y_minus_ext),
        sharedAreaExtension("y_plus_ext_spinbutton", &prefs.shared_wa_y_plus_ext),
        boundUIValue(kUIBool, "reverse_slave_checkbutton", &prefs.shared_wa_reverse_slave, 0, 1),
        boundUIValue(kUIInt, "share_percent_spinbutton", &prefs.shared_wa_percent_work, -INT_MAX, INT_MAX),
        UIValue{},
    }};
}

void readSharedAreaDialog(QorControlPrefs& prefs) {
    SharedAreaRows table = sharedAreaRows(prefs);
    readUIValues(g_shared_workarea_dialog, table.rows, int(std::size(table.rows)));
    const std::string& server = table.rows[kSharedServerRow].text;
    const size_t kept = std::min(server.size(), kSharedServerKept);
    std::memcpy(prefs.shared_wa_server, server.data(), kept);
    prefs.shared_wa_server[kept] = '\0';
    if (!prefs.shared_wa_enabled) {
        prefs.shared_wa_slave = false;
    }
}

}  // namespace

void on_multihead_shared_work_area_settings_activate(GtkAction*, gpointer) {
    if (!g_shared_workarea_dialog) {
        g_shared_workarea_dialog = create_shared_workarea_dialog();
    }
    {
        const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
        SharedAreaRows table = sharedAreaRows(*prefs);
        table.rows[kSharedServerRow].text = prefs->shared_wa_server;
        fillUIValues(g_shared_workarea_dialog, table.rows, int(std::size(table.rows)));
    }
    const gint response = gtk_dialog_run(GTK_DIALOG(g_shared_workarea_dialog));
    gtk_widget_hide(g_shared_workarea_dialog);
    // Read into the record current now: a reload while the dialog was open replaced the one filled.
    // The shared-area client reads it on its own thread: published whole.
    if (response == GTK_RESPONSE_OK) {
        savePrefsOrTell(*editCurrentPrefs(readSharedAreaDialog));
    }
}
