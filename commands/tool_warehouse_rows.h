// The 95 tool rows of the warehouse dialog's table: made once after the dialog's builder, then filled
// from a warehouse table and read back into one. Row r (1 to 95) shows entry r - 1, tool number
// r + 5; its sixteen widgets are named after their column with r in place of "%d" and registered on
// the dialog. GTK thread only.
#pragma once

#include <gtk/gtk.h>

#include "config/toolbox_table.h"

struct QorControlPrefs;

// Makes, shows, attaches and registers the rows on dialog's tool_table; nothing without the table or
// the dialog's tooltips.
void buildToolboxRows(GtkWidget* dialog);
// Shows table in the rows: values in display units, columns the preferences switch off hidden with
// their headings, the machine's own fields (holder, rest position, scripts) sensitive only while
// adminUnlocked; the spindle heading named by intensity_label, the length columns' units.
void showToolboxTable(GtkWidget* dialog, const ToolBoxTable& table, const QorControlPrefs& prefs,
                      bool adminUnlocked);
// Reads row (1 to 95) back into its entry of table (texts cut to 64 characters, the active flag from
// the toggle). False when a widget of the row is missing.
bool takeToolboxRow(GtkWidget* dialog, ToolBoxTable& table, const QorControlPrefs& prefs, int row);
