// The operator's commands as GTK actions: one table, one row for each command of the menus and the
// toolbars, named after the handler that carries it out, with its kind, label, accelerator, tooltip and
// the user data its handler receives. Menu items and toolbar buttons are made from these actions, so a
// command's texts, key and sensitivity live in one place.
//
// A row whose handler is not built yet has none, and its action stays insensitive; the issue that
// builds a handler binds it in its row (actions.cpp).
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

enum class ActionKind : unsigned char { Plain, Check, Radio };

struct ActionRow {
    // The handler's name; rows that share a handler add ':' and what tells them apart.
    const char* name;
    ActionKind kind;
    const char* radioGroup;   // radio rows of one group share it; "" for the other kinds
    const char* label;        // with mnemonic underscores
    const char* accelerator;  // as gtk_accelerator_parse reads it; "" for none
    const char* tooltip;
    int data;           // the handler's user data
    GCallback handler;  // none until built
};

// Every row: the menus' commands in menu order, then the toolbars' own.
const std::vector<ActionRow>& actionRows();

// The row of the action called name; none when there is no such row.
const ActionRow* findActionRow(const char* name);

// The names of the rows that have no handler yet, in table order.
std::vector<std::string> unboundActions();

// A new group of all actions (its name is "main_window"), each with its accelerator, if any, in
// accelGroup; the radio members of each group set active in turn, so the last of each group is on.
// Nothing is connected yet, and every action is insensitive until connectActions.
GtkActionGroup* makeActionGroup(GtkAccelGroup* accelGroup);

// Connects each action's "activate" to its row's handler with the row's user data and makes it
// sensitive; an action without a handler stays insensitive.
void connectActions(GtkActionGroup* group);

// What connectActions connects an action to: a closure, or none to leave it unbound. Tests install
// their own (ActionRecorder); none puts the handlers of the table back.
using ActionClosureMaker = GClosure* (*)(const ActionRow& row);
void installActionClosureMaker(ActionClosureMaker maker);
