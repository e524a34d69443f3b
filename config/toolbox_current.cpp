#include "config/toolbox_current.h"

#include <string>

#include "config/prefs_paths.h"

ToolBoxTable* g_toolbox = nullptr;

void loadToolboxAtStart(bool useToolbox) {
    ToolBoxTable* table = useToolbox ? ToolBoxTable::loadFile(toolboxFilePath().c_str()) : nullptr;
    delete g_toolbox;
    g_toolbox = table ? table : new ToolBoxTable;
}
