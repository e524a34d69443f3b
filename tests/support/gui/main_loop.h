// Driving the GTK main loop from a test: no fixed waits, only conditions, each with a bound so a fault
// fails the test instead of hanging it.
#pragma once

#include "tests/support/watchdog.h"

#include <gtk/gtk.h>

#include <functional>

namespace testsupport {

constexpr int kPumpBoundMs = kWatchdogMs;

// Runs main loop iterations until condition holds or bound_ms have passed; whether it holds.
[[nodiscard]] bool pumpUntil(const std::function<bool()>& condition, int bound_ms = kPumpBoundMs);

// Shows the window and everything in it, waits until the X server has mapped it and every change on
// its way (a resize) is done, and paints it at once, so what it shows can be read back, whatever other
// windows cover it; false when that does not happen within the bound.
[[nodiscard]] bool showAndPaint(GtkWidget* toplevel);

// Waits until the window manager has answered everything asked of the shown toplevel so far (its map,
// a move, a resize, a state) and GTK has laid the window out as answered; false when that does not
// happen within the bound. A test that judges where a window stands asks this first.
[[nodiscard]] bool windowManagerAnswered(GtkWidget* toplevel, int bound_ms = kPumpBoundMs);

// Paints a window the code under test has shown into storage of its own, so it can be read back
// whatever covers it. It runs no main loop, so it can be called from inside the code's own loop.
void paintShown(GtkWidget* toplevel);

}  // namespace testsupport
