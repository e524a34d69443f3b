// The GTK side of the value binding: how one row is filled into, and read back from, its widget.
#pragma once

#include "app/ui_value.h"

// Installs fillGtkUIValue and readGtkUIValue as the table walk's handlers.
void installGtkUIValueHandlers();

// Sets the widget called row->name in window from the row's field (or working value), with the row's
// visibility and sensitivity; false when there is no such widget or its kind cannot show the row's kind
// (the visibility and sensitivity are set all the same).
bool fillGtkUIValue(GtkWidget* window, UIValue* row);

// readUIValues after committing the text typed into the rows' spin buttons, for a button that keypad
// Enter clicks before GTK commits it. Committing rounds a value to the digits shown, so the plain
// read stays the rule.
void readCommittedUIValues(GtkWidget* window, UIValue* rows, int count);

// Reads that widget into the row's working value and field, limited to min .. max; an inactive radio
// button leaves both alone and succeeds. False when there is no such widget or it has the wrong kind.
bool readGtkUIValue(GtkWidget* window, UIValue* row);
