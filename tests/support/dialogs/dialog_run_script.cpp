/*
 * Plays the steps from a GLib timeout, which the modal dialog's own main loop dispatches while the
 * code under test is blocked in it.
 */
#include "tests/support/dialogs/dialog_run_script.h"

#include <gtest/gtest.h>

#include <utility>

namespace testsupport {
namespace {

constexpr guint kScriptTickMs = 10;
constexpr int kScriptRoundsBound = 1000;  // 10 s

bool holdsInput(GtkWidget* dialog) {
    GtkWidget* grab = gtk_grab_get_current();
    // A modal window opened on top takes the grab, so its toplevel differs and the script waits.
    return dialog && GTK_WIDGET_MAPPED(dialog) && grab && gtk_widget_get_toplevel(grab) == dialog;
}

}  // namespace

DialogRunScript::DialogRunScript(GtkWidget* const& dialog, std::vector<DialogStep> steps)
    : dialog_(dialog), steps_(std::move(steps)), source_(g_timeout_add(kScriptTickMs, tick, this)) {}

DialogRunScript::~DialogRunScript() {
    g_source_remove(source_);
}

gboolean DialogRunScript::tick(gpointer self) {
    auto* script = static_cast<DialogRunScript*>(self);
    GtkWidget* dialog = script->dialog_;
    if (!holdsInput(dialog)) {
        return TRUE;
    }
    if (script->next_ < script->steps_.size() && script->rounds_ < kScriptRoundsBound) {
        script->steps_[script->next_++](dialog);
        script->rounds_ = 0;
    } else if (++script->rounds_ == kScriptRoundsBound) {
        ADD_FAILURE() << "the dialog still runs after " << script->next_ << " steps";
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    }
    return TRUE;
}

}  // namespace testsupport
