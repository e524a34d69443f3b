// The tool warehouse in its files: the profile folder's qorcontrol.tools and exported tables.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "config/prefs_paths.h"
#include "config/qorcontrol_prefs.h"
#include "config/storable_file.h"
#include "config/toolbox_current.h"
#include "platform/program_log.h"
#include "tests/config/attribute_rows.h"
#include "tests/support/temp_dir.h"

namespace {

// The fixture points USERPROFILE at a temporary folder, so the warehouse file that
// loadToolboxAtStart reads is one the test wrote itself. Tests fill a ToolBoxTable, save it, load
// it back and compare the attribute rows of both. Some set holders and tools directly to store
// states that setToolInUse would not produce, and then check how loading repairs them. The current
// toolbox and the log file are global, so the fixture puts both back after use.
class ToolBoxTableFiles : public testing::Test {
  protected:
    ~ToolBoxTableFiles() override { setCurrentToolbox(nullptr); }

    // What the program log got while action ran.
    template <class Action>
    std::string logOf(Action action) {
        // The log is swapped through a global pointer. It is put back before the file is closed,
        // so nothing can log to a closed stream, and the file is read only after closing has
        // flushed what was buffered.
        const std::string path = dir.file("program.log");
        FILE* log = fopen(path.c_str(), "w");
        FILE* previous = g_log_file;
        g_log_file = log;
        action();
        g_log_file = previous;
        fclose(log);
        return testsupport::readFile(path);
    }

    testsupport::TempDir dir;
    // Declared after dir because its initializer needs the folder's path. Members are destroyed in
    // reverse order, so this one goes before the folder does.
    testsupport::ScopedEnv profile{"USERPROFILE", dir.path()};
};

// The table as the rows it writes, so two tables compare field by field.
std::vector<AttributeRow> attributesOf(const ToolBoxTable& table) {
    return rowsOf(*table.write_attributes());
}

TEST_F(ToolBoxTableFiles, EditedTableSavesAndLoadsBackEqual) {
    ToolBoxTable table;
    table.entries[0] = {true, "Mill 6",     2,        80,        12000, true, 31.5,
                        3,    {10, 20, -5}, "in.cnc", "out.cnc", 1,     2,    4};
    // The description holds characters that markup must escape. The empty load script must come
    // back empty and not as the default script name a new entry has.
    table.entries[4] = {true, "Drill <3> & \"4\"", 5, 0, 0, false, 12.25, 1.5, {7, 0, 0}, "", "u", 0, 0, -1};
    // Entry 94 is the last one. 0.125 is exact in binary and fits in six decimals, so it survives
    // being written as text.
    table.entries[94].holder = 3;
    table.entries[94].parameter = 0.125;
    // Entry 0 belongs to holder 2 and entry 4 to holder 5, so the second call displaces nothing
    // and two holders stay loaded.
    table.setToolInUse(0);
    table.setToolInUse(4);
    ASSERT_EQ(table.loadedHolderCount(), 2);

    const std::string paths[] = {toolboxFilePath(), dir.file("qorcontrol_toolbox.qctb")};
    EXPECT_EQ(paths[0], dir.file("qorcontrol.tools"));
    for (const std::string& path : paths) {
        ASSERT_TRUE(ToolBoxTable::saveFile(&table, path.c_str())) << path;
        std::unique_ptr<ToolBoxTable> loaded(ToolBoxTable::loadFile(path.c_str()));
        ASSERT_NE(loaded, nullptr) << path;
        EXPECT_EQ(loaded->stored, 0);
        EXPECT_EQ(attributesOf(*loaded), attributesOf(table)) << path;
        EXPECT_STREQ(loaded->entries[4].descr, "Drill <3> & \"4\"");
        EXPECT_EQ(loaded->holder_tool[5], 4);
    }

    // Reads qorcontrol.tools, which the first pass of the loop above wrote.
    loadToolboxAtStart(true);
    ASSERT_NE(currentToolbox(), nullptr);
    EXPECT_EQ(attributesOf(*currentToolbox()), attributesOf(table));
    loadToolboxAtStart(false);  // the warehouse is not used: its file is not read
    // The file still exists with two tools loaded, so equality with a new table shows that the
    // earlier current table was replaced by defaults.
    EXPECT_EQ(attributesOf(*currentToolbox()), attributesOf(ToolBoxTable()));
}

TEST_F(ToolBoxTableFiles, ToolOnAnotherToolsHolderIsLoggedAndUnloaded) {
    ToolBoxTable table;
    table.entries[7].holder = 3;
    table.entries[7].active = true;
    // Tool 7 belongs on holder 3 but is put on holder 2. Writing the array directly leaves entry
    // and holder in disagreement, as setToolInUse would not.
    table.holder_tool[2] = 7;
    table.holder_tool[4] = 120;  // no such entry
    table.entries[1] = {};
    // The consistent case: a new entry belongs on holder 1, so loading must leave this tool in
    // place and active.
    table.entries[1].active = true;
    table.holder_tool[1] = 1;  // where it belongs
    const std::string path = dir.file("inconsistent.qctb");
    ASSERT_TRUE(ToolBoxTable::saveFile(&table, path.c_str()));

    std::unique_ptr<ToolBoxTable> loaded;
    EXPECT_EQ(logOf([&] { loaded.reset(ToolBoxTable::loadFile(path.c_str())); }),
              "Error: tool 7 was loaded on holder 2 - unloading\n"
              "Error: tool 120 was loaded on holder 4 - unloading\n");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->holder_tool[2], -1);
    // The misplaced tool is only unloaded; it is not moved to holder 3, where its entry says it
    // belongs.
    EXPECT_EQ(loaded->holder_tool[3], -1);
    EXPECT_EQ(loaded->holder_tool[4], -1);
    EXPECT_FALSE(loaded->entries[7].active);
    EXPECT_EQ(loaded->holder_tool[1], 1);
    EXPECT_TRUE(loaded->entries[1].active);
}

TEST_F(ToolBoxTableFiles, ToolInUseTakesItsHolderOnReading) {
    ToolBoxTable table;
    table.entries[12].holder = 4;
    table.tool_in_use = 12;  // its holder left empty, as an older program may have stored it
    const std::string path = toolboxFilePath();
    ASSERT_TRUE(ToolBoxTable::saveFile(&table, path.c_str()));
    std::unique_ptr<ToolBoxTable> loaded(ToolBoxTable::loadFile(path.c_str()));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->tool_in_use, 12);
    // Holder 4 was saved empty and is filled on loading from the holder of the tool in use.
    EXPECT_EQ(loaded->holder_tool[4], 12);
    EXPECT_EQ(loaded->loadedHolderCount(), 1);
}

TEST_F(ToolBoxTableFiles, UnreadableFileLeavesAnEmptyWarehouse) {
    ToolBoxTable table;
    EXPECT_EQ(ToolBoxTable::loadFile(nullptr), nullptr);
    EXPECT_FALSE(ToolBoxTable::saveFile(&table, nullptr));
    // The folders in this path do not exist, so the file cannot be created and the save answers
    // false.
    EXPECT_FALSE(ToolBoxTable::saveFile(&table, dir.file("no/such/folder.qctb").c_str()));
    EXPECT_EQ(ToolBoxTable::loadFile(dir.file("missing.qctb").c_str()), nullptr);

    QorControlPrefs prefs;  // a storable file of another class: read, then deleted
    const std::string foreign = dir.file("prefs.qctb");
    ASSERT_TRUE(saveObjectFile(&prefs, foreign.c_str(), 0600));
    EXPECT_EQ(ToolBoxTable::loadFile(foreign.c_str()), nullptr);

    const ToolBoxTable empty;
    ASSERT_TRUE(testsupport::writeFile(toolboxFilePath(), "not a tool table\n"));
    testing::internal::CaptureStderr();  // the library's parser messages
    loadToolboxAtStart(true);
    testing::internal::GetCapturedStderr();
    ASSERT_NE(currentToolbox(), nullptr);
    // An unreadable file ends in a usable table with default content, not in a null current
    // toolbox.
    EXPECT_EQ(attributesOf(*currentToolbox()), attributesOf(empty));
}

}  // namespace
