// What the run loop and the flow-control actions share beyond the program record: the subroutine
// stack, the simulation's jump alternation, the checkpoint's saved context, the request to load the
// next program, and the inputs a conditional jump reads.
#pragma once

#include "geometry/path_point.h"
#include "program/action_context.h"

#include <mutex>
#include <optional>
#include <string>

class QorControl;
class subroutineAction;

constexpr int kSubroutineStackSize = 256;
// The calls waiting for their return; g_subroutine_level of them are in use.
extern subroutineAction* g_subroutine_stack[kSubroutineStackSize];
// Counts the conditional jumps of a simulated run: every second one is taken.
extern int g_sim_jump_toggle;
// The run context as it stood at g_restart_checkpoint.
extern ActionContext g_checkpoint_context;

// X, Y, Z, A, B and C equal one by one, two unset (NaN) values counting as equal.
bool samePosition6D(const PathPoint& a, const PathPoint& b);

// Digital inputs of the driver below 900, the controller's flags as 900 to 915; otherwise 0.
unsigned char readDigitalInput(QorControl* controller, int n);
// Analog inputs of the driver below 800, the controller's registers as 800 to 815 (cut to an int);
// otherwise 0.
int readNumericInput(QorControl* controller, int n);

// The next program the user interface is asked to load: a file, or with an empty name the
// production server's job server_id; start: run it once loaded.
struct ProgramLoadRequest {
    std::string filename;
    int server_id = -1;
    bool start = false;
};

// Written by the run's thread, taken by the GUI's timer. The request is held as a copy, so it
// outlives the program whose action asked for it.
class PendingProgramLoad {
  public:
    void set(const ProgramLoadRequest& request);
    // The pending request, which is cleared; none when there is none.
    std::optional<ProgramLoadRequest> take();
    bool pending() const;

  private:
    mutable std::mutex mutex_;
    std::optional<ProgramLoadRequest> request_;
};

extern PendingProgramLoad g_pending_program_load;

// Makes the interpreter the controller's script runner (tool scripts, warehouse tool routines).
void installCncScriptRunner();
