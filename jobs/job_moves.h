// The moves and tool queries of job execution beside the cut paths themselves.
#pragma once

#include "persistence/point3d.h"

class QorControl;

// Moves the head by offset from where it stands (all other axes kept) as fast as the controller
// allows, so a cut piece drops clear; then waits QORCONTROL_DISCARD_DELAY ms when that is set.
void discardMove(QorControl* controller, const point3d& offset);

// The radius of the controller's current tool when that is a head tool (1 to 5), else 0.
double currentToolRadius(const QorControl& controller);
