// Work a remote command hands to the GTK thread. A command whose reply depends on that work waits
// for it with g_remote_request naming its connection; the command server serves one command at a
// time, so at most one such request exists.
#pragma once

#include <atomic>
#include <functional>

class CtrlServer;
class GuiPort;
struct CtrlConnection;

// The connection whose command waits for GTK work, or none. Set by the command server's thread,
// cleared by the GTK thread once the work has run.
extern std::atomic<CtrlConnection*> g_remote_request;

// Runs work on the GTK thread for connection's command and returns true once it has run; false
// without a GUI port, or when the server is asked to stop first (the work still runs later).
bool remotePostAndWait(const CtrlServer& server, CtrlConnection& connection, std::function<void()> work);
// Hands work to the GTK thread and returns at once; false without a GUI port. The work is given the
// port it was posted to.
bool remotePost(std::function<void(GuiPort&)> work);
