// The run context: the state a CNC program carries from line to line while it runs or is drawn
// (current point, work offset, workplane, tool compensation, the tool and spindle the program chose,
// where the run goes next, the outputs it set), and how a program point becomes a machine point.
//
// The workpiece frame and the tool-head chain of TCP kinematics are process-wide. The chain is read
// by the GUI and the PLC cycle while a run may switch it off, and the frame is read by a run and the
// view while the operator or the command server replaces it, so both are held by shared ownership and
// published atomically: a reader keeps the chain or frame it took for as long as it uses it.
#pragma once

#include "geometry/path_point.h"
#include "persistence/point3d.h"
#include "program/dh_chain.h"
#include "program/preview_polyline.h"
#include "program/work_frame.h"

#include <atomic>
#include <memory>
#include <vector>

class CtrlAction;
class QorControl;

// An output the program set, replayed when a run restarts. analog -1: a digital output.
struct OutputState {
    int output;
    bool state;
    int analog;
};

// The workpiece frame, none when not set. Read and replace it only through the functions below.
extern std::shared_ptr<const WorkFrame> g_workpiece_frame;
// The tool-head chain of TCP kinematics (none: TCP off) and the copy kept for a checkpoint restart.
// Read and replace them only through the functions below.
extern std::shared_ptr<DhChain> g_active_dh_chain;
extern std::shared_ptr<DhChain> g_saved_dh_chain;
extern std::atomic<bool> g_kinematics_suspended;

std::shared_ptr<const WorkFrame> workpieceFrame();
void setWorkpieceFrame(std::shared_ptr<const WorkFrame> frame);
std::shared_ptr<DhChain> activeDhChain();
void setActiveDhChain(std::shared_ptr<DhChain> chain);
std::shared_ptr<DhChain> savedDhChain();
// The saved chain becomes a copy of the active one (none when none).
void saveDhChain();
// The chain of TCP kinematics when it is in force (set and not suspended), else none.
std::shared_ptr<DhChain> tcpChain();

// The tool point of a chain at a machine point, its angles handed in degrees as C, B, A.
point3d toolPointAt(const DhChain& chain, const PathPoint& p, double toolLength);
// A machine point more than 0.1 mm outside the preferences' soft limits.
bool outsideSoftLimits(const PathPoint& p);

class ActionContext {
  public:
    ActionContext();
    ActionContext(const ActionContext&) = delete;
    ActionContext& operator=(const ActionContext&) = delete;

    // Every field but the jump (cleared) and the draw and return marks (kept); the output states
    // are rebuilt entry by entry.
    void copyFrom(const ActionContext& other);

    void rememberDigitalOutput(int output, bool state);
    void rememberAnalogOutput(int output, int value);
    void clearOutputStates() { output_states.clear(); }

    // The program point with its unset coordinates taken from the machine position.
    PathPoint completePoint(const PathPoint& p, const PathPoint& machine, bool useTcp) const;
    // The first point completed, each later one filling its unset axes from the point before it.
    void completePoints(int count, PathPoint* points, const PathPoint& machine, bool useTcp) const;
    point3d mapPoint3(const point3d& p, const PathPoint& machine, bool useTcp) const;
    // Program point to machine point: offset, tool length, workplane, workpiece frame and, unless
    // the controller interpolates splines, the tool point of TCP kinematics.
    PathPoint toMachine(const PathPoint& p, const QorControl& controller) const;
    // Switches TCP kinematics off: the chain is let go (readers keep theirs) and the length cleared.
    void disableTcp();

    bool nested = false;
    int selected_tool = 0;
    bool tool_active = false;
    bool spindle_on = false;
    bool spindle_cw = false;
    PathPoint curr_pos;
    PathPoint offset;
    WorkFrame workplane;
    double tool_radius = 0;  // signed: side x radius, mm
    double tool_length = 0;  // mm
    bool tool_comp = false;
    std::atomic<int> block_nr{0};  // the run sets it while the window and the command server read it
    CtrlAction* jump_target = nullptr;
    int jump_block = -1;
    std::vector<OutputState> output_states;
    double escape_vector[3] = {0, 0, 0};
    bool returning = false;
    int draw_count = 0;
    int draw_every = 1;
    double intensity = 0;
    int coord_system = 0;
    int head = 0;  // 2: the second head
    bool kinematics_switched = false;
    bool hold_mode = false;
    PreviewList* preview = nullptr;
    int dsn = -1;
    bool downloaded = false;  // the running program came from the production server
};
