// A file that loads always saves and reads back: texts cut between characters, numbers that are no
// finite number and counts out of range refused on load, so what the record holds can be written.
#include <gtest/gtest.h>
#include <libxml/xmlstring.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "config/import_tool_table.h"
#include "config/qorcontrol_prefs.h"
#include "config/storable_file.h"
#include "config/toolbox_table.h"
#include "tests/config/attribute_rows.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::ScopedEnv;
using testsupport::TempDir;

// A storable file holding one object of className with the given attribute elements.
std::string storableFile(const char* className, const std::string& attributes) {
    // The header counts itself, so num-objects is 2 for a file with one object. The attributes go
    // in as they are: a caller must pass well-formed elements with any markup characters already
    // escaped.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<storable-file><object id=\"0\" "
           "class=\"STORABLE-HEADER\"><int name=\"num-objects\">2</int></object><object id=\"1\" class=\"" +
           std::string(className) + "\">" + attributes + "</object></storable-file>\n";
}

// The count is of copies, not bytes: repeated(e, 255) with a two-byte letter is 510 bytes long.
std::string repeated(const std::string& text, int times) {
    std::string all;
    for (int k = 0; k < times; ++k) {
        all += text;
    }
    return all;
}

// The check reads up to the first NUL and fails on a character that is cut short at the end, which
// is what a careless byte limit would leave behind.
bool isUtf8(const std::string& text) {
    return xmlCheckUTF8(reinterpret_cast<const xmlChar*>(text.c_str())) != 0;
}

// Objects are compared by what they would write, so a difference that never reaches an attribute
// goes unseen here; expectSameTexts covers that gap for the texts.
std::vector<AttributeRow> rowsOfObject(const storable& object) {
    return rowsOf(*object.write_attributes());
}

// Saves object, reads the file back and expects the same attributes, without a word on stderr.
void expectSavesAndReadsBack(storable& object, const std::string& path, const std::string& what) {
    // A failed ASSERT returns from this helper only, and the calling test goes on with its next
    // statement.
    ASSERT_TRUE(saveObjectFile(&object, path.c_str(), 0600)) << what;
    // The capture starts after the save, so it holds what the load alone prints. It is ended
    // before the null check below, because an early return with the capture still open would upset
    // the next one.
    testing::internal::CaptureStderr();
    std::unique_ptr<storable> back(loadObjectFile(path.c_str(), object.get_class().name));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << what;
    ASSERT_TRUE(back) << what;
    EXPECT_EQ(rowsOfObject(*back), rowsOfObject(object)) << what;
}

// Each name serves twice: as the class attribute in the fixture and as the class that
// loadObjectFile is asked for. The two have to agree for a case to load.
const char* const kPrefs = "qorcontrol_prefs";
const char* const kToolbox = "QorControlToolbox";
const char* const kPenTable = "QorControlImportToolTable";

// The cast is unchecked, so only a case whose className is kPrefs may use it; the lambdas for the
// other two classes cast to their own types.
QorControlPrefs& prefsOf(storable& object) {
    return static_cast<QorControlPrefs&>(object);
}

// The round trip compares a loaded object with its own copy and would pass even if the load had
// stored a wrong value. That is why each case also states the exact warning and checks the field
// before anything is saved.
TEST(LoadSaveRoundTrip, EachFaultyFileLoadsWithItsWarningThenSavesAndReadsBack) {
    // The expected cuts between characters are those of a UTF-8 locale. The random test below asks
    // for valid UTF-8 in machine_name under C.UTF-8 but not under C.
    ScopedEnv lang("LANG", "C.UTF-8");
    const std::string e = "\xc3\xa9";         // e acute: two bytes
    const std::string euro = "\xe2\x82\xac";  // three bytes
    const QorControlPrefs defaults;
    // The text cases count whole characters. Of 300 two-byte letters 255 stay, 510 bytes, since
    // one more would need 512 and the odd limit lies between. Of 400 three-byte characters 341
    // stay, exactly 1023 bytes; 40 letters of a tool description become 32, or 64 bytes.
    const struct Case {
        const char* what;
        const char* className;
        std::string attributes;
        // This is the complete stderr of the load, with one line for each refused attribute; an
        // empty text means that the load must be silent, as it is for texts that are merely
        // shortened.
        std::string warning;
        std::function<void(storable&)> check;
    } cases[] = {
        {"an odd byte limit falls inside a two-byte letter", kPrefs,
         "<string name=\"machine_name\">" + repeated(e, 300) + "</string>", "",
         [&](storable& o) { EXPECT_EQ(prefsOf(o).machine_name, repeated(e, 255)); }},
        {"a tool description", kToolbox,
         "<string name=\"tb_descr\" index=\"3\">" + repeated(e, 40) + "</string>", "",
         [&](storable& o) { EXPECT_EQ(static_cast<ToolBoxTable&>(o).entries[3].descr, repeated(e, 32)); }},
        {"an alarm caption of three-byte characters", kPrefs,
         "<string name=\"alarm_caption\" index=\"0\">" + repeated(euro, 400) + "</string>", "",
         [&](storable& o) { EXPECT_EQ(prefsOf(o).alarm_caption[0], repeated(euro, 341)); }},
        {"a label beyond the escaping limit", kPrefs,
         "<string name=\"console_btn_label\" index=\"0\">" + repeated(e, 3000) + "</string>", "",
         [&](storable& o) { EXPECT_EQ(prefsOf(o).console_btn_label[0].value_or(""), repeated(e, 2049)); }},
        {"nan", kPrefs, "<double name=\"x_max_acc\">nan</double>",
         "warning: \"x_max_acc\" - value \"nan\" is no finite number\n",
         [&](storable& o) { EXPECT_EQ(prefsOf(o).x_max_acc, defaults.x_max_acc); }},
        {"inf in an element of a tool", kPrefs, "<double name=\"tool_radius\" index=\"2\">inf</double>",
         "warning: \"tool_radius\" - value \"inf\" is no finite number\n",
         [&](storable& o) { EXPECT_EQ(prefsOf(o).tool_radius[2], 0); }},
        {"a number too large for a double", kPrefs,
         "<double name=\"vacuum_area_coords\" index=\"4\">1e309</double>",
         "warning: \"vacuum_area_coords\" - value \"1e309\" is no finite number\n",
         [&](storable& o) { EXPECT_EQ(prefsOf(o).vacuum_area_coords[4], 0); }},
        {"a point", kPrefs, "<point3d name=\"workarea_ll\" index=\"0\" x=\"1e309\" y=\"2\"/>",
         "warning: \"workarea_ll\" - value \"(inf,2.000000,0.000000)\" is no finite number\n",
         [&](storable& o) { EXPECT_EQ(prefsOf(o).workarea_ll[0].y, 0); }},
        {"the warehouse", kToolbox, "<double name=\"tb_comp_r\" index=\"0\">nan</double>",
         "warning: \"tb_comp_r\" - value \"nan\" is no finite number\n",
         [&](storable& o) { EXPECT_EQ(static_cast<ToolBoxTable&>(o).entries[0].comp_r, 0); }},
        {"the pen table", kPenTable, "<double name=\"tct_depth\" index=\"1\">-inf</double>",
         "warning: \"tct_depth\" - value \"-inf\" is no finite number\n",
         [&](storable& o) { EXPECT_EQ(static_cast<ImportToolTable&>(o).rows[1].depth, 0); }},
        {"no card count", kPrefs, "<int name=\"qorbus_udp_ncards\">-1</int>",
         "warning: \"qorbus_udp_ncards\" - value -1 outside 0..10\n",
         [&](storable& o) { EXPECT_EQ(prefsOf(o).qorbus_udp_ncards, 1); }},
        {"more cards than addresses", kPrefs, "<int name=\"qorbus_udp_ncards\">11</int>",
         "warning: \"qorbus_udp_ncards\" - value 11 outside 0..10\n",
         [&](storable& o) { EXPECT_EQ(prefsOf(o).qorbus_udp_ncards, 1); }},
        {"a negative count of vacuum areas", kPrefs, "<int name=\"n_vacuum_areas\">-1</int>",
         "warning: \"n_vacuum_areas\" - value -1 outside 0..12\n",
         [&](storable& o) { EXPECT_EQ(prefsOf(o).n_vacuum_areas, 0); }},
        {"a thousand tool outputs", kPrefs, "<int name=\"tool_n_outputs\" index=\"1\">1000</int>",
         "warning: \"tool_n_outputs\" - value 1000 outside 0..3\n",
         [&](storable& o) { EXPECT_EQ(prefsOf(o).tool_n_outputs[1], 1); }},
        {"an unknown logic function", kPrefs, "<int name=\"log_func_input_f\" index=\"2\">14</int>",
         "warning: \"log_func_input_f\" - value 14 outside 0..13\n",
         [&](storable& o) { EXPECT_EQ(prefsOf(o).log_func_input_f[2], 0); }},
        {"divisors of 0", kPrefs, "<int name=\"x_turn_steps\">0</int><int name=\"x_microsteps\">0</int>",
         "warning: \"x_turn_steps\" - value 0 outside 1..2147483647\n"
         "warning: \"x_microsteps\" - value 0 outside 1..2147483647\n",
         [&](storable& o) {
             // Each zero is refused by itself, and the fields keep the 512 and 4 of a new record,
             // so neither divisor can become 0 through a file.
             EXPECT_EQ(prefsOf(o).x_turn_steps, 512);
             EXPECT_EQ(prefsOf(o).x_microsteps, 4);
         }},
        {"counts at the ends of their ranges", kPrefs,
         "<int name=\"tool_n_outputs\" index=\"1\">3</int><int name=\"n_vacuum_areas\">12</int>"
         "<int name=\"log_func_input_f\" index=\"0\">13</int>",
         "",
         [&](storable& o) {
             // Upper bounds belong to the range: 3, 12 and 13 are stored without a warning,
             // whereas the 14 for log_func_input_f in an earlier case is refused.
             EXPECT_EQ(prefsOf(o).tool_n_outputs[1], 3);
             EXPECT_EQ(prefsOf(o).n_vacuum_areas, 12);
             EXPECT_EQ(prefsOf(o).log_func_input_f[0], 13);
         }},
    };
    // One folder serves all cases, and each case overwrites fixture.xml and saved.xml of the one
    // before.
    TempDir dir;
    for (const Case& c : cases) {
        const std::string fixture = dir.file("fixture.xml");
        // An ASSERT in the test body ends the whole test, so the cases after a failing one are not
        // run; the EXPECTs let the loop continue.
        ASSERT_TRUE(testsupport::writeFile(fixture, storableFile(c.className, c.attributes))) << c.what;
        testing::internal::CaptureStderr();
        std::unique_ptr<storable> loaded(loadObjectFile(fixture.c_str(), c.className));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.warning) << c.what;
        ASSERT_TRUE(loaded) << c.what;
        // The field is checked on the object as loaded, before the save and second load could add
        // a change of their own.
        c.check(*loaded);
        expectSavesAndReadsBack(*loaded, dir.file("saved.xml"), c.what);
    }
}

// Random texts around every text limit (31, 39, 64, 255, 261, 511, 1023 and the escaping's 4096
// bytes) of letters of one to four bytes, markup characters and line feeds.
class RandomValues {
  public:
    // A seed repeats its values with the same standard library. The engine's sequence is fixed by
    // the C++ standard, but the way uniform_int_distribution maps it to a range is not.
    explicit RandomValues(unsigned seed) : engine(seed) {}

    // The type is the one named in the attribute's row. A type that is not listed here falls
    // through to random text, so a new numeric type needs its own branch.
    std::string valueOf(const std::string& type) {
        if (type == "bool") {
            return pick(2) ? "True" : "False";
        }
        if (type == "int") {
            // The range is -2000 to 2000, wide enough to miss many of the allowed ranges. The cast
            // comes before the subtraction because pick returns an unsigned number, which would
            // wrap below zero.
            return std::to_string(int(pick(4001)) - 2000);
        }
        if (type == "double") {
            return number();
        }
        if (type == "point3d") {
            return "(" + number() + "," + number() + "," + number() + ")";
        }
        return text();
    }

  private:
    // The bounds of the distribution are inclusive, hence count - 1. The count must be at least 1:
    // with 0 the subtraction wraps to the largest size_t.
    size_t pick(size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(engine); }

    // Multiples of 1/64 survive the six decimals of the file exactly.
    std::string number() { return std::to_string((double(pick(2000001)) - 1000000) / 64); }

    std::string text() {
        static const size_t limits[] = {31, 39, 64, 255, 261, 511, 1023, 4096};
        static const char* const letters[] = {"a",
                                              "Z",
                                              "7",
                                              " ",
                                              "<",
                                              ">",
                                              "&",
                                              "\"",
                                              "'",
                                              "\n",
                                              "\xc3\xa9",
                                              "\xc3\x9f",
                                              "\xd0\x96",
                                              "\xe2\x82\xac",
                                              "\xe6\xbc\xa2",
                                              "\xf0\x9f\x98\x80"};
        // The length lands within four bytes of a limit on either side: for 31 it is 27 to 35. The
        // sum is built before 4 is taken off, so the unsigned value cannot drop below zero.
        const size_t bytes = limits[pick(std::size(limits))] + pick(9) - 4;
        std::string text;
        // Only whole letters are added, so the text is valid UTF-8 and may pass the chosen length
        // by up to three bytes, when a four-byte letter starts at the last one. Any cut inside a
        // character must therefore come from the record.
        while (text.size() < bytes) {
            text += letters[pick(std::size(letters))];
        }
        return text;
    }

    std::mt19937 engine;
};

// A source of every attribute the record writes: texts that are written only when set are set.
void setEveryText(ToolBoxTable&) {}
// An unset text has no row, so without this randomRecord would never give it a value. The "x" is
// just a placeholder that gets replaced.
void setEveryText(QorControlPrefs& prefs) {
    // The braced list needs pointers of one type, so this loop compiles only while both label
    // arrays have the same length.
    for (auto* texts : {&prefs.console_btn_label, &prefs.console_input_label}) {
        for (auto& text : *texts) {
            text = "x";
        }
    }
    for (auto& text : prefs.top_prog_name) {
        text = "x";
    }
}

// The object after a load of rows in which every value of the record's attributes is random.
template <class Record>
std::unique_ptr<Record> randomRecord(RandomValues& random) {
    // The source lends only the names, types and indexes of its rows. The values are read into a
    // second, new record, where a refused one leaves the field as a new record or the load itself
    // sets it, not as a leftover placeholder.
    Record source;
    setEveryText(source);
    storable_attr_list list;
    for (AttributeRow row : rowsOfObject(source)) {
        row.value = random.valueOf(row.type);
        appendRows(list, {row});
    }
    auto record = std::make_unique<Record>();
    testing::internal::CaptureStderr();  // values out of range are refused with a warning
    record->read_attributes(list);
    testing::internal::GetCapturedStderr();
    return record;
}

// The texts themselves, not only what they write: a text longer than its written form would write
// the same rows twice and still come back shorter.
template <class T>
bool sameText(const T&, const T&) {
    // This catch-all accepts every pair that is not a text, since numbers and flags are already
    // compared through their attributes. The overloads below are better matches for character
    // arrays and optional texts.
    return true;
}
template <size_t N>
bool sameText(const char (&a)[N], const char (&b)[N]) {
    // The comparison stops at the terminating NUL, so leftover bytes behind a shortened text do
    // not count as a difference.
    return strcmp(a, b) == 0;
}
bool sameText(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    // Two unset texts are equal, but an unset text differs from an empty one.
    return a == b;
}
// Handles arrays of texts by comparing element by element, and nested arrays by calling itself.
// The overloads for single texts must stay above it: argument-dependent lookup would not find them
// here, and the elements would fall to the catch-all.
template <class T, size_t N>
bool sameText(const T (&a)[N], const T (&b)[N]) {
    return std::equal(std::begin(a), std::end(a), std::begin(b),
                      [](const T& x, const T& y) { return sameText(x, y); });
}

// One plain comparison per key and one expectation at the end: an expectation per key makes this
// file take minutes to compile under the sanitizers.
void expectSameTexts(const QorControlPrefs& a, const QorControlPrefs& b, const std::string& what) {
    std::string differing;
// The key is used both as the member's name and, through #key, as the word added to the list. An
// array member is passed whole, and sameText takes it apart, which is why the array forms below
// need no loop.
#define PREF(type, key, default_value) \
    if (!sameText(a.key, b.key)) {     \
        differing += #key " ";         \
    }
#define PREF_ARRAY(type, key, first, last, default_value) PREF(type, key, default_value)
#define PREF_BROADCAST(type, key, last, default_value) PREF(type, key, default_value)
#define PREF_GROUP(count)
#define PREF_GROUP_END()
#define PREF_EACH(count, type, key, default_value) PREF(type, key, default_value)
#define PREF_EACH_CLEARED(count, type, key, default_value) PREF(type, key, default_value)
// These kinds expand to nothing, so what they list is not compared here. A new kind of entry in
// prefs_keys.def needs a definition in this block as well.
#define PREF_EACH_OUTPUTS(count, output, on_delay, off_delay, default_output, default_delay)
#define PREF_EACH_USAGE_TIME(count, key)
#define PREF_FALLBACK(key, indexed_key)
#include "config/prefs_keys.def"
    EXPECT_EQ(differing, "") << what;
}

// Only the three texts of an entry are compared; its other values are covered by the attribute
// comparison in expectSavesAndReadsBack.
void expectSameTexts(const ToolBoxTable& a, const ToolBoxTable& b, const std::string& what) {
    for (int k = 0; k < ToolBoxTable::kEntries; ++k) {
        EXPECT_STREQ(a.entries[k].descr, b.entries[k].descr) << what;
        EXPECT_STREQ(a.entries[k].load_script, b.entries[k].load_script) << what;
        EXPECT_STREQ(a.entries[k].unload_script, b.entries[k].unload_script) << what;
    }
}

// Saves the record, reads it back and expects the same attributes and texts.
template <class Record>
void expectRecordReadsBack(Record& record, const std::string& path, const std::string& what) {
    // The helper keeps its copy to itself, so the file is loaded a second time for the texts. The
    // null check is repeated because a failed assertion in the helper does not stop this function.
    expectSavesAndReadsBack(record, path, what);
    std::unique_ptr<storable> back(loadObjectFile(path.c_str(), record.get_class().name));
    ASSERT_TRUE(back) << what;
    expectSameTexts(record, static_cast<Record&>(*back), what);
}

TEST(LoadSaveRoundTrip, RandomRecordsSaveAndReadBackEqualInBothLocales) {
    TempDir dir;
    for (const char* locale : {"C", "C.UTF-8"}) {
        ScopedEnv lang("LANG", locale);
        for (unsigned seed = 1; seed <= 6; ++seed) {
            const std::string what = std::string("LANG=") + locale + ", seed " + std::to_string(seed);
            // Both locales start from the same seeds. The preferences and the toolbox draw from
            // one generator in turn, so swapping them or adding an attribute changes all the
            // values that follow.
            RandomValues random(seed);
            std::unique_ptr<QorControlPrefs> prefs = randomRecord<QorControlPrefs>(random);
            EXPECT_TRUE(isUtf8(prefs->machine_name) || strcmp(locale, "C") == 0) << what;
            expectRecordReadsBack(*prefs, dir.file("prefs.rc"), what);
            std::unique_ptr<ToolBoxTable> toolbox = randomRecord<ToolBoxTable>(random);
            expectRecordReadsBack(*toolbox, dir.file("tools"), what);
        }
    }
}

}  // namespace
