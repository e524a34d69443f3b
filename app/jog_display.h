// The jog dialog's current position, highlighted axis, work origins and head tool.
#pragma once

// The axis letter the operator chose with the keyboard in the jog dialog; blank when none.
inline char g_jog_key_axis = ' ';

// Shows the position (at the tool point while TCP jog is on) in curr_x ... curr_c of jog_dialog, while
// it is shown, with the moving or chosen axis in red; withOrigins also refreshes the six work-origin
// rows. Keeps g_head_position current.
void updateJogCoordinates(bool withOrigins);
