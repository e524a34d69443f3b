// The file chooser through which commands ask for a file to open or save. It is built for each call
// and destroyed afterwards; the folder of the last chosen file is where the next one starts.
#pragma once

// The folder of the last file chosen in this run (UTF-8, at most 1023 characters); empty at start.
extern char g_last_folder[1024];

// Asks for a file matching pattern (one shell-style pattern, such as "*.qcp") in an open chooser (open)
// or a save chooser (which asks before an existing file is replaced), titled title, with initialName
// (UTF-8, may be none) preselected. The first chooser of a run starts in "C:\". The chosen path in the
// locale's character set, or in UTF-8 when it has no form there; valid until the next call. None
// after cancel or close. GTK thread only.
const char* askFileName(const char* title, const char* pattern, bool open, const char* initialName);
