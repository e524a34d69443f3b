// The replacements of the global allocation functions live beside heapAllocations, so that any
// program calling it links them, and they replace the library's (and a sanitizer's) for the whole
// program. They allocate with malloc and free, which a sanitizer still watches.
#include "tests/support/control/allocation_counter.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<int64_t> g_allocations{0};
thread_local int64_t t_allocations = 0;

void* countedAllocation(std::size_t size) {
    ++g_allocations;
    ++t_allocations;
    return std::malloc(size ? size : 1);
}

void* countedAlignedAllocation(std::size_t size, std::align_val_t alignment) {
    ++g_allocations;
    ++t_allocations;
    const std::size_t align = std::max(std::size_t(alignment), sizeof(void*));
    // aligned_alloc wants a size that is a multiple of the alignment.
    return std::aligned_alloc(align, (size + align - 1) / align * align);
}

}  // namespace

namespace testsupport {

int64_t heapAllocations() {
    return g_allocations;
}

int64_t heapAllocationsInThisThread() {
    return t_allocations;
}

}  // namespace testsupport

void* operator new(std::size_t size) {
    if (void* p = countedAllocation(size)) {
        return p;
    }
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) {
    return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return countedAllocation(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return countedAllocation(size);
}

void* operator new(std::size_t size, std::align_val_t alignment) {
    if (void* p = countedAlignedAllocation(size, alignment)) {
        return p;
    }
    throw std::bad_alloc();
}

void* operator new[](std::size_t size, std::align_val_t alignment) {
    return operator new(size, alignment);
}

void operator delete(void* p) noexcept {
    std::free(p);
}

void operator delete[](void* p) noexcept {
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}

void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}

void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
