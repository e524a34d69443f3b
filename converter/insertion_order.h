// The order that col_list::sort leaves, in time n log n instead of n squared. That sort is a stable
// insertion sort: each element in turn moves towards the front past every earlier element that
// compare(earlier, it) puts after it (a positive result) and stops behind the first that it does
// not. Its comparators are no strict orders (equal within a tolerance, open lines always behind),
// so no other sort gives the same order; but each has a rank by which an element stops another the
// more readily: when e stops it, every element ranked at least as high as e stops it too. Then the
// rightmost earlier element that stops an element can be found by bisection: the sequence is held as
// a tree by position (a treap) whose every subtree knows its highest-ranked element, and a subtree
// holds an element that stops it exactly when that one does.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class InsertionOrder {
  public:
    // rank[i]: the rank of item i.
    explicit InsertionOrder(std::vector<double> rank) : rank_(std::move(rank)) {}

    // Places item at the position after the rightmost placed item that stops it, or at the front.
    template <typename Stops>
    void place(int item, Stops stops) {
        const int after = rightmostStopper(stops);
        nodes_.push_back({item, nextPriority(), -1, -1, 1, item});
        int left = -1, right = -1;
        split(root_, after + 1, left, right);
        root_ = merge(merge(left, int(nodes_.size()) - 1), right);
    }

    // The items in the order placed.
    std::vector<int> items() const {
        std::vector<int> order;
        collect(root_, order);
        return order;
    }

  private:
    struct Node {
        int item;
        uint32_t priority;
        int left, right;
        int size;
        int best;  // the highest-ranked item of the subtree
    };

    template <typename Stops>
    int rightmostStopper(Stops stops) const {
        int node = root_;
        int before = 0;  // items left of the subtree
        while (node >= 0) {
            const Node& n = nodes_[size_t(node)];
            if (n.right >= 0 && stops(nodes_[size_t(n.right)].best)) {
                before += size(n.left) + 1;
                node = n.right;
            } else if (stops(n.item)) {
                return before + size(n.left);
            } else if (n.left >= 0 && stops(nodes_[size_t(n.left)].best)) {
                node = n.left;
            } else {
                return -1;
            }
        }
        return -1;
    }

    int size(int node) const { return node < 0 ? 0 : nodes_[size_t(node)].size; }

    int higher(int a, int b) const { return rank_[size_t(b)] > rank_[size_t(a)] ? b : a; }

    void update(int node) {
        Node& n = nodes_[size_t(node)];
        n.size = 1 + size(n.left) + size(n.right);
        n.best = n.item;
        for (const int child : {n.left, n.right}) {
            if (child >= 0) {
                n.best = higher(n.best, nodes_[size_t(child)].best);
            }
        }
    }

    // The first count items of the subtree into left, the rest into right.
    void split(int node, int count, int& left, int& right) {
        if (node < 0) {
            left = right = -1;
            return;
        }
        Node& n = nodes_[size_t(node)];
        if (size(n.left) < count) {
            split(n.right, count - size(n.left) - 1, nodes_[size_t(node)].right, right);
            left = node;
        } else {
            split(n.left, count, left, nodes_[size_t(node)].left);
            right = node;
        }
        update(node);
    }

    int merge(int left, int right) {
        if (left < 0 || right < 0) {
            return left < 0 ? right : left;
        }
        if (nodes_[size_t(left)].priority > nodes_[size_t(right)].priority) {
            nodes_[size_t(left)].right = merge(nodes_[size_t(left)].right, right);
            update(left);
            return left;
        }
        nodes_[size_t(right)].left = merge(left, nodes_[size_t(right)].left);
        update(right);
        return right;
    }

    void collect(int node, std::vector<int>& order) const {
        if (node >= 0) {
            collect(nodes_[size_t(node)].left, order);
            order.push_back(nodes_[size_t(node)].item);
            collect(nodes_[size_t(node)].right, order);
        }
    }

    // A fixed sequence, so that the tree's shape, never the order, is the same on every run.
    uint32_t nextPriority() {
        seed_ ^= seed_ << 13;
        seed_ ^= seed_ >> 17;
        seed_ ^= seed_ << 5;
        return seed_;
    }

    std::vector<double> rank_;
    std::vector<Node> nodes_;
    int root_ = -1;
    uint32_t seed_ = 2463534242u;
};

// The places of the keys in the order col_list::sort leaves them when compare judges their elements
// by these keys; rank(key) as above.
template <typename Key, typename Compare, typename Rank>
std::vector<int> cnvInsertionOrder(const std::vector<Key>& keys, Compare compare, Rank rank) {
    std::vector<double> ranks;
    ranks.reserve(keys.size());
    for (const Key& key : keys) {
        ranks.push_back(rank(key));
    }
    InsertionOrder order(std::move(ranks));
    for (size_t i = 0; i < keys.size(); ++i) {
        order.place(int(i), [&keys, &compare, i](int earlier) {
            return compare(keys[size_t(earlier)], keys[i]) <= 0;
        });
    }
    return order.items();
}
