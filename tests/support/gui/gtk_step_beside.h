// A step of the GTK thread that a worker asks for at a known instant of its work and waits for, made
// so the thread checker sees the step beside the worker as it would see a handler or a refresh tick:
// unordered with what the worker does next.
#pragma once

#include <functional>

namespace testsupport {

// On a worker, while the GTK thread turns its main loop: runs step on the GTK thread and returns once
// it ran; false when it never began within the watchdog's bound. What came before the step's start is
// ordered by a lock; its end is told by a relaxed counter, which orders nothing, so the step and what
// the worker does after this returns stay unordered for the thread checker.
bool runGtkStepBeside(const std::function<void()>& step);

}  // namespace testsupport
