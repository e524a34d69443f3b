// The one message window through which the program tells the operator of errors and notices outside
// its dialogs.
#pragma once

#include <string>

// The last text shown with the remember flag and without waiting, as a copy of its own; the refresh
// timer shows it again while the status message is empty. Empty when none.
extern std::string g_remembered_message;
// An emergency stop's message is on screen; hiding the message window clears it.
extern bool g_emergency_message_shown;

// Shows text with the information icon (info) or the stop icon, near the main window and above the
// manual-controls and jog dialogs, which are hidden. With wait, returns once the operator pressed OK;
// with remember and without wait, remembers the text.
void showMessage(const char* text, bool info, bool wait, bool remember);
// Shows text with the information icon and the OK button, which Enter and Escape answer too, and
// returns without waiting for it: the operator reads it when he turns to it.
void showNotice(const char* text);
// Hides the message window and forgets the remembered text.
void hideMessage();
// The operator has closed the message last shown: its close box, its button or Escape. The program's
// own hiding (hideMessage) is no close; the next message shown clears it. GTK thread.
bool messageClosedByOperator();
// hideMessage, when the message window is shown with exactly this text; otherwise nothing.
void hideMessageShowing(const std::string& text);

// While one lives (GTK thread), messages asked to wait are shown with their OK button but do not
// wait for it: work done for a remote client answers the client, not whoever stands at the machine.
class MessagesWithoutWait {
  public:
    MessagesWithoutWait();
    ~MessagesWithoutWait();
    MessagesWithoutWait(const MessagesWithoutWait&) = delete;
    MessagesWithoutWait& operator=(const MessagesWithoutWait&) = delete;
};
