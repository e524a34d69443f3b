#include "tests/support/gui/gui_session.h"

#include <gtk/gtk.h>
#include <gtk/gtkgl.h>

#include <filesystem>

namespace testsupport {

bool startGui() {
    static const bool started = [] {
        int argc = 0;
        return gtk_init_check(&argc, nullptr) && gtk_gl_init_check(&argc, nullptr);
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
