// The tool warehouse record: its defaults and its stored form.
#include "config/toolbox_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/config/attribute_rows.h"

namespace {

// The tests look at a ToolBoxTable in memory, without any file: a new table's fields, the rows
// write_attributes produces, and what read_attributes makes of rows built by hand. Rows carry a
// name, a type, a value as text and, for holders and entries, an index. Their order and text form
// are compared exactly, so changing either one breaks these tests. Reading is checked for
// tolerance: values that do not fit are cut or ignored, and the table keeps its defaults.
TEST(ToolBoxTable, NewTableHasNoToolInUseEmptyHoldersAndEveryEntryOnHolderOne) {
    std::unique_ptr<storable> made(ToolBoxTable::create());
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->get_class().name, "QorControlToolbox");
    const ToolBoxTable& table = static_cast<const ToolBoxTable&>(*made);
    EXPECT_EQ(table.tool_in_use, -1);
    // Holders are numbered from 1, so the loop runs to kHolders inclusive and leaves slot 0
    // unchecked.
    for (int holder = 1; holder <= ToolBoxTable::kHolders; ++holder) {
        EXPECT_EQ(table.holder_tool[holder], -1);
    }
    EXPECT_EQ(table.loadedHolderCount(), 0);
    EXPECT_EQ(table.toolInUseName(), "");
    for (const ToolBoxEntry& entry : table.entries) {
        EXPECT_FALSE(entry.active);
        EXPECT_STREQ(entry.descr, "");
        EXPECT_EQ(entry.holder, 1);
        EXPECT_STREQ(entry.load_script, "load_tool.cnc");
        EXPECT_STREQ(entry.unload_script, "unload_tool.cnc");
        EXPECT_EQ(entry.max_speed, 0);
        EXPECT_EQ(entry.spindle_speed, 0);
        EXPECT_FALSE(entry.spindle_dir);
        EXPECT_EQ(entry.rest_pos.x + entry.rest_pos.y + entry.rest_pos.z, 0);
        EXPECT_EQ(entry.comp_h + entry.comp_r + entry.measure_zoff + entry.erosion + entry.parameter, 0);
    }
}

TEST(ToolBoxTable, WritesToolInUseHoldersThenEachEntryWithItsIndex) {
    ToolBoxTable table;
    // Every field differs from its default, so a row that was written from the wrong field or left
    // at a default shows up below.
    table.entries[0] = {true, "Mill 6", 2, 80, 120, true, 31.5, 3, {10, 20, 0}, "in.cnc", "out.cnc", 1, 2, 4};
    std::vector<AttributeRow> rows = rowsOf(*table.write_attributes());
    // One row for the tool in use, one for each of five holders and 14 for each of 95 entries: 1 +
    // 5 + 1330 = 1336. This must stop the test on failure, because the comparisons below take the
    // first 20 rows and the last one.
    ASSERT_EQ(rows.size(), 1u + 5u + 95u * 14u);
    // The tool in use has no index, loaded_tool counts holders from 1 to 5, and entry rows count
    // from 0. Doubles are written with six decimals, and a position is a single row with all three
    // coordinates.
    const std::vector<AttributeRow> head = {{"tb_tool_in_use", "int", "-1"},
                                            {"loaded_tool", "int", "-1", 1},
                                            {"loaded_tool", "int", "-1", 2},
                                            {"loaded_tool", "int", "-1", 3},
                                            {"loaded_tool", "int", "-1", 4},
                                            {"loaded_tool", "int", "-1", 5},
                                            {"tb_active_entry", "bool", "True", 0},
                                            {"tb_descr", "string", "Mill 6", 0},
                                            {"tb_holder", "int", "2", 0},
                                            {"tb_max_speed", "double", "80.000000", 0},
                                            {"tb_spindle_speed", "double", "120.000000", 0},
                                            {"tb_spindle_dir", "bool", "True", 0},
                                            {"tb_comp_h", "double", "31.500000", 0},
                                            {"tb_comp_r", "double", "3.000000", 0},
                                            {"tb_rest_pos", "point3d", "(10.000000,20.000000,0.000000)", 0},
                                            {"tb_load_script", "string", "in.cnc", 0},
                                            {"tb_unload_script", "string", "out.cnc", 0},
                                            {"tb_measure_zoff", "double", "1.000000", 0},
                                            {"tb_erosion", "double", "2.000000", 0},
                                            {"tb_parameter", "double", "4.000000", 0}};
    EXPECT_EQ(std::vector<AttributeRow>(rows.begin(), rows.begin() + head.size()), head);
    // Entry 94 was never touched, yet its rows are there: entries with default values are written
    // as well.
    EXPECT_EQ(rows.back(), (AttributeRow{"tb_parameter", "double", "0.000000", 94}));
}

TEST(ToolBoxTable, ReadingCutsTextsTakesAnIntParameterAndRefusesOtherTypes) {
    // Six characters longer than the 64 that a description keeps.
    const std::string longText(70, 'd');
    storable_attr_list list;
    // The two tb_parameter rows differ in type and go to different entries, so each accepted type
    // is checked on its own.
    appendRows(list, {{"tb_descr", "string", longText, 3},
                      {"tb_parameter", "int", "7", 3},
                      {"tb_parameter", "double", "2.5", 4},
                      {"tb_comp_r", "int", "2", 3},
                      {"tb_tool_in_use", "int", "95"}});
    ToolBoxTable table;
    table.read_attributes(list);
    // The first 64 characters are kept; a text that is too long is cut, not refused.
    EXPECT_EQ(table.entries[3].descr, longText.substr(0, 64));
    // The int 7 is accepted for this double field, while the same type is refused for tb_comp_r
    // below.
    EXPECT_EQ(table.entries[3].parameter, 7);
    EXPECT_EQ(table.entries[4].parameter, 2.5);
    EXPECT_EQ(table.entries[3].comp_r, 0);  // a length is no whole number
    EXPECT_EQ(table.tool_in_use, -1);       // there is no entry 95
    EXPECT_EQ(table.toolInUseName(), "");
}

}  // namespace
