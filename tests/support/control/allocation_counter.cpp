// The replacements of the global allocation functions live beside heapAllocations, so that any
// program calling it links them, and they replace the library's (and a sanitizer's) for the whole
// program. They allocate with malloc and free, which a sanitizer still watches.
#include "tests/support/control/allocation_counter.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<int64_t> g_allocations{0};
std::atomic<int64_t> g_bytesInUse{0};
thread_local int64_t t_allocations = 0;

// Counts the block the allocator gave, as large as it says it is, so that its release takes back as much.
void* counted(void* p) {
    ++g_allocations;
    ++t_allocations;
    g_bytesInUse += int64_t(malloc_usable_size(p));
    return p;
}

void* countedAllocation(std::size_t size) {
    return counted(std::malloc(size ? size : 1));
}

void* countedAlignedAllocation(std::size_t size, std::align_val_t alignment) {
    const std::size_t align = std::max(std::size_t(alignment), sizeof(void*));
    // aligned_alloc wants a size that is a multiple of the alignment.
    return counted(std::aligned_alloc(align, (size + align - 1) / align * align));
}

void release(void* p) {
    g_bytesInUse -= int64_t(malloc_usable_size(p));
    std::free(p);
}

}  // namespace

namespace testsupport {

int64_t heapAllocations() {
    return g_allocations;
}

int64_t heapBytesInUse() {
    return g_bytesInUse;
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
    release(p);
}

void operator delete[](void* p) noexcept {
    release(p);
}

void operator delete(void* p, std::size_t) noexcept {
    release(p);
}

void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}

void operator delete(void* p, std::align_val_t) noexcept {
    release(p);
}

void operator delete[](void* p, std::align_val_t) noexcept {
    release(p);
}

void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    release(p);
}

void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    release(p);
}
