// The XY angle between two taught points, for the operator to paste.
#pragma once

struct point3d;

// From p0 to p1 at least 100 mm apart in XY: puts the angle (degrees) on the clipboard, logs it and
// shows it until OK, then brings the jog dialog back if it was shown. Closer points: nothing.
void copyVectorAngle(const point3d& p0, const point3d& p1);
