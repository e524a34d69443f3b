// X errors about a window that is gone, as GUI programs sharing one screen meet them: logged, and the
// process goes on, in the operator's program and in a GUI suite's own process alike; any other X error
// still ends the process, as GTK's own handler has it.
#include "tests/app/gone_window/gone_window.h"
#include "tests/app/program_on_screen.h"
#include "tests/app/qorcontrol_process.h"

#include "tests/support/control/scoped_log.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/temp_dir.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using XErrorsSurvivedGui = testsupport::GuiTest;

// A sanitized program starting GTK on a loaded machine.
constexpr int kProgramLimitS = 60;
// The pointer asked for in a window that is gone.
const char kQueryPointerLogged[] = "ERROR - X error BadWindow (invalid Window parameter), request 38.0 on ";

Display* suiteDisplay() {
    return GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
}

void readGeometry(Display* display, Window window) {
    Window root = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth);
}

TEST_F(XErrorsSurvivedGui, TheProgramLogsAWindowGoneMidRequestAndGoesOn) {
    qortest::QorcontrolProcess program;
    ASSERT_TRUE(testsupport::writeFile(program.prefsPath(), qortest::demoProfile()));
    ASSERT_TRUE(program.start({}, {std::string("GTK_MODULES=") + GONE_WINDOW_MODULE}));
    const unsigned long window = program.findWindow(kProgramLimitS);
    ASSERT_NE(window, 0u) << "the main window appeared";
    EXPECT_TRUE(qortest::waitUntil(kProgramLimitS, [&program] {
        return program.log().find(kQueryPointerLogged) != std::string::npos;
    })) << program.log();
    program.requestClose(window);
    EXPECT_EQ(program.waitForExit(kProgramLimitS), 0) << "the program went on until it was closed";
}

// The suite's own display, as GTK's tooltip query walks it to the pointer or a drawing reads a window.
TEST_F(XErrorsSurvivedGui, ASuitesRequestOnAWindowGoneIsLoggedAndTheSuiteGoesOn) {
    const struct Case {
        const char* error;
        void (*ask)(Display*, Window);
        const char* logged;
    } cases[] = {
        {"BadWindow", qortest::queryPointer, kQueryPointerLogged},
        {"BadDrawable", readGeometry,
         "ERROR - X error BadDrawable (invalid Pixmap or Window parameter), request 14.0 on "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const testsupport::ScopedLog log;
        c.ask(suiteDisplay(), qortest::goneWindow(suiteDisplay()));
        EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
    }
}

// The handler takes only what a vanished window brings: an atom asked for that never was ends the
// process.
TEST_F(XErrorsSurvivedGui, AnyOtherXErrorStillEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Atom none = 0x7fffffff;
    EXPECT_EXIT(XGetAtomName(suiteDisplay(), none), testing::ExitedWithCode(1), "BadAtom");
}

}  // namespace
