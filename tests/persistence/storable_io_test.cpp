/*
 * Runs storable_io against a backend that keeps its document in memory, so tests can inspect what
 * a write produced and hand a read any document they like. Write tests pass live objects through
 * the backend and then look at ids, class names and attributes. Read tests build documents from
 * memory_header and node_object and check the result, the objects made and the global id state. A
 * merging read adds the next free id to the ids in the file, so tests that compare exact ids set
 * g_storable_next_id first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "persistence/storable_io.h"
#include "tests/persistence/memory_storable_backend.h"
#include "tests/persistence/storable_test_classes.h"

namespace {

using testsupport::memory_document;
using testsupport::memory_header;
using testsupport::memory_object;
using testsupport::memory_storable_backend;
using testsupport::test_node;
using testsupport::test_placeholder;

// A test node as a file holds it, with a pointer to the file id link (0 for none).
memory_object node_object(int id, int link = 0) {
    return {id, "storable-test-node", {storable_attr("link", std::to_string(link), "pointer")}};
}

// Keeps the order of the attributes, so comparing the result checks their order as well as their
// presence.
std::vector<std::string> names_of(const memory_object& object) {
    std::vector<std::string> names;
    for (const storable_attr& attr : object.attributes) {
        names.push_back(attr.name);
    }
    return names;
}

// Returns the first match, or null when the name is absent. The pointer leads into the object's
// own attribute list and must not outlive it.
const storable_attr* find(const memory_object& object, const std::string& name) {
    for (const storable_attr& attr : object.attributes) {
        if (attr.name == name) {
            return &attr;
        }
    }
    return nullptr;
}

// Reads document with merging; the objects made are deleted with the reader.
struct reading {
    // The parameter has the same name as the member. Plain document would hand io the moved-from
    // parameter, which is gone once the constructor returns, so this->document is needed.
    explicit reading(memory_document document) : document(std::move(document)), io(this->document) {}
    ~reading() { io.delete_objects(); }
    int read() { return io.read(true); }
    // The cast is unchecked: n must be below the object count, and the object must be a test_node.
    test_node& node(int n) { return static_cast<test_node&>(*io.objects.data_of(io.objects.node_at(n))); }

    // Must stay declared before io: members are constructed in this order and destroyed in
    // reverse, so the document exists for as long as the backend that uses it.
    memory_document document;
    memory_storable_backend io;
};

TEST(StorableIo, WriteAnnouncesTheHeaderAndEveryStoredObject) {
    test_node a, skipped, c;
    skipped.stored = 0;
    col_list<storable> list;
    list.append(&a);
    list.append(&skipped);
    list.append(&c);
    memory_document document;
    memory_storable_backend io(document);
    EXPECT_EQ(io.write(list), 1);
    EXPECT_EQ(io.state, storable_io::state_idle);

    // Header, a and c. The object with stored set to 0 is neither written nor counted, so
    // num-objects below is 3 and not 4.
    ASSERT_EQ(document.size(), 3u);
    const memory_object& header = document[0];
    EXPECT_EQ(header.id, 0);
    EXPECT_EQ(header.class_name, "STORABLE-HEADER");
    EXPECT_EQ(names_of(header), (std::vector<std::string>{"num-objects", "creator-class", "application",
                                                          "version", "author", "copyright", "date-created"}));
    EXPECT_EQ(header.attributes[0].type, "int");
    EXPECT_EQ(header.attributes[0].value, "3");
    EXPECT_EQ(find(header, "application")->value, "storable-no-name");
    EXPECT_EQ(find(header, "version")->value, "0.0.0");
    EXPECT_EQ(find(header, "author")->value, "unknown");
    EXPECT_EQ(find(header, "copyright")->value, "owner");
    EXPECT_EQ(find(header, "date-created")->value.size(), 24u);  // ctime form without its line feed

    EXPECT_EQ(document[1].id, a.id);
    EXPECT_EQ(document[1].class_name, "storable-test-node");
    EXPECT_EQ(names_of(document[1]),
              (std::vector<std::string>{"enabled", "length", "tag", "number", "origin", "link", "label"}));
    EXPECT_EQ(document[2].id, c.id);
}

// Writing a list leaves out an object whose stored flag is 0, but write_object saves the one it is
// given regardless. Afterwards the flag must be 0 again, or the next list write would include the
// object.
TEST(StorableIo, WriteObjectRaisesTheStoredFlagOnlyForTheWrite) {
    test_node node;
    node.stored = 0;
    memory_document document;
    memory_storable_backend io(document);
    EXPECT_EQ(io.write_object(&node), 1);
    EXPECT_EQ(node.stored, 0);
    ASSERT_EQ(document.size(), 2u);
    EXPECT_EQ(document[0].attributes[0].value, "2");
    EXPECT_EQ(document[1].id, node.id);
}

// The placeholder's write_attributes yields "kept" and "original-class". The second becomes the
// class name of the written object and is taken out of its attributes, so "kept" alone remains.
// The name arrives as plain "a&b", with the ampersand unescaped.
TEST(StorableIo, PlaceholderIsWrittenUnderItsOriginalClass) {
    test_placeholder placeholder;
    placeholder.original_class = "a&b";
    memory_document document;
    memory_storable_backend io(document);
    EXPECT_EQ(io.write_object(&placeholder), 1);
    ASSERT_EQ(document.size(), 2u);
    EXPECT_EQ(document[1].class_name, "a&b");
    EXPECT_EQ(names_of(document[1]), std::vector<std::string>{"kept"});
}

TEST(StorableIo, ReadGivesBackEveryFieldAndTheHeaderTexts) {
    test_node original;
    original.enabled = true;
    original.length = 12.5;
    original.tag = 3;
    original.number = -4;
    original.origin = {1, 2, 3};
    snprintf(original.label, sizeof original.label, "a<b & c\nd");
    memory_document document;
    memory_storable_backend writer(document);
    snprintf(writer.application, sizeof writer.application, "qorcontrol & co");
    ASSERT_EQ(writer.write_object(&original), 1);

    // Set after the write, so the document holds the original's own id and the copy gets that id
    // plus 100. The original stays alive during the read, and the shift keeps the two ids apart.
    g_storable_next_id = 100;
    reading r(document);
    ASSERT_EQ(r.read(), 1);
    ASSERT_EQ(r.io.objects.count, 1);
    const test_node& copy = r.node(0);
    EXPECT_EQ(copy.id, original.id + 100);
    EXPECT_TRUE(copy.enabled);
    EXPECT_EQ(copy.length, 12.5);
    EXPECT_EQ(copy.tag, 103);  // identifiers shift with the ids
    EXPECT_EQ(copy.number, -4);
    EXPECT_EQ(copy.origin.y, 2);
    EXPECT_EQ(copy.link, nullptr);
    EXPECT_STREQ(copy.label, "a<b & c\nd");
    EXPECT_STREQ(r.io.application, "qorcontrol & co");
    // Compared with the text the writer kept, not with the clock, so the result does not depend on
    // when the test runs.
    EXPECT_STREQ(r.io.date_created, writer.date_created);
}

// With the counter at 100, file ids 1 and 2 become 101 and 102, and the counter ends one past the
// highest, at 103. Pointers shift by the same amount: link 2 becomes 102, an object that is made
// after the one pointing to it, so links can be resolved only once all objects exist. The offset
// has to be back at 0 when the read is over.
TEST(StorableIo, MergeShiftsFileIdsPastTheLiveOnes) {
    g_storable_next_id = 100;
    reading r({memory_header(3), node_object(1, 2), node_object(2, 9)});
    ASSERT_EQ(r.read(), 1);
    ASSERT_EQ(r.io.objects.count, 2);
    test_node& first = r.node(0);
    test_node& second = r.node(1);
    EXPECT_EQ(first.id, 101);
    EXPECT_EQ(second.id, 102);
    EXPECT_EQ(g_storable_next_id, 103);
    EXPECT_EQ(g_storable_id_offset, 0);
    EXPECT_EQ(first.link, &second);
    EXPECT_EQ(second.link, nullptr);  // file id 9 names no object
    // after_load runs once every pointer is resolved
    EXPECT_EQ(first.after_load_calls, 1);
    EXPECT_EQ(first.link_at_after_load, &second);
}

// The announced number includes the header. With 3 announced and 1 present, two objects are
// expected and one is missing, so the read fails. With 1 announced, the header alone satisfies the
// count, and an object after it is ignored. Numbers below 1 fail, since they do not even cover the
// header.
TEST(StorableIo, HeaderMustAnnounceTheObjectsExactly) {
    struct row {
        int announced;
        int present;
        int result;
        int objects_read;
    };
    const row rows[] = {
        {3, 1, 0, 1},  // the missing object fails the read; the one made stays alive
        {2, 2, 1, 1},  // objects beyond the count are not read
        {1, 0, 1, 0}, {1, 1, 1, 0}, {0, 1, 0, 0}, {-5, 0, 0, 0},
    };
    for (const row& r : rows) {
        memory_document document{memory_header(r.announced)};
        for (int id = 1; id <= r.present; ++id) {
            document.push_back(node_object(id));
        }
        reading reader(document);
        EXPECT_EQ(reader.read(), r.result) << r.announced << " announced, " << r.present << " present";
        EXPECT_EQ(reader.io.objects.count, r.objects_read) << r.announced << " announced";
    }
}

// Each variant breaks one condition: id 0, class STORABLE-HEADER or an attribute called
// num-objects. The rest of the header is proper, so a failure can be traced to that one condition.
TEST(StorableIo, DocumentWithoutAProperHeaderFailsSilently) {
    memory_object wrong_id = memory_header(2);
    wrong_id.id = 1;
    memory_object wrong_class = memory_header(2);
    wrong_class.class_name = "STORABLE";
    memory_object no_count = memory_header(2);
    no_count.attributes[0].name = "objects";
    for (const memory_object& header : {wrong_id, wrong_class, no_count}) {
        reading r({header, node_object(1)});
        testing::internal::CaptureStderr();
        EXPECT_EQ(r.read(), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(r.io.objects.count, 0);
    }
    reading empty(memory_document{});
    EXPECT_EQ(empty.read(), 0);
}

// Five are announced: the header and four objects. An unregistered class, id 0 and an empty class
// name each cause a drop, yet the dropped objects count towards the five, so the read succeeds.
// The message is expected once for the three drops, and it names STORABLE::UNDEFINED, not the
// class in the file. The object left has file id 4 and becomes 104, so drops do not disturb the
// shift.
TEST(StorableIo, ObjectsThatCannotBeMadeAreDroppedAndCounted) {
    memory_object unknown = node_object(1);
    unknown.class_name = "no-such-class";
    memory_object no_class = node_object(3);
    no_class.class_name = "";
    g_storable_next_id = 100;
    reading r({memory_header(5), unknown, node_object(0), no_class, node_object(4)});
    testing::internal::CaptureStderr();
    EXPECT_EQ(r.read(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "STORABLE CRITICAL ERROR: Class STORABLE::UNDEFINED not found!");
    ASSERT_EQ(r.io.objects.count, 1);
    EXPECT_EQ(r.node(0).id, 104);
}

// A result is returned only when the read succeeds with exactly one object. In the third row one
// object is made before the read fails, so the live count shows whether it was deleted again.
TEST(StorableIo, ReadSingleDeletesWhatItDoesNotReturn) {
    struct row {
        memory_document document;
        bool returned;
    };
    const row rows[] = {
        {{memory_header(2), node_object(1)}, true},
        {{memory_header(3), node_object(1), node_object(2)}, false},  // two objects
        {{memory_header(3), node_object(1)}, false},                  // one missing
        {{memory_header(1)}, false},                                  // none
    };
    for (const row& r : rows) {
        memory_document document = r.document;
        memory_storable_backend io(document);
        int live = g_storable_objects().count;
        // The caller owns what read_single returns, and the unique_ptr deletes it before the next
        // row takes its live count.
        std::unique_ptr<storable> object(io.read_single());
        EXPECT_EQ(object != nullptr, r.returned);
        EXPECT_EQ(g_storable_objects().count, live + (r.returned ? 1 : 0));
    }
}

}  // namespace
