/*
 * Hands work from other threads to the GTK port: one path posts it and returns, the other names
 * its connection in g_remote_request and blocks until the work has run or the server's stop ends
 * the wait.
 */
#include "remote/remote_request.h"

#include "remote/ctrl_server.h"
#include "remote/gui_port.h"

#include <utility>

std::atomic<CtrlConnection*> g_remote_request{nullptr};

bool remotePostAndWait(const CtrlServer& server, CtrlConnection& connection, std::function<void()> work) {
    if (!g_gui_port) {
        return false;
    }
    g_remote_request = &connection;
    auto request = [work = std::move(work)] {
        work();
        g_remote_request = nullptr;
    };
    if (g_gui_port->runAndWait(std::move(request), [&server] { return server.stopRequested(); })) {
        return true;
    }
    // The server stops: its connections go away, so nothing may find this one as the request.
    g_remote_request = nullptr;
    return false;
}

void CtrlServer::requestStop() {
    // Set before the wake-up, so that a woken waiter's stop test already finds it true.
    stop_ = true;
    if (g_gui_port) {
        g_gui_port->wakeWaiters();
    }
}

bool remotePost(std::function<void(GuiPort&)> work) {
    GuiPort* const port = g_gui_port;
    if (!port) {
        return false;
    }
    port->post([port, work = std::move(work)] { work(*port); });
    return true;
}
