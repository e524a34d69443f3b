// Items and a fixture shared by the tests of the intrusive containers (col_array, col_list).
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

struct Item {
    char name;
    int key;
};

inline int by_key(const Item* a, const Item* b) {
    return a->key - b->key;
}
inline int key_is(const Item* item, const int* key) {
    return item->key - *key;
}
inline int is_vowel(const Item* item, void*) {
    return std::string("aeiou").find(item->name) != std::string::npos;
}

// Items named 'a'..'z', all of key 0 unless a test sets one; Container holds pointers to them.
template <class Container>
class ItemPoolTest : public ::testing::Test {
  public:
    ItemPoolTest() {
        for (int i = 0; i < 26; ++i) {
            pool_[i] = {static_cast<char>('a' + i), 0};
        }
    }

    Item* item(char name) { return &pool_[name - 'a']; }

    // A container of the named items in that order, its cursor on the item named cursor (0: left alone).
    Container make(const std::string& names, char cursor = 0) {
        Container container;
        for (char name : names) {
            container.append(item(name));
        }
        if (cursor) {
            container.seek(item(cursor));
        }
        return container;
    }

    // The name of the item under the cursor, '-' when there is none.
    static char cursor(const Container& container) {
        return container.current ? container.get_current()->name : '-';
    }

  private:
    Item pool_[26];
};

}  // namespace testsupport
