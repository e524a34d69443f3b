/*
 * Publishes the warehouse through one shared pointer that is swapped atomically, so a reader gets
 * either the old table or the new one.
 */
#include "config/toolbox_current.h"

#include <string>
#include <utility>

#include "config/prefs_paths.h"

namespace {
std::shared_ptr<ToolBoxTable> g_toolbox_record;
}

std::shared_ptr<ToolBoxTable> currentToolbox() {
    return std::atomic_load(&g_toolbox_record);
}

void setCurrentToolbox(std::shared_ptr<ToolBoxTable> table) {
    std::atomic_store(&g_toolbox_record, std::move(table));
}

std::mutex& toolboxBookkeepingLock() {
    static std::mutex lock;
    return lock;
}

void loadToolboxAtStart(bool useToolbox) {
    // A preference that is off and a failed load both leave null here, replaced below by an empty
    // table.
    std::shared_ptr<ToolBoxTable> table(useToolbox ? ToolBoxTable::loadFile(toolboxFilePath().c_str())
                                                   : nullptr);
    setCurrentToolbox(table ? std::move(table) : std::make_shared<ToolBoxTable>());
}
