// The configuration reloads on the GTK thread: the preferences with a new controller, and the tool
// warehouse. Both are idle callbacks: true while the controller runs (the reload is tried again on
// the next idle pass, so a job never loses its controller or its tools), false once done.
#pragma once

// Reads the preferences file again (its defaults when it cannot be read) and builds a new controller
// from it in place of the old one.
bool reloadPreferences();
// Reads the warehouse file again; an unreadable file keeps the current table. The new table carries
// the tool in use over, applies it to the controller and shows it in the warehouse dialog.
bool idleReloadToolbox();
