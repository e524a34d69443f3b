// The auxiliary console's input buttons.
#pragma once

// Labels input1, input2, ... of the console dialog from the preferences' rows, up to the first button
// the dialog lacks, and shows only the enabled ones.
void updateConsoleInputLabels();
