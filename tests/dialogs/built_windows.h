// Windows built by their creators for a test: each under a handler recorder (every handler their rows
// name is recorded instead of run), with the program's pixmaps, destroyed when the test ends.
#pragma once

#include <gtk/gtk.h>

#include "tests/support/dialogs/handler_recorder.h"
#include "tests/support/gui/gui_session.h"

#include <cstddef>
#include <string>
#include <vector>

using WindowCreator = GtkWidget* (*)();

class BuiltWindowsTest : public testsupport::GuiTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    GtkWidget* build(WindowCreator create);
    // The widget registered under name on window's toplevel.
    static GtkWidget* named(GtkWidget* window, const char* name);
    // The handlers recorded from the first'th call on, by name, in order.
    std::vector<std::string> handlersSince(std::size_t first = 0) const;
    // Shows the window as its creator would and presses the key; false when either fails.
    bool showAndPress(GtkWidget* window, guint keyval, guint modifiers = 0);

    testsupport::HandlerRecorder recorder_;
    std::vector<GtkWidget*> built_;
};

// Each name is registered on window, as the name of the widget it stands for, found from the window
// and from inside the widget itself.
void expectRegisteredAsThemselves(GtkWidget* window, const std::vector<const char*>& names);

// How many entries for the key without modifiers the window's accelerator group holds; -1 when it has
// no group.
int acceleratorsFor(GtkWidget* window, guint keyval);
