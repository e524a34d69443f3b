// Counting of heap allocations, to show that a path allocates nothing or keeps little: every operator
// new and delete of the process (all threads) is counted once this support library is linked,
// and under a sanitizer every malloc and free too.
#pragma once

#include <cstdint>

namespace testsupport {

// Heap allocations through operator new (and malloc, under a sanitizer) since the program started.
int64_t heapAllocations();
// The bytes those of them not yet deleted hold (all threads): what a path keeps.
int64_t heapBytesInUse();
// Those made by the calling thread: what a path allocates while peers in other threads (simulated
// bus cards) allocate as they please.
int64_t heapAllocationsInThisThread();

// The allocations made since the mark was set.
class AllocationMark {
  public:
    AllocationMark() : start_(heapAllocations()) {}
    int64_t allocationsSince() const { return heapAllocations() - start_; }

  private:
    int64_t start_;
};

}  // namespace testsupport
