#include "tests/support/gui/private_x_server.h"

#include "tests/support/gui/main_loop.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {
namespace {

constexpr int kStartTimeoutMs = 10000;
constexpr int kProbeMs = 1000;

// Xvfb writes the number of the display it chose, then a newline, to the descriptor -displayfd names.
std::string readDisplayNumber(int fd) {
    std::string number;
    char c = 0;
    pollfd ready{fd, POLLIN, 0};
    while (poll(&ready, 1, kStartTimeoutMs) == 1 && ::read(fd, &c, 1) == 1 && c != '\n') {
        number += c;
    }
    return number;
}

// Starts the program so that it ends with this process, however this one ends.
pid_t spawn(const std::vector<std::string>& programArgs, char** environment) {
    std::vector<std::string> args = {"setpriv", "--pdeathsig", "TERM", "--"};
    args.insert(args.end(), programArgs.begin(), programArgs.end());
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    return posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environment) == 0 ? pid : -1;
}

// The environment with DISPLAY replaced.
std::vector<std::string> environmentFor(const std::string& display) {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable) {
        if (std::strncmp(*variable, "DISPLAY=", 8) != 0) {
            variables.emplace_back(*variable);
        }
    }
    variables.push_back("DISPLAY=" + display);
    return variables;
}

// Whether the window manager frames the window: it gives every window it frames its frame's size.
bool isFramed(GdkWindow* window) {
    GdkAtom type;
    gint format, length = 0;
    guchar* data = nullptr;
    const bool found = gdk_property_get(window, gdk_atom_intern_static_string("_NET_FRAME_EXTENTS"), GDK_NONE,
                                        0, 4, FALSE, &type, &format, &length, &data);
    g_free(data);
    return found;
}

// Whether openbox frames a new window within a second. It announces itself before it handles windows,
// and a window mapped in between stays unmanaged, so only a framed window shows that it is ready.
bool framesNewWindow(GdkDisplay* display) {
    GdkWindowAttr attributes{};
    attributes.window_type = GDK_WINDOW_TOPLEVEL;
    attributes.wclass = GDK_INPUT_OUTPUT;
    attributes.width = attributes.height = 10;
    GdkWindow* root = gdk_screen_get_root_window(gdk_display_get_default_screen(display));
    GdkWindow* probe = gdk_window_new(root, &attributes, 0);
    gdk_window_show(probe);
    const bool framed = pumpUntil([probe] { return isFramed(probe); }, kProbeMs);
    gdk_window_destroy(probe);
    return framed;
}

void stop(pid_t& pid) {
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
}

}  // namespace

PrivateXServer& PrivateXServer::instance(const std::string& screen) {
    static std::map<std::string, std::unique_ptr<PrivateXServer>> servers;
    std::unique_ptr<PrivateXServer>& server = servers[screen];
    if (!server) {
        server.reset(new PrivateXServer(screen));
    }
    return *server;
}

PrivateXServer::PrivateXServer(const std::string& screen) {
    ready_ = start(screen);
}

bool PrivateXServer::start(const std::string& screen) {
    int pipe[2];
    if (pipe2(pipe, 0) != 0) {
        return false;
    }
    fcntl(pipe[0], F_SETFD, FD_CLOEXEC);
    server_ = spawn({"Xvfb", "-displayfd", std::to_string(pipe[1]), "-screen", "0", screen + "x24",
                     "+extension", "GLX", "-nolisten", "tcp"},
                    environ);
    close(pipe[1]);
    const std::string number = server_ > 0 ? readDisplayNumber(pipe[0]) : "";
    close(pipe[0]);
    if (number.empty()) {
        return false;
    }
    const std::string name = ":" + number;
    std::vector<std::string> variables = environmentFor(name);
    std::vector<char*> environment;
    for (std::string& variable : variables) {
        environment.push_back(variable.data());
    }
    environment.push_back(nullptr);
    windowManager_ = spawn({"openbox", "--sm-disable"}, environment.data());
    display_ = gdk_display_open(name.c_str());
    if (windowManager_ <= 0 || !display_) {
        return false;
    }
    const gint64 deadline = g_get_monotonic_time() + gint64(kStartTimeoutMs) * 1000;
    while (!framesNewWindow(display_)) {
        if (g_get_monotonic_time() > deadline) {
            return false;
        }
    }
    return true;
}

PrivateXServer::~PrivateXServer() {
    stop(windowManager_);
    stop(server_);
}

}  // namespace testsupport
