// Groups that grow by joining two members' groups, each group named by one of its members.
#pragma once

#include <cstddef>
#include <numeric>
#include <vector>

class CnvDisjointSets {
  public:
    explicit CnvDisjointSets(size_t count) : parent_(count) { std::iota(parent_.begin(), parent_.end(), 0); }
    size_t find(size_t i) {
        while (parent_[i] != i) {
            i = parent_[i] = parent_[parent_[i]];
        }
        return i;
    }
    void unite(size_t a, size_t b) { parent_[find(a)] = find(b); }

  private:
    std::vector<size_t> parent_;
};
