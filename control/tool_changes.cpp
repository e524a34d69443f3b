// Loading, unloading and selecting warehouse tools, with the bookkeeping of which tool sits on which
// holder. With automatic tool changing (tool_changing) each load and unload runs the tool's program
// and saves the table; without it only the bookkeeping changes.
#include "control/tool_changes.h"
#include "config/prefs_paths.h"
#include "config/qorcontrol_prefs.h"
#include "config/toolbox_current.h"
#include "control/controller.h"

namespace {

bool automaticChanging() {
    return currentPrefs() && currentPrefs()->tool_changing;
}

bool singleLoadedTool() {
    return currentPrefs() && currentPrefs()->enforce_single_loaded_tool;
}

// Where the head stands when the change begins: X, Y, Z less the head offset.
point3d changePosition(QorControl& c) {
    PathPoint p = restingPathPoint();
    c.getPosition(p);
    return {p.x, p.y, p.z};
}

// No tool works, no spindle turns and the bare head is selected while a program changes tools.
void quietHead(QorControl& c) {
    if (c.toolEnabled) {
        c.disableTool(false);
    }
    if (c.isSpindleOn()) {
        c.spindleOff(false);
    }
    if (c.currentTool != 0) {
        c.selectTool(0, false);
    }
}

// The bookkeeping changes under its guard: a change runs on a worker while the window reads the table.
void setInUse(ToolBoxTable& table, int index) {
    const std::lock_guard<std::mutex> guard(toolboxBookkeepingLock());
    table.tool_in_use = index;
}

void setOnHolder(ToolBoxTable& table, int holder, int index) {
    const std::lock_guard<std::mutex> guard(toolboxBookkeepingLock());
    table.holder_tool[holder] = index;
}

void save(ToolBoxTable& table) {
    ToolBoxTable::saveFile(&table, toolboxFilePath().c_str());
}

// The holder that carries entry index, or 0. A holder edited while its tool was loaded no longer
// names the holder the tool sits on; that holder is then left alone rather than cleared of another
// tool.
int carryingHolder(const ToolBoxTable& table, int index) {
    if (!ToolBoxTable::isEntryIndex(index)) {
        return 0;
    }
    const int holder = table.entries[index].holder;
    return ToolBoxTable::isHolder(holder) && table.holder_tool[holder] == index ? holder : 0;
}

void clearHolderOf(ToolBoxTable& table, int index) {
    const int holder = carryingHolder(table, index);
    if (holder) {
        setOnHolder(table, holder, -1);
    }
}

// The operator's speed override reads 1.0 for as long as this lives, when it is enabled.
class FullSpeedOverride {
  public:
    explicit FullSpeedOverride(QorControl& c)
        : c_(c), held_(c.relativeSpeedEnabled), saved_(c.relativeSpeed) {
        if (held_) {
            c_.relativeSpeed = 1.0;
        }
    }
    ~FullSpeedOverride() {
        if (held_) {
            c_.relativeSpeed = saved_;
        }
    }
    FullSpeedOverride(const FullSpeedOverride&) = delete;
    FullSpeedOverride& operator=(const FullSpeedOverride&) = delete;

  private:
    QorControl& c_;
    bool held_;
    double saved_;
};

void takeTool(ToolBoxTable& table, QorControl& c, int index) {
    const int holder = table.entries[index].holder;
    applyTool(table, &c, index);
    c.selectTool(holder, false);
    c.applyToolOffsets(false);
}

}  // namespace

bool selectTool(ToolBoxTable& table, QorControl* controller, int index) {
    if (!controller || !ToolBoxTable::isEntryIndex(index)) {
        return false;
    }
    QorControl& c = *controller;
    const int holder = table.entries[index].holder;
    const int onHolder = ToolBoxTable::isHolder(holder) ? table.holder_tool[holder] : -1;
    if (index == table.tool_in_use || index == onHolder) {
        setInUse(table, index);
        takeTool(table, c, index);
        return true;
    }
    setInUse(table, onHolder);
    FullSpeedOverride fullSpeed(c);
    const point3d position = changePosition(c);
    if (!unloadTool(table, &c, index)) {
        return false;
    }
    if (singleLoadedTool() && table.loadedHolderCount() > 0 && !unloadAll(table, &c)) {
        return false;
    }
    return loadTool(table, &c, index, position, onHolder >= 0, onHolder);
}

bool loadTool(ToolBoxTable& table, QorControl* controller, int index, const point3d& position,
              bool afterUnload, int value) {
    if (!controller || !ToolBoxTable::isEntryIndex(index)) {
        return false;
    }
    QorControl& c = *controller;
    if (singleLoadedTool() && table.loadedHolderCount() > 0 && !unloadAll(table, &c)) {
        return false;
    }
    if (automaticChanging()) {
        quietHead(c);
        const int previous = table.tool_in_use;
        setInUse(table, index);
        const int mode = afterUnload ? kLoadAfterUnload : kLoadTool;
        if (!runToolRoutine(table, &c, position, index, mode, value)) {
            setInUse(table, previous);
            return false;
        }
    }
    ToolBoxEntry& entry = table.entries[index];
    setInUse(table, index);
    entry.active = true;
    if (ToolBoxTable::isHolder(entry.holder)) {
        setOnHolder(table, entry.holder, index);
    }
    if (automaticChanging()) {
        save(table);
    }
    takeTool(table, c, index);
    return true;
}

bool unloadTool(ToolBoxTable& table, QorControl* controller, int value) {
    if (!controller) {
        return false;
    }
    QorControl& c = *controller;
    const int inUse = table.tool_in_use;
    if (ToolBoxTable::isEntryIndex(inUse) && automaticChanging()) {
        quietHead(c);
        const point3d position = changePosition(c);
        const int mode = value < 0 ? kUnloadTool : kUnloadBeforeLoad;
        if (!runToolRoutine(table, &c, position, inUse, mode, value)) {
            return false;
        }
        table.entries[inUse].active = false;
        clearHolderOf(table, inUse);
        setInUse(table, -1);
        save(table);
    }
    clearHolderOf(table, table.tool_in_use);
    setInUse(table, -1);
    if (value < 0) {
        for (int holder = 1; holder <= ToolBoxTable::kHolders && table.tool_in_use < 0; ++holder) {
            setInUse(table, table.holder_tool[holder]);
        }
        if (table.tool_in_use >= 0) {
            applyTool(table, &c, table.tool_in_use);
        }
    }
    c.selectTool(0, false);
    return true;
}

bool unloadAll(ToolBoxTable& table, QorControl* controller) {
    while (table.loadedHolderCount() > 0) {
        if (table.tool_in_use < 0) {
            const std::lock_guard<std::mutex> guard(toolboxBookkeepingLock());
            table.setToolInUse(-1);  // the tool on the first loaded holder
        }
        const int loaded = table.loadedHolderCount();
        if (!unloadTool(table, controller, -1) || table.loadedHolderCount() == loaded) {
            return false;
        }
    }
    return true;
}
