// The actions that steer the run: jumps, loops, subroutines, scripts, subprograms, checkpoints,
// the end of a program, pauses and the loading of another program.
#pragma once

#include "program/ctrl_action.h"

#include <string>
#include <vector>

class jumpAction : public BranchAction {
  public:
    jumpAction(int N, int L_block_nr, int sensor, int analog, bool on_st, int bus_id)
        : BranchAction(N, L_block_nr), sensor(sensor), analog(analog), on_st(on_st), bus_id(bus_id) {}

    bool execute(QorControl* controller, ActionContext* context) override;
    void dump(DumpText& out) const override;

    int sensor;  // input, flag, analog input, register or bus address; -1 unconditional
    int analog;  // threshold of an analog test, -1 a digital test
    bool on_st;  // the state that jumps, or the sense of the analog comparison
    int bus_id;  // Modbus slave, -1 local
};

class loopAction : public BranchAction {
  public:
    loopAction(int N, int L_block_nr, int n_repeats) : BranchAction(N, L_block_nr), n_repeats(n_repeats) {}

    // A full reset also restarts the count; a jump back over the loop keeps it.
    void reset(bool full) override;
    bool execute(QorControl* controller, ActionContext* context) override;
    void dump(DumpText& out) const override;

    int n_repeats;
    int counter = 0;  // repetitions done
};

class subroutineAction : public BranchAction {
  public:
    // A return has no label: L_block_nr -1.
    subroutineAction(int N, int L_block_nr, bool call) : BranchAction(N, L_block_nr), call(call) {}

    bool execute(QorControl* controller, ActionContext* context) override;
    void dump(DumpText& out) const override;

    bool call;  // false: return
};

class externalScriptAction : public BranchAction {
  public:
    // L_block_nr > 0: the line taken when the script exits with code 1.
    externalScriptAction(int N, int L_block_nr, float arg1, float arg2, float arg3)
        : BranchAction(N, L_block_nr), arg1(arg1), arg2(arg2), arg3(arg3) {}

    // Whether a downloaded program may run the script (the build option QOR_ALLOW_DOWNLOADED_COMMANDS).
    static bool downloadedAllowed();

    bool execute(QorControl* controller, ActionContext* context) override;
    void dump(DumpText& out) const override;

    float arg1, arg2, arg3;
};

class subprogramAction : public CtrlAction {
  public:
    static constexpr int kNameSize = 512;  // characters kept of a file name

    // The name is cut to what the field holds.
    subprogramAction(int N, const char* filename, const std::vector<double>& params);

    bool execute(QorControl* controller, ActionContext* context) override;
    void draw(ActionContext* context) override;
    double progressLength() const override { return 25.0; }
    void dump(DumpText& out) const override;

    char filename[kNameSize + 1];
    int n_param;
    std::vector<double> params;
};

class checkpointAction : public CtrlAction {
  public:
    checkpointAction(int N, bool enabled, bool tcp_was_active)
        : CtrlAction(N), enabled(enabled), tcp_was_active(tcp_was_active) {}

    bool execute(QorControl* controller, ActionContext* context) override;
    void dump(DumpText& out) const override;

    bool enabled;  // false clears the checkpoint
    bool tcp_was_active;
};

class abortAction : public CtrlAction {
  public:
    abortAction(int N, bool subprogram, bool force_emergency)
        : CtrlAction(N), subprogram(subprogram), force_emergency(force_emergency) {}

    bool execute(QorControl* controller, ActionContext* context) override;
    bool isAbort() const override { return true; }
    void dump(DumpText& out) const override;

    bool subprogram;
    bool force_emergency;
};

class pauseAction : public CtrlAction {
  public:
    pauseAction(int N, bool p1) : CtrlAction(N), p1(p1) {}

    bool execute(QorControl* controller, ActionContext* context) override;
    void dump(DumpText& out) const override;

    bool p1;  // the block gave E1
};

class loadProgramAction : public CtrlAction {
  public:
    static constexpr int kNameSize = 512;  // characters kept of a file name

    loadProgramAction(int N, int server_id, bool start, const char* filename);

    bool execute(QorControl* controller, ActionContext* context) override;
    void dump(DumpText& out) const override;

    int server_id;
    bool start;
    char filename[kNameSize + 1];
};
