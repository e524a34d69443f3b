// The tool warehouse: up to 95 tools that a machine with automatic tool changing keeps in a rack,
// and which of them sit on the machine's five tool holders (the controller's tools 1 to 5). Entry i
// is tool number i + 6; the numbers 0 to 5 belong to the controller's own tools. Stored alone in a
// file as an object of class "QorControlToolbox": qorcontrol.tools in the profile folder, or a table
// exported by the warehouse dialog (".qctb").
#pragma once

#include <memory>
#include <string>

#include "persistence/point3d.h"
#include "persistence/storable.h"

struct ToolBoxEntry {
    static constexpr int kTextSize = 65;  // texts hold at most 64 characters

    bool active = false;         // loaded onto its holder; the controller factory applies active entries
    char descr[kTextSize] = "";  // description; empty: the tool is named by its number
    int holder = 1;              // the holder (1-5) that takes this tool; others are ignored
    double max_speed = 0;        // speed limit in mm/s; 0 or less: the holder's tool_speed_limit
    double spindle_speed = 0;    // in the units of the spindle's intensity_range; 0 or less: none
    bool spindle_dir = false;    // spindle direction
    double comp_h = 0;           // tool length (Z offset), mm
    double comp_r = 0;           // tool radius, mm
    point3d rest_pos;            // the tool's place in the rack, mm
    char load_script[kTextSize] = "load_tool.cnc";      // CNC program that loads the tool
    char unload_script[kTextSize] = "unload_tool.cnc";  // CNC program that unloads it
    double measure_zoff = 0;                            // Z offset for radius measuring, mm
    double erosion = 0;                                 // tool radius erosion per linear metre
    double parameter = 0;                               // passed to the load and unload programs
};

class ToolBoxTable : public storable {
  public:
    static constexpr int kEntries = 95;
    static constexpr int kFirstToolNumber = 6;  // tool number of entry 0
    static constexpr int kHolders = 5;          // holders 1 to 5

    ToolBoxEntry entries[kEntries];
    // For holder 1-5 the index of the entry loaded on it, -1 none; element 0 is not used.
    int holder_tool[kHolders + 1] = {-1, -1, -1, -1, -1, -1};
    int tool_in_use = -1;  // index of the entry in use, -1 none

    static bool isEntryIndex(int index) { return index >= 0 && index < kEntries; }
    static bool isHolder(int holder) { return holder >= 1 && holder <= kHolders; }

    // A new table: every entry at its defaults, no holder loaded, no tool in use. Null when memory
    // is exhausted.
    static storable* create();

    // The table of the file at path; null without a path, or when the file cannot be read or holds
    // something else. Holders found inconsistent are reported and cleared (see read_attributes).
    static ToolBoxTable* loadFile(const char* path);
    // Writes the table as the only object of the file at path; false without a path or when it failed
    // (the previous file is then left whole).
    static bool saveFile(ToolBoxTable* table, const char* path);

    // Bookkeeping only, no machine action: makes entry index (-1: none) the tool in use and puts it on
    // its holder. Declaring no tool clears the holder of the one in use, and then the tool on the
    // first loaded holder, if any, is in use. An index above 94 is refused.
    void setToolInUse(int index);
    // The number of holders 1-5 that carry a tool.
    int loadedHolderCount() const;
    // The description of the tool in use, "Tool%d" with its number when it has none, or an empty text
    // without a tool in use.
    std::string toolInUseName() const;

    const storable_class& get_class() const override;
    // "tb_tool_in_use", "loaded_tool" of holders 1-5, then the fourteen "tb_*" keys of each entry with
    // the entry's index.
    std::unique_ptr<storable_attr_list> write_attributes() const override;
    // The same keys (texts cut to 64 characters; "tb_parameter" also as an int); a missing key leaves
    // its field. A holder whose tool belongs on another holder is logged, cleared and the tool made
    // inactive; the tool in use then takes its own holder.
    void read_attributes(storable_attr_list& attributes) override;

  private:
    // The index of the tool on the first loaded holder of 1-5, -1 when none is loaded.
    int firstLoadedTool() const;
    void readEntries(storable_attr_list& attributes);
    void clearMisplacedTools();
};

extern storable_class g_toolbox_class;
