/*
 * Checks the pen table from its defaults, through its attribute list, to a file and back. Most
 * comparisons turn a table into plain rows with write_attributes and rowsOf, so one equality
 * covers the stored fields of the whole table. The scale is kept out of that list and is checked
 * on its own. Loading is also tried with no path, a missing file and a file holding another class
 * of object, and must give null each time.
 */
#include "config/import_tool_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/qorcontrol_prefs.h"
#include "config/storable_file.h"
#include "tests/config/attribute_rows.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(ImportToolTable, NewTableHasEveryRowInactiveForItsOwnPen) {
    ImportToolTable table;
    EXPECT_EQ(table.scale, 1.0);
    for (int row = 0; row < ImportToolTable::kRows; ++row) {
        const ImportToolRow& r = table.rows[row];
        EXPECT_FALSE(r.active);
        // Pens count from 1 and rows from 0, so row 0 starts with pen 1 and row 19 with pen 20.
        EXPECT_EQ(r.pen_nr, row + 1);
        EXPECT_EQ(r.tool_nr, 0);
        EXPECT_EQ(r.comp_side, 0);
        EXPECT_EQ(r.depth, 0);
        EXPECT_EQ(r.n_pass, 1);
        EXPECT_EQ(r.adv_speed, 100);
        EXPECT_EQ(r.desc_speed, 100);
        EXPECT_FALSE(r.fill);
    }
    EXPECT_STREQ(table.get_class().name, "QorControlImportToolTable");
}

TEST(ImportToolTable, RowsAreWrittenRowByRowWithTheRowAsIndex) {
    ImportToolTable table;
    std::vector<AttributeRow> rows = rowsOf(*table.write_attributes());
    // 20 rows of 9 fields each make 180 attributes; a field added to the stored row changes this
    // count and the positions below.
    ASSERT_EQ(rows.size(), 180u);
    const std::vector<AttributeRow> firstRow = {{"tct_active", "bool", "False", 0},
                                                {"tct_pen_nr", "int", "1", 0},
                                                {"tct_tool_nr", "int", "0", 0},
                                                {"tct_comp_side", "int", "0", 0},
                                                {"tct_depth", "double", "0.000000", 0},
                                                {"tct_n_pass", "int", "1", 0},
                                                {"tct_adv_speed", "double", "100.000000", 0},
                                                {"tct_desc_speed", "double", "100.000000", 0},
                                                {"tct_fill", "bool", "False", 0}};
    EXPECT_EQ(std::vector<AttributeRow>(rows.begin(), rows.begin() + 9), firstRow);
    // Position 179 is 19 * 9 + 8, the ninth field of the last row.
    EXPECT_EQ(rows[179], (AttributeRow{"tct_fill", "bool", "False", 19}));
}

TEST(ImportToolTable, RowsReadBackIntoTheirFields) {
    ImportToolTable table;
    table.scale = -1;
    // Every value differs from the row's default, pen 0 against 20 for instance, so a field that
    // was not read back would show.
    table.rows[19] = {true, 0, 7, -2, 3.25, 2, 120.5, 40, true};
    auto list = table.write_attributes();

    ImportToolTable copy;
    copy.read_attributes(*list);
    EXPECT_EQ(copy.scale, 1.0);  // not stored
    const ImportToolRow& r = copy.rows[19];
    EXPECT_TRUE(r.active);
    EXPECT_EQ(r.pen_nr, 0);
    EXPECT_EQ(r.tool_nr, 7);
    EXPECT_EQ(r.comp_side, -2);
    EXPECT_EQ(r.depth, 3.25);
    EXPECT_EQ(r.n_pass, 2);
    EXPECT_EQ(r.adv_speed, 120.5);
    EXPECT_EQ(r.desc_speed, 40);
    EXPECT_TRUE(r.fill);
    // Comparing the lists also covers the 19 rows left at their defaults.
    EXPECT_EQ(rowsOf(*copy.write_attributes()), rowsOf(*list));
}

TEST(ImportToolTable, PenTableFileSavesAndLoads) {
    testsupport::TempDir dir;
    std::string path = dir.file("pens.qct");
    ImportToolTable table;
    table.rows[0] = {true, 3, 2, 1, -1.5, 3, 80, 20, false};
    table.rows[1] = {true, 0, 9, 2, 0.5, 1, 60, 30, true};
    ASSERT_TRUE(ImportToolTable::saveFile(&table, path.c_str()));

    std::unique_ptr<ImportToolTable> loaded(ImportToolTable::loadFile(path.c_str()));
    // Stops the test here on a failed load, before the pointer is followed.
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->stored, 0);
    EXPECT_EQ(rowsOf(*loaded->write_attributes()), rowsOf(*table.write_attributes()));
}

TEST(ImportToolTable, LoadingGivesNothingWithoutATableFile) {
    testsupport::TempDir dir;
    ImportToolTable table;
    EXPECT_EQ(ImportToolTable::loadFile(nullptr), nullptr);
    EXPECT_FALSE(ImportToolTable::saveFile(&table, nullptr));
    EXPECT_EQ(ImportToolTable::loadFile(dir.file("missing.qct").c_str()), nullptr);

    std::string foreign = dir.file("prefs.qct");
    QorControlPrefs prefs;
    // The save must succeed first: with no file written, the load below would give null for a
    // missing file and say nothing about the class check.
    ASSERT_TRUE(saveObjectFile(&prefs, foreign.c_str(), 0600));
    EXPECT_EQ(ImportToolTable::loadFile(foreign.c_str()), nullptr);  // and the record read is deleted
}

}  // namespace
