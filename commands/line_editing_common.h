// What the line-editing commands (commands/line_editing.h) share: their guard, their number prompt,
// the work coordinate systems and the units of speeds. GTK thread only.
#pragma once

#include "persistence/point3d.h"

#include <memory>

class Job;
class QorControlPrefs;
struct Polyline;

// What a command needs before it may change anything.
enum class LineEditNeeds {
    kJob,                     // a job; without one the command does nothing, silently
    kSelection,               // a job and a selection, else "Selection is Empty."
    kControllerAndSelection,  // also a controller (it reads the head tools' settings)
};

// The current job when the command may go on. Refused first while the controller runs ("Controller is
// running !", also when a controller is needed and there is none), then as needs says; a refusal
// shows its stop message and gives none.
std::shared_ptr<Job> lineEditingJob(LineEditNeeds needs);

// The selected line at the selection's cursor (the first when the cursor is unset, where a walk
// starts); only with a selection.
Polyline& selectionCursorLine();

// Whether the controller is still idle, and no estimate runs the job, once a prompt or dialog is
// answered: their nested main loops run remote requests, which may have started a job meanwhile.
bool lineEditStillAllowed();
// Asks for a number with value as the initial one. False, value unchanged, after cancel or close, for
// an answer that is no finite number ("nan", "inf"), which no check of the commands would refuse, and
// when the controller started running meanwhile.
bool askLineValue(const char* label, double& value);

// A work offset as an index of cnc_coordsys: 0 (G53) for one outside 0..6.
int lineWorkOffset(int offset);
// The origin of work offset (outside 0..6: G53's), mm.
point3d lineWorkOrigin(const QorControlPrefs& prefs, int offset);
// Moves the line from its coordinate system to system to (0..6), so that it keeps its coordinates
// relative to its origin, and makes to its work offset.
void moveLineToWorkOffset(Polyline& line, int to, const QorControlPrefs& prefs);
// Every point of the line at height z; the box follows.
void setLineHeight(Polyline& line, double z);
// The Z of the line's first point, 0 without points.
double lineFirstZ(const Polyline& line);

// Speeds are held in mm/s and shown in m/min.
inline double speedInMetresPerMinute(double mmPerSecond) {
    return mmPerSecond * 60 / 1000;
}
inline double speedInMillimetresPerSecond(double metresPerMinute) {
    return metresPerMinute * 1000 / 60;
}

// The work area shows the edited lines.
void redrawEditedLines();
