// X errors about another program's window that is gone, as GUI programs sharing one screen meet them:
// logged, and the process goes on, in the operator's program (from its start-up on, and in its main
// loop) and in a GUI suite's own process alike. A window the process destroyed itself is its own fault,
// and that error, as any other, still ends the process as GTK's own handler has it, however often the
// handler was put in place; inside the program's main loop, the loop's error trap counts it instead.
#include "tests/app/gone_window/gone_window.h"
#include "tests/app/qorcontrol_process.h"

#include "app/vanished_window_errors.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/temp_dir.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gmock/gmock.h>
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

// The program asks about the gone window (tests/app/gone_window) before its main loop, outside the
// loop's error trap, or as the loop starts; the log has what became of the error once the program was
// closed as an operator closes it.
TEST_F(XErrorsSurvivedGui, TheProgramGoesOnPastAWindowGoneMidRequest) {
    const struct Case {
        const char* when;
        const char* whose;
        const char* logged;
    } cases[] = {
        {"start", "another", kQueryPointerLogged},
        {"loop", "another", kQueryPointerLogged},
        {"loop", "own", "ERROR - GDKMAIN error 3\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.when) + ", " + c.whose);
        qortest::QorcontrolProcess program;
        ASSERT_TRUE(testsupport::writeFile(program.prefsPath(), qortest::demoProfile()));
        ASSERT_TRUE(program.start({}, {std::string("GTK_MODULES=") + GONE_WINDOW_MODULE,
                                       std::string("QOR_GONE_WINDOW_WHEN=") + c.when,
                                       std::string("QOR_GONE_WINDOW_WHOSE=") + c.whose}));
        const unsigned long window = program.findWindow(kProgramLimitS);
        ASSERT_NE(window, 0u) << "the main window appeared\n" << program.log();
        program.requestClose(window);
        EXPECT_EQ(program.waitForExit(kProgramLimitS), 0) << "the program went on until it was closed";
        EXPECT_THAT(program.log(), testing::HasSubstr(c.logged));
    }
}

// The suite's own display, as GTK's tooltip query walks it to the pointer or a drawing reads a window.
TEST_F(XErrorsSurvivedGui, ASuitesRequestOnAnotherProgramsGoneWindowIsLoggedAndTheSuiteGoesOn) {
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
        const qortest::AnotherProgramsGoneWindow gone(suiteDisplay());
        ASSERT_NE(gone.id(), Window(None)) << "a second connection to the display";
        const testsupport::ScopedLog log;
        c.ask(suiteDisplay(), gone.id());
        EXPECT_THAT(log.text(), testing::HasSubstr(c.logged));
    }
}

void askForAnAtomThatNeverWas(Display* display) {
    XGetAtomName(display, 0x7fffffff);
}

void askAboutOwnGoneWindow(Display* display) {
    qortest::queryPointer(display, qortest::ownGoneWindow(display));
}

// A process puts the handler in place more than once (a suite's start and its look at the program's
// windows): the handler it replaced is still GTK's.
void installAgainAndAskForAnAtomThatNeverWas(Display* display) {
    logVanishedWindowErrors();
    askForAnAtomThatNeverWas(display);
}

// What the handler does not forgive ends the process with GTK's report: any other error, and a window the
// suite destroyed itself.
TEST_F(XErrorsSurvivedGui, AnyOtherXErrorStillEndsTheProcessAsGtkHasIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct Case {
        const char* what;
        void (*ask)(Display*);
        const char* error;
    } cases[] = {
        {"an atom that never was", askForAnAtomThatNeverWas, "BadAtom"},
        {"the suite's own window, destroyed", askAboutOwnGoneWindow, "BadWindow"},
        {"a second install, then an atom that never was", installAgainAndAskForAnAtomThatNeverWas, "BadAtom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(c.ask(suiteDisplay()), testing::ExitedWithCode(1),
                    std::string("received an X Window System error.*The error was '") + c.error);
    }
}

}  // namespace
