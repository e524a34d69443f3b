/*
 * Hooks with fixed answers, plus a thread entry that ends at once.
 */
#include "app/thread_hooks.h"

#include "dialogs/dialog_registry.h"
#include "platform/program_log.h"

bool machineWorkHook(bool) {
    return true;
}

void jogLoopStartHook() {}

void jogLoopEndHook() {}

bool platformFlagHook() {
    return false;
}

void* opcUaServerThread(void*) {
    g_opcua_server_running.store(0, std::memory_order_release);
    return nullptr;
}

bool isJogDialogVisible() {
    // The null test must come first, since the macro dereferences the widget.
    return g_jog_dialog && GTK_WIDGET_VISIBLE(g_jog_dialog);
}
