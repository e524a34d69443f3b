// The long-lived objects of start-up: preferences, tool warehouse, controller, main window and the
// multi-head client.
#include "app/dpi_scaling.h"
#include "app/intensity_scales.h"
#include "app/main_toolbars.h"
#include "app/main_window.h"
#include "app/message_window.h"
#include "app/startup_steps.h"
#include "app/widget_lookup.h"
#include "app/window_title.h"
#include "config/axis_calibration.h"
#include "config/prefs_paths.h"
#include "config/qorcontrol_prefs.h"
#include "config/toolbox_current.h"
#include "config/toolbox_table.h"
#include "control/controller_factory.h"
#include "control/controller_use.h"
#include "jobs/shared_area_client.h"
#include "platform/program_log.h"
#include "remote/remote_shared_area_client.h"
#include "settings/admin_lock.h"

#include <memory>
#include <string>

namespace {

// Replaces all four axis tables, so none is left null when no preferences were loaded. Deleting a
// null pointer does nothing, so it does not matter whether a table existed before.
void makeEmptyCalibrationTables() {
    for (AxisCalibration** table :
         {&g_axis_calibration_x, &g_axis_calibration_y, &g_axis_calibration_z, &g_axis_calibration_c}) {
        delete *table;
        *table = new AxisCalibration(std::string(), 0, 0, 0, 0, 1.0);  // no file: no rows
    }
}

// Unreadable preferences are no error at start: the machine comes up on the defaults.
void startPreferences() {
    // The shared pointer takes ownership of the loaded object, and a null result selects the
    // default branch below. The calibration tables are emptied only in that branch; after a
    // successful load they are left as they are.
    std::shared_ptr<QorControlPrefs> prefs(QorControlPrefs::loadAtStartup());
    if (prefs) {
        g_tsc_ticks_per_second = prefs->one_second_delay;
    } else {
        prefs = std::make_shared<QorControlPrefs>();
        makeEmptyCalibrationTables();
    }
    // Published last, once the object is complete, because startMachineObjects reads it back
    // through currentPrefs.
    setCurrentPrefs(prefs);
}

// Ends with a table in place in every case. With the toolbox switched off, or when loadFile
// returns null, an empty table is installed instead.
void startToolbox(const QorControlPrefs& prefs) {
    std::shared_ptr<ToolBoxTable> toolbox;
    if (prefs.use_toolbox) {
        toolbox.reset(ToolBoxTable::loadFile(toolboxFilePath().c_str()));
    }
    setCurrentToolbox(toolbox ? toolbox : std::make_shared<ToolBoxTable>());
}

// The check item's handler acts on the operator's choice only: setting the state from the
// preferences must neither save them nor drop the job.
void setCheckItemQuietly(GtkWidget* window, const char* item, bool sensitive, bool active) {
    GtkWidget* widget = lookup_widget(window, item);
    GtkAction* action = widget && GTK_IS_ACTIVATABLE(widget)
                            ? gtk_activatable_get_related_action(GTK_ACTIVATABLE(widget))
                            : nullptr;
    if (!action) {
        return;
    }
    // Blocking by signal id alone matches every handler connected to "activate" on this action,
    // whatever its function or data. The toggle itself is done by the class's own handler, which
    // blocking does not reach, so the check mark still changes.
    const guint activate = g_signal_lookup("activate", GTK_TYPE_ACTION);
    const auto match = G_SIGNAL_MATCH_ID;
    g_signal_handlers_block_matched(action, match, activate, 0, nullptr, nullptr, nullptr);
    gtk_toggle_action_set_active(GTK_TOGGLE_ACTION(action), active);
    // Must use the same mask and id as the block above: a handler left blocked would ignore the
    // operator's later clicks.
    g_signal_handlers_unblock_matched(action, match, activate, 0, nullptr, nullptr, nullptr);
    // Only ever greys the item out; passing true leaves its sensitivity as it was.
    if (!sensitive) {
        gtk_action_set_sensitive(action, FALSE);
    }
}

}  // namespace

// The order matters: the toolbox and the controller are both built from the preferences published
// first.
void startMachineObjects() {
    startPreferences();
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    startToolbox(*prefs);
    replaceController(createController(*prefs).release());
}

// The check items take their state before the window is shown, so it first appears with the saved
// choices.
GtkWidget* startMainWindow(const QorControlPrefs& prefs) {
    GtkWidget* window = create_main_window();
    scaleMainWindowForDpi(window);
    fitFixedSizeFieldsToTheirTexts(window);
    createMainToolbars(window);
    setCheckItemQuietly(window, "use_2d_drawing_import_tool_table", true, prefs.import_tool_table_enabled);
    // Being a slave counts only while sharing is enabled: with shared_wa_enabled false and
    // shared_wa_slave true, the item is both unchecked and greyed out.
    setCheckItemQuietly(window, "multi_head_swa_slave", prefs.shared_wa_enabled,
                        prefs.shared_wa_enabled && prefs.shared_wa_slave);
    gtk_widget_show(window);
    updateWindowTitle();
    setAdminCommandsSensitive(false);
    updateIntensityScales();
    return window;
}

// When no client is made, both global pointers stay untouched. Otherwise they name the same
// object, and they are set before the connection is tried, so a failed check still leaves the
// client in place and start-up goes on after the message.
void startSharedAreaClient(const QorControlPrefs& prefs) {
    std::unique_ptr<RemoteSharedAreaClient> client = makeRemoteSharedAreaClient(prefs);
    if (!client) {
        return;
    }
    // Kept for the process's life, as every thread may reach it until the end.
    g_remote_shared_area_client = client.release();
    g_shared_area_client = g_remote_shared_area_client;
    if (!g_remote_shared_area_client->checkConnection(true)) {
        fprintf(g_log_file, "ERROR: Cannot connect to shared WA server\n");
        showMessage("ERROR: Cannot connect to shared WA server !", false, true, false);
    } else if (prefs.shared_wa_slave) {
        // Both points are passed as the origin; the share asked for is given by the percentage.
        // Only a slave whose connection check succeeded asks.
        point3d start{0, 0, 0};
        point3d end{0, 0, 0};
        g_remote_shared_area_client->requestJobShare(prefs.shared_wa_percent_work, start, end);
    }
}
