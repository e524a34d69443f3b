/*
 * Ties the warehouse table to the object files: the class record pairs the stored name with the
 * factory, and loading accepts only an object of that name.
 */
#include "config/toolbox_table.h"

#include <new>

#include "config/storable_file.h"

storable_class g_toolbox_class("QorControlToolbox", &ToolBoxTable::create);

storable* ToolBoxTable::create() {
    return new (std::nothrow) ToolBoxTable;
}

ToolBoxTable* ToolBoxTable::loadFile(const char* path) {
    if (!path) {
        return nullptr;
    }
    // The cast relies on loadObjectFile's check of the class name.
    return static_cast<ToolBoxTable*>(loadObjectFile(path, g_toolbox_class.name));
}

bool ToolBoxTable::saveFile(ToolBoxTable* table, const char* path) {
    return path && saveObjectFile(table, path, 0644);
}

const storable_class& ToolBoxTable::get_class() const {
    return g_toolbox_class;
}
