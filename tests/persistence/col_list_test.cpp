/*
 * Checks col_list, a circular doubly linked list of Item pointers with a first node, a cursor and
 * a count. Lists are built with make, changed, and read back by names, which also verifies the
 * ring's links, so a broken link fails even where the order looks right. The insertion and removal
 * tables wrap each operation in a function so that one loop can check its order and cursor. Nodes
 * belong to a list while the items stay in the fixture's pool, so copying a list makes new nodes
 * that share the same items.
 */
#include "persistence/col_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/persistence/container_testing.h"

namespace {

using testsupport::by_key;
using testsupport::is_vowel;
using testsupport::Item;
using testsupport::ItemPoolTest;
using testsupport::key_is;

using List = col_list<Item>;

class ColList : public ItemPoolTest<List> {
  public:
    // The names from first round the ring, checking the links both ways and the count on the way.
    static std::string names(const List& list) {
        // Stepping by count rather than until first comes round keeps the walk finite when a link
        // is wrong. For an empty list the loop does not run, and the closing check compares null
        // with null.
        std::string out;
        const col_list_node* node = list.first;
        for (int i = 0; i < list.count; ++i, node = node->next) {
            EXPECT_EQ(node->next->prev, node);
            out += List::data_of(node)->name;
        }
        EXPECT_EQ(node, list.first) << "ring does not close after count nodes";
        return out;
    }
};

// The getters count steps from the cursor without moving it. With three nodes, 4 steps forward
// from 'a' equal 1 and give 'b', while one step back wraps to 'c'. node_at counts from first
// instead, and 5 % 3 = 2 gives 'c'.
TEST_F(ColList, AppendingKeepsFirstAndCursorAndWalksRoundTheRing) {
    List list = make("abc");
    EXPECT_EQ(names(list), "abc");
    EXPECT_EQ(cursor(list), 'a');
    EXPECT_EQ(list.get_next(1)->name, 'b');
    EXPECT_EQ(list.get_prev(1)->name, 'c');
    EXPECT_EQ(list.get_next(4)->name, 'b');
    EXPECT_EQ(list.get_prev(0)->name, 'a');
    EXPECT_EQ(List::data_of(list.node_at(5)), item('c'));
}

// Inserting before first makes the new node first, while inserting after the last node leaves
// first alone, although both places are the same gap in the ring.
TEST_F(ColList, InsertionsPlaceDataAndKeepTheCursor) {
    struct Case {
        const char* what;
        char cursor;
        std::function<void(List&, List& other, Item* x)> insert;
        const char* expected;
    };
    // With insert_before_current the new node ends up the given steps behind the cursor: 2 from
    // 'a' passes 'c' and puts x between 'b' and 'c'. insert_list_at picks its target by stepping
    // forward from the cursor: 4 from 'c' equals 1 and reaches 'a', so the copy becomes the new
    // front, whereas 0 from 'b' hits the node after first and appends.
    const Case cases[] = {
        {"insert_before first", 'b', [](List& l, List&, Item* x) { l.insert_before(x, l.first); }, "xabc"},
        {"insert_after last", 'b', [](List& l, List&, Item* x) { l.insert_after(x, l.first->prev); }, "abcx"},
        {"insert_after_current 1", 'a', [](List& l, List&, Item* x) { l.insert_after_current(x, 1); },
         "axbc"},
        {"insert_after_current 3", 'a', [](List& l, List&, Item* x) { l.insert_after_current(x, 3); },
         "abcx"},
        {"insert_before_current 1", 'b', [](List& l, List&, Item* x) { l.insert_before_current(x, 1); },
         "axbc"},
        {"insert_before_current on first", 'a',
         [](List& l, List&, Item* x) { l.insert_before_current(x, 0); }, "xabc"},
        {"insert_before_current 2", 'a', [](List& l, List&, Item* x) { l.insert_before_current(x, 2); },
         "abxc"},
        {"insert_list_before first", 'a', [](List& l, List& o, Item*) { l.insert_list_before(o, l.first); },
         "xyabc"},
        {"insert_list_before c", 'a', [](List& l, List& o, Item*) { l.insert_list_before(o, l.first->prev); },
         "abxyc"},
        {"append_list", 'b', [](List& l, List& o, Item*) { l.append_list(o); }, "abcxy"},
        // A target that is the node after first appends instead of inserting before it.
        {"insert_list_at 1 from a", 'a', [](List& l, List& o, Item*) { l.insert_list_at(o, 1); }, "abcxy"},
        {"insert_list_at 1 from b", 'b', [](List& l, List& o, Item*) { l.insert_list_at(o, 1); }, "abxyc"},
        {"insert_list_at 0 from a", 'a', [](List& l, List& o, Item*) { l.insert_list_at(o, 0); }, "xyabc"},
        {"insert_list_at 0 from b", 'b', [](List& l, List& o, Item*) { l.insert_list_at(o, 0); }, "abcxy"},
        {"insert_list_at 4 from c", 'c', [](List& l, List& o, Item*) { l.insert_list_at(o, 4); }, "xyabc"},
        {"insert_list_before_current 1", 'b',
         [](List& l, List& o, Item*) { l.insert_list_before_current(o, 1); }, "axybc"},
        {"insert_list_before_current 2", 'a',
         [](List& l, List& o, Item*) { l.insert_list_before_current(o, 2); }, "abxyc"},
        {"append_list of itself", 'b', [](List& l, List&, Item*) { l.append_list(l); }, "abc"},
        {"insert_list_before itself", 'b', [](List& l, List&, Item*) { l.insert_list_before(l, l.first); },
         "abc"},
        {"insert_list_at itself", 'b', [](List& l, List&, Item*) { l.insert_list_at(l, 0); }, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        List list = make("abc", c.cursor);
        List other = make("xy");
        c.insert(list, other, item('x'));
        EXPECT_EQ(names(list), c.expected);
        EXPECT_EQ(cursor(list), c.cursor);
        // The source keeps its own ring: its data is copied into new nodes, not spliced out of it.
        EXPECT_EQ(names(other), "xy");
    }
}

// An empty list has no node to be relative to, so a null target or a step count of 3 makes no
// difference. The single new node must become both first and current.
TEST_F(ColList, InsertingIntoAnEmptyListMakesTheOnlyNodeOrACopy) {
    const std::function<void(List&, Item*)> single_inserts[] = {
        [](List& l, Item* x) { l.insert_after(x, nullptr); },
        [](List& l, Item* x) { l.insert_before(x, nullptr); },
        [](List& l, Item* x) { l.insert_after_current(x, 3); },
        [](List& l, Item* x) { l.insert_before_current(x, 3); },
        [](List& l, Item* x) { l.insert_sorted(x, by_key); },
    };
    for (const auto& insert : single_inserts) {
        List list;
        insert(list, item('x'));
        EXPECT_EQ(names(list), "x");
        EXPECT_EQ(cursor(list), 'x');
    }
    const std::function<void(List&, List&)> list_inserts[] = {
        [](List& l, List& o) { l.insert_list_before(o, nullptr); },
        [](List& l, List& o) { l.insert_list_at(o, 2); },
        [](List& l, List& o) { l.insert_list_before_current(o, 2); },
        [](List& l, List& o) { l.append_list(o); },
    };
    for (const auto& insert : list_inserts) {
        List list;
        List other = make("xyz", 'y');
        insert(list, other);
        EXPECT_EQ(names(list), "xyz");
        // A copy into an empty list also takes over the source's cursor position, so it rests on
        // 'y' and not on the first node.
        EXPECT_EQ(cursor(list), 'y');
    }
}

// Removing the cursor's node moves the cursor to the previous one, which for first is the last
// node: "abc" on 'a' becomes "bc" on 'c'. Removing first makes its successor the new first,
// whichever call did it; remove_next(1) from 'd' wraps to 'a' and shows this.
TEST_F(ColList, RemovalsMoveFirstAndCursor) {
    struct Case {
        const char* what;
        const char* start;
        char cursor;
        // The fixture is passed in so that a row can look up the item it wants removed.
        std::function<Item*(List&, ColList&)> remove;
        char removed;
        const char* expected;
        char cursor_after;
    };
    const Case cases[] = {
        {"cursor's node", "abc", 'b', [](List& l, ColList& t) { return l.remove(t.item('b')); }, 'b', "ac",
         'a'},
        {"cursor on first", "abc", 'a', [](List& l, ColList&) { return l.remove_node(l.first); }, 'a', "bc",
         'c'},
        {"first", "abc", 'c', [](List& l, ColList&) { return l.remove_node(l.first); }, 'a', "bc", 'c'},
        {"only node", "a", 'a', [](List& l, ColList&) { return l.remove_next(0); }, 'a', "", '-'},
        {"remove_next 1", "abcd", 'd', [](List& l, ColList&) { return l.remove_next(1); }, 'a', "bcd", 'd'},
        {"remove_prev 2", "abcd", 'b', [](List& l, ColList&) { return l.remove_prev(2); }, 'd', "abc", 'b'},
        {"absent data", "abc", 'b', [](List& l, ColList& t) { return l.remove(t.item('z')); }, '-', "abc",
         'b'},
        {"null node", "abc", 'b', [](List& l, ColList&) { return l.remove_node(nullptr); }, '-', "abc", 'b'},
        {"empty list", "", 0, [](List& l, ColList&) { return l.remove_prev(1); }, '-', "", '-'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        List list = make(c.start, c.cursor);
        Item* removed = c.remove(list, *this);
        EXPECT_EQ(removed ? removed->name : '-', c.removed);
        EXPECT_EQ(names(list), c.expected);
        EXPECT_EQ(cursor(list), c.cursor_after);
        // first must be null exactly when count is 0; a leftover pointer would refer to a node
        // that was removed.
        EXPECT_EQ(list.first == nullptr, list.count == 0);
    }
}

TEST_F(ColList, RemoveIfExaminesEveryNodeOnce) {
    // Two vowels lead the list, so first itself is removed twice in the middle of the scan, and
    // the end of the round cannot be recognised by the original first node.
    List list = make("aebicd", 'b');
    list.remove_if(nullptr, is_vowel);
    EXPECT_EQ(names(list), "bcd");
    EXPECT_EQ(cursor(list), 'b');
    // Accepting each node drains the list, which must end with a null cursor and not one on the
    // last node removed.
    list.remove_if(nullptr, [](const Item*, void*) { return 1; });
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.current, nullptr);
}

// Only the data pointer in a node changes, so the cursor stays on the second node while its item
// becomes x. Steps wrap at 4: replace_next 6 from position 1 reaches (1 + 6) % 4 = 3, the node of
// 'd', and replace_prev 1 reaches position 0.
TEST_F(ColList, ReplacementsAndGettersAnswerOldDataOrNullWhenEmpty) {
    List list = make("abcd", 'b');
    EXPECT_EQ(list.replace_at(item('w'), 2), item('c'));
    EXPECT_EQ(list.replace_current(item('x')), item('b'));
    EXPECT_EQ(list.replace_next(item('y'), 6), item('d'));
    EXPECT_EQ(list.replace_prev(item('z'), 1), item('a'));
    EXPECT_EQ(list.replace_last(item('v')), item('y'));
    EXPECT_EQ(list.replace_first(item('u')), item('z'));
    EXPECT_EQ(names(list), "uxwv");

    List empty;
    // With no node to hold the new item, a replacement answers null and does not add it; the count
    // checked at the end confirms this.
    EXPECT_EQ(empty.replace_at(item('a'), 0), nullptr);
    EXPECT_EQ(empty.replace_current(item('a')), nullptr);
    EXPECT_EQ(empty.replace_last(item('a')), nullptr);
    EXPECT_EQ(empty.get_current(), nullptr);
    EXPECT_EQ(empty.get_next(1), nullptr);
    EXPECT_EQ(empty.node_at(0), nullptr);
    EXPECT_EQ(empty.count, 0);
}

// Data is matched by address, not by key: the pool's keys are all 0 here, and 'z' is still
// reported as absent.
TEST_F(ColList, SearchesByPointer) {
    List list = make("abc");
    EXPECT_EQ(list.index_of(item('c')), 2);
    EXPECT_EQ(list.index_of(item('z')), -1);
    EXPECT_EQ(list.find_node(item('b')), list.first->next);
    // A failed seek answers 0 and leaves the cursor on 'a'.
    EXPECT_EQ(list.seek(item('z')), 0);
    EXPECT_EQ(cursor(list), 'a');
    EXPECT_EQ(list.seek(item('c')), 1);
    EXPECT_EQ(cursor(list), 'c');
}

// From 'a' the search passes 'b' and stops at 'c'; the next one passes 'd' and wraps to 'a'. A
// miss leaves the cursor in place.
TEST_F(ColList, FindNextSkipsTheCursorAndWrapsRound) {
    item('a')->key = 7;
    item('c')->key = 7;
    List list = make("abcd", 'a');
    const int seven = 7;
    EXPECT_EQ(list.find_next(&seven, key_is), 1);
    EXPECT_EQ(cursor(list), 'c');
    EXPECT_EQ(list.find_next(&seven, key_is), 1);
    EXPECT_EQ(cursor(list), 'a');
    const int absent = 3;
    EXPECT_EQ(list.find_next(&absent, key_is), 0);
    EXPECT_EQ(cursor(list), 'a');

    List one = make("a");
    // The only node matches the key, but it is the cursor's own node, so the answer is 0.
    EXPECT_EQ(one.find_next(&seven, key_is), 0);
    List empty;
    EXPECT_EQ(empty.find_next(&seven, key_is), 0);
}

// x with key 2 goes behind 'c', the last of the equal elements. y with key 0 becomes the new
// first, and z with key 9 goes to the end without wrapping to the front.
TEST_F(ColList, InsertSortedGoesAfterEqualElements) {
    item('a')->key = 1;
    item('b')->key = 2;
    item('c')->key = 2;
    item('d')->key = 3;
    item('x')->key = 2;
    item('y')->key = 0;
    item('z')->key = 9;
    List list = make("abcd", 'b');
    list.insert_sorted(item('x'), by_key);
    list.insert_sorted(item('y'), by_key);
    list.insert_sorted(item('z'), by_key);
    EXPECT_EQ(names(list), "yabcxdz");
    EXPECT_EQ(cursor(list), 'b');
}

TEST_F(ColList, SortIsStableAndPutsTheCursorOnFirst) {
    std::mt19937 random(1);
    for (int size : {0, 1, 2, 3, 26}) {
        SCOPED_TRACE(size);
        std::string start = std::string("abcdefghijklmnopqrstuvwxyz").substr(0, size);
        std::shuffle(start.begin(), start.end(), random);
        for (char name : start) {
            // Only four different keys exist, so 26 items are bound to contain ties, and the
            // stable order gets tested.
            item(name)->key = static_cast<int>(random() % 4);
        }
        // back must not be called on an empty string, so size 0 passes 0 and leaves the cursor
        // alone.
        List list = make(start, size ? start.back() : 0);
        list.sort(by_key);

        std::string expected = start;
        std::stable_sort(expected.begin(), expected.end(),
                         [this](char a, char b) { return item(a)->key < item(b)->key; });
        EXPECT_EQ(names(list), expected);
        // For size 0 both pointers are null, so the comparison holds there as well.
        EXPECT_EQ(list.current, list.first);
    }
}

// The copy's cursor is at the same position but in its own ring, since the nodes are different
// ones.
TEST_F(ColList, AssignmentCopiesOrderAndCursorPosition) {
    List source = make("abcd", 'c');
    List copy(source);
    EXPECT_EQ(names(copy), "abcd");
    EXPECT_EQ(cursor(copy), 'c');
    EXPECT_TRUE(copy == source);
    EXPECT_NE(copy.first, source.first);

    List target = make("xyz");
    target = List();
    EXPECT_EQ(target.count, 0);
    EXPECT_TRUE(target == List());
    target = source;
    // Assigning a list to itself must keep its contents; clearing the target before reading the
    // source would lose them.
    target = target;
    EXPECT_EQ(names(target), "abcd");
    target.replace_last(item('z'));
    EXPECT_FALSE(target == source);
    // The shorter list is a prefix of the longer one, so equality has to take the count into
    // account.
    EXPECT_FALSE(make("abc") == make("ab"));
}

TEST_F(ColList, SwapExchangesEverything) {
    List left = make("ab", 'b');
    List right = make("xyz", 'x');
    left.swap(right);
    EXPECT_EQ(names(left), "xyz");
    EXPECT_EQ(cursor(left), 'x');
    EXPECT_EQ(names(right), "ab");
    EXPECT_EQ(cursor(right), 'b');
}

// The first call passes no filter and reaches all five items; the second adds 10 to the vowels
// only. So 'a' and 'e' end at 1 + 10 = 11 and the others at 1.
TEST_F(ColList, ForEachCallsTheActionForAcceptedElements) {
    List list = make("abcde");
    list.for_each([](Item* i) { i->key += 1; });
    list.for_each([](Item* i) { i->key += 10; }, nullptr, is_vowel);
    std::vector<int> keys;
    for (char name : std::string("abcde")) {
        keys.push_back(item(name)->key);
    }
    EXPECT_EQ(keys, (std::vector<int>{11, 1, 1, 1, 11}));
}

TEST_F(ColList, SelectRefillsOneListPerThread) {
    List list = make("abecid");
    List& vowels = list.select(nullptr, is_vowel);
    EXPECT_EQ(names(vowels), "aei");
    // The source is a temporary, but the result belongs to the thread and points to pool items, so
    // it can still be read after this statement.
    List& again = make("xoy").select(nullptr, is_vowel);
    EXPECT_EQ(&again, &vowels);
    EXPECT_EQ(names(vowels), "o");

    List* other_thread = nullptr;
    std::string other_names;
    std::thread([&] {
        other_thread = &list.select(nullptr, is_vowel);
        // The names are collected before the thread ends, because a list kept per thread may not
        // outlast it. Afterwards only its address is compared.
        other_names = names(*other_thread);
    }).join();
    EXPECT_NE(other_thread, &vowels);
    EXPECT_EQ(other_names, "aei");
    EXPECT_EQ(names(vowels), "o");
}

TEST_F(ColList, ResetForgetsNodesWithoutFreeingThem) {
    List list = make("ab", 'b');
    List owner;
    // owner takes over the ring by hand before reset runs. In the other order the nodes could no
    // longer be reached, as reset clears the only pointers to them.
    owner.first = list.first;
    owner.current = list.current;
    owner.count = list.count;
    list.reset();
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(list.current, nullptr);
    // Walking the ring through owner shows that reset cleared only the fields of list and left the
    // nodes and their links intact.
    EXPECT_EQ(names(owner), "ab");
    EXPECT_EQ(cursor(owner), 'b');
}

}  // namespace
