// The pen-to-tool table: what an imported drawing's lines of each pen become (tool, depth, passes,
// speed, offset side, hatch fill). One lives in the preferences; the import-tool dialog keeps others
// in files of their own (".qct"), each holding one object of class "QorControlImportToolTable".
#pragma once

#include <memory>

#include "persistence/storable.h"

struct ImportToolRow {
    bool active = false;      // the row is used
    int pen_nr = 0;           // the pen whose lines the row takes; 0: every pen no earlier row took
    int tool_nr = 0;          // 0-5 a head tool, 6-99 a tool of the tool warehouse
    int comp_side = 0;        // tool-radius offset side: 0 none, 1 and -1, or 2 and -2 by orientation
    double depth = 0;         // cutting depth in mm: the Z of every point
    int n_pass = 1;           // number of passes
    double adv_speed = 100;   // cutting speed
    double desc_speed = 100;  // descent speed (shown and stored only)
    bool fill = false;        // closed lines are also filled with hatch lines
};

class ImportToolTable : public storable {
  public:
    static constexpr int kRows = 20;

    double scale = 1.0;  // factor on every depth (the machine's Z direction); not stored
    ImportToolRow rows[kRows];

    // Every row inactive, row k for pen k + 1.
    ImportToolTable();

    static storable* create();

    // The table of a ".qct" file; null without a path, or when the file cannot be read or holds
    // something else.
    static ImportToolTable* loadFile(const char* path);
    // Writes the table as the only object of a ".qct" file; false without a path or when it failed.
    static bool saveFile(ImportToolTable* table, const char* path);

    const storable_class& get_class() const override;
    // The 180 attributes "tct_*", row by row, each with the row as index.
    std::unique_ptr<storable_attr_list> write_attributes() const override;
    // The same keys; a missing one leaves its field.
    void read_attributes(storable_attr_list& attributes) override;
};

extern storable_class g_import_tool_table_class;
