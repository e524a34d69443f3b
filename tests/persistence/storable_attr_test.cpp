/*
 * Checks how attribute lists turn values into text and back. The add_ methods write records in the
 * form a file holds, and the get_ methods look a record up by name, index and subindex, convert
 * its text and return 1 if found and readable, else 0. one_attr puts a raw value and type into a
 * list without an adder, so the getters can be tried on text that no adder would write. Two pieces
 * of state lie outside the lists: the global id offset and the buffer that get_string fills for
 * each thread.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "persistence/storable.h"
#include "persistence/storable_attr_list.h"
#include "tests/persistence/storable_test_classes.h"

namespace {

using testsupport::test_node;

// A list holding one record of the given type and value under the name "key".
struct one_attr : storable_attr_list {
    // The value is stored as given, with no escaping, so a test for strings has to write its
    // entities itself.
    one_attr(const std::string& value, const char* type, int index = -1, int subindex = -1) {
        append(new storable_attr("key", value, type, index, subindex));
    }
};

// Restores the id offset a test sets.
struct id_offset {
    explicit id_offset(int offset) { g_storable_id_offset = offset; }
    // Resetting in the destructor keeps the offset from reaching later tests even when a check
    // ends the test early.
    ~id_offset() { g_storable_id_offset = 0; }
};

// Doubles are written in full with six decimals and no exponent, so -1e20 becomes 21 digits before
// the point. A pointer is written as the id of its object, with 0 for null. Without an index, both
// positions hold -1.
TEST(StorableAttr, AddersWriteTheTextFormOfTheirType) {
    test_node target;
    struct row {
        std::function<void(storable_attr_list&)> add;
        const char* type;
        std::string value;
    };
    const row rows[] = {
        {[](storable_attr_list& l) { l.add_bool("key", true); }, "bool", "True"},
        {[](storable_attr_list& l) { l.add_bool("key", false); }, "bool", "False"},
        {[](storable_attr_list& l) { l.add_double("key", 1.5); }, "double", "1.500000"},
        {[](storable_attr_list& l) { l.add_double("key", -1e20); }, "double",
         "-100000000000000000000.000000"},
        {[](storable_attr_list& l) { l.add_identifier("key", 42); }, "identifier", "42"},
        {[](storable_attr_list& l) { l.add_int("key", -7); }, "int", "-7"},
        {[](storable_attr_list& l) {
             l.add_point3d("key", {1, 2, 0});
         },
         "point3d", "(1.000000,2.000000,0.000000)"},
        {[](storable_attr_list& l) { l.add_pointer("key", nullptr); }, "pointer", "0"},
        {[&](storable_attr_list& l) { l.add_pointer("key", &target); }, "pointer", std::to_string(target.id)},
        {[](storable_attr_list& l) { l.add_string("key", "a<b & c"); }, "string", "a&lt;b &amp; c"},
    };
    for (const row& r : rows) {
        storable_attr_list list;
        r.add(list);
        ASSERT_EQ(list.count, 1);
        const storable_attr* attr = list.get_current();
        EXPECT_EQ(attr->name, "key");
        EXPECT_EQ(attr->type, r.type);
        EXPECT_EQ(attr->value, r.value);
        EXPECT_EQ(attr->index, -1);
        EXPECT_EQ(attr->subindex, -1);
    }
}

TEST(StorableAttr, AddersAppendInOrderWithIndexes) {
    storable_attr_list list;
    list.add_int("a", 1);
    list.add_int("b", 2, 3);
    list.add_int("c", 3, 4, 5);
    ASSERT_EQ(list.count, 3);
    // get_next counts from the cursor without moving it, and appending leaves the cursor on the
    // first record. So 1 gives b, 2 gives c, and the current record is still a.
    const storable_attr* b = list.get_next(1);
    const storable_attr* c = list.get_next(2);
    EXPECT_EQ(list.get_current()->name, "a");
    EXPECT_EQ(b->index, 3);
    EXPECT_EQ(b->subindex, -1);
    EXPECT_EQ(c->index, 4);
    EXPECT_EQ(c->subindex, 5);
}

TEST(StorableAttr, BoolIsTrueOnlyForTrueInAnyCase) {
    const std::pair<const char*, bool> rows[] = {{"True", true}, {"TRUE", true},   {"true", true},
                                                 {"1", false},   {"False", false}, {"Truee", false}};
    for (const auto& [text, expected] : rows) {
        one_attr list(text, "bool");
        // The value starts as the opposite of what is expected, so a getter that returned 1
        // without writing would fail.
        bool value = !expected;
        EXPECT_EQ(list.get_bool("key", &value), 1);
        EXPECT_EQ(value, expected) << text;
    }
}

TEST(StorableAttr, NumbersReadTheLeadingNumber) {
    int number = -1;
    EXPECT_EQ(one_attr("12abc", "int").get_int("key", &number), 1);
    EXPECT_EQ(number, 12);
    // Text without a leading number is not an error: the getter returns 1 and overwrites the 12
    // from before with 0.
    EXPECT_EQ(one_attr("abc", "int").get_int("key", &number), 1);
    EXPECT_EQ(number, 0);

    double length = 0;
    EXPECT_EQ(one_attr("-2.25mm", "double").get_double("key", &length), 1);
    EXPECT_EQ(length, -2.25);
}

// With an offset of 100, identifier 7 reads as 107, but pointer 7 stays 7. At this stage the
// pointer carries the id from the file in place of an address, so it must not be followed;
// id_held_in reads the number back.
TEST(StorableAttr, IdentifiersShiftButPointersKeepTheFileId) {
    id_offset offset(100);
    int tag = 0;
    EXPECT_EQ(one_attr("7", "identifier").get_identifier("key", &tag), 1);
    EXPECT_EQ(tag, 107);

    storable* link = nullptr;
    EXPECT_EQ(one_attr("7", "pointer").get_pointer("key", &link), 1);
    EXPECT_EQ(storable::id_held_in(link), 7);
}

TEST(StorableAttr, PointReadsThreeNumbersAfterAnySeparators) {
    for (const char* text : {"(1,2,3)", "[1;2;3]", "(1.000000,2.000000,3.000000)"}) {
        point3d point;
        EXPECT_EQ(one_attr(text, "point3d").get_point3d("key", &point), 1) << text;
        EXPECT_EQ(point.x, 1);
        EXPECT_EQ(point.y, 2);
        EXPECT_EQ(point.z, 3);
    }
}

// The numbers go straight into the caller's point as they are read: x and y are already 1 and 2
// when the third is missing, and z keeps its 9. A caller that needs the old point after a failure
// must keep a copy.
TEST(StorableAttr, PointWithTwoNumbersFailsKeepingWhatItRead) {
    point3d point{9, 9, 9};
    testing::internal::CaptureStderr();
    EXPECT_EQ(one_attr("(1,2)", "point3d").get_point3d("key", &point), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error parsing point3d: wrong format '(1,2)' !\n");
    EXPECT_EQ(point.x, 1);
    EXPECT_EQ(point.y, 2);
    EXPECT_EQ(point.z, 9);
}

// Carriage return and line feed each become "&nbsp;" and each come back as a line feed, so "\r\n"
// does not survive the round trip. "&" is escaped too, so a text that already reads "&lt;" returns
// as it was instead of turning into "<". Quotes are left alone.
TEST(StorableAttr, StringsEscapeMarkupAndLineBreaks) {
    struct row {
        const char* text;
        const char* stored;
        const char* read_back;
    };
    const row rows[] = {
        {"a<b & c", "a&lt;b &amp; c", "a<b & c"},
        {"x>y", "x&gt;y", "x>y"},
        {"say \"it's\"", "say \"it's\"", "say \"it's\""},
        {"one\ntwo", "one&nbsp;two", "one\ntwo"},
        {"one\r\ntwo", "one&nbsp;&nbsp;two", "one\n\ntwo"},
        {"&lt;", "&amp;lt;", "&lt;"},
        {"", "", ""},
    };
    for (const row& r : rows) {
        storable_attr_list list;
        list.add_string("key", r.text);
        EXPECT_EQ(list.get_current()->value, r.stored) << r.text;
        const char* back = nullptr;
        EXPECT_EQ(list.get_string("key", &back), 1);
        EXPECT_STREQ(back, r.read_back);
    }
    // An "&" that starts no known entity is kept as it is, also an incomplete "&nbsp".
    const char* back = nullptr;
    // The list is gone after this statement, yet the text can still be read, because it lies in
    // the thread's buffer and not in the list. The next get_string on this thread overwrites it.
    one_attr("a &b; &nbsp &", "string").get_string("key", &back);
    EXPECT_STREQ(back, "a &b; &nbsp &");
}

TEST(StorableAttr, StringsAreCutAtTheirLimits) {
    // Escaping stops after the character that takes the text past 4096 bytes.
    storable_attr_list list;
    list.add_string("plain", std::string(5000, 'a').c_str());
    list.add_string("markup", std::string(5000, '<').c_str());
    list.add_string("breaks", std::string(5000, '\n').c_str());
    EXPECT_EQ(list.find("plain")->value, std::string(4097, 'a'));
    std::string markup;
    // Each "<" takes 4 bytes, and 1024 of them make exactly 4096, which is not yet past the limit.
    // The 1025th is still added whole and gives 4100, so an entity is never cut in half.
    for (int i = 0; i < 1025; ++i) {
        markup += "&lt;";
    }
    EXPECT_EQ(list.find("markup")->value, markup);
    EXPECT_EQ(list.find("breaks")->value.size(), 683u * 6);  // 682 * 6 = 4092, one more passes 4096

    // Unescaping gives back at most 4097 characters, whatever the file held.
    const char* back = nullptr;
    one_attr(std::string(5000, 'b'), "string").get_string("key", &back);
    EXPECT_EQ(std::string(back), std::string(4097, 'b'));
    list.get_string("markup", &back);
    EXPECT_EQ(std::string(back), std::string(1025, '<'));
}

// A type that does not match is reported on stderr but does not stop the conversion: each getter
// still returns 1. The wording differs from getter to getter, so each row carries its own text.
// The string getter comes last, which keeps text valid for the check after the loop.
TEST(StorableAttr, GetterOfAnotherTypeWarnsAndConvertsAnyway) {
    struct row {
        std::function<int(storable_attr_list&)> get;
        const char* warning;
    };
    bool flag = false;
    double length = 0;
    int number = 0;
    point3d point;
    storable* link = nullptr;
    const char* text = nullptr;
    const row rows[] = {
        {[&](storable_attr_list& l) { return l.get_bool("key", &flag); },
         "warning: \"key\" - type \"text\" instead of \"bool\"\n"},
        {[&](storable_attr_list& l) { return l.get_double("key", &length); },
         "warning: \"key\" - type \"text\" instead of \"double\"\n"},
        {[&](storable_attr_list& l) { return l.get_identifier("key", &number); },
         "warning: \"key\" : \"text\" should be \"identifier\"\n"},
        {[&](storable_attr_list& l) { return l.get_int("key", &number); },
         "warning: \"key\" has type \"text\" instead of \"int\"\n"},
        {[&](storable_attr_list& l) { return l.get_point3d("key", &point); },
         "warning: \"key\" - type \"text\" instead of \"point3d\"\n"},
        {[&](storable_attr_list& l) { return l.get_pointer("key", &link); },
         "warning: \"key\" - type \"text\" instead of \"pointer\"\n"},
        {[&](storable_attr_list& l) { return l.get_string("key", &text); },
         "warning: \"key\" - type \"text\" instead of \"string\"\n"},
    };
    for (const row& r : rows) {
        one_attr list("(4,5,6)", "text");
        testing::internal::CaptureStderr();
        EXPECT_EQ(r.get(list), 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), r.warning);
    }
    EXPECT_EQ(length, 0);  // strtod of "(4,5,6)"
    EXPECT_EQ(point.z, 6);
    EXPECT_STREQ(text, "(4,5,6)");
}

// The three records share a name and differ in position alone. An index or subindex left out means
// -1 and matches just that, not any position: asking for index 3 gives 2, the record without a
// subindex, and not the 3 stored at (3, 0).
TEST(StorableAttr, LookupNeedsTheExactIndexAndSubindex) {
    storable_attr_list list;
    list.add_int("key", 1);
    list.add_int("key", 2, 3);
    list.add_int("key", 3, 3, 0);
    int value = 99;
    EXPECT_EQ(list.get_int("key", &value, 3), 1);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(list.get_int("key", &value), 1);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(list.get_int("key", &value, 3, 0), 1);
    EXPECT_EQ(value, 3);

    // A missing attribute is no error: the target keeps its value.
    value = 99;
    testing::internal::CaptureStderr();
    // Index 4 does not exist, "Key" differs in case, and the last list is empty; the three lookups
    // return 0 without a word, so a default set beforehand stays in place.
    EXPECT_EQ(list.get_int("key", &value, 4), 0);
    EXPECT_EQ(list.get_int("Key", &value), 0);
    EXPECT_EQ(storable_attr_list().get_int("key", &value), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(value, 99);
}

// The search starts at the cursor and wraps round, so records can be found in an order other than
// that of the list. A search that fails must leave the cursor where it was.
TEST(StorableAttr, LookupLeavesTheCursorOnTheRecordFound) {
    storable_attr_list list;
    list.add_int("a", 1);
    list.add_int("b", 2);
    list.add_int("c", 3);
    const storable_attr* c = list.find("c");
    EXPECT_EQ(list.get_current(), c);
    const storable_attr* a = list.find("a");  // round the ring from c
    EXPECT_EQ(list.get_current(), a);
    EXPECT_EQ(list.find("missing"), nullptr);
    EXPECT_EQ(list.get_current(), a);
}

TEST(StorableAttr, EachThreadUnescapesIntoItsOwnBuffer) {
    one_attr list("a&lt;b", "string");
    const char* mine = nullptr;
    list.get_string("key", &mine);
    // The thread is joined before mine is checked, so its text has certainly been written by then.
    // With one buffer for both threads, mine would now read "x&y".
    std::thread([] {
        one_attr other("x&amp;y", "string");
        const char* theirs = nullptr;
        other.get_string("key", &theirs);
        EXPECT_STREQ(theirs, "x&y");
    }).join();
    EXPECT_STREQ(mine, "a<b");
}

}  // namespace
