// The prompts through which commands ask the operator: a yes/no question, a value, the administrator
// password (the file chooser is in commands/file_prompt.h). Each shows its window, kept in the dialog
// engine's globals and built on first use, and runs a nested main loop until the window is hidden, so
// timers, idle callbacks and remote requests go on meanwhile. GTK thread only.
#pragma once

#include <gtk/gtk.h>

// The question window's answer: 1 yes, 0 no, 2 while it is open and when it closed without an answer.
extern int g_question_answer;

// The answer to text: 1 yes, 0 no, 2 closed (cancel, close, Escape). Nested questions share the window
// and the answer.
int askQuestion(const char* text);
// The text of the field after OK (the widget's, valid until the window is used again); none after
// cancel or close, and at once when a value prompt is already open. numeric: a spin button set to
// initial read as a number, else a text entry holding initial (none: empty).
const char* askValue(const char* label, const char* initial, bool numeric);
// A number: value gives the initial one and receives the answer (0 for text that is no number). False,
// value unchanged, after cancel or close, or when a value prompt is already open.
bool askDouble(const char* label, double* value);
// The administrator password, its window titled for a new or a confirmed password as asked: the
// entry's text after OK, none after cancel or close. The settings dialog, when it exists, is hidden
// meanwhile and shown again, maximised, afterwards.
const char* askPassword(bool newPassword, bool confirm);

// The yes_button's and no_button's handler: the answer by which of them was pressed.
void on_yes_button_clicked(GtkButton* button, gpointer data);
// The value_ok_button's handler.
void on_value_ok_button_clicked(GtkButton* button, gpointer data);
