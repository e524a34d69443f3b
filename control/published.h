// A record that one thread rewrites while others copy it, without a lock on either side: a sequence
// counter, odd while a write is under way, guards the record's words, each held as a relaxed atomic.
// A reader that a write crossed copies again, so every copy is a record as some write left it, never a
// mix of two. Writers take turns on the counter (the PLC cycle and a reset may both write).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <thread>
#include <type_traits>

template <class T>
class Published {
    static_assert(std::is_trivially_copyable_v<T>, "a record copied word by word");

  public:
    explicit Published(const T& value) { store(value); }
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    void store(const T& value) {
        uint64_t sequence = sequence_.load(std::memory_order_relaxed);
        while ((sequence & 1) != 0 ||
               !sequence_.compare_exchange_weak(sequence, sequence + 1, std::memory_order_acquire,
                                                std::memory_order_relaxed)) {
            sequence = sequence_.load(std::memory_order_relaxed);
        }
        std::atomic_thread_fence(std::memory_order_release);
        uint64_t words[kWords] = {};
        std::memcpy(words, &value, sizeof(T));
        for (size_t i = 0; i < kWords; ++i) {
            words_[i].store(words[i], std::memory_order_relaxed);
        }
        sequence_.store(sequence + 2, std::memory_order_release);
    }

    T load() const {
        uint64_t words[kWords];
        for (;;) {
            const uint64_t before = sequence_.load(std::memory_order_acquire);
            for (size_t i = 0; i < kWords; ++i) {
                words[i] = words_[i].load(std::memory_order_relaxed);
            }
            std::atomic_thread_fence(std::memory_order_acquire);
            if ((before & 1) == 0 && sequence_.load(std::memory_order_relaxed) == before) {
                break;
            }
            std::this_thread::yield();
        }
        T value;
        std::memcpy(&value, words, sizeof(T));
        return value;
    }

  private:
    static constexpr size_t kWords = (sizeof(T) + sizeof(uint64_t) - 1) / sizeof(uint64_t);

    std::atomic<uint64_t> sequence_{0};
    std::atomic<uint64_t> words_[kWords];
};
