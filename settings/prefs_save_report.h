// Saving the preferences where the operator asked for it: a file that cannot be written is said on
// screen, with the system's reason, instead of passing as stored. GTK thread only.
#pragma once

class QorControlPrefs;

// QorControlPrefs::save (path null: the default file); on failure shows "Error: Cannot save preferences
// file '<file>': <reason>" with the stop icon, waits for OK and answers false.
bool savePrefsOrTell(QorControlPrefs& prefs, const char* path = nullptr);
