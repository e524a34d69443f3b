// The heads of per-cell chains of a grid over the plane, in one open-addressed array: a look-up
// touches one or two slots, and no cell costs an allocation of its own. Joining and part building
// keep tens of thousands of cells alive at once; a map with a node per cell spent much of their
// time allocating, chasing and freeing those nodes once a drawing outgrew the processor's caches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CnvCellTable {
  public:
    // cells: how many cells are expected, so that the table need not grow on the way.
    explicit CnvCellTable(size_t cells = 0) { rehash(capacityFor(cells)); }

    // The head of the cell's chain, -1 for a cell that holds nothing.
    int find(int64_t x, int64_t y) const {
        for (size_t i = slotOf(x, y);; i = (i + 1) & mask_) {
            const Slot& slot = slots_[i];
            if (!slot.used) {
                return -1;
            }
            if (slot.x == x && slot.y == y) {
                return slot.head;
            }
        }
    }

    // The head of the cell's chain, made -1 when the cell is new; valid until the next call.
    int& head(int64_t x, int64_t y) {
        if (2 * (used_ + 1) > slots_.size()) {
            rehash(2 * slots_.size());
        }
        size_t i = slotOf(x, y);
        while (slots_[i].used && !(slots_[i].x == x && slots_[i].y == y)) {
            i = (i + 1) & mask_;
        }
        Slot& slot = slots_[i];
        if (!slot.used) {
            slot = Slot{x, y, -1, true};
            ++used_;
        }
        return slot.head;
    }

  private:
    struct Slot {
        int64_t x = 0;
        int64_t y = 0;
        int head = -1;
        bool used = false;
    };

    // A power of two at least twice the cells, so that a probe meets an empty slot soon.
    static size_t capacityFor(size_t cells) {
        size_t capacity = 16;
        while (capacity < 2 * cells) {
            capacity *= 2;
        }
        return capacity;
    }

    size_t slotOf(int64_t x, int64_t y) const {
        const uint64_t mixed = (uint64_t(x) * 0x9E3779B97F4A7C15ull ^ uint64_t(y)) * 0xBF58476D1CE4E5B9ull;
        return size_t(mixed >> 32) & mask_;
    }

    void rehash(size_t capacity) {
        std::vector<Slot> old(capacity);
        old.swap(slots_);
        mask_ = capacity - 1;
        used_ = 0;
        for (const Slot& slot : old) {
            if (slot.used) {
                head(slot.x, slot.y) = slot.head;
            }
        }
    }

    std::vector<Slot> slots_;
    size_t mask_ = 0;
    size_t used_ = 0;
};
