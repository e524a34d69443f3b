// Which tools sit on the warehouse's holders, which one is in use, and its name.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "config/toolbox_table.h"

namespace {

TEST(ToolBoxTableHolders, ToolInUseIsNamedByItsDescriptionOrNumber) {
    struct Case {
        int index;
        const char* descr;
        const char* name;
    } const cases[] = {{-1, "", ""},
                       {4, "", "Tool10"},
                       {4, "Drill 3mm", "Drill 3mm"},
                       {0, "", "Tool6"},
                       {94, "", "Tool100"}};
    for (const Case& c : cases) {
        ToolBoxTable table;
        if (c.index >= 0) {
            snprintf(table.entries[c.index].descr, sizeof table.entries[c.index].descr, "%s", c.descr);
        }
        table.setToolInUse(c.index);
        EXPECT_EQ(table.toolInUseName(), c.name) << c.index << " '" << c.descr << "'";
    }
}

TEST(ToolBoxTableHolders, DeclaredToolsTakeTheirHoldersAndNoneFallsBackToALoadedHolder) {
    ToolBoxTable table;
    table.entries[4].holder = 2;
    table.entries[9].holder = 5;
    table.entries[11].holder = 2;

    table.setToolInUse(4);
    EXPECT_EQ(table.tool_in_use, 4);
    EXPECT_EQ(table.holder_tool[2], 4);
    table.setToolInUse(9);  // the tool on holder 2 stays there
    EXPECT_EQ(table.holder_tool[5], 9);
    EXPECT_EQ(table.loadedHolderCount(), 2);
    table.setToolInUse(11);  // replaces tool 4 on holder 2
    EXPECT_EQ(table.holder_tool[2], 11);
    EXPECT_EQ(table.loadedHolderCount(), 2);

    table.setToolInUse(-1);  // holder 2 cleared; holder 5 still carries a tool
    EXPECT_EQ(table.holder_tool[2], -1);
    EXPECT_EQ(table.tool_in_use, 9);
    table.setToolInUse(-1);
    EXPECT_EQ(table.tool_in_use, -1);
    EXPECT_EQ(table.loadedHolderCount(), 0);
    EXPECT_FALSE(table.entries[9].active);  // bookkeeping only
}

TEST(ToolBoxTableHolders, HoldersOutsideOneToFiveAndIndexesAbove94AreIgnored) {
    ToolBoxTable table;
    table.entries[3].holder = 2;
    table.entries[6].holder = 7;
    table.setToolInUse(3);

    table.setToolInUse(95);
    EXPECT_EQ(table.tool_in_use, 3);
    table.setToolInUse(6);  // in use, but on no holder
    EXPECT_EQ(table.tool_in_use, 6);
    EXPECT_EQ(table.loadedHolderCount(), 1);
    table.setToolInUse(-1);  // its holder is none: holder 2 keeps tool 3, which is then in use
    EXPECT_EQ(table.holder_tool[2], 3);
    EXPECT_EQ(table.tool_in_use, 3);
}

}  // namespace
