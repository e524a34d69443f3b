#pragma once

#include <functional>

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
// first. Released, a work guard performs the emergency stop asked meanwhile that its work left due, on
// the thread that worked.
class ControllerUse {
  public:
    explicit ControllerUse(ControllerHold hold = ControllerHold::kBrief);
    ~ControllerUse();
    ControllerUse(const ControllerUse&) = delete;
    ControllerUse& operator=(const ControllerUse&) = delete;

    QorControl* get() const { return controller_; }
    // A work guard handed to another thread (a worker that owns it from then on): that thread now
    // holds it and is the one that may move the machine.
    void holdOnThisThread() const;
    QorControl* operator->() const { return controller_; }
    explicit operator bool() const { return controller_ != nullptr; }

  private:
    QorControl* controller_ = nullptr;
    ControllerHold hold_;
};

// Machine work done on the calling thread itself: under the work guard and the running mark, taken
// only when no one holds either, so no other work and no remote command that moves or switches the
// machine runs beside it. False, nothing run, when one of them is held elsewhere.
bool workHere(const std::function<void(QorControl& controller)>& work);

// Called on the GTK thread: publishes no controller, waits until no guard is held, deletes the old
// controller and publishes next (which may be null).
void replaceController(QorControl* next);
// Called on the GTK thread: takes the controller away and deletes it as replaceController(nullptr)
// does, unless a work guard holds it; then nothing changes and false. Decided under the guards' lock,
// so work that starts meanwhile waits for the next controller instead of holding up the window.
bool withdrawIdleController();
// The rule that only the holder of the work guard moves the machine, checked where every moving
// step or tick reaches the driver (QorControl::movingDriver): for the controller the guards hand
// out (g_controller), a thread that does not hold the work guard ends the process, naming itself
// and printing its calls. Controllers never published (a test's own) are not checked. The test
// builds alone check (QOR_CHECK_WORK_HOLD).
#ifdef QOR_CHECK_WORK_HOLD
void requireWorkHold(const QorControl& controller);
// The work guards that gave none so far, counted in the test builds alone: a test holding the machine
// lets it go once another thread has asked for it and been refused, not at a moment it guesses.
unsigned workGuardsRefused();
#else
inline void requireWorkHold(const QorControl&) {}
#endif
// Counts the replacements, so a display can tell a rebuilt controller from the one it showed, even
// where the new one took the old one's address.
unsigned controllerGeneration();
