// Shared working areas, the head's side: waiting for the area a job needs, and making room for the
// other heads. Two heads share one table; before a head cuts, the master grants it a rectangle no
// other head enters (see shared_area_client.h).
#pragma once

class Job;
class QorControl;

// Asks for the area the job's lines left to cut need, once a second, until some of them lie within
// the grant (their in_own_area marks say which). A head that waits stops its spindle, shows why, and
// makes room; after waiting it confirms the grant where it stood and starts the spindle again. true
// when the head may cut, or when nothing is left (the job is then done); false, with the reason in
// the status text, when the master refuses or a stop came. The caller has checked that the table is
// shared and the controller does not simulate.
bool waitForSharedWorkingArea(Job& job, QorControl& controller);
// Backs the head off towards its home side in X, at the home height, claiming the way first
// and only the head afterwards; false when the way was refused or a stop came.
bool moveClearOfOtherAreas(QorControl& controller);
// The master's home lies on the low-X side of the table.
bool isHomeSideLow();
