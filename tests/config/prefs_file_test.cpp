// The preferences record in its file: the attributes counted straight from the XML.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "config/qorcontrol_prefs.h"
#include "config/storable_file.h"
#include "tests/config/attribute_rows.h"
#include "tests/support/temp_dir.h"

namespace {

// The value returned by xmlGetProp belongs to the caller, so it is copied and then freed. A
// missing property gives null, which comes back as "" just like an empty one.
std::string property(xmlNodePtr node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

// The name property of every attribute element of the file's object of class className.
std::vector<std::string> attributeNames(const std::string& path, const char* className) {
    std::vector<std::string> names;
    // The parser may not reach for the network. A file that cannot be parsed yields an empty list,
    // which then fails the caller's check of the count.
    xmlDocPtr document = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
    if (!document) {
        return names;
    }
    // Line breaks between elements appear as text nodes among the children, so both loops pick out
    // element nodes. The names keep the order of the file, which the test relies on.
    for (xmlNodePtr object = xmlDocGetRootElement(document)->children; object; object = object->next) {
        if (object->type != XML_ELEMENT_NODE || property(object, "class") != className) {
            continue;
        }
        for (xmlNodePtr attribute = object->children; attribute; attribute = attribute->next) {
            if (attribute->type == XML_ELEMENT_NODE) {
                names.push_back(property(attribute, "name"));
            }
        }
    }
    xmlFreeDoc(document);
    return names;
}

TEST(PrefsRecordFile, DefaultFileHoldsEveryAttributeWithThePenTableFirst) {
    testsupport::TempDir dir;
    std::string path = dir.file("qorcontrol.rc");
    QorControlPrefs prefs;
    ASSERT_TRUE(saveObjectFile(&prefs, path.c_str(), 0600));

    std::vector<std::string> names = attributeNames(path, "qorcontrol_prefs");
    // 180 pen-table attributes; 1363 of the record: its 605 keys with one attribute per array element,
    // less the console labels and program names that a new record leaves unset.
    ASSERT_EQ(names.size(), 1543u);
    // The ASSERT on the size guards the fixed positions used from here on. The pen table fills 0
    // to 179, so the record's own first key has to be at 180.
    for (int k = 0; k < 180; ++k) {
        EXPECT_EQ(names[k].compare(0, 4, "tct_"), 0) << names[k];
    }
    EXPECT_EQ(names[180], "machine_name");
    EXPECT_EQ(names.back(), "shared_wa_percent_work");
}

TEST(PrefsRecordFile, RecordReadFromItsFileEqualsTheOneSaved) {
    testsupport::TempDir dir;
    std::string path = dir.file("profile.qcp");
    QorControlPrefs prefs;
    // The markup characters, quotes and line feed have to be escaped or kept by the writer to come
    // back unchanged.
    strcpy(prefs.machine_name, "Table <2> & \"east\"\nline 2");
    prefs.console_input_label[3] = "Door";
    prefs.tool_n_outputs[1] = 3;
    // An address cleared by hand must stay empty: if the writer left out empty texts, the load
    // would bring back the default instead.
    prefs.qorbus_ipaddr[10][0] = '\0';
    prefs.import_tool_table->rows[4].active = true;
    ASSERT_TRUE(saveObjectFile(&prefs, path.c_str(), 0600));

    std::unique_ptr<storable> loaded(loadObjectFile(path.c_str(), "qorcontrol_prefs"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->stored, 0);
    auto* copy = static_cast<QorControlPrefs*>(loaded.get());
    EXPECT_STREQ(copy->machine_name, "Table <2> & \"east\"\nline 2");
    // Comparing all written rows also covers the pen table, whose row 4 was changed above.
    EXPECT_EQ(rowsOf(*copy->write_attributes()), rowsOf(*prefs.write_attributes()));
}

TEST(PrefsRecordFile, FailedSaveLeavesWhatWasThereAndNoTemporary) {
    testsupport::TempDir dir;
    QorControlPrefs prefs;
    EXPECT_FALSE(saveObjectFile(&prefs, dir.file("missing/qorcontrol.rc").c_str(), 0600));

    // A folder in the file's place: the document is written, but cannot replace it.
    std::string path = dir.file("qorcontrol.rc");
    // A file cannot be renamed over a folder, so this save gets as far as the last step and fails
    // there. The listing below must then show the folder alone, without a leftover file beside it.
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    EXPECT_FALSE(saveObjectFile(&prefs, path.c_str(), 0600));
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        entries.push_back(entry.path().filename());
    }
    EXPECT_EQ(entries, std::vector<std::string>{"qorcontrol.rc"});
}

TEST(PrefsRecordFile, SavedFileIsPrivate) {
    testsupport::TempDir dir;
    std::string path = dir.file("qorcontrol.rc");
    QorControlPrefs prefs;
    ASSERT_TRUE(saveObjectFile(&prefs, path.c_str(), 0600));
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask removes the file type bits from st_mode and leaves the permissions: read and write
    // for the owner, nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

}  // namespace
