// Workpiece rotation: a workpiece lying askew on the table is cut true by turning the program's
// coordinates about Z instead of the part. The rotation is the workpiece frame through which the
// interpreter maps every program point; the last one applied is kept (and written to a file in the
// current folder) so that the next job can have it again. GTK thread only.
#pragma once

#include "persistence/point3d.h"
#include "program/work_frame.h"

#include <gtk/gtk.h>

// The last rotation applied; the identity until then, and again after a file that could not be read.
extern WorkFrame g_stored_workpiece_frame;
// Where the last rotation is written, in the current folder.
constexpr const char* kWorkpieceFrameFile = "qorcontrol_workpiece_tr.dat";

// Takes the rotation off the job, when one is applied, and tells the operator so.
void on_clear_workpiece_rotation_activate(GtkAction* action, gpointer data);
// Applies the last rotation again, from the file when none was applied since the start.
void on_repeat_workpiece_rotation_activate(GtkAction* action, gpointer data);
// Asks an angle and turns the job by it about the work origin of default_coordsys (data 0) or about
// the current position (data 1).
void on_workpiece_rotation_coordsys_activate(GtkAction* action, gpointer data);

// While the jog dialog was up as a command began, it steps aside for a question or message, which it
// would otherwise cover, and comes back above the other windows afterwards.
class JogDialogAside {
  public:
    explicit JogDialogAside(bool jogShown);
    ~JogDialogAside();
    JogDialogAside(const JogDialogAside&) = delete;
    JogDialogAside& operator=(const JogDialogAside&) = delete;

  private:
    bool jogShown_;
};

// Turns the job by the direction from first to second, taken as the nearest axis direction turned by
// at most 15 degrees, after the operator agreed; description names the centre in the question and the
// log. True when the rotation was applied.
bool applyWorkpieceRotation(const point3d& first, const point3d& second, const char* description);
