// The operator at a dialog that the code under test runs modally: a script of steps, one for each run
// of the dialog (a step ends its run with a button, a key or the window's close). A step waits until the
// dialog holds the input again, so file choosers and messages in between are the prompt robot's. A
// dialog still running 10 s after the last step is cancelled and the test fails, so a command under
// test never waits for ever.
#pragma once

#include <gtk/gtk.h>

#include <cstddef>
#include <functional>
#include <vector>

namespace testsupport {

using DialogStep = std::function<void(GtkWidget* dialog)>;

class DialogRunScript {
  public:
    // dialog: the global that holds the dialog, none until the command builds it.
    DialogRunScript(GtkWidget* const& dialog, std::vector<DialogStep> steps);
    ~DialogRunScript();
    DialogRunScript(const DialogRunScript&) = delete;
    DialogRunScript& operator=(const DialogRunScript&) = delete;

    // How many steps have run.
    std::size_t ran() const { return next_; }

  private:
    static gboolean tick(gpointer self);

    GtkWidget* const& dialog_;
    std::vector<DialogStep> steps_;
    std::size_t next_ = 0;
    int rounds_ = 0;
    guint source_;
};

}  // namespace testsupport
