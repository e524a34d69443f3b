// The vocabulary of the text command protocol: every command a logged-in client may send, its
// handler, its line of the help output and whether it is refused while the controller runs (unless
// the client holds the lock). USER and the closing words are handled before the table.
#pragma once

#include "remote/ctrl_server.h"

struct CtrlCommand {
    const char* name;  // matched without regard to case
    void (CtrlServer::*handler)(CtrlConnection& connection);
    const char* help;
    bool busy_check;
};

// 99 rows, then a row whose fields are all empty.
extern const CtrlCommand g_ctrl_commands[];
