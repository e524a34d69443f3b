// An X server of the test's own with a window manager on it, for what only a window manager does
// (maximising, keeping above). GUI tests share one Xvfb; a window manager there would move, decorate
// and focus every other test's windows, so the peer gets a display nobody else uses.
#pragma once

#include <gdk/gdk.h>
#include <sys/types.h>

#include <string>

namespace testsupport {

// The shared display has no window manager; openbox on a server of the test's own moves, frames and
// focuses the windows as an operator's desktop does. Window tests run their rows on both.
enum class Screen { Bare, WindowManager };
constexpr Screen kScreens[] = {Screen::Bare, Screen::WindowManager};

inline const char* screenName(Screen screen) {
    return screen == Screen::Bare ? "no window manager" : "openbox";
}

class PrivateXServer {
  public:
    // The process's one server with openbox for each screen size ("WIDTHxHEIGHT"), started at the
    // first call for it. It lives until the process ends, since GTK 2 keeps using a display it has
    // closed; both programs end with the process.
    static PrivateXServer& instance(const std::string& screen = "1280x1024");

    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // The display once it is open and openbox manages it; none when either did not start.
    GdkDisplay* display() const { return ready_ ? display_ : nullptr; }

  private:
    explicit PrivateXServer(const std::string& screen);
    bool start(const std::string& screen);

    pid_t server_ = -1;
    pid_t windowManager_ = -1;
    GdkDisplay* display_ = nullptr;
    bool ready_ = false;
};

}  // namespace testsupport
