// Preference and warehouse files edited by hand: a key written again, put after the object or given an
// index it does not take is read as its author meant it, and the program log says what it found.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "config/qorcontrol_prefs.h"
#include "config/storable_file.h"
#include "config/toolbox_table.h"
#include "persistence/storable_libxml_file.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/temp_dir.h"

namespace {

// The object's document as the program writes it, uncompressed: the declaration in line 1, then the
// whole document in line 2.
std::string documentText(storable& object) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&buffer, &size);
    EXPECT_EQ(storable_libxml_file(stream).write_object(&object), 1);
    fclose(stream);
    std::string text(buffer, size);
    free(buffer);
    return text;
}

// The document with lines added at its end, one element a line: inside the object from line 3 on,
// then the object's end tag in a line of its own, then outside it.
std::string handEdited(std::string text, const std::string& inside, const std::string& outside) {
    const std::string end = "</object></storable-file>\n";
    text.replace(text.size() - end.size(), end.size(),
                 "\n" + inside + "</object>\n" + outside + "</storable-file>\n");
    return text;
}

int occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// The object read from text as a file, with what the program log got meanwhile.
template <class Record, class Load>
std::unique_ptr<Record> readEdited(const std::string& text, Load load, std::string& log) {
    testsupport::TempDir dir;
    const std::string path = dir.file("edited");
    EXPECT_TRUE(testsupport::writeFile(path, text));
    testsupport::ScopedLog programLog;
    std::unique_ptr<Record> read(static_cast<Record*>(load(path.c_str())));
    log = programLog.text();
    return read;
}

std::unique_ptr<QorControlPrefs> readPrefs(const std::string& text, std::string& log) {
    return readEdited<QorControlPrefs>(
        text, [](const char* path) { return loadObjectFile(path, "qorcontrol_prefs"); }, log);
}

// A setting written once, then changed by appending a line, is read as the line appended: whatever
// follows it, and however the reader goes through its keys.
TEST(HandEditedFiles, PreferencesReadEachKeyAsItsLastCopyAndLogWhatTheyDoNotRead) {
    QorControlPrefs prefs;
    prefs.driver_type = 0;
    prefs.force_home = false;
    const std::string saved = documentText(prefs);
    const std::string object = " of object " + std::to_string(prefs.id) + " (qorcontrol_prefs)";
    const std::string driverType4 = "<int name=\"driver_type\">4</int>\n";
    const std::string forceHome = "<bool name=\"force_home\">True</bool>\n";
    auto repeated = [&](const char* key, int line) {
        return "Warning: key \"" + std::string(key) + "\"" + object + " repeated in line " +
               std::to_string(line) + ": the last copy is read\n";
    };
    struct {
        const char* edit;
        std::string inside;
        std::string outside;
        int driverType;
        std::string log;
    } cases[] = {
        {"once", "", "", 0, ""},
        {"twice, the second last", driverType4, "", 4, repeated("driver_type", 3)},
        {"twice, then an earlier key of the table", driverType4 + forceHome, "", 4,
         repeated("driver_type", 3) + repeated("force_home", 4)},
        {"three times", driverType4 + "<int name=\"driver_type\">1</int>\n", "", 1,
         repeated("driver_type", 3) + repeated("driver_type", 4)},
        {"after the object", "", driverType4, 0,
         "Warning: key \"driver_type\" in line 4 lies outside any object: not read\n"},
        {"with an index it does not take", "<int name=\"driver_type\" index=\"0\">4</int>\n", "", 0,
         "Warning: key \"driver_type\" index 0" + object +
             " in line 3 is not read: the key takes no such index\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit);
        std::string log;
        std::unique_ptr<QorControlPrefs> read = readPrefs(handEdited(saved, c.inside, c.outside), log);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->driver_type, c.driverType);
        EXPECT_EQ(log, c.log);

        // The next save writes the key once, with the value read.
        const std::string written = documentText(*read);
        EXPECT_EQ(occurrences(written, "name=\"driver_type\""), 1);
        EXPECT_EQ(occurrences(written, "<int name=\"driver_type\">" + std::to_string(c.driverType) + "<"), 1);
    }
    std::string log;
    EXPECT_TRUE(readPrefs(handEdited(saved, driverType4 + forceHome, ""), log)->force_home);
}

TEST(HandEditedFiles, WarehouseReadsTheLastCopyAndNamesAnEntryItDoesNotHave) {
    ToolBoxTable table;
    const std::string object = " of object " + std::to_string(table.id) + " (QorControlToolbox)";
    const std::string text = handEdited(documentText(table),
                                        "<int name=\"tb_holder\" index=\"3\">4</int>\n"
                                        "<int name=\"tb_tool_in_use\">-1</int>\n"
                                        "<int name=\"tb_holder\" index=\"95\">2</int>\n",
                                        "");
    std::string log;
    std::unique_ptr<ToolBoxTable> read = readEdited<ToolBoxTable>(
        text, [](const char* path) { return ToolBoxTable::loadFile(path); }, log);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->entries[3].holder, 4);
    EXPECT_EQ(log, "Warning: key \"tb_holder\" index 3" + object +
                       " repeated in line 3: the last copy is read\n" + "Warning: key \"tb_tool_in_use\"" +
                       object + " repeated in line 4: the last copy is read\n" +
                       "Warning: key \"tb_holder\" index 95" + object +
                       " in line 5 is not read: the key takes no such index\n");
}

}  // namespace
