// Confirms waiting messages: code under test that shows a message and waits for its OK button runs a
// nested main loop, from which this clicker presses the button.
#pragma once

#include <gtk/gtk.h>

namespace testsupport {

// While it lives, presses the "message_ok_button" registered on any shown toplevel whenever the main
// loop runs, one press a round.
class MessageClicker {
  public:
    MessageClicker();
    ~MessageClicker();
    MessageClicker(const MessageClicker&) = delete;
    MessageClicker& operator=(const MessageClicker&) = delete;

    int presses() const { return presses_; }

  private:
    static gboolean pressShownButton(gpointer clicker);

    guint source_;
    int presses_ = 0;
};

}  // namespace testsupport
