#include "app/config_reload.h"

#include "app/worker_threads.h"
#include "commands/tool_warehouse_dialog.h"
#include "config/prefs_paths.h"
#include "config/qorcontrol_prefs.h"
#include "config/toolbox_current.h"
#include "control/controller.h"
#include "control/controller_factory.h"
#include "control/controller_use.h"
#include "control/tool_changes.h"
#include "platform/program_log.h"
#include "remote/remote_motion.h"

#include <cstdio>
#include <memory>

namespace {

// Only the GTK thread replaces g_controller, so it reads it without a guard. A remote command waiting
// on its thread holds the controller, and the replacement would wait for it as long as it waits.
bool configReloadMustWait() {
    return (g_controller && g_controller->running) || g_remote_works_running > 0;
}

}  // namespace

bool reloadPreferences() {
    // The old controller goes first: it holds the device the new one opens. Work that took it
    // meanwhile keeps it, and the reload waits for another idle pass.
    if (configReloadMustWait() || !withdrawIdleController()) {
        return true;
    }
    std::fputs("Reload Preferences\n", g_log_file);
    std::shared_ptr<QorControlPrefs> prefs(QorControlPrefs::load(prefsFilePath().c_str()));
    if (!prefs) {
        prefs = std::make_shared<QorControlPrefs>();
    }
    // Threads that took the old record keep it until they let go.
    setCurrentPrefs(prefs);
    replaceController(createController(*prefs).release());
    return false;
}

bool idleReloadToolbox() {
    if (configReloadMustWait()) {
        return true;
    }
    std::fputs("Reload Toolbox\n", g_log_file);
    std::shared_ptr<ToolBoxTable> table(ToolBoxTable::loadFile(toolboxFilePath().c_str()));
    if (!table) {
        return false;
    }
    if (const std::shared_ptr<ToolBoxTable> current = currentToolbox()) {
        table->setToolInUse(current->tool_in_use);
    }
    // The tool commands keep the table they took; new ones find this one.
    setCurrentToolbox(table);
    applyTool(*table, g_controller, table->tool_in_use);
    fillToolboxDialog();
    return false;
}
