// Leaving the list of live objects: in any order, the others keep their order, and the cursor moves
// as node removal moves it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "persistence/storable.h"
#include "tests/persistence/storable_test_classes.h"

using testsupport::test_node;

namespace {

// Walks by count and not to a null next, so nothing is assumed about what the last node points to.
// It reads nodes directly and leaves the list's cursor alone.
std::vector<const storable*> liveObjects() {
    std::vector<const storable*> objects;
    const col_list<storable>& list = g_storable_objects();
    const col_list_node* node = list.first;
    for (int i = 0; i < list.count; ++i, node = node->next) {
        objects.push_back(list.data_of(node));
    }
    return objects;
}

TEST(StorableDelete, ShuffledDeletionKeepsTheOthersInOrderOfConstruction) {
    const int before = g_storable_objects().count;
    std::vector<std::unique_ptr<test_node>> nodes(200);
    for (auto& node : nodes) {
        node = std::make_unique<test_node>();
    }
    std::vector<size_t> order(nodes.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::shuffle(order.begin(), order.end(), std::mt19937(5));
    for (size_t step = 0; step < order.size(); ++step) {
        nodes[order[step]].reset();
        // Compares the whole list at steps 0, 37, 74, 111, 148 and 185. Step 185 is the 186th
        // deletion, so 14 of the 200 nodes are still expected there.
        if (step % 37 != 0) {
            continue;
        }
        std::vector<const storable*> expected;
        for (const auto& node : nodes) {
            if (node) {
                expected.push_back(node.get());
            }
        }
        const std::vector<const storable*> live = liveObjects();
        // Objects alive before the test come first in the list, so the expected nodes are matched
        // against its tail.
        ASSERT_EQ(std::vector<const storable*>(live.end() - expected.size(), live.end()), expected);
    }
    EXPECT_EQ(g_storable_objects().count, before);
}

TEST(StorableDelete, RemovingTheObjectAtTheCursorMovesItBack) {
    test_node first;
    test_node second;
    auto third = std::make_unique<test_node>();
    test_node fourth;
    ASSERT_EQ(storable::find_by_id(third->id), third.get());  // the cursor is left on it
    third.reset();
    // The cursor falls back to the predecessor and not forward to fourth. A loop that deletes the
    // current object and then steps on with get_next(1) therefore reaches fourth without skipping
    // it.
    EXPECT_EQ(g_storable_objects().get_current(), &second);
    EXPECT_EQ(g_storable_objects().get_next(1), &fourth);
}

}  // namespace
