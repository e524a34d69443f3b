// The main window's title.
#pragma once

// Titles the main window "QorControl [machine name]"; without a machine name the title stays.
void updateWindowTitle();
