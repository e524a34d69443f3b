#include "commands/tool_warehouse_dialog.h"

#include "app/controller_not_ready.h"
#include "app/message_window.h"
#include "commands/command_refusals.h"
#include "commands/file_prompt.h"
#include "commands/tool_warehouse_rows.h"
#include "commands/worker_handoff.h"
#include "config/prefs_paths.h"
#include "config/qorcontrol_prefs.h"
#include "config/toolbox_current.h"
#include "control/controller.h"
#include "control/tool_changes.h"
#include "dialogs/dialog_layout.h"
#include "dialogs/dialog_registry.h"
#include "dialogs/toolbox_dialog.h"
#include "settings/admin_lock.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr const char* kToolboxFileTitle = "Toolbox File ?";
constexpr const char* kToolboxFilePattern = "*.qctb";
constexpr const char* kToolboxExtension = ".qctb";

void showWarehouseError(const char* text) {
    showMessage(text, false, true, false);
}

// Every toggled tool on a holder of its own; false, after telling the operator, at the first holder
// toggled twice.
bool holdersToggledOnce(const ToolBoxTable& table) {
    bool taken[ToolBoxTable::kHolders + 1] = {};
    for (const ToolBoxEntry& entry : table.entries) {
        if (!entry.active || !ToolBoxTable::isHolder(entry.holder)) {
            continue;
        }
        if (taken[entry.holder]) {
            char text[256];
            std::snprintf(text, sizeof text,
                          catalogueText(kTextDomain, "Error: More than one tool selected (holder %d)"),
                          entry.holder);
            showWarehouseError(text);
            return false;
        }
        taken[entry.holder] = true;
    }
    return true;
}

// A loaded tool whose holder was edited would be changed on the wrong holder: the operator takes it
// out by hand first.
bool loadedToolsOnTheirHolders(const ToolBoxTable& table) {
    for (int holder = 1; holder <= ToolBoxTable::kHolders; ++holder) {
        const int index = table.holder_tool[holder];
        if (ToolBoxTable::isEntryIndex(index) && table.entries[index].holder != holder) {
            char text[256];
            std::snprintf(text, sizeof text,
                          "Error: tool %d is installed on wrong holder %d - Plese remove the tool manually !",
                          index, holder);
            showWarehouseError(text);
            return false;
        }
    }
    return true;
}

// The highest toggled row's entry, or the tool in use when no row is toggled.
int toggledTool(const ToolBoxTable& table) {
    int selected = table.tool_in_use;
    for (int index = 0; index < ToolBoxTable::kEntries; ++index) {
        if (table.entries[index].active) {
            selected = index;
        }
    }
    return selected;
}

// OK saves the table once the change has let it go. The dialog stays up meanwhile: its Cancel and
// close box are the change's stop.
constexpr HandoffWait kWarehouseChangeWait{true,
                                           HandoffCondition::WorkerEnd,
                                           20,
                                           false,
                                           0,
                                           MessageClose::Ignored,
                                           "Error: Cannot start load tool thread."};

// The dialog's change has been posted and its worker has not ended yet.
bool g_dialog_change_running = false;

// With automatic changing the tool programs load and unload the tools, and only they say which are
// loaded: the toggles choose the tool to change to, and a change that does not run to its end leaves
// no toggled tool loaded on no holder.
void keepLoadedFlags(ToolBoxTable& edited, const ToolBoxTable& current) {
    for (int index = 0; index < ToolBoxTable::kEntries; ++index) {
        edited.entries[index].active = current.entries[index].active;
    }
}

// The accepted table becomes the warehouse, its loaded tools applied to the controller.
void publishToolbox(const std::shared_ptr<ToolBoxTable>& table, QorControl* controller) {
    setCurrentToolbox(table);
    applyAll(*table, controller);
}

// What the change's worker copies before it takes the machine: the accepted table, the entry to change
// to, and where it tells the waiting dialog that it held the machine (the dialog waits for its end).
struct DialogToolChange {
    std::shared_ptr<ToolBoxTable> table;
    int index;
    bool* ran;
};

// The table is published only by a worker that holds the machine: one refused leaves the warehouse
// as it was.
void* dialogToolChangeThread(void* argument) {
    const DialogToolChange change = *static_cast<const DialogToolChange*>(argument);
    runWorker(WorkerOptions{}, [&change](QorControl& controller) {
        *change.ran = true;
        publishToolbox(change.table, &controller);
        selectTool(*change.table, &controller, change.index);
    });
    return nullptr;
}

// The tool programs move the machine for seconds: a worker holds it meanwhile, so the window keeps
// drawing and its Emergency stops the change on the thread that moves. False when the change did not
// run: not posted, or refused at once because another command held the machine.
bool changeToolFromDialog(const std::shared_ptr<ToolBoxTable>& table, int index) {
    bool ran = false;
    DialogToolChange change{table, index, &ran};
    g_dialog_change_running = true;
    const HandoffEnd end = handOffToWorker(dialogToolChangeThread, &change, kWarehouseChangeWait);
    g_dialog_change_running = false;
    if (end == HandoffEnd::NotPosted) {
        return false;
    }
    if (!ran) {
        showRefusal("Controller is running !");
        return false;
    }
    // What stopped the change, if anything did, stays up without holding the dialog's end: the
    // operator reads it when he turns to it.
    controllerNotReady(false, false);
    return true;
}

bool applyAcceptedToolbox(const std::shared_ptr<ToolBoxTable>& table, int selected) {
    if (!g_controller || !currentPrefs()->tool_changing || selected == table->tool_in_use) {
        publishToolbox(table, g_controller);
        applyTool(*table, g_controller, table->tool_in_use);
        return true;
    }
    return changeToolFromDialog(table, selected);
}

// Cancel and the close box: while the dialog's change works the machine they stop it, as closing a
// notice does, and the dialog stays until the change has ended; otherwise the dialog goes.
void closeToolboxDialog() {
    if (!g_dialog_change_running) {
        gtk_widget_hide(g_toolbox_dialog);
        return;
    }
    QorControl* controller = g_controller;
    if (controller && machineWorkedBesideWindow(*controller)) {
        controller->emergencyStop();
    }
}

// Open and Save ask for a file in a modal chooser first, whose loop would keep the dialog's Cancel and
// close box from the operator while the change moves the machine: refused before any file is asked for.
bool fileRefusedDuringChange() {
    if (g_dialog_change_running) {
        showRefusal("Controller is running !");
    }
    return g_dialog_change_running;
}

void raiseToolboxDialog() {
    if (g_toolbox_dialog && g_toolbox_dialog->window) {
        gdk_window_raise(g_toolbox_dialog->window);
    }
}

}  // namespace

void buildToolboxTableRows() {
    if (g_toolbox_dialog) {
        buildToolboxRows(g_toolbox_dialog);
    }
}

void fillToolboxDialog() {
    const std::shared_ptr<ToolBoxTable> table = currentToolbox();
    if (table && g_toolbox_dialog) {
        showToolboxTable(g_toolbox_dialog, *table, *currentPrefs(), g_admin_unlocked);
    }
}

bool readToolboxDialog() {
    const std::shared_ptr<ToolBoxTable> current = currentToolbox();
    if (!current || !g_toolbox_dialog || refusedWhileRunning()) {
        return false;
    }
    // A refused table leaves the warehouse and the controller as they were.
    auto edited = std::make_shared<ToolBoxTable>(*current);
    for (int row = 1; row <= ToolBoxTable::kEntries; ++row) {
        if (!takeToolboxRow(g_toolbox_dialog, *edited, *currentPrefs(), row)) {
            return false;
        }
    }
    if (!holdersToggledOnce(*edited) || !loadedToolsOnTheirHolders(*edited)) {
        return false;
    }
    const int selected = toggledTool(*edited);
    if (currentPrefs()->tool_changing) {
        keepLoadedFlags(*edited, *current);
    }
    return applyAcceptedToolbox(edited, selected);
}

void on_tool_warehouse_setup_activate(GtkAction*, gpointer) {
    if (!currentPrefs()->use_toolbox) {
        showRefusal("Tool warehouse management disabled !");
        return;
    }
    if (refusedWhileRunning()) {
        return;
    }
    if (!g_toolbox_dialog) {
        g_toolbox_dialog = create_toolbox_dialog();
        buildToolboxTableRows();
    }
    fillToolboxDialog();
    gtk_widget_show(g_toolbox_dialog);
    gtk_window_maximize(GTK_WINDOW(g_toolbox_dialog));
    while (GTK_WIDGET_VISIBLE(g_toolbox_dialog)) {
        gtk_main_iteration_do(TRUE);
    }
    gtk_window_unmaximize(GTK_WINDOW(g_toolbox_dialog));
}

void on_toolbox_ok_button_clicked(GtkButton*, gpointer) {
    // The change OK started is still running: a second one would only be refused by the machine, and
    // its end would take the running change's Cancel away.
    if (g_dialog_change_running || !readToolboxDialog()) {
        return;
    }
    gtk_widget_hide(g_toolbox_dialog);
    ToolBoxTable::saveFile(currentToolbox().get(), toolboxFilePath().c_str());
}

void on_toolbox_cancel_button_clicked(GtkButton*, gpointer) {
    closeToolboxDialog();
}

gboolean on_toolbox_dialog_delete_event(GtkWidget*, GdkEvent*, gpointer) {
    closeToolboxDialog();
    return TRUE;
}

void on_toolbox_open_button_clicked(GtkButton*, gpointer) {
    if (fileRefusedDuringChange()) {
        return;
    }
    const char* path =
        askFileName(catalogueText(kTextDomain, kToolboxFileTitle), kToolboxFilePattern, true, "*");
    // A job may have started while the chooser was open; its paths keep the table they began with.
    if (!path || refusedWhileRunning()) {
        return;
    }
    const std::shared_ptr<ToolBoxTable> loaded(ToolBoxTable::loadFile(path));
    if (loaded) {
        if (const std::shared_ptr<ToolBoxTable> previous = currentToolbox()) {
            loaded->setToolInUse(previous->tool_in_use);
        }
        // Threads still working on the previous table keep it until they let go.
        setCurrentToolbox(loaded);
        applyTool(*loaded, g_controller, loaded->tool_in_use);
        fillToolboxDialog();
    } else {
        showRefusal("Cannot open toolbox table.");
    }
    raiseToolboxDialog();
}

void on_toolbox_save_button_clicked(GtkButton*, gpointer) {
    if (fileRefusedDuringChange()) {
        return;
    }
    const char* chosen = askFileName(catalogueText(kTextDomain, kToolboxFileTitle), kToolboxFilePattern,
                                     false, "qorcontrol_toolbox.qctb");
    if (!chosen) {
        return;
    }
    std::string path = chosen;
    if (path.find(kToolboxExtension) == std::string::npos) {
        path += kToolboxExtension;
    }
    if (g_dialog_change_running || !readToolboxDialog()) {
        return;
    }
    if (!ToolBoxTable::saveFile(currentToolbox().get(), path.c_str())) {
        showRefusal("Cannot save to toolbox file.");
    }
    raiseToolboxDialog();
}
