// Text limits cut between characters where texts are UTF-8, and a text that is no UTF-8 there is
// saved as Latin-1: a record that loads always saves.
#include <gtest/gtest.h>

#include <string>

#include "persistence/storable_escape.h"
#include "persistence/storable_libxml_file.h"
#include "tests/persistence/storable_test_classes.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::ScopedEnv;

TEST(LoadSaveRoundTripText, CutsFallBetweenCharactersOnlyWhereTextsAreUtf8) {
    // The characters take 1, 1, 2, 3 and 4 bytes, so they end after bytes 1, 2, 4, 7 and 11. Limit
    // 6 falls inside the euro sign: UTF-8 goes back to 4, while Latin-1, with one byte to a
    // character, keeps 6. Limit 40 exceeds the text and keeps all 11 bytes.
    const std::string text = "ab\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80";  // a b e-acute euro emoji
    const struct {
        size_t limit;
        size_t utf8, latin1;  // the lengths kept
    } cases[] = {{2, 2, 2}, {3, 2, 3},   {4, 4, 4},    {5, 4, 5},   {6, 4, 6},
                 {7, 7, 7}, {10, 7, 10}, {11, 11, 11}, {40, 11, 11}};
    for (const auto& c : cases) {
        {
            // LANG decides which encoding the cut assumes. The inner block ends this setting
            // before the next one is made.
            ScopedEnv lang("LANG", "C.UTF-8");
            EXPECT_EQ(storable_text_cut(text.c_str(), c.limit), c.utf8) << c.limit;
        }
        ScopedEnv lang("LANG", "C");
        EXPECT_EQ(storable_text_cut(text.c_str(), c.limit), c.latin1) << c.limit;
    }
    ScopedEnv lang("LANG", "C.UTF-8");
    // Continuation bytes alone offer no character start to go back to, and the cut must not shrink
    // to nothing in search of one.
    EXPECT_EQ(storable_text_cut("\x80\x80\x80\x80\x80", 2), 2u)
        << "no UTF-8 at all: cut where the limit says";
}

TEST(LoadSaveRoundTripText, EscapingAndUnescapingStopAtTheSameCharacter) {
    ScopedEnv lang("LANG", "C.UTF-8");
    // Units of one, two and four bytes, plain or in need of escaping. Each length divides 5000, so
    // every text is exactly 5000 bytes long.
    for (const std::string unit : {"\xc3\xa9", "<", "\n", "\xf0\x9f\x98\x80", "a&"}) {
        std::string text;
        while (text.size() < 5000) {
            text += unit;
        }
        const std::string read = storable_unescape(text.c_str());
        EXPECT_EQ(read.size() % unit.size(), 0u) << unit << ": whole characters only";
        // Text that has been cut once must pass through escaping and unescaping unchanged, or each
        // save and load would shorten it further.
        EXPECT_EQ(storable_unescape(storable_escape(read.c_str()).c_str()), read) << unit;
    }
}

TEST(LoadSaveRoundTripText, TextThatIsNoUtf8IsSavedAsLatin1) {
    ScopedEnv lang("LANG", "en_US.UTF-8");
    testsupport::TempDir dir;
    const std::string path = dir.file("node.xml");
    testsupport::test_node node;
    // 0xE9 opens a three-byte sequence in UTF-8, but a space follows, so the label is not valid
    // there. Taken as Latin-1, 0xE9 and 0xB0 become two bytes each, and the 6-byte label comes
    // back with 8.
    snprintf(node.label, sizeof node.label, "caf\xe9 \xb0");
    ASSERT_EQ(storable_libxml_file(path.c_str()).write_object(&node), 1);
    storable_libxml_file in(path.c_str());
    storable* read = in.read_single();
    ASSERT_TRUE(read);
    EXPECT_STREQ(static_cast<testsupport::test_node*>(read)->label, "caf\xc3\xa9 \xc2\xb0");
    delete read;
}

}  // namespace
