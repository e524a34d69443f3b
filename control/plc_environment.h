// The seam through which the soft-PLC host reads what lies above the controller: the current job and
// its material, the command server's shared working areas, the tool-head kinematics and the GUI's
// dialogs, and the thread priorities the shell manages. The shell installs the real one; until then
// the base answers as a machine with no job, no server and no dialog open.
#pragma once

#include "geometry/path_point.h"
#include "persistence/point3d.h"

class PlcEnvironment {
  public:
    virtual ~PlcEnvironment() = default;

    // A job is loaded and has a program or an execution under way (the PLC then sees the block
    // number while the controller runs).
    virtual bool jobShowsBlockNumber() { return false; }
    // The tool tip for the machine position (X, Y, Z in mm, A, B, C in degrees) when a tool-head chain
    // is active and not suspended and the current job has a program; false keeps the last tip.
    virtual bool toolTip(const PathPoint& /*machine*/, point3d& /*tip*/) { return false; }
    // Inside the current job's material contours (or its box without contours); true without a job
    // or with an empty one.
    virtual bool pointInMaterial(double /*x*/, double /*y*/) { return true; }
    // Shared working area 0 or 1: its tool, and for a registered area its requested point (true).
    // False without a command server.
    virtual bool sharedArea(int /*area*/, int* /*tool*/, double* /*x*/, double* /*y*/) { return false; }
    // (x, y) lies in the job polyline of shared working area 0 or 1; false without a command server.
    virtual bool pointInSharedAreaJob(int /*area*/, double /*x*/, double /*y*/) { return false; }
    // The operator's Z-adjustment dialog exists and is shown; the jog dialog is shown.
    virtual bool manualOffsetDialogShown() { return false; }
    virtual bool jogDialogShown() { return false; }
    // Around each bus exchange of a fast cycle: time-critical priority, then normal again.
    virtual void raiseThreadPriority() {}
    virtual void setNormalThreadPriority() {}
};

// The installed environment (none: the base's answers); not owned, and it must outlive its
// installation.
void installPlcEnvironment(PlcEnvironment* environment);
PlcEnvironment& plcEnvironment();
