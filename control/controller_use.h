#pragma once

class QorControl;

// What a thread holds the controller for: a look or a short command, or machine work (a move, a wait,
// a job) that keeps it for as long as the work lasts.
enum class ControllerHold { kBrief, kWork };

// Threads other than the GTK thread use g_controller only while they hold a ControllerUse: the GTK
// thread may replace the controller at any time (a configuration reload, the exit), and the guard
// keeps the one it handed out alive until it is released. A guard gives the controller or none;
// none while there is no controller or while a replacement is under way. Never hold one while
// waiting for the GTK thread: the GTK thread may itself be waiting in replaceController.
//
// The machine does one piece of work at a time: a work guard gives none while another thread holds
// one, so a remote command's wait and the operator's job never run side by side, whichever asked
// first. Released, a work guard settles the emergency stop asked meanwhile on the thread that worked.
class ControllerUse {
  public:
    explicit ControllerUse(ControllerHold hold = ControllerHold::kBrief);
    ~ControllerUse();
    ControllerUse(const ControllerUse&) = delete;
    ControllerUse& operator=(const ControllerUse&) = delete;

    QorControl* get() const { return controller_; }
    QorControl* operator->() const { return controller_; }
    explicit operator bool() const { return controller_ != nullptr; }

  private:
    QorControl* controller_ = nullptr;
    ControllerHold hold_;
};

// Called on the GTK thread: publishes no controller, waits until no guard is held, deletes the old
// controller and publishes next (which may be null).
void replaceController(QorControl* next);
// Called on the GTK thread: takes the controller away and deletes it as replaceController(nullptr)
// does, unless a work guard holds it; then nothing changes and false. Decided under the guards' lock,
// so work that starts meanwhile waits for the next controller instead of holding up the window.
bool withdrawIdleController();
// Counts the replacements, so a display can tell a rebuilt controller from the one it showed, even
// where the new one took the old one's address.
unsigned controllerGeneration();
