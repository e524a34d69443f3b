/*
 * Exercises the registry of persistent classes and the list of live objects behind it. Classes are
 * looked up by name, objects are made through their class, and constructing or destroying an
 * object enters it in or removes it from the live list. The id counter and that list are global
 * and carry over from test to test, so tests that expect exact ids set the counter themselves, and
 * objects are held by scope or unique_ptr so that they leave the list. The last test depends on
 * this, as it expects no live objects but its own.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "persistence/storable.h"
#include "tests/persistence/storable_test_classes.h"

namespace {

using testsupport::test_node;
using testsupport::test_owner;

std::unique_ptr<storable> create(const storable_class* cls, int id) {
    return std::unique_ptr<storable>(storable_class::create(cls, id));
}

// What a function writes to a stream.
template <class Write>
std::string written(Write write) {
    char* text = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&text, &size);
    write(stream);
    // open_memstream guarantees text and size only after a flush or close, so the string is built
    // after fclose. The buffer comes from malloc and is the caller's to free.
    fclose(stream);
    std::string result(text, size);
    free(text);
    return result;
}

// Two names are reserved and one is already registered, and all three must give the same message.
// The pattern is anchored at both ends, so extra output fails the test. The threadsafe style runs
// the statement in a freshly started copy of the program.
TEST(StorableRegistry, ReservedOrDuplicatedNameEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const char* name : {"STORABLE", "STORABLE-HEADER", "storable-test-node"}) {
        std::string message =
            std::string("^FATAL ERROR:\nDuplicated storable CLASSNAME: '") + name + "'\n\n$";
        EXPECT_EXIT(storable_class(name, test_node::record.factory), testing::ExitedWithCode(1), message);
    }
}

TEST(StorableRegistry, FindsClassesByExactName) {
    EXPECT_EQ(storable_class::find("storable-test-node"), &test_node::record);
    EXPECT_EQ(storable_class::find("storable-test-owner"), &test_owner::record);
    EXPECT_EQ(storable_class::find("storable-test"), nullptr);
    EXPECT_EQ(storable_class::find("STORABLE-TEST-NODE"), nullptr);
    EXPECT_EQ(create(nullptr, 5), nullptr);

    auto prefixed = storable_class::find_prefix("storable-test-");
    // A lower bound, since the three test classes share this prefix and further classes may be
    // registered with it.
    EXPECT_GE(prefixed->count, 3);
    EXPECT_NE(prefixed->find_node(&test_node::record), nullptr);
    EXPECT_EQ(storable_class::find_prefix("no-such-prefix")->count, 0);
}

// The constructor takes an id from the counter before create puts the requested one in its place.
// For 20, the unused 51 goes back and the counter stays at 51. For 80, the counter must move to
// 81, or it would later reach 80 and hand it out twice.
TEST(StorableRegistry, CreateKeepsTheIdCounterPastFileIds) {
    g_storable_next_id = 50;
    auto fresh = create(&test_node::record, 0);
    EXPECT_EQ(fresh->id, 50);
    EXPECT_EQ(g_storable_next_id, 51);

    auto below = create(&test_node::record, 20);  // its fresh id 51 is given back
    EXPECT_EQ(below->id, 20);
    EXPECT_EQ(g_storable_next_id, 51);

    auto above = create(&test_node::record, 80);
    EXPECT_EQ(above->id, 80);
    EXPECT_EQ(g_storable_next_id, 81);
}

// The base part of the owner is constructed before its member, so the ids go out as 50, then 51.
// Replacing the owner's id with 7 must not return 50 to the counter: the objects made next would
// get 50 and then 51, which the member still holds.
TEST(StorableRegistry, CreateNeverHandsOutAMembersIdAgain) {
    g_storable_next_id = 50;
    auto owner = create(&test_owner::record, 7);  // the owner took 50, its member 51
    const test_node& member = static_cast<test_owner&>(*owner).member;
    EXPECT_EQ(owner->id, 7);
    EXPECT_EQ(member.id, 51);
    test_node next;
    EXPECT_EQ(next.id, 52);
}

TEST(StorableRegistry, LiveObjectsAreFoundByIdUntilDeleted) {
    auto first = std::make_unique<test_node>();
    test_node second;
    EXPECT_EQ(second.id, first->id + 1);
    EXPECT_EQ(second.stored, 1);
    EXPECT_EQ(storable::find_by_id(first->id), first.get());
    EXPECT_EQ(storable::find_by_id(second.id), &second);

    // A copy is another object; assignment keeps each object's identity.
    test_node copy(second);
    EXPECT_EQ(copy.id, second.id + 1);
    copy = second;
    EXPECT_EQ(copy.id, second.id + 1);
    EXPECT_EQ(storable::find_by_id(copy.id), &copy);

    int dead = first->id;
    first.reset();
    EXPECT_EQ(storable::find_by_id(dead), nullptr);
    // Here the field carries an id in place of an address and must not be dereferenced until
    // resolve_pointer has replaced it. An id with no live object gives result 0 and a null field.
    storable* field = storable::pointer_holding_id(dead);
    EXPECT_EQ(storable::resolve_pointer(&field), 0);
    EXPECT_EQ(field, nullptr);
    field = storable::pointer_holding_id(second.id);
    EXPECT_EQ(storable::resolve_pointer(&field), 1);
    EXPECT_EQ(field, &second);
}

TEST(StorableRegistry, CloneHasAFreshIdAndTheSameAttributes) {
    test_node target;
    test_node original;
    original.number = 5;
    original.label[0] = 'x';
    original.origin = {1, 2, 3};
    original.link = &target;
    // Read after target and original have taken their ids, so this is the id the clone should get.
    int next = g_storable_next_id;
    std::unique_ptr<storable> copy(original.clone());
    const auto& node = static_cast<const test_node&>(*copy);
    EXPECT_EQ(node.id, next);
    EXPECT_EQ(node.number, 5);
    EXPECT_STREQ(node.label, "x");
    EXPECT_EQ(node.origin.z, 3);
    EXPECT_EQ(node.link, &target);
    // The clone goes through after_load once, like an object read from a file.
    EXPECT_EQ(node.after_load_calls, 1);
}

TEST(StorableRegistry, MaintenanceCountsDumpsAndRenumbers) {
    auto a = std::make_unique<test_node>();
    auto b = std::make_unique<test_node>();
    // Assigned directly, which does not move the counter. That is why update_next_id is needed
    // further down.
    a->id = 1000;
    b->id = 1001;
    col_list<storable> list;
    list.append(a.get());
    list.append(b.get());
    EXPECT_EQ(written([&](FILE* f) { storable::dump_objects(list, f); }),
              "Dumping 2 objects:\nOBJECT 1000'storable-test-node'\nOBJECT 1001'storable-test-node'\n\n");
    {
        test_owner owner;  // with its member node
        std::string statistics = written(storable::print_statistics);
        // The four are a, b, owner and its member, so an object left over from another test would
        // break this. Comparing rfind at position 0 with 0 checks that the text starts this way.
        EXPECT_EQ(statistics.rfind("\nStorable statistics:\n  Total number of objects: 4\n", 0), 0u);
        EXPECT_NE(statistics.find("         3 objects from class 'storable-test-node'.\n"),
                  std::string::npos);
        EXPECT_NE(statistics.find("         1 objects from class 'storable-test-owner'.\n"),
                  std::string::npos);
        EXPECT_NE(written(storable_class::dump)
                      .find("SUBCLASS 'storable-test-node'\nSUBCLASS 'storable-test-owner'\n"),
                  std::string::npos);
        EXPECT_EQ(storable::objects_of_class(&test_node::record).count, 3);
        EXPECT_EQ(storable::find_by_class(&test_owner::record), &owner);
        EXPECT_EQ(storable::find_by_class_name("storable-test-owner"), &owner);

        storable::update_next_id();
        // One above the highest live id, the 1001 given to b.
        EXPECT_EQ(g_storable_next_id, 1002);
        storable::renumber();  // in order of construction: the owner before its member
        EXPECT_EQ(b->id, 2);
        EXPECT_EQ(owner.id, 3);
        EXPECT_EQ(owner.member.id, 4);
        EXPECT_EQ(g_storable_next_id, 5);
    }
    // delete_all_of_class deletes the objects itself, so the unique_ptrs have to let go first or
    // both nodes would be deleted twice. The owner's scope has to end before this too: its member
    // is also a test_node, but lives inside the owner and cannot be deleted on its own.
    a.release();
    b.release();
    EXPECT_EQ(storable::delete_all_of_class(&test_node::record), 2);
    EXPECT_EQ(g_storable_objects().count, 0);
}

}  // namespace
