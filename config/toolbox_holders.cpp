// Which tools sit on the holders and which one is in use: bookkeeping without machine action.
#include <string>

#include "config/toolbox_table.h"

void ToolBoxTable::setToolInUse(int index) {
    if (index >= kEntries) {
        return;
    }
    if (index < 0) {
        index = -1;
        // Must run before tool_in_use is overwritten, as it finds the holder to empty. With entry
        // 3 in use on holder 1 and entry 8 on holder 2, index -1 empties holder 1 and entry 8
        // becomes the tool in use.
        if (tool_in_use >= 0 && isHolder(entries[tool_in_use].holder)) {
            holder_tool[entries[tool_in_use].holder] = -1;
        }
    }
    tool_in_use = index;
    // An entry whose holder is outside 1 to 5 is still in use but occupies no holder.
    if (index >= 0 && isHolder(entries[index].holder)) {
        holder_tool[entries[index].holder] = index;
    }
    if (tool_in_use < 0) {
        tool_in_use = firstLoadedTool();
    }
}

int ToolBoxTable::loadedHolderCount() const {
    int count = 0;
    for (int holder = 1; holder <= kHolders; ++holder) {
        count += holder_tool[holder] >= 0;
    }
    return count;
}

std::string ToolBoxTable::toolInUseName() const {
    if (!isEntryIndex(tool_in_use)) {
        return "";
    }
    const char* descr = entries[tool_in_use].descr;
    // Entry 0 without a description reads "Tool6".
    return descr[0] ? descr : "Tool" + std::to_string(tool_in_use + kFirstToolNumber);
}

int ToolBoxTable::firstLoadedTool() const {
    for (int holder = 1; holder <= kHolders; ++holder) {
        if (holder_tool[holder] >= 0) {
            return holder_tool[holder];
        }
    }
    return -1;
}
