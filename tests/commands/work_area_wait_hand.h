// The hand at a command's wait for the table's work areas: once "Waiting for work area ready." is up,
// the operator closes it (the window manager's close request) or the program hides it; from the next
// round on the areas report ready, so a wait that goes on ends as the areas' own.
#pragma once

#include "app/message_window.h"
#include "app/widget_lookup.h"
#include "dialogs/dialog_registry.h"
#include "tests/support/dialogs/event_senders.h"
#include "tests/support/drivers/recording_driver.h"

#include <gtk/gtk.h>

#include <string>

namespace jobexec {

enum class NoticeGesture { OperatorCloses, ProgramHides };

class WorkAreaWaitHand {
  public:
    WorkAreaWaitHand(NoticeGesture gesture, testsupport::RecordingDriver& driver, unsigned readyInput)
        : gesture_(gesture),
          driver_(driver),
          readyInput_(readyInput),
          source_(g_timeout_add(kRoundMs, round, this)) {}
    ~WorkAreaWaitHand() { g_source_remove(source_); }
    WorkAreaWaitHand(const WorkAreaWaitHand&) = delete;
    WorkAreaWaitHand& operator=(const WorkAreaWaitHand&) = delete;

    bool acted() const { return acted_; }

  private:
    static constexpr guint kRoundMs = 5;

    static bool waitingNoticeShown() {
        return g_message_dialog && GTK_WIDGET_VISIBLE(g_message_dialog) &&
               gtk_label_get_text(GTK_LABEL(lookup_widget(g_message_dialog, "info_label"))) ==
                   std::string("Waiting for work area ready.");
    }
    static gboolean round(gpointer data) {
        static_cast<WorkAreaWaitHand*>(data)->play();
        return TRUE;
    }
    void play() {
        if (acted_) {
            driver_.setInput(readyInput_, true);
        } else if (waitingNoticeShown()) {
            acted_ = true;
            gesture_ == NoticeGesture::OperatorCloses ? testsupport::sendDelete(g_message_dialog)
                                                      : hideMessage();
        }
    }

    NoticeGesture gesture_;
    testsupport::RecordingDriver& driver_;
    unsigned readyInput_;
    bool acted_ = false;
    guint source_;
};

}  // namespace jobexec
