// What the bus-drive jog and its handwheel share: a position as the six main axes' values, kept
// within the limits, the operator's correction of each tick and the PLC's check of each position.
#pragma once

#include "control/controller_feed.h"

namespace busjog {

constexpr int kJogAxes = 6;  // X, Y, Z, A, B, C
extern double PathPoint::*const kAxisFields[kJogAxes];

// X..C and F zero: the increment that stands still.
PathPoint standstill();
// The six axes' positions from their step counters.
PathPoint axisPositions(const QorControlFeed& c);
double clampAxis(const QorControlFeed& c, int axis, double value);
// The increment from previous to position at speed, corrected when a correction is installed. A
// correction that takes the position outside an axis's limits cancels the tick: the position goes
// back to previous and the increment stands still.
PathPoint correctedIncrement(const QorControlFeed& c, const PathPoint& previous, PathPoint& position,
                             double speed);
// Offers the position to the PLC's trajectory check; a refusal stops the jog.
void offerToPlc(QorControlFeed& c, const PathPoint& position);

// Follows the PLC's handwheel on the axis letter until the operator ends the jog or the PLC takes its
// request back; returns early on a stop or a driver fault.
void handwheelJog(QorControlFeed& c, char letter);

}  // namespace busjog
