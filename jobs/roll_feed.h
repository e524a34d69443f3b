// The two ways Job::rollFeed advances roll-fed material, and the steps both share. feed: the length
// to advance along the roll direction (mm); nothing is dragged for zero or less. A manual feed leaves
// the material contours where they are.
#pragma once

class Job;
class QorControl;
class QorControlPrefs;

// The roll program, with the page data preset as its variables #3000 to #3030. False when it cannot
// be read or does not run to its end.
bool runRollProgram(Job& job, QorControl& controller, double feed, bool manual);
// The gripper dragged by the Z motor or by the head, at most roll_limit_page at a time. False on a
// stop; the gripper is off on every way out.
bool dragRoll(Job& job, QorControl& controller, double feed, bool manual);
// The material contours moved back by d along the roll: the material moved on under them.
void shiftContoursBack(Job& job, double d, const QorControlPrefs& prefs);
// With QORCONTROL_ROLL_HOME_C set, C is turned to its home angle and homed: some roll stations turn
// the head's C axis out of its reference.
void homeCAfterFeed(QorControl& controller, const QorControlPrefs& prefs);
// With QORCONTROL_ROLL_PAUSE set, the next motion waits for the operator to look at the material.
void pauseAfterFeed(QorControl& controller);
