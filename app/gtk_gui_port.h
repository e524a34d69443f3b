// The GUI's side of GuiPort (remote/gui_port.h): work the command server's thread hands over runs in
// an idle callback of the GTK main loop.
#pragma once

// Makes the GTK port g_gui_port. Called once on the GTK thread at start, before the command server
// starts; the calling thread is taken as the GTK thread.
void installGtkGuiPort();
