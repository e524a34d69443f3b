// GuiPort: the one way remote/ reaches the GUI, which it may not include. The GUI installs its port
// at start; until then, and in tests that install none, there is no port. Work handed over runs on
// the GTK thread; a caller must not hold a ControllerUse while it waits for that work, since the GTK
// thread may itself be waiting for the controller's guards to be released.
#pragma once

#include <functional>
#include <string>

class GuiPort {
  public:
    virtual ~GuiPort() = default;
    // Runs work on the GTK thread and returns once it has run.
    virtual void runAndWait(std::function<void()> work) = 0;
    // Hands work to the GTK thread and returns at once.
    virtual void post(std::function<void()> work) = 0;
    // Shows text in the program's message window, without waiting for the operator.
    virtual void showMessage(const std::string& text) = 0;
};

// The GUI's port, none until the GUI installs it.
extern GuiPort* g_gui_port;
