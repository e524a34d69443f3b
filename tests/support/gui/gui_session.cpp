#include "tests/support/gui/gui_session.h"

#include "app/vanished_window_errors.h"

#include <gtk/gtk.h>
#include <gtk/gtkgl.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace testsupport {

bool startGui() {
    // A loaded X server may refuse a connection for a moment: a few tries before the tests give up.
    static const bool started = [] {
        for (int attempt = 0; attempt < 5; ++attempt) {
            int argc = 0;
            if (gtk_init_check(&argc, nullptr) && gtk_gl_init_check(&argc, nullptr)) {
                // As in the program: the suites share the screen with every other suite's windows.
                logVanishedWindowErrors();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return false;
    }();
    return started;
}

void GuiTest::SetUp() {
    ASSERT_TRUE(startGui()) << "no X display with GLX: run GUI tests under xvfb-run";
}

std::string artifactPath(const std::string& file_name) {
    std::filesystem::create_directories(QOR_ARTIFACTS_DIR);
    return std::string(QOR_ARTIFACTS_DIR) + "/" + file_name;
}

}  // namespace testsupport
