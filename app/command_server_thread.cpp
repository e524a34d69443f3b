#include "app/command_server_thread.h"

#include "app/gtk_gui_port.h"
#include "app/message_window.h"
#include "app/thread_launcher.h"
#include "remote/ctrl_server.h"

#include <glib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

std::atomic<bool> g_http_server_running{false};

namespace {

// Set by the starter before the thread exists and cleared by the thread as its last step, so the
// shut-down knows whether a server may still appear or still be deleted.
std::atomic<int> g_server_threads_alive{0};

// Held while the server is published or taken back, and by the stopper while it sets the stop flag, so
// the stopper never reaches a server its thread is deleting.
std::mutex g_server_publish_mutex;

constexpr int kHighestServerPort = 65535;
constexpr auto kServerStopPoll = std::chrono::milliseconds(10);

// On the GTK thread: the operator learns at start that no remote client will be served.
gboolean showServerNotListening(gpointer port) {
    char text[128];
    std::snprintf(
        text, sizeof text,
        "The command server cannot listen on port %d (see the log): remote commands are not served.",
        GPOINTER_TO_INT(port));
    showMessage(text, false, false, false);
    return FALSE;
}

void serveCommands() {
    auto server = std::make_unique<CtrlServer>(commandServerPort());
    if (server->stopRequested()) {
        addIdleFromAnyThread(G_PRIORITY_DEFAULT_IDLE, showServerNotListening,
                             GINT_TO_POINTER(commandServerPort()), nullptr);
    } else {
        {
            std::lock_guard<std::mutex> lock(g_server_publish_mutex);
            g_command_server = server.get();
        }
        server->run();
    }
    std::lock_guard<std::mutex> lock(g_server_publish_mutex);
    g_command_server = nullptr;
}

}  // namespace

int commandServerPort() {
    const char* text = getenv("QORCONTROL_SERVER_PORT");
    char* end = nullptr;
    const long port = text ? strtol(text, &end, 10) : 0;
    const bool valid = text && end != text && *end == '\0' && port >= 1 && port <= kHighestServerPort;
    return valid ? int(port) : CtrlServer::kDefaultPort;
}

void* commandServerThread(void* argument) {
    if (argument) {
        g_http_server_running = false;
    } else {
        serveCommands();
    }
    --g_server_threads_alive;
    return nullptr;
}

bool startCommandServerThread(bool http) {
    static int httpMark = 1;
    if (http) {
        g_http_server_running = true;
    }
    ++g_server_threads_alive;
    if (!startThread(commandServerThread, http ? &httpMark : nullptr, true)) {
        --g_server_threads_alive;
        return false;
    }
    return true;
}

bool stopCommandServer(int waitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(g_server_publish_mutex);
            if (CtrlServer* server = g_command_server.load()) {
                server->requestStop();
            }
        }
        if (g_server_threads_alive == 0 && !g_command_server.load()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kServerStopPoll);
    }
}
