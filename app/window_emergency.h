// The window's Emergency (F4, the toolbar's Emergency button) whatever window of the program is up.
// The main window's accelerators take only the keys its own window gets, and a modal window's grab
// (a "please wait" notice, the Jog, Top, table or warehouse dialogs) takes every key and click of
// the others: F4 and the button would go to a window that does not know them. One hook in front of
// GTK's event dispatch takes them first and activates the main window's Emergency action, so no
// dialog needs a copy of its own and every dialog keeps its keys, modality and texts.
#pragma once

// Installs the hook once; after gtk_init. The events it does not take go on to gtk_main_do_event.
void installWindowEmergency();
