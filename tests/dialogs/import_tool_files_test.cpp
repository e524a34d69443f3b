// The pen-to-tool dialog's Save and Load buttons, with the prompt robot answering the file chooser and
// the error messages: a saved file loads back equal, Load and Save take effect before a Cancel, files
// that hold no table or cannot be written leave the table as it was, a 1,000-character path works,
// and the check item sets whether imports use the table.
#include <gtest/gtest.h>

#include "config/storable_file.h"
#include "tests/dialogs/import_tool_run.h"
#include "tests/support/commands/prompt_robot.h"
#include "tests/support/temp_dir.h"

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

using testsupport::PromptAnswer;
using testsupport::PromptRobot;
using testsupport::PromptStep;

namespace {

// Runs the dialog with one more step than the file action needs, because Save and Load leave it
// open and the last step has to end it. A PromptRobot made before the run answers the chooser and
// any message in the order of its list, and its transcript is compared afterwards. The tests then
// look at three places: the widgets within a step, the preferences' table after the run, and the
// file itself.
const char kSaveTitle[] = "file_selection_dialog \"Save to Tool Mapping File ?\"";
const char kLoadTitle[] = "file_selection_dialog \"Load Import Tool Mapping File ?\"";

// Answers one file chooser with the given path. Each chooser a run opens needs its own entry, so a
// save followed by a load takes two.
PromptStep chooseFile(const std::string& path) {
    return {"file_selection_dialog", PromptAnswer::File, path};
}

const PromptStep kCloseMessage = {"message_dialog", PromptAnswer::Ok};

// The transcript's lines without the chooser's folder, which is wherever the last chooser left it.
std::vector<std::string> withoutFolders(const std::vector<std::string>& transcript) {
    // For example, `file_selection_dialog "T" [/tmp] -> file /a` becomes `file_selection_dialog
    // "T" -> file /a`. Message lines have brackets too, as in `[stop] -> ok`, so only lines that
    // start with the chooser's name are cut. A chooser line without brackets is kept whole.
    std::vector<std::string> lines;
    for (const std::string& line : transcript) {
        const std::size_t open = line.find(" [");
        const bool chooser = line.rfind("file_selection_dialog", 0) == 0;
        const std::size_t close = line.find("] -> ", open);
        lines.push_back(chooser && close != std::string::npos ? line.substr(0, open) + line.substr(close + 1)
                                                              : line);
    }
    return lines;
}

// A table unlike the default one in every column, with a tool and a side the dialog cannot show.
ImportToolTable unusualTable() {
    ImportToolTable made;
    for (ImportToolRow& row : made.rows) {
        // The last row is recognised by its address, as the loop has no index. Tools of 1, and 0
        // in the last row, survive being shown and stored, so an OK changes nothing but row 0.
        row.tool_nr = &row == &made.rows[ImportToolTable::kRows - 1] ? 0 : 1;  // as the rows show them
    }
    // Tool 50 shows as 40 and side 5 as NONE, which lets a test tell a loaded table from one that
    // was read back from the widgets.
    made.rows[0] = {true, 9, 50, 5, -1.25, 3, 20, 4.5, true};
    made.rows[3].comp_side = -2;
    made.rows[7] = {true, 0, 12, 1, 0.5, 2, 250, 30, false};
    return made;
}

}  // namespace

// Save first copies the rows into the preferences' table and then writes it, so the Cancel that
// follows no longer drops the edits.
TEST_F(ImportToolDialogGui, SaveThenCancelKeepsTheEditsAndTheFileLoadsBackEqual) {
    testsupport::TempDir folder;
    const std::string path = folder.file("tools.qct");
    PromptRobot robot({chooseFile(path)});
    EXPECT_EQ(runDialog({[](GtkWidget* d) {
                             setSpin(d, "pen_nr_%d_spinbutton", 2, 33);
                             setSpin(d, "tool_nr_%d_spinbutton", 4, 12);
                             // Item 4 is INSIDE, stored as -2.
                             gtk_combo_box_set_active(GTK_COMBO_BOX(rowWidget(d, "combobox%d", 1)), 4);
                             press(d, "save_button");
                         },
                         [](GtkWidget* d) { press(d, "cancelbutton6"); }}),
              2u);
    EXPECT_TRUE(robot.done());
    EXPECT_EQ(withoutFolders(robot.transcript()),
              std::vector<std::string>{kSaveTitle + (" -> file " + path)});
    EXPECT_EQ(table().rows[2].pen_nr, 33);
    EXPECT_EQ(table().rows[4].tool_nr, 12);
    EXPECT_EQ(table().rows[1].comp_side, -2);
    // The caller owns the loaded table, hence the unique_ptr. A null result means the file held no
    // table, and the ASSERT stops the test before it is used.
    std::unique_ptr<ImportToolTable> saved(ImportToolTable::loadFile(path.c_str()));
    ASSERT_TRUE(saved);
    EXPECT_EQ(rowsText(*saved), rowsText(table()));
}

TEST_F(ImportToolDialogGui, LoadReplacesTheTableAtOnceAndOnlyOkStoresWhatItShows) {
    testsupport::TempDir folder;
    const std::string path = folder.file("unusual.qct");
    ImportToolTable written = unusualTable();
    ASSERT_TRUE(ImportToolTable::saveFile(&written, path.c_str()));
    const struct {
        const char* answer;
        // Row 0 is the only one where the two answers differ. Cancel leaves the loaded 50 and 5 in
        // place; OK stores the shown 40 and 0 over them.
        const char* row0;  // after the run
    } cases[] = {
        {"cancelbutton6", "1 9 50 5 -1.25 3 20 4.5 1"},  // as loaded: nothing was read back
        {"okbutton6", "1 9 40 0 -1.25 3 20 4.5 1"},      // as shown
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        *prefs_->import_tool_table = ImportToolTable();
        // Kept only to compare addresses. Load puts another table in place, so this pointer must
        // not be read through after the run.
        const ImportToolTable* before = &table();
        std::vector<std::string> shown;
        PromptRobot robot({chooseFile(path)});
        EXPECT_EQ(runDialog({[](GtkWidget* d) { press(d, "load_button"); },
                             [&](GtkWidget* d) {
                                 // Rows 0, 3 and 7 are the ones unusualTable sets apart, so these
                                 // four texts prove that the loaded values reached the widgets
                                 // without the dialog being reopened.
                                 shown = {shownText(d, "tool_nr_%d_spinbutton", 0), comboText(d, 0),
                                          comboText(d, 3), shownText(d, "pen_nr_%d_spinbutton", 7)};
                                 press(d, c.answer);
                             }}),
                  2u);
        EXPECT_EQ(withoutFolders(robot.transcript()),
                  std::vector<std::string>{kLoadTitle + (" -> file " + path)});
        EXPECT_EQ(shown, (std::vector<std::string>{"40", "NONE", "INSIDE", "0"}));
        EXPECT_NE(&table(), before);   // replaced
        EXPECT_EQ(table().stored, 0);  // the preferences' own, written only with them
        std::vector<std::string> expected = rowsText(written);
        expected[0] = c.row0;
        EXPECT_EQ(rowsText(table()), expected);
    }
}

TEST_F(ImportToolDialogGui, FilesWithoutATableShowTheLoadErrorAndKeepTheTable) {
    testsupport::TempDir folder;
    ImportToolTable valid = unusualTable();
    const std::string validPath = folder.file("valid.qct");
    ASSERT_TRUE(ImportToolTable::saveFile(&valid, validPath.c_str()));
    const std::string whole = testsupport::readFile(validPath);
    const struct {
        const char* what;
        // Each file goes wrong at a different point: a well-formed file with an object of another
        // class, a file with nothing in it, the first half of a good one, and plain text.
        std::string contents;  // none: the preferences saved under the name
    } files[] = {
        {"another class", ""},
        {"empty", ""},
        {"truncated", whole.substr(0, whole.size() / 2)},
        {"not XML", "tct_tool_nr 7\n"},
    };
    // A mark that the valid table does not have: its row 6 holds tool 1. If a failed load got as
    // far as the rows, the 3 would be gone.
    table().rows[6].tool_nr = 3;
    const std::vector<std::string> before = rowsText(table());
    const ImportToolTable* held = &table();
    for (const auto& f : files) {
        SCOPED_TRACE(f.what);
        const std::string path = folder.file(std::string(f.what) + ".qct");
        if (std::string(f.what) == "another class") {
            ASSERT_TRUE(saveObjectFile(currentPrefs().get(), path.c_str(), 0600));
        } else {
            ASSERT_TRUE(testsupport::writeFile(path, f.contents));
        }
        PromptRobot robot({chooseFile(path), kCloseMessage});
        // The second step runs only if the dialog comes back after the error message, so the count
        // of 2 also proves that a failed load does not close it.
        EXPECT_EQ(runDialog({[](GtkWidget* d) { press(d, "load_button"); },
                             [](GtkWidget* d) {
                                 EXPECT_EQ(shownText(d, "tool_nr_%d_spinbutton", 6), "3");
                                 press(d, "cancelbutton6");
                             }}),
                  2u);
        EXPECT_EQ(
            withoutFolders(robot.transcript()),
            (std::vector<std::string>{kLoadTitle + (" -> file " + path),
                                      "message_dialog \"Error loading table from file\" [stop] -> ok"}));
        // The same object as before, not an equal copy: a failed load must not replace the table.
        EXPECT_EQ(&table(), held);
        EXPECT_EQ(rowsText(table()), before);
    }
}

// /proc takes no new file from anyone, root included, so the save fails wherever the tests run.
TEST_F(ImportToolDialogGui, AFolderWithoutWritePermissionShowsTheSaveErrorAndTheEditsStay) {
    const std::string path = "/proc/tools.qct";
    PromptRobot robot({chooseFile(path), kCloseMessage});
    EXPECT_EQ(runDialog({[](GtkWidget* d) {
                             setSpin(d, "n_pass_%d_spinbutton", 5, 4);
                             press(d, "save_button");
                         },
                         [](GtkWidget* d) { press(d, "cancelbutton6"); }}),
              2u);
    EXPECT_EQ(withoutFolders(robot.transcript()),
              (std::vector<std::string>{kSaveTitle + (" -> file " + path),
                                        "message_dialog \"Error saving table to file\" [stop] -> ok"}));
    // The rows are stored before the file is written, so the 4 stays although the save failed and
    // the dialog was cancelled.
    EXPECT_EQ(table().rows[5].n_pass, 4);
}

TEST_F(ImportToolDialogGui, AThousandCharacterPathIsSavedAndLoadedBack) {
    testsupport::TempDir folder;
    std::string path = folder.path();
    // Each round adds 201 characters, a slash and a name short enough for the usual limit of 255
    // per name. From a folder of 20 characters it goes through 221, 422 and 623 to 824 and stops,
    // since that is past 790.
    while (path.size() < 1000 - 210) {
        path += "/" + std::string(200, 'd');
        ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    }
    // The 5 stands for the slash and ".qct". From 824 this makes 171 letters, and 824 + 1 + 171 +
    // 4 is 1000. Stopping at 790 or more keeps the file's name under the limit as well.
    path += "/" + std::string(1000 - path.size() - 5, 't') + ".qct";
    ASSERT_EQ(path.size(), 1000u);
    PromptRobot robot({chooseFile(path), chooseFile(path)});
    EXPECT_EQ(runDialog({[](GtkWidget* d) {
                             setSpin(d, "depth_%d_spinbutton", 8, -7.5);
                             press(d, "save_button");
                         },
                         [](GtkWidget* d) {
                             // Overwrites the saved depth in the widget, so that the -7.50000 read
                             // in the next step can only have come from the file.
                             setSpin(d, "depth_%d_spinbutton", 8, 0);
                             press(d, "load_button");
                         },
                         [](GtkWidget* d) {
                             EXPECT_EQ(shownText(d, "depth_%d_spinbutton", 8), "-7.50000");
                             press(d, "okbutton6");
                         }}),
              3u);
    EXPECT_TRUE(robot.done());
    EXPECT_EQ(table().rows[8].depth, -7.5);
}

TEST_F(ImportToolDialogGui, TheCheckItemSetsWhetherImportsUseTheTable) {
    GtkWidget* item = lookup_widget(window_, "use_2d_drawing_import_tool_table");
    EXPECT_FALSE(prefs_->import_tool_table_enabled);
    // Activated twice to cover both directions; the preference must follow the item's check mark
    // each time.
    activateItem("use_2d_drawing_import_tool_table");
    EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item)));
    EXPECT_TRUE(prefs_->import_tool_table_enabled);
    activateItem("use_2d_drawing_import_tool_table");
    EXPECT_FALSE(prefs_->import_tool_table_enabled);
}
