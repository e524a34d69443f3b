// The main window's status bar.
#pragma once

// The page of the current job the status bar last showed, counted from 1.
extern int g_shown_page;

// Replaces the status bar's message: with the page of a paged job, else the text, else the server the
// program is logged in to; composed messages are cut at 1023 characters. A main window without its
// status bar ends the program with status 1.
void setStatusText(const char* text);
