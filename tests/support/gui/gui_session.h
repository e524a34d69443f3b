// The start of every GUI test: GTK and GtkGLExt on the X display, once per process. A test without a
// display fails; it is never skipped, so a run without Xvfb cannot pass by testing nothing.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

// True when GTK and GtkGLExt run; the first call starts them, with the program's handler of X errors
// about other programs' windows that are gone (app/vanished_window_errors.h).
bool startGui();

// The fixture of GUI suites: fails the test when the GUI cannot start.
class GuiTest : public testing::Test {
  protected:
    void SetUp() override;
};

// Where a test saves its screenshot: the artifacts folder of the build tree (made when missing), so
// every build folder keeps its own.
std::string artifactPath(const std::string& file_name);

}  // namespace testsupport
