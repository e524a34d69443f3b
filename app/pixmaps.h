// The icon files of the windows, found in a list of pixmap folders; main puts the program's own folder
// there at start.
#pragma once

#include <gtk/gtk.h>

// The folders searched, newest first; each entry is an owned copy (g_free).
extern GList* g_pixmap_directories;

// Puts a folder at the front of the list, so it is searched before those added earlier.
void add_pixmap_directory(const gchar* directory);

// The path of the first folder's file of that name, newly allocated (g_free), or none.
gchar* find_pixmap_file(const gchar* filename);

// A new image of that icon file. Without a name, or when no folder has the file, the image is empty
// (with the warning "Couldn't find pixmap file: %s" for a file not found), so a window is built all the
// same. widget is not used.
GtkWidget* create_pixmap(GtkWidget* widget, const gchar* filename);
