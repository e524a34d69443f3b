/*
 * Runs the program as a child process with a home folder and server port of its own, and finds and
 * closes its window through the test's own X connection. The constructor lays out the home folder,
 * start forks and executes the program, and pid_ then ties the rest together: windows are matched
 * by it, waitForExit collects its status, and the destructor kills whatever is still running.
 * start must therefore come before any search for a window or wait for the exit.
 */
#include "tests/app/qorcontrol_process.h"

#include "app/vanished_window_errors.h"
#include "platform/process.h"
#include "tests/support/python_peer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

namespace qortest {

namespace {

using Clock = std::chrono::steady_clock;

// The tests' displays by name: a test may give the program an X server of its own (DISPLAY).
std::map<std::string, Display*> g_test_displays;

// The display DISPLAY names now, opened once for looking at the program's windows. A window can go
// between the query of the window tree and the reads of its properties: the program's handler logs that
// error, where Xlib's default would end the test process.
Display* testDisplay() {
    logVanishedWindowErrors();
    const char* name = std::getenv("DISPLAY");
    // A reference into the map, so the opened connection is kept for later calls with the same
    // name. A failed open leaves null there and is tried again at the next call.
    Display*& display = g_test_displays[name ? name : ""];
    if (!display) {
        display = XOpenDisplay(name);
    }
    return display;
}

long windowPid(Display* display, Window window) {
    // With True the atom is only looked up, not created. None means no client has used the
    // property on this server, so no window can carry it and the result stays -1.
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (pidAtom != None &&
        XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data && count == 1 && format == 32) {
        // Xlib hands over 32-bit properties as an array of long, even where long has 64 bits, so
        // the value must be read as a long.
        pid = *reinterpret_cast<long*>(data);
    }
    if (data) {
        XFree(data);
    }
    return pid;
}

// The program's toplevel with a title: the main window (GTK's own leader window has none).
Window findProgramWindow(Display* display, pid_t pid) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i) {
            char* name = nullptr;
            // The process is compared first, so titles are fetched only from the program's own
            // windows. A fetched name is freed below whether it matched or not.
            if (windowPid(display, children[i]) == pid && XFetchName(display, children[i], &name) && name &&
                std::string(name).find("QorControl") != std::string::npos) {
                found = children[i];
            }
            if (name) {
                XFree(name);
            }
        }
        XFree(children);
    }
    return found;
}

}  // namespace

// The scripts' own check, so the program's runs are judged alike wherever they are started from.
std::string windowPictureFault(const std::string& path) {
    const std::string check = std::string(getenv("QOR_SOURCE_DIR")) + "/scripts/check_window_picture.py";
    std::string said;
    int status = -1;
    if (!platform::runProgramCapture({"/usr/bin/python3", check, path}, said, status)) {
        return "the picture check did not run";
    }
    // Drops the trailing newlines. When there is no other character, find_last_not_of gives npos,
    // npos + 1 wraps to 0 and the whole text is erased.
    said.erase(said.find_last_not_of('\n') + 1);
    return status == 0 ? "" : said;
}

std::string demoProfilePath() {
    return std::string(getenv("QOR_SOURCE_DIR")) + "/samples/profile/qorcontrol.rc";
}

std::string demoProfile() {
    return testsupport::readFile(demoProfilePath());
}

// The program's pictures stand where an installed machine keeps them, as `make run` puts them, so the
// toolbars show their icons.
QorcontrolProcess::QorcontrolProcess() : port_(testsupport::closedPort()) {
    const std::filesystem::path vantrel = home_.file("drives/c/vantrel");
    // With an error_code these calls report a failure instead of throwing, so the constructor
    // completes even if the pictures cannot be linked.
    std::error_code failed;
    std::filesystem::create_directories(vantrel, failed);
    std::filesystem::create_directory_symlink(QOR_PIXMAPS_DIR, vantrel / "pixmaps", failed);
}

QorcontrolProcess::~QorcontrolProcess() {
    // waitForExit sets pid_ to -1 once the child is collected, and a failed fork leaves -1 too.
    // The test matters because kill with -1 would signal every process the user may signal. The
    // waitpid after the kill keeps a zombie from staying behind.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

std::string QorcontrolProcess::log() const {
    return testsupport::readFile(home_.file("drives/c/vantrel/logs/qorcontrol.log"));
}

bool QorcontrolProcess::start(const std::vector<std::string>& words,
                              const std::vector<std::string>& environment) {
    // Holds the program's path and the words as strings of its own, because execv wants pointers
    // to writable characters. They stay alive until the exec replaces the process.
    std::vector<std::string> texts{QORCONTROL_BINARY};
    texts.insert(texts.end(), words.begin(), words.end());
    pid_ = fork();
    if (pid_ == 0) {
        setenv("HOME", home_.path().c_str(), 1);
        setenv("USERPROFILE", home_.path().c_str(), 1);
        setenv("QORCONTROL_DRIVES", home_.file("drives").c_str(), 1);
        setenv("QORCONTROL_SERVER_PORT", std::to_string(port_).c_str(), 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        // Removes values inherited from the test's own environment. The caller's settings are
        // applied afterwards, so they can set these again or override the ones above.
        unsetenv("QORCONTROL_SCREENSHOT");
        unsetenv("QORCONTROL_SCREENSHOT_LOOK_MS");
        for (const std::string& setting : environment) {
            // putenv keeps the pointer it is given, so each setting needs a copy that is not
            // freed.
            putenv(strdup(setting.c_str()));
        }
        std::vector<char*> argv;
        for (std::string& text : texts) {
            argv.push_back(text.data());
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stream buffers copied
        // from the test process, and waitForExit reports the 127.
        _exit(127);
    }
    // Tells only that the fork worked: a program that could not be executed still gives true here.
    return pid_ > 0;
}

int QorcontrolProcess::waitForExit(int limitS) {
    const auto end = Clock::now() + std::chrono::seconds(limitS);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (Clock::now() > end) {
            return -1;  // the destructor kills it
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The child is collected and its number may be given to another process, so the destructor
    // must not signal it.
    pid_ = -1;
    // An end by a signal gives -1, the same as a timeout.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

unsigned long QorcontrolProcess::findWindow(int limitS) const {
    Display* display = testDisplay();
    const auto end = Clock::now() + std::chrono::seconds(limitS);
    Window window = 0;
    // The search comes before the clock, so even a limit of 0 looks once. The result is 0 when no
    // window turned up or no display could be opened.
    while (display && !(window = findProgramWindow(display, pid_)) && Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return window;
}

bool QorcontrolProcess::windowMapped(unsigned long window, int limitS) const {
    const auto end = Clock::now() + std::chrono::seconds(limitS);
    for (;;) {
        XWindowAttributes attributes{};
        // IsViewable asks that the window and all its ancestors be mapped. A failed query counts
        // as not yet mapped and is tried again until the limit.
        if (XGetWindowAttributes(testDisplay(), window, &attributes) && attributes.map_state == IsViewable) {
            return true;
        }
        if (Clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// Sends the message a window manager sends for its close button, so the program can handle or
// refuse it as it would an operator's close. With NoEventMask the event goes to the client that
// created the window.
void QorcontrolProcess::requestClose(unsigned long window) const {
    Display* display = testDisplay();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    // XSendEvent only queues the request, so without the flush it could stay in the buffer while
    // the test waits for the exit.
    XFlush(display);
}

}  // namespace qortest
