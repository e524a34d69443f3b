// Teach-in from the jog dialog's keyboard: letter keys record where the head stands, for CNC
// programs (a variables file), for a teach-in program (a growing file of moves), to go back there,
// and up to three recorded points to set a work origin at a circle's centre or to align the
// workpiece. Both files live in the current folder. GTK thread only, inside jog mode.
#pragma once

#include "persistence/point3d.h"

#include <gtk/gtk.h>

#include <limits>

// Rewritten by every P key: the position as CNC variables #200 (X) to #205 (C).
constexpr const char* kJogPositionFile = "jog_position.dat";
// The S key appends one move to it; the program never truncates it.
constexpr const char* kTeachingFile = "qorcontrol_teaching.cnc";

constexpr int kTaughtPointSlots = 3;
// The points taught with P: X and Y (mm, machine position) and in z the mark, 1 taught and 0 free.
// The taught ones lead; between two keys at most two are taught, as the third is used at once.
inline point3d g_taught_points[kTaughtPointSlots];
// The point P taught last (z the mark 1): where G goes back to. X is the largest double until the first
// point is taught; jog mode never clears it.
inline point3d g_last_taught_point{std::numeric_limits<double>::max(), 0, 0};

// The leading taught points.
int taughtPointCount();
// Frees the three points.
void clearTaughtPoints();

// P, S, G, L and R in either case.
bool isTeachKey(guint keyval);
// Whether the jog keys' common handling still runs after a teach key's work.
enum class TeachKeyEnd { GoOn, Handled };
// The release of a teach key (state: the event's modifiers): its work, as far as its checks let it go.
TeachKeyEnd teachKeyReleased(guint keyval, guint state);

// The circle through the three taught points: its centre, after the operator agreed, becomes the X
// and Y of the default work origin (not saved here). The points are freed whatever happens.
void threePointCenter();
