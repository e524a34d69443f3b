// What the remote inspection commands hand the GTK thread and keep between commands: widget lookups,
// the synthetic pointer events for the work area, and the reply text of getFormValues.
#pragma once

#include <cstddef>
#include <string>

// Where a dialog, and a widget in it, were found.
enum class GuiLookup { kNoDialog, kNoWidget, kFound };

// A pointer event for the work area as a remote client makes it: a motion, a press or a release at
// x, y (the drawing area's pixels), with the mask of held_button (1, 2, or 0 for none) as its state.
struct RemotePointerEvent {
    enum class Kind { kMotion, kPress, kRelease };
    Kind kind = Kind::kMotion;
    double x = 0;
    double y = 0;
    int held_button = 1;
    int button = 1;
};

// The press memory of executeGUICallback: the last mode and the widget it was given to.
struct RemotePressMemory {
    int mode = -1;
    std::string dialog;  // "" the main window
    std::string widget;  // "" none
};

// The signal mode of a widget name with a "#" and digit suffix ("save#1" presses save): the mode,
// with the suffix taken off the name; -1 and the name unchanged without one.
int takeCallbackMode(std::string& widget);
// The signal executeGUICallback emits for a mode.
const char* callbackSignal(int mode);

// The getFormValues reply, kept within one reply line of length limit (CR LF excluded): a quoted text
// that would pass it is cut with its closing quote kept, a number is left out, and nothing is added
// after that.
class FormValuesReply {
  public:
    explicit FormValuesReply(size_t limit) : limit_(limit) {}
    void add(const std::string& value);
    // The whole reply, its CR LF included.
    std::string close() const;

  private:
    size_t limit_;
    std::string text_ = "OK: [";
    bool full_ = false;
};
