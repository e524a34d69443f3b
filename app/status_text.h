// The main window's status bar.
#pragma once

// Replaces the status bar's message; none clears it.
void setStatusText(const char* text);
