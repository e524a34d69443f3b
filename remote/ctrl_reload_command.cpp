// reloadCtrlConfig: the preferences and the controller built again on the GTK thread.
#include "control/controller.h"
#include "control/controller_use.h"
#include "remote/ctrl_server.h"
#include "remote/gui_port.h"
#include "remote/remote_motion.h"
#include "remote/remote_request.h"

// A command waiting on its thread holds the controller, so the rebuild would wait for it to end.
void CtrlServer::reloadCtrlConfig(CtrlConnection& connection) {
    {
        const ControllerUse controller;
        if ((controller && controller->running) || g_remote_works_running > 0) {
            reply(connection, "ERROR: Controller is running");
            return;
        }
    }
    // Without a GUI (the stand-alone server) nothing could rebuild the controller.
    if (!g_gui_port) {
        notServed(connection);
        return;
    }
    // The reload tries again on each idle pass while a job that started meanwhile runs.
    GuiPort* const port = g_gui_port;
    port->postRetried([port] { return port->reloadPreferences(); });
    reply(connection, "OK");
}
