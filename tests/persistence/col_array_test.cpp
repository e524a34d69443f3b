/*
 * Exercises col_array, a growable block of Item pointers with a cursor called current, by
 * comparing short letter strings. Tests build arrays with make from one-letter names, change them,
 * then check the order through names and the letter under the cursor. The arrays hold pointers
 * into the fixture's pool, so an item is identified by its address, and a key changed through item
 * is seen by the arrays that hold it. Searches and sorted inserts compare those keys, so the keys
 * are set before the call that relies on them. Table rows run on fresh arrays and do not depend on
 * one another.
 */
#include "persistence/col_array.h"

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

using Array = col_array<Item>;

// googletest constructs a new fixture for each test, so keys changed in one test are back to 0 in
// the next.
class ColArray : public ItemPoolTest<Array> {
  public:
    // Each slot below count is dereferenced, so the array must not hold null slots, such as those
    // of an array made with a count.
    static std::string names(const Array& array) {
        std::string out;
        for (unsigned i = 0; i < array.count; ++i) {
            out += array[i]->name;
        }
        return out;
    }

    // Pairs letters and keys by position: "ac" with {7, 7} sets a and c. keys needs at least as
    // many entries as names, because it is indexed unchecked.
    void set_keys(const std::string& names, const std::vector<int>& keys) {
        for (size_t i = 0; i < names.size(); ++i) {
            item(names[i])->key = keys[i];
        }
    }
};

// The expected capacities follow (count / 16 + 1) * 16, so at least one slot is spare: 15 gives
// 16, while 16 already gives 32. Shrinking uses the same boundaries, so 32 items still need 48
// slots and 31 need 32.
TEST_F(ColArray, CapacityFollowsTheCountInStepsOfSixteen) {
    // More items than the largest step needs, declared before the array so that they outlive the
    // pointers to them.
    std::vector<Item> items(40);
    Array array;
    EXPECT_EQ(array.capacity, 16);
    EXPECT_TRUE(array.shrink);
    EXPECT_EQ(array.current, array.items);

    struct Step {
        unsigned count;
        int capacity;
    };
    // Growing by appends, then shrinking by removals from the front.
    const Step growing[] = {{15, 16}, {16, 32}, {31, 32}, {32, 48}, {40, 48}};
    for (const Step& step : growing) {
        while (array.count < step.count) {
            array.append(&items[array.count]);
        }
        EXPECT_EQ(array.capacity, step.capacity) << "count " << step.count;
    }
    const Step shrinking[] = {{32, 48}, {31, 32}, {16, 32}, {15, 16}, {0, 16}};
    for (const Step& step : shrinking) {
        while (array.count > step.count) {
            // Erasing slot 0 shifts the remaining items down, so the same slot can be erased again
            // until the step's count is reached.
            array.erase_at(array.items);
        }
        EXPECT_EQ(array.capacity, step.capacity) << "count " << step.count;
    }

    // Made with a count, the block only grows and the new slots are null.
    Array sized(20);
    EXPECT_FALSE(sized.shrink);
    EXPECT_EQ(sized.count, 20u);
    EXPECT_EQ(sized.capacity, 32);
    EXPECT_EQ(sized[19], nullptr);
    sized.resize(3);
    EXPECT_EQ(sized.capacity, 32);
    // 32 items would exactly fill the block of 32, and the spare slot forces the next step of 16.
    sized.resize(32);
    EXPECT_EQ(sized.capacity, 48);
}

// With 20 items the block has 32 slots and the cursor is on slot 18. Cutting to 5 items moves to a
// block of 16 slots, where slot 18 no longer exists, so the cursor lands on slot 4, which is 'e'.
TEST_F(ColArray, ReallocationClampsTheCursorToTheLastItem) {
    Array array = make("abcdefghijklmnopqrst", 's');
    array.resize(5);
    EXPECT_EQ(cursor(array), 'e');
    array.clear();
    EXPECT_EQ(array.count, 0u);
    EXPECT_EQ(array.current, nullptr);
    EXPECT_EQ(array.capacity, 16);
    // After clear the cursor is null, so the first append has to set it again; otherwise there
    // would be no current item.
    array.append(item('z'));
    EXPECT_EQ(cursor(array), 'z');
}

// An insertion at or below the cursor's slot shifts its item up, so current has to advance by the
// number of items inserted. In "axybc" two items go in at slot 1 and the cursor moves from slot 2
// to slot 4 to stay on 'c'.
TEST_F(ColArray, InsertionsKeepTheCursorOnItsItem) {
    struct Case {
        const char* what;
        const char* start;
        char cursor;
        std::function<void(Array&, Array& other, Item* x)> insert;
        const char* expected;
        char cursor_after;
    };
    const Case cases[] = {
        {"at count appends", "abc", 'b', [](Array& a, Array&, Item* x) { a.insert_at(x, a.items + 3); },
         "abcx", 'b'},
        {"at the cursor's slot", "abc", 'b', [](Array& a, Array&, Item* x) { a.insert_at(x, a.items + 1); },
         "axbc", 'b'},
        {"before the cursor", "abc", 'c', [](Array& a, Array&, Item* x) { a.insert_at(x, a.items); }, "xabc",
         'c'},
        {"after the cursor", "abc", 'a', [](Array& a, Array&, Item* x) { a.insert_at(x, a.items + 2); },
         "abxc", 'a'},
        {"empty, any slot", "", 0, [](Array& a, Array&, Item* x) { a.insert_at(x, a.items + 7); }, "x", 'x'},
        {"array in the middle", "abc", 'c',
         [](Array& a, Array& o, Item*) { a.insert_array_at(o, a.items + 1); }, "axybc", 'c'},
        {"array at count", "abc", 'c', [](Array& a, Array& o, Item*) { a.insert_array_at(o, a.items + 3); },
         "abcxy", 'c'},
        {"array into itself", "abc", 'b', [](Array& a, Array&, Item*) { a.insert_array_at(a, a.items); },
         "abc", 'b'},
        {"array into empty copies", "", 0, [](Array& a, Array& o, Item*) { a.insert_array_at(o, a.items); },
         "xy", 'y'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Array array = make(c.start, c.cursor);
        // The cursor of other matters only when the target is empty: the copy then takes it over,
        // which is why that row ends on 'y'.
        Array other = make("xy", 'y');
        c.insert(array, other, item('x'));
        EXPECT_EQ(names(array), c.expected);
        EXPECT_EQ(cursor(array), c.cursor_after);
    }
}

// When the removed slot is the cursor's, the cursor steps back one item. When a lower slot goes,
// the cursor follows its item down: removing slot 0 of "abc" leaves it on 'c', now in slot 1. A
// null slot, or slot 3 of three items, removes nothing.
TEST_F(ColArray, RemovalsMoveTheCursorToThePreviousItem) {
    struct Case {
        const char* start;
        char cursor;
        int slot;  // -1: null slot
        char removed;
        const char* expected;
        char cursor_after;
    };
    const Case cases[] = {
        {"abc", 'a', 0, 'a', "bc", 'c'},  // from slot 0 the cursor wraps to the last item
        {"abc", 'b', 1, 'b', "ac", 'a'}, {"abc", 'c', 0, 'a', "bc", 'c'},   {"abc", 'a', 2, 'c', "ab", 'a'},
        {"a", 'a', 0, 'a', "", '-'},     {"abc", 'b', -1, '-', "abc", 'b'}, {"abc", 'b', 3, '-', "abc", 'b'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " cursor " + c.cursor + " slot " + std::to_string(c.slot));
        Array array = make(c.start, c.cursor);
        Item* removed = array.remove_at(c.slot < 0 ? nullptr : array.items + c.slot);
        EXPECT_EQ(removed ? removed->name : '-', c.removed);
        EXPECT_EQ(names(array), c.expected);
        EXPECT_EQ(cursor(array), c.cursor_after);
    }

    // The cursor of an empty array points at a slot that holds no item: removing there removes nothing.
    Array empty;
    EXPECT_EQ(empty.remove_at(empty.current), nullptr);
    const int key = 1;
    // The failed search leaves current equal to items, so erase_at receives a slot that is not
    // null and still has to leave count at 0.
    empty.bsearch(&key, key_is);
    empty.erase_at(empty.current);
    EXPECT_EQ(empty.count, 0u);
}

// Going from the back means that a removal shifts only items already examined, so none is skipped
// or seen twice.
TEST_F(ColArray, RemoveIfExaminesFromTheLastItem) {
    Array array = make("abecid", 'c');
    std::string examined;
    // The lambda captures nothing, so that it can be passed as a plain function; the string
    // arrives through the untyped argument instead.
    array.remove_if(&examined, [](const Item* i, void* seen) {
        *static_cast<std::string*>(seen) += i->name;
        return is_vowel(i, nullptr);
    });
    EXPECT_EQ(examined, "diceba");
    EXPECT_EQ(names(array), "bcd");
    EXPECT_EQ(cursor(array), 'c');
}

// A hit answers 1 and puts the cursor on the lowest matching slot, here 'b' out of b, c and d. A
// miss answers 0 and moves the cursor to slot 0, which is why each absent key starts again from
// 'e'.
TEST_F(ColArray, BsearchFindsTheFirstOfEqualKeys) {
    set_keys("abcde", {1, 2, 2, 2, 3});
    Array array = make("abcde", 'e');
    const int two = 2;
    EXPECT_EQ(array.bsearch(&two, key_is), 1);
    EXPECT_EQ(cursor(array), 'b');
    for (int absent : {0, 4}) {
        array.seek(item('e'));
        EXPECT_EQ(array.bsearch(&absent, key_is), 0);
        EXPECT_EQ(array.current, array.items);
    }
    Array empty;
    EXPECT_EQ(empty.bsearch(&two, key_is), 0);
    EXPECT_EQ(empty.current, empty.items);
}

TEST_F(ColArray, BsearchAgreesWithLowerBoundOnEverySize) {
    std::mt19937 random(3);
    for (unsigned size = 1; size <= 40; ++size) {
        std::vector<Item> items(size);
        std::vector<int> keys(size);
        for (int& key : keys) {
            key = 2 * static_cast<int>(random() % 8);  // even keys with repeats; odd keys are absent
        }
        std::sort(keys.begin(), keys.end());
        Array array;
        for (unsigned i = 0; i < size; ++i) {
            items[i].key = keys[i];
            array.append(&items[i]);
        }
        // Stored keys run from 0 to 14, so -1 lies below them, 15 and 16 lie above them, and the
        // other odd values fall in the gaps.
        for (int key = -1; key <= 16; ++key) {
            auto low = std::lower_bound(keys.begin(), keys.end(), key);
            bool present = low != keys.end() && *low == key;
            ASSERT_EQ(array.bsearch(&key, key_is), present ? 1 : 0) << "size " << size << " key " << key;
            EXPECT_EQ(array.current - array.items, present ? low - keys.begin() : 0);
        }
    }
}

// With keys 1, 2, 2, 3 the new key 2 goes behind both equal items, into slot 3. That pushes 'd' up
// and leaves the cursor on 'c'.
TEST_F(ColArray, InsertSortedGoesAfterEqualItems) {
    set_keys("abcdx", {1, 2, 2, 3, 2});
    Array array = make("abcd", 'c');
    array.insert_sorted(item('x'), by_key);
    EXPECT_EQ(names(array), "abcxd");
    EXPECT_EQ(cursor(array), 'c');

    // Inserting one by one after equal items sorts stably.
    std::mt19937 random(5);
    const std::string all = "abcdefghijklmnopqrstuvwxyz";
    for (char name : all) {
        item(name)->key = static_cast<int>(random() % 5);
    }
    Array sorted;
    for (char name : all) {
        sorted.insert_sorted(item(name), by_key);
    }
    std::string expected = all;
    std::stable_sort(expected.begin(), expected.end(),
                     [this](char a, char b) { return item(a)->key < item(b)->key; });
    EXPECT_EQ(names(sorted), expected);
}

// The order among equal keys is left open: the result only has to be ascending by key and hold the
// same letters as before.
TEST_F(ColArray, SortOrdersByKeyAndPutsTheCursorOnSlotZero) {
    std::mt19937 random(7);
    const std::string all = "abcdefghijklmnopqrstuvwxyz";
    for (size_t size : {2, 3, 5, 17, 26}) {
        std::string start = all.substr(0, size);
        std::shuffle(start.begin(), start.end(), random);
        for (char name : start) {
            item(name)->key = static_cast<int>(random() % 6);
        }
        // Starting the cursor on the last item makes its move to slot 0 visible.
        Array array = make(start, start.back());
        array.sort(by_key);
        std::string sorted = names(array);
        EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(), [this](char a, char b) {
            return item(a)->key < item(b)->key;
        })) << sorted;
        EXPECT_TRUE(std::is_permutation(sorted.begin(), sorted.end(), start.begin()));
        EXPECT_EQ(array.current, array.items);
    }
    Array one = make("ab", 'b');
    one.erase_at(one.items);
    one.sort(by_key);
    EXPECT_EQ(names(one), "b");
}

// The scan starts behind the cursor: from 'c' it passes 'd' and wraps to 'a', and the next call
// passes 'b' and reaches 'c'. The cursor's own item does not count as a match, so a single item
// with key 7 answers 0.
TEST_F(ColArray, FindNextWrapsRoundAndSkipsTheCursor) {
    set_keys("ac", {7, 7});
    Array array = make("abcd", 'c');
    const int seven = 7;
    EXPECT_EQ(array.find_next(&seven, key_is), 1);
    EXPECT_EQ(cursor(array), 'a');
    EXPECT_EQ(array.find_next(&seven, key_is), 1);
    EXPECT_EQ(cursor(array), 'c');
    Array one = make("a", 'a');
    EXPECT_EQ(one.find_next(&seven, key_is), 0);
    Array empty;
    EXPECT_EQ(empty.find_next(&seven, key_is), 0);
}

// Indexes are taken modulo the count of 4, and the cursor stays on slot 1 throughout. replace_at 6
// hits slot 2, replace_next 6 hits slot (1 + 6) % 4 = 3, replace_prev 2 also hits slot 3, and
// replace_prev 5 hits slot 0. Each call answers the item it displaced.
TEST_F(ColArray, ReplacementsWrapRoundTheCount) {
    Array array = make("abcd", 'b');
    EXPECT_EQ(array.replace_at(item('w'), 6), item('c'));
    EXPECT_EQ(array.replace_next(item('x'), 6), item('d'));
    EXPECT_EQ(array.replace_prev(item('y'), 2), item('x'));
    EXPECT_EQ(array.replace_prev(item('z'), 5), item('a'));
    EXPECT_EQ(array.replace_current(item('v')), item('b'));
    EXPECT_EQ(array.replace_first(item('u')), item('z'));
    EXPECT_EQ(array.replace_last(item('t')), item('y'));
    EXPECT_EQ(names(array), "uvwt");

    Array empty;
    EXPECT_EQ(empty.replace_at(item('a'), 0), nullptr);
    EXPECT_EQ(empty.replace_current(item('a')), nullptr);
    EXPECT_EQ(empty.replace_next(item('a'), 1), nullptr);
    EXPECT_EQ(empty.count, 0u);
}

TEST_F(ColArray, SearchesByPointer) {
    Array array = make("abc");
    EXPECT_EQ(array.find(item('b')), array.items + 1);
    EXPECT_EQ(array.find(item('z')), nullptr);
    EXPECT_EQ(array.index_of(item('c')), 2);
    EXPECT_EQ(array.index_of(item('z')), -1);
    // An unsuccessful seek leaves the cursor where it was, unlike an unsuccessful bsearch, which
    // moves it to slot 0.
    EXPECT_EQ(array.seek(item('z')), 0);
    EXPECT_EQ(cursor(array), 'a');
    EXPECT_EQ(array.seek(item('c')), 1);
    EXPECT_EQ(cursor(array), 'c');
}

// The cursor is carried over as an index, because the copy has its own block and a copied address
// would point into the source. The shrink flag comes along too, so sized gives up the false it was
// made with.
TEST_F(ColArray, AssignmentCopiesItemsFlagAndCursorIndex) {
    Array source = make("abcdefghijklmnopq", 'p');
    Array sized(3);
    sized = source;
    EXPECT_EQ(names(sized), names(source));
    EXPECT_TRUE(sized.shrink);
    EXPECT_EQ(sized.capacity, 32);
    EXPECT_EQ(cursor(sized), 'p');
    EXPECT_TRUE(sized == source);
    EXPECT_NE(sized.items, source.items);

    Array copy(make("ab", 'b'));
    EXPECT_EQ(cursor(copy), 'b');
    copy = Array(4);
    EXPECT_FALSE(copy.shrink);
    copy = Array();
    EXPECT_EQ(copy.count, 0u);
    EXPECT_EQ(copy.current, copy.items);
    EXPECT_FALSE(make("ab") == make("ba"));
}

TEST_F(ColArray, SwapExchangesBlockCapacityCursorAndCount) {
    Array big = make("abcdefghijklmnopqrst", 'c');
    Array small = make("xy", 'y');
    big.swap(small);
    EXPECT_EQ(names(big), "xy");
    EXPECT_EQ(cursor(big), 'y');
    EXPECT_EQ(big.capacity, 16);
    EXPECT_EQ(small.capacity, 32);
    EXPECT_EQ(cursor(small), 'c');
    // Growing the array that received the small block must reallocate it.
    for (char name : std::string("abcdefghijklmnopqr")) {
        // The block received has 16 slots and already holds 2 items, so 18 more pass its end
        // unless capacity was exchanged along with the block.
        big.append(item(name));
    }
    EXPECT_EQ(big.count, 20u);
    EXPECT_EQ(big.capacity, 32);
}

TEST_F(ColArray, ForEachAndSelectVisitAcceptedItems) {
    Array array = make("abecid");
    array.for_each([](Item* i) { i->key += 10; }, nullptr, is_vowel);
    EXPECT_EQ(item('e')->key, 10);
    EXPECT_EQ(item('b')->key, 0);

    Array& vowels = array.select(nullptr, is_vowel);
    EXPECT_EQ(names(vowels), "aei");
    // select answers the same array for another source on this thread, so an earlier result is
    // overwritten by the next call. The result also stays usable after the temporary source is
    // gone.
    EXPECT_EQ(&make("o").select(nullptr, is_vowel), &vowels);
    EXPECT_EQ(names(vowels), "o");
    Array* other_thread = nullptr;
    std::thread([&] { other_thread = &array.select(nullptr, is_vowel); }).join();
    EXPECT_NE(other_thread, &vowels);
}

}  // namespace
