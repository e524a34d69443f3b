/*
 * Checks that a preferences record survives being written as an attribute list and read back, and
 * which keys are written in which state. Records are compared through the rows they write, not
 * field by field, so a value that is not written plays no part in a comparison. The helpers turn a
 * record into rows and rows back into a record, and the tests alter either side in between. The
 * last test covers publishing instead: it swaps the process-wide current record and must put the
 * earlier one back.
 */
#include "config/qorcontrol_prefs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "config/tool_usage.h"
#include "persistence/sha1.h"
#include "tests/config/attribute_rows.h"

namespace {

// The usage seconds outlive a test and reading a list can raise but not lower them, so each test
// starts from zero.
class PrefsRecord : public testing::Test {
  protected:
    void SetUp() override {
        std::fill(std::begin(g_tool_usage_seconds), std::end(g_tool_usage_seconds), 0.0);
    }
};

std::vector<AttributeRow> written(const QorControlPrefs& prefs) {
    return rowsOf(*prefs.write_attributes());
}

void readRows(QorControlPrefs& prefs, const std::vector<AttributeRow>& rows) {
    storable_attr_list list;
    appendRows(list, rows);
    prefs.read_attributes(list);
}

// A form with fewer than three conversions is fine: snprintf ignores the surplus arguments.
std::string formatNumbers(const char* form, double a, double b = 0, double c = 0) {
    char text[128];
    snprintf(text, sizeof text, form, a, b, c);
    return text;
}

// Another value of the same type, in the type's text form.
std::string changed(const AttributeRow& row) {
    const char* text = row.value.c_str();
    if (row.type == "bool") {
        return row.value == "True" ? "False" : "True";
    }
    if (row.type == "int") {
        // Flipping the lowest bit moves the number by one without overflow: 12 becomes 13, and 13
        // becomes 12.
        return std::to_string(atoi(text) ^ 1);
    }
    if (row.type == "double") {
        // A half is exact in binary and in the six decimals of "%f", so the new value comes back
        // from its text unchanged.
        return formatNumbers("%f", strtod(text, nullptr) + 0.5);
    }
    if (row.type == "point3d") {
        double x, y, z;
        sscanf(text, "(%lf,%lf,%lf)", &x, &y, &z);
        // Each coordinate moves by a different amount, so swapped coordinates would show up:
        // (0,0,0) becomes (1,2,3).
        return formatNumbers("(%f,%f,%f)", x + 1, y + 2, z + 3);
    }
    return row.value + "x";
}

TEST_F(PrefsRecord, DefaultRecordWrittenAndReadBackIsEqual) {
    QorControlPrefs defaults;
    std::vector<AttributeRow> rows = written(defaults);

    QorControlPrefs copy;
    readRows(copy, rows);
    EXPECT_EQ(written(copy), rows);
    // Must stop the test when it fails, because rows up to index 180 are accessed next. The pen
    // table's 180 rows come first, and the record's own keys start after them.
    ASSERT_GT(rows.size(), 181u);
    for (int k = 0; k < 180; ++k) {
        EXPECT_EQ(rows[k].name.compare(0, 4, "tct_"), 0) << rows[k];
    }
    EXPECT_EQ(rows[180].name, "machine_name");
}

// Every attribute written is read back into the field it came from: a record read from a list in
// which every value differs from its default writes exactly that list again.
TEST_F(PrefsRecord, EveryKeyReadsBackIntoItsOwnField) {
    std::vector<AttributeRow> rows = written(QorControlPrefs());
    for (AttributeRow& row : rows) {
        if (row.name != "tool_n_outputs") {  // a number of outputs changes which keys follow
            row.value = changed(row);
        }
    }
    QorControlPrefs prefs;
    readRows(prefs, rows);
    // A key read into the wrong field would leave its own field at the default, and the rows would
    // differ. Keys that a default record does not write, such as console_btn_label, take no part
    // here.
    EXPECT_EQ(written(prefs), rows);
}

TEST_F(PrefsRecord, ToolOutputsCarryTheOutputNumberAsSubindex) {
    const char* out = "tool_activate_output";
    const char* on = "tool_activate_delay";
    const char* off = "tool_deactivate_delay";
    struct Case {
        // A count of 1 writes its three keys without a subindex, shown as -1; 2 or more number
        // them from 0, and 5 stops after three outputs. Below 2, a nonzero second on-delay adds
        // its own key, and a nonzero second off-delay adds the second and third off-delays.
        int outputs;
        double secondOnDelay, secondOffDelay;
        std::vector<std::pair<const char*, int>> expected;  // key and subindex, in file order
    } cases[] = {
        {1, 0, 0, {{out, -1}, {on, -1}, {off, -1}}},
        {3, 0, 0, {{out, 0}, {on, 0}, {off, 0}, {out, 1}, {on, 1}, {off, 1}, {out, 2}, {on, 2}, {off, 2}}},
        {1, -20, 0, {{out, -1}, {on, -1}, {off, -1}, {on, 1}}},
        {1, 0, -1, {{out, -1}, {on, -1}, {off, -1}, {off, 1}, {off, 2}}},
        {1, -20, -1, {{out, -1}, {on, -1}, {off, -1}, {on, 1}, {off, 1}, {off, 2}}},
        {2, -20, -1, {{out, 0}, {on, 0}, {off, 0}, {out, 1}, {on, 1}, {off, 1}}},
        {0, -20, -1, {{on, 1}, {off, 1}, {off, 2}}},
        {5, 0, 0, {{out, 0}, {on, 0}, {off, 0}, {out, 1}, {on, 1}, {off, 1}, {out, 2}, {on, 2}, {off, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.outputs << " outputs, second delays " << c.secondOnDelay << " "
                                        << c.secondOffDelay);
        QorControlPrefs prefs;
        const int tool = 2;
        prefs.tool_n_outputs[tool] = c.outputs;
        prefs.tool_activate_delay[tool][1] = c.secondOnDelay;
        prefs.tool_deactivate_delay[tool][1] = c.secondOffDelay;
        // Set in every case to show that the second off-delay decides whether the third is
        // written: in the first case the second is 0, and the 7.5 does not appear.
        prefs.tool_deactivate_delay[tool][2] = 7.5;
        std::vector<AttributeRow> rows = written(prefs);

        using KeyAndSubindex = std::vector<std::pair<std::string, int>>;
        KeyAndSubindex outputs;
        for (const AttributeRow& row : rows) {
            bool outputKey = row.name == out || row.name == on || row.name == off;
            if (outputKey && row.index == tool) {
                outputs.emplace_back(row.name, row.subindex);
            }
        }
        // The expected keys are C strings; building string pairs from them makes this compare text
        // rather than pointers.
        EXPECT_EQ(outputs, KeyAndSubindex(c.expected.begin(), c.expected.end()));

        // A file's count above three is refused on load (see PrefsBounds), so only counts in range
        // come back.
        if (c.outputs <= QorControlPrefs::kToolOutputs) {
            QorControlPrefs copy;
            readRows(copy, rows);
            EXPECT_EQ(written(copy), rows);
        }
    }
}

TEST_F(PrefsRecord, NewRecordHoldsTheBuiltInPasswordDigestAndNoServerPassword) {
    QorControlPrefs prefs;
    uint8_t digest[20];
    // The digest covers the password's characters without the terminating zero.
    sha1Digest(QOR_DEFAULT_ADMIN_PASSWORD, int(strlen(QOR_DEFAULT_ADMIN_PASSWORD)), digest);
    EXPECT_EQ(memcmp(prefs.admin_pass_hash, digest, 20), 0);
    EXPECT_EQ(prefs.stored, 0);
    EXPECT_STREQ(prefs.prod_server_password, "");
    EXPECT_FALSE(prefs.prod_server_password_given);
    // The pen table exists even while its use is switched off, so code reading rows need not
    // create it first.
    ASSERT_NE(prefs.import_tool_table, nullptr);
    EXPECT_FALSE(prefs.import_tool_table_enabled);
    EXPECT_STREQ(prefs.get_class().name, "qorcontrol_prefs");
    EXPECT_STREQ(storable_class::find("qorcontrol_prefs")->name, "qorcontrol_prefs");
}

TEST_F(PrefsRecord, LabelsAndProgramNamesAreWrittenOnlyWhenSet) {
    QorControlPrefs prefs;
    // Writes the record anew on every call, so it sees labels set between calls.
    auto count = [&](const char* key) {
        std::vector<AttributeRow> rows = written(prefs);
        return std::count_if(rows.begin(), rows.end(),
                             [&](const AttributeRow& row) { return row.name == key; });
    };
    EXPECT_EQ(count("console_btn_label"), 0);
    EXPECT_EQ(count("console_input_label"), 0);
    EXPECT_EQ(count("top_prog_name"), 0);

    prefs.console_btn_label[7] = "Clamp";
    // An empty name still counts as set and is written as an empty string; only a name without a
    // value is left out.
    prefs.top_prog_name[11] = "";
    std::vector<AttributeRow> rows = written(prefs);
    EXPECT_NE(std::find(rows.begin(), rows.end(), AttributeRow{"console_btn_label", "string", "Clamp", 7}),
              rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), AttributeRow{"top_prog_name", "string", "", 11}),
              rows.end());
    EXPECT_EQ(count("console_btn_label"), 1);
}

// An edit is published as a whole new record: the one a reader holds keeps every old value, the
// copy keeps every other field, its own pen-to-tool table and the flag that keeps it out of list saves.
TEST_F(PrefsRecord, AnEditPublishesACopyAndLeavesTheHeldRecordAlone) {
    auto held = std::make_shared<QorControlPrefs>();
    held->cnc_coordsys[1] = {1, 2, 3};
    held->import_tool_table->rows[2].depth = -4;
    std::snprintf(held->machine_name, sizeof held->machine_name, "mill");
    const std::shared_ptr<QorControlPrefs> previous = currentPrefs();
    setCurrentPrefs(held);

    const std::shared_ptr<QorControlPrefs> edited = editCurrentPrefs([](QorControlPrefs& prefs) {
        prefs.cnc_coordsys[1] = {7, 8, 9};
    });

    // Compared before the earlier record is put back. The restoring comes ahead of the ASSERT
    // checks, which leave the test on failure and would otherwise keep this test's record
    // published for later tests.
    EXPECT_EQ(currentPrefs(), edited);
    setCurrentPrefs(previous);
    ASSERT_NE(edited, held);
    EXPECT_EQ(held->cnc_coordsys[1].x, 1);
    EXPECT_EQ(edited->cnc_coordsys[1].z, 9);
    EXPECT_STREQ(edited->machine_name, "mill");
    // The copy needs a table of its own: with a shared one, an edit to a row would also change the
    // record a reader still holds.
    ASSERT_NE(edited->import_tool_table.get(), held->import_tool_table.get());
    EXPECT_EQ(edited->import_tool_table->rows[2].depth, -4);
    EXPECT_EQ(edited->stored, 0);
}

}  // namespace
