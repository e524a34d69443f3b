// The main window's six coordinate entries: the machine position, or the tool point, absolute or
// relative to the work origin while a job runs.
#pragma once

// relcoord_togglebutton is active: while a job runs, the coordinates are shown less its work origin.
inline bool g_show_relative_coords = false;

// Reads the controller's position into g_head_position and shows it in coord_x_entry ... coord_c_entry.
void updateMainCoordinates();
