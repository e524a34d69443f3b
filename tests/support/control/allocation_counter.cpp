// Under a sanitizer the global allocation functions stay the sanitizer's, so that it still checks every
// release against its allocation (new[] released by delete, new by free): its runtime tells of each heap
// block it gives and takes back, malloc's too, through hooks it calls once a program defines them.
// Elsewhere (the benchmarks) replacements of the global allocation functions count what goes through
// operator new, for the whole program; they allocate with malloc and free.
#include "tests/support/control/allocation_counter.h"

#include <atomic>
#include <cstddef>

// QOR_SANITIZED_HEAP comes from the build where the file itself is left unchecked (its CMakeLists.txt).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QOR_SANITIZED_HEAP 1
#elif defined(QOR_SANITIZED_HEAP)
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QOR_SANITIZED_HEAP 1
#endif
#endif

#ifndef QOR_SANITIZED_HEAP
#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#endif

namespace {

std::atomic<int64_t> g_allocations{0};
std::atomic<int64_t> g_bytesInUse{0};
thread_local int64_t t_allocations = 0;

void countAllocation(std::size_t bytes) {
    ++g_allocations;
    ++t_allocations;
    g_bytesInUse += int64_t(bytes);
}

void countRelease(std::size_t bytes) {
    g_bytesInUse -= int64_t(bytes);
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

#ifdef QOR_SANITIZED_HEAP

// The sanitizers' allocator interface; GCC installs no header that declares it.
extern "C" {

int __sanitizer_get_ownership(const volatile void* p);
std::size_t __sanitizer_get_allocated_size(const volatile void* p);

// Called after each heap allocation, on the allocating thread. Counts the block as large as the
// allocator says it is, so that its release takes back as much.
void __sanitizer_malloc_hook(const volatile void* p, std::size_t) {
    countAllocation(__sanitizer_get_allocated_size(p));
}

// Called before each release, a wrong one too: a block the allocator does not hold (freed already, or
// never its) is the sanitizer's to report, not counted here.
void __sanitizer_free_hook(const volatile void* p) {
    if (__sanitizer_get_ownership(p)) {
        countRelease(__sanitizer_get_allocated_size(p));
    }
}

}  // extern "C"

#else

namespace {

// Counts the block the allocator gave, as large as it says it is, so that its release takes back as much.
void* counted(void* p) {
    countAllocation(malloc_usable_size(p));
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
    countRelease(malloc_usable_size(p));
    std::free(p);
}

}  // namespace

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

#endif  // QOR_SANITIZED_HEAP
