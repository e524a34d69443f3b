#pragma once

class QorControl;

// Threads other than the GTK thread use g_controller only while they hold a ControllerUse: the GTK
// thread may replace the controller at any time (a configuration reload, the exit), and the guard
// keeps the one it handed out alive until it is released. A guard gives the controller or none;
// none while there is no controller or while a replacement is under way. Never hold one while
// waiting for the GTK thread: the GTK thread may itself be waiting in replaceController.
class ControllerUse {
  public:
    ControllerUse();
    ~ControllerUse();
    ControllerUse(const ControllerUse&) = delete;
    ControllerUse& operator=(const ControllerUse&) = delete;

    QorControl* get() const { return controller_; }
    QorControl* operator->() const { return controller_; }
    explicit operator bool() const { return controller_ != nullptr; }

  private:
    QorControl* controller_ = nullptr;
};

// Called on the GTK thread: publishes no controller, waits until no guard is held, deletes the old
// controller and publishes next (which may be null).
void replaceController(QorControl* next);
// Counts the replacements, so a display can tell a rebuilt controller from the one it showed, even
// where the new one took the old one's address.
unsigned controllerGeneration();
