/*
 * Installs a closure maker whose closures append to the living recorder's list, which the plain
 * GTK callback reaches through a file-wide pointer.
 */
#include "tests/support/gui/action_recorder.h"

#include "app/actions.h"

namespace testsupport {
namespace {

std::vector<ActionCall>* g_recorded_actions = nullptr;

void recordActivation(GtkAction* action, gpointer data) {
    // An action connected while recording may be activated after the recorder is gone; it then
    // does nothing.
    if (g_recorded_actions) {
        g_recorded_actions->push_back({gtk_action_get_name(action), GPOINTER_TO_INT(data)});
    }
}

GClosure* recordingActionClosure(const ActionRow& row) {
    return g_cclosure_new(G_CALLBACK(recordActivation), GINT_TO_POINTER(row.data), nullptr);
}

}  // namespace

ActionRecorder::ActionRecorder() {
    // One recorder at a time: there is a single pointer, and the destructor clears it.
    g_recorded_actions = &calls_;
    installActionClosureMaker(recordingActionClosure);
}

ActionRecorder::~ActionRecorder() {
    installActionClosureMaker(nullptr);
    g_recorded_actions = nullptr;
}

std::vector<std::string> ActionRecorder::actions() const {
    std::vector<std::string> names;
    for (const ActionCall& call : calls_) {
        names.push_back(call.action);
    }
    return names;
}

}  // namespace testsupport
