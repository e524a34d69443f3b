/*
 * Turns the pen-to-tool table into indexed attributes and back, and loads and saves it as a file
 * of its own. One list of field names drives both the writer and the reader, so their keys cannot
 * drift apart. The registered class object supplies the name that a load asks for.
 */
#include "config/import_tool_table.h"

#include <new>

#include "config/attribute_fields.h"
#include "config/storable_file.h"

storable_class g_import_tool_table_class("QorControlImportToolTable", &ImportToolTable::create);

// The row fields in the order of the file, each stored under "tct_" and its name.
#define IMPORT_TOOL_ROW_FIELDS(FIELD) \
    FIELD(active)                     \
    FIELD(pen_nr)                     \
    FIELD(tool_nr)                    \
    FIELD(comp_side)                  \
    FIELD(depth)                      \
    FIELD(n_pass)                     \
    FIELD(adv_speed)                  \
    FIELD(desc_speed)                 \
    FIELD(fill)

ImportToolTable::ImportToolTable() {
    for (int row = 0; row < kRows; ++row) {
        // Pens count from 1: row 0 takes pen 1, row 19 pen 20. A 0 left here would make the row
        // take every remaining pen.
        rows[row].pen_nr = row + 1;
    }
}

storable* ImportToolTable::create() {
    return new (std::nothrow) ImportToolTable;
}

ImportToolTable* ImportToolTable::loadFile(const char* path) {
    if (!path) {
        return nullptr;
    }
    // The cast checks nothing at run time; it relies on the class name passed along.
    return static_cast<ImportToolTable*>(loadObjectFile(path, g_import_tool_table_class.name));
}

bool ImportToolTable::saveFile(ImportToolTable* table, const char* path) {
    // Readable by everyone, unlike the preferences' 0600: the table holds no passwords.
    return path && saveObjectFile(table, path, 0644);
}

const storable_class& ImportToolTable::get_class() const {
    return g_import_tool_table_class;
}

std::unique_ptr<storable_attr_list> ImportToolTable::write_attributes() const {
    auto list = std::make_unique<storable_attr_list>();
    for (int row = 0; row < kRows; ++row) {
// The field's own name becomes the key, depth giving "tct_depth", so renaming a field changes the
// file format.
#define PUT_ROW_FIELD(field) putField(*list, "tct_" #field, rows[row].field, row);
        IMPORT_TOOL_ROW_FIELDS(PUT_ROW_FIELD)
#undef PUT_ROW_FIELD
    }
    return list;
}

void ImportToolTable::read_attributes(storable_attr_list& attributes) {
    for (int row = 0; row < kRows; ++row) {
#define TAKE_ROW_FIELD(field) takeField(attributes, "tct_" #field, rows[row].field, row);
        IMPORT_TOOL_ROW_FIELDS(TAKE_ROW_FIELD)
#undef TAKE_ROW_FIELD
    }
}
