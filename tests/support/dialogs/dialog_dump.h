// A built window written out as text, one line per named widget, so a window's whole layout can be read
// and compared at a glance:
//   name <TAB> type <TAB> parent's name [<TAB> key=value]...
// with the keys title=, label=, caption=, tooltip=, item= (one per combo item), text=, range=, value=,
// step=, page=, digits=, active=, pack= (expand/fill/padding, "/end" when packed at the end), cell=
// (left,right,top,bottom), size=, hidden, insensitive; backslash, tab and newline in texts are escaped
// as \\, \t and \n.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

namespace testsupport {

std::string dumpDialog(GtkWidget* toplevel);

// Shows the toplevel as its creator would (hidden widgets stay hidden) and saves
// artifacts/layouts/<toplevel name>.dump and its picture (.png, as savePicture takes it); fails, saying
// why, when the window is not shown or either file is not as it should be.
testing::AssertionResult saveDialogLayout(GtkWidget* toplevel);

// Shows the toplevel as its creator would (gtk_widget_show, not show_all: what its builder left hidden
// stays hidden), waits until it is on the screen and painted; false when that does not happen.
bool showAsBuilt(GtkWidget* toplevel);

}  // namespace testsupport
