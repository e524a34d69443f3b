#include "commands/tool_warehouse_dialog.h"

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

// OK saves the table once the change has let it go; no notice is shown, so none is watched.
constexpr HandoffWait kWarehouseChangeWait{true,
                                           HandoffCondition::WorkerEnd,
                                           20,
                                           false,
                                           0,
                                           MessageClose::Ignored,
                                           "Error: Cannot start load tool thread."};

// What the change's worker copies before it takes the machine: the accepted table, already published,
// and the entry to change to.
struct DialogToolChange {
    std::shared_ptr<ToolBoxTable> table;
    int index;
};

void* dialogToolChangeThread(void* argument) {
    const DialogToolChange change = *static_cast<const DialogToolChange*>(argument);
    runWorker(WorkerOptions{},
              [&change](QorControl& controller) { selectTool(*change.table, &controller, change.index); });
    return nullptr;
}

// The tool programs move the machine for seconds: a worker holds it meanwhile, so the window keeps
// drawing and its Emergency stops the change on the thread that moves.
void changeToolFromDialog(const std::shared_ptr<ToolBoxTable>& table, int index) {
    if (!g_controller) {
        return;
    }
    DialogToolChange change{table, index};
    handOffToWorker(dialogToolChangeThread, &change, kWarehouseChangeWait);
}

void applyAcceptedToolbox(const std::shared_ptr<ToolBoxTable>& table, int selected) {
    setCurrentToolbox(table);
    QorControl* controller = g_controller;
    applyAll(*table, controller);
    if (currentPrefs()->tool_changing && selected != table->tool_in_use) {
        changeToolFromDialog(table, selected);
    } else {
        applyTool(*table, controller, table->tool_in_use);
    }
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
    applyAcceptedToolbox(edited, toggledTool(*edited));
    return true;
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
    if (!readToolboxDialog()) {
        return;
    }
    gtk_widget_hide(g_toolbox_dialog);
    ToolBoxTable::saveFile(currentToolbox().get(), toolboxFilePath().c_str());
}

void on_toolbox_open_button_clicked(GtkButton*, gpointer) {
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
    const char* chosen = askFileName(catalogueText(kTextDomain, kToolboxFileTitle), kToolboxFilePattern,
                                     false, "qorcontrol_toolbox.qctb");
    if (!chosen) {
        return;
    }
    std::string path = chosen;
    if (path.find(kToolboxExtension) == std::string::npos) {
        path += kToolboxExtension;
    }
    if (!readToolboxDialog()) {
        return;
    }
    if (!ToolBoxTable::saveFile(currentToolbox().get(), path.c_str())) {
        showRefusal("Cannot save to toolbox file.");
    }
    raiseToolboxDialog();
}
