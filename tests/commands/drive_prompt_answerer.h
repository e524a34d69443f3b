// The operator of the homing and drive tests: answers the home question (yes or no) and presses OK
// on a stop message, keeping what each said; info messages ("please wait") come and go by themselves
// and are left alone, however long a loaded machine shows them. A row may look at the machine as each
// stop message shows, before it is answered.
#pragma once

#include <gtk/gtk.h>

#include "app/widget_lookup.h"
#include "dialogs/dialog_registry.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class DrivePromptAnswerer {
  public:
    explicit DrivePromptAnswerer(bool yes, std::function<void()> atStop = nullptr)
        : yes_(yes), atStop_(std::move(atStop)), source_(g_timeout_add(10, tick, this)) {}
    ~DrivePromptAnswerer() { g_source_remove(source_); }
    DrivePromptAnswerer(const DrivePromptAnswerer&) = delete;
    DrivePromptAnswerer& operator=(const DrivePromptAnswerer&) = delete;

    // "question: TEXT" and "stop: TEXT", in order.
    const std::vector<std::string>& seen() const { return seen_; }

  private:
    static bool shown(GtkWidget* window) { return window && GTK_WIDGET_VISIBLE(window); }
    static std::string labelText(GtkWidget* window, const char* label) {
        return gtk_label_get_text(GTK_LABEL(lookup_widget(window, label)));
    }
    static gboolean tick(gpointer data) {
        auto* self = static_cast<DrivePromptAnswerer*>(data);
        if (shown(g_question_dialog)) {
            self->seen_.push_back("question: " + labelText(g_question_dialog, "question_label"));
            gtk_button_clicked(
                GTK_BUTTON(lookup_widget(g_question_dialog, self->yes_ ? "yes_button" : "no_button")));
        } else if (shown(g_message_dialog) &&
                   !GTK_WIDGET_VISIBLE(lookup_widget(g_message_dialog, "info_pixmap"))) {
            self->seen_.push_back("stop: " + labelText(g_message_dialog, "info_label"));
            if (self->atStop_) {
                self->atStop_();
            }
            gtk_button_clicked(GTK_BUTTON(lookup_widget(g_message_dialog, "message_ok_button")));
        }
        return TRUE;
    }
    bool yes_;
    std::function<void()> atStop_;
    std::vector<std::string> seen_;
    guint source_;
};

}  // namespace testsupport
