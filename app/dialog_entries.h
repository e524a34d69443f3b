// Entries of the small operating dialogs that show controller state or preferences.
#pragma once

// offset_entry of manual_offset_dialog, while shown: the live Z adjustment, written only on a change.
void updateZOffsetEntry();
// adjustment_entry of radial_adjustment_dialog, when built: the radial adjustment.
void updateRadialAdjustmentEntry();
// program1_label ... program12_label of top_dialog, when built: the names of the top programs set.
// A missing label ends the program with status 1.
void updateTopProgramLabels();
