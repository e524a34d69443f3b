// The manual controls dialog as the machine stands: its position, tool, head, tool state and speed.
#pragma once

struct PathPoint;

// Fills manual_controls_dialog, when built, from the controller's position, head tool, head and tool
// state and the speed the operator typed (within manual_speed and the tool's limit while it is on);
// the rows of axes the configuration lacks are hidden. Keeps g_head_position current.
void updateManualControls();

// Puts a position into the six target spin buttons of manual_controls_dialog while it is shown
// (lengths in display units, angles in degrees). A missing spin button ends the program with status 1.
void setManualMoveCoordinates(const PathPoint& position);
