// The main window's displays that belong to one job: the tool button of a pause and the running
// time. A run's end hides the button; another job clears both.
#pragma once

// Shows or hides disable_tool_button, where the main window has it.
void showDisableToolButton(bool shown);
// When the current job is another than at the last call: elapsed_time_entry emptied and the tool
// button hidden. Every refresh tick begins with it.
void followCurrentJob();
