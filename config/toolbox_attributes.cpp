// The warehouse's stored form and the check of its holders on reading.
#include <cstdio>

#include "config/attribute_fields.h"
#include "config/toolbox_table.h"
#include "platform/program_log.h"

// The entry fields in the order of the file, each with its key. The programs' parameter is read
// apart: older tables stored it as a whole number.
#define TOOLBOX_ENTRY_FIELDS(FIELD, PARAMETER) \
    FIELD(active, "tb_active_entry")           \
    FIELD(descr, "tb_descr")                   \
    FIELD(holder, "tb_holder")                 \
    FIELD(max_speed, "tb_max_speed")           \
    FIELD(spindle_speed, "tb_spindle_speed")   \
    FIELD(spindle_dir, "tb_spindle_dir")       \
    FIELD(comp_h, "tb_comp_h")                 \
    FIELD(comp_r, "tb_comp_r")                 \
    FIELD(rest_pos, "tb_rest_pos")             \
    FIELD(load_script, "tb_load_script")       \
    FIELD(unload_script, "tb_unload_script")   \
    FIELD(measure_zoff, "tb_measure_zoff")     \
    FIELD(erosion, "tb_erosion")               \
    PARAMETER(parameter, "tb_parameter")

namespace {

const char kToolInUseKey[] = "tb_tool_in_use";
const char kLoadedToolKey[] = "loaded_tool";

// A double that may also be stored as an int.
void takeDoubleOrInt(storable_attr_list& list, const char* name, double& field, int index) {
    const storable_attr* attr = list.find(name, index, -1);
    if (attr && attr->type == "int") {
        int value = 0;
        if (takeField(list, name, value, index)) {
            field = value;
        }
        return;
    }
    takeField(list, name, field, index);
}

}  // namespace

std::unique_ptr<storable_attr_list> ToolBoxTable::write_attributes() const {
    auto list = std::make_unique<storable_attr_list>();
    putField(*list, kToolInUseKey, tool_in_use);
    for (int holder = 1; holder <= kHolders; ++holder) {
        putField(*list, kLoadedToolKey, holder_tool[holder], holder);
    }
    for (int index = 0; index < kEntries; ++index) {
#define PUT_ENTRY_FIELD(field, key) putField(*list, key, entries[index].field, index);
        TOOLBOX_ENTRY_FIELDS(PUT_ENTRY_FIELD, PUT_ENTRY_FIELD)
#undef PUT_ENTRY_FIELD
    }
    return list;
}

void ToolBoxTable::read_attributes(storable_attr_list& attributes) {
    takeField(attributes, kToolInUseKey, tool_in_use);
    if (!isEntryIndex(tool_in_use)) {
        tool_in_use = -1;  // no entry of this table: nothing is in use
    }
    readEntries(attributes);
    for (int holder = 1; holder <= kHolders; ++holder) {
        takeField(attributes, kLoadedToolKey, holder_tool[holder], holder);
    }
    clearMisplacedTools();
    if (tool_in_use >= 0 && isHolder(entries[tool_in_use].holder)) {
        holder_tool[entries[tool_in_use].holder] = tool_in_use;
    }
}

void ToolBoxTable::readEntries(storable_attr_list& attributes) {
    for (int index = 0; index < kEntries; ++index) {
        ToolBoxEntry& entry = entries[index];
#define TAKE_ENTRY_FIELD(field, key) takeField(attributes, key, entry.field, index);
#define TAKE_ENTRY_PARAMETER(field, key) takeDoubleOrInt(attributes, key, entry.field, index);
        TOOLBOX_ENTRY_FIELDS(TAKE_ENTRY_FIELD, TAKE_ENTRY_PARAMETER)
#undef TAKE_ENTRY_PARAMETER
#undef TAKE_ENTRY_FIELD
    }
}

// A holder names a tool that belongs on another holder (or no tool of this table): the tool cannot
// be there, so the holder is emptied and the tool must be loaded again.
void ToolBoxTable::clearMisplacedTools() {
    for (int holder = 1; holder <= kHolders; ++holder) {
        int index = holder_tool[holder];
        if (index < 0 || (isEntryIndex(index) && entries[index].holder == holder)) {
            continue;
        }
        fprintf(g_log_file, "Error: tool %d was loaded on holder %d - unloading\n", index, holder);
        holder_tool[holder] = -1;
        if (isEntryIndex(index)) {
            entries[index].active = false;
        }
    }
}
