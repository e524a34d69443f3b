// The screenshots the GUI tests save of a dialog or a window with widgets, to look at after the run.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

namespace testsupport {

// Saves what the shown widget shows as a PNG file, once its window has drawn: the window is drawn into
// storage of its own (whatever covers it on the screen) and the picture taken after that draw. Fails,
// saying why, when the widget is not shown, the window did not draw, the file was not written, or the
// picture shows one colour, as a window that has not drawn shows its background alone (the judgement
// of `make run`'s picture check, scripts/check_window_picture.py). It runs no main loop, so the code's
// own loop (a dialog waiting for its answer) may call it.
testing::AssertionResult savePicture(GtkWidget* widget, const std::string& path);

}  // namespace testsupport
