// AtomicMark: a mark of a job or polyline that more than one thread writes. On a shared table the
// command-server thread marks the master's lines done and shared while the worker cuts and marks
// them; the GUI reads the same marks to draw. Unlike std::atomic it copies (reading the value), so
// the records that hold it stay copyable.
#pragma once

#include <atomic>

template <class T>
class AtomicMark {
  public:
    AtomicMark() = default;
    explicit AtomicMark(T value) : value_(value) {}
    AtomicMark(const AtomicMark& other) : value_(other.value_.load()) {}
    AtomicMark& operator=(const AtomicMark& other) {
        value_.store(other.value_.load());
        return *this;
    }
    AtomicMark& operator=(T value) {
        value_.store(value);
        return *this;
    }
    operator T() const { return value_.load(); }

    // The value before; the mark holds value afterwards.
    T exchange(T value) { return value_.exchange(value); }
    // Adds without losing another thread's addition made meanwhile.
    AtomicMark& operator+=(T delta) {
        T expected = value_.load();
        while (!value_.compare_exchange_weak(expected, expected + delta)) {
        }
        return *this;
    }

  private:
    std::atomic<T> value_{T{}};
};

using BoolMark = AtomicMark<bool>;
