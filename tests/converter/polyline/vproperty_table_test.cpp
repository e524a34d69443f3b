/*
 * Checks the list of property names that polylines refer to by position, and the reference count
 * that decides how long a table lives. Names are added, looked up, merged and assigned, and the
 * resulting order is read back through tableNames. The later tests take a table through its
 * attribute form in both directions and create one through the class registry. Positions matter
 * throughout: a lookup gives the first match, and additions go to the end.
 */
#include "converter/polyline/vproperty_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The walk is limited by the count and not by a null link, so it does not depend on what the last
// node points to.
std::vector<std::string> tableNames(const VPropertyTable& table) {
    std::vector<std::string> names;
    const col_list_node* node = table.names.first;
    for (int i = 0; i < table.names.count; ++i, node = node->next) {
        names.push_back(table.names.data_of(node));
    }
    return names;
}

void fill(VPropertyTable& table, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        table.add(name.c_str());
    }
}

// Asks the registry by id and not through a pointer, so the question can still be put after the
// object has been deleted.
bool isLive(int id) {
    return storable::find_by_id(id) != nullptr;
}

TEST(VPropertyTable, FindOrAddGivesFirstPositionOrAppends) {
    struct Step {
        const char* name;
        int position;
        std::vector<std::string> after;
    };
    const Step steps[] = {
        {"A", 0, {"A"}},
        {"A", 0, {"A"}},
        {"B", 1, {"A", "B"}},
        {"a", 2, {"A", "B", "a"}},  // case matters
        {nullptr, -1, {"A", "B", "a"}},
    };
    VPropertyTable table;
    // All steps work on the same table, so each row's expected names include those of the rows
    // before it. A null name gives -1 and adds nothing.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name ? step.name : "(none)");
        EXPECT_EQ(table.findOrAdd(step.name), step.position);
        EXPECT_EQ(tableNames(table), step.after);
    }
}

// Unlike findOrAdd, add does not look for an existing entry. With two equal names in the table,
// the lookup settles on the first.
TEST(VPropertyTable, AddAppendsDuplicatesButNoNull) {
    VPropertyTable table;
    table.add("A");
    table.add(nullptr);
    table.add("A");
    EXPECT_EQ(tableNames(table), (std::vector<std::string>{"A", "A"}));
    EXPECT_EQ(table.findOrAdd("A"), 0);
}

TEST(VPropertyTable, NameAtCountsRoundFromTheFirstName) {
    VPropertyTable empty;
    EXPECT_EQ(empty.nameAt(0), nullptr);
    VPropertyTable table;
    fill(table, {"A", "B", "C"});
    // Positions past the end wrap by the number of names: 5 in a table of three is 5 - 3 = 2,
    // hence "C". Negative positions do not wrap backwards; both -1 and -7 give the first name.
    const struct {
        int position;
        const char* name;
    } cases[] = {{0, "A"}, {2, "C"}, {3, "A"}, {5, "C"}, {-1, "A"}, {-7, "A"}};
    for (const auto& c : cases) {
        EXPECT_STREQ(table.nameAt(c.position), c.name) << "position " << c.position;
    }
}

TEST(VPropertyTable, MergeAddsOnlyMissingNamesInTheOthersOrder) {
    VPropertyTable table;
    fill(table, {"A", "B"});
    VPropertyTable other;
    fill(other, {"C", "B", "D", "C"});
    // "C" occurs twice in the other table but is added once, because the second is looked up after
    // the first has already been appended. Merging a table with itself therefore finds every name
    // and must not grow the list it is walking.
    table.merge(other);
    EXPECT_EQ(tableNames(table), (std::vector<std::string>{"A", "B", "C", "D"}));
    table.merge(table);
    EXPECT_EQ(tableNames(table), (std::vector<std::string>{"A", "B", "C", "D"}));
}

// The count belongs to the holders of this particular table, so it stays at 3 whatever the other
// table holds.
TEST(VPropertyTable, AssignCopiesTheNamesAndKeepsTheCount) {
    VPropertyTable table;
    fill(table, {"A", "B"});
    table.use_count = 3;
    VPropertyTable other;
    fill(other, {"C"});
    other.use_count = 7;
    EXPECT_EQ(&table.assign(other), &table);
    EXPECT_EQ(tableNames(table), (std::vector<std::string>{"C"}));
    EXPECT_EQ(table.use_count, 3);
    EXPECT_NE(table.nameAt(0), other.nameAt(0));  // copies, not shared texts
    // Assigning a table to itself must not clear the names before they have been copied.
    table.assign(table);
    EXPECT_EQ(tableNames(table), (std::vector<std::string>{"C"}));
}

// A count of 0 is treated like a last reference, so a table that nobody ever counted can be
// released too. The tables come from new because releaseRef deletes the object itself.
TEST(VPropertyTable, ReleaseDeletesAtTheLastReference) {
    for (int count : {0, 1}) {
        auto* table = new VPropertyTable;
        table->use_count = count;
        // The id is read beforehand, since the object may no longer exist after the release.
        const int id = table->id;
        table->releaseRef();
        EXPECT_FALSE(isLive(id)) << "count " << count;
    }
    auto* shared = new VPropertyTable;
    shared->use_count = 2;
    const int id = shared->id;
    shared->releaseRef();
    ASSERT_TRUE(isLive(id));
    EXPECT_EQ(shared->use_count, 1);
    shared->releaseRef();
    EXPECT_FALSE(isLive(id));
}

TEST(VPropertyTable, WritesTheCountThenEachName) {
    VPropertyTable table;
    fill(table, {"left", "a<b & c>d"});
    table.use_count = 4;
    const std::unique_ptr<storable_attr_list> attributes = table.write_attributes();
    // One count and two names make three attributes. The use count of 4 is not written, as it
    // describes the running program and not the names.
    ASSERT_EQ(attributes->count, 3);
    const storable_attr* count = attributes->find("nprops");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->type, "int");
    EXPECT_EQ(count->value, "2");
    const storable_attr* second = attributes->find("prop-name", 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->type, "string");
    // Characters with a meaning in markup are written as entities, so a name cannot break the text
    // it is stored in.
    EXPECT_EQ(second->value, "a&lt;b &amp; c&gt;d");
    EXPECT_EQ(second->subindex, -1);
}

// The count of 3 makes the reader ask for indices 0 to 2. The gap at 1 is reported and skipped
// without ending the loop. Names go behind those already present, and without a duplicate check,
// so "two" appears twice.
TEST(VPropertyTable, ReadingSkipsAMissingIndexAndAppends) {
    storable_attr_list attributes;
    attributes.add_int("nprops", 3);
    attributes.add_string("prop-name", "zero", 0);
    attributes.add_string("prop-name", "two", 2);
    VPropertyTable table;
    fill(table, {"two"});
    testing::internal::CaptureStderr();
    table.read_attributes(attributes);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: property not found 1\n");
    EXPECT_EQ(tableNames(table), (std::vector<std::string>{"two", "zero", "two"}));
}

TEST(VPropertyTable, ALineBreakInANameComesBackAsALineFeed) {
    VPropertyTable table;
    fill(table, {"first\rsecond", "plain"});
    VPropertyTable copy;
    copy.read_attributes(*table.write_attributes());
    EXPECT_EQ(tableNames(copy), (std::vector<std::string>{"first\nsecond", "plain"}));
}

TEST(VPropertyTable, IsRegisteredAsPropertyTable) {
    const storable_class* cls = storable_class::find("property-table");
    ASSERT_NE(cls, nullptr);
    // The factory hands over a new object, and the smart pointer takes care of deleting it even
    // when a later assertion leaves the test early.
    std::unique_ptr<storable> made(cls->factory());
    auto* table = dynamic_cast<VPropertyTable*>(made.get());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(&table->get_class(), cls);
    EXPECT_EQ(table->names.count, 0);
    EXPECT_EQ(table->use_count, 0);
}

}  // namespace
