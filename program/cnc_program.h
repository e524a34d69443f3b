// CncProgram: a G-code program file read once into a list of actions, then run, drawn and queried
// many times. The record holds what the reader needs while it turns lines into actions (the modal
// state of the dialect, the numbered variables, the work offsets, the path being collected) and
// what the rest of the system needs afterwards: the actions, the run context, the extents, the
// preview and the values taken from the program's comments.
//
// Each record has its own token and line buffer, so two programs can be read at once on different
// threads; `stop_request` and `busy` are written by other threads.
#pragma once

#include "geometry/path_point.h"
#include "persistence/point3d.h"
#include "program/action_context.h"
#include "program/cnc_read_budget.h"
#include "program/cnc_variables.h"
#include "program/ctrl_action.h"
#include "program/preview_polyline.h"
#include "program/work_frame.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class checkpointAction;

// The checkpoint action a restarted run resumes from (none), and the ones saved around nested runs.
extern checkpointAction* g_restart_checkpoint;
extern std::vector<checkpointAction*> g_checkpoint_stack;

// The home position of the preferences, its angles in radians, F 10000, S 5000, N 0.
PathPoint homePathPoint();

// The point whose axes a program line leaves open: X and Y unset, and Z, A, B, C unset when the
// machine has them (the enable_* preferences), else 0; F 10000, S 5000.
PathPoint unsetPathPoint(int blockNumber);

// A token of a program line.
struct CncToken {
    enum Kind { kNone, kNumber, kWord, kSymbol };
    static constexpr int kTextSize = 30;  // characters kept of a word or symbol

    int kind = kNone;
    double number = 0;
    int precedence = 0;
    char text[kTextSize + 1] = "";  // a word in upper case, or the symbol
};

// The address words of the block being collected. The values last for the whole read: a letter a
// block does not give keeps its last value; only the flags start clear with each block.
struct CncBlock {
    static constexpr int kLetters = 26;
    static constexpr int kSlashParams = 10;

    bool given[kLetters] = {};
    double value[kLetters] = {};
    double slash[kSlashParams] = {};  // /0 to /9
    int slash_count = 0;

    bool has(char letter) const { return given[letter - 'A']; }
    double operator[](char letter) const { return value[letter - 'A']; }
    void clearFlags();
};

// The path being collected: `count` points at the front of `points`, whose size is the capacity.
struct PathPointBuffer {
    int count = 0;
    std::vector<PathPoint> points;

    int capacity() const { return int(points.size()); }
};

class CncProgram {
  public:
    static constexpr int kPathSize = 259;         // characters kept of the file name
    static constexpr int kVariableCount = 10001;  // #0 to #10000
    static constexpr int kMaterialNameSize = 255;
    static constexpr int kMaxMeasurePoints = 128;
    static constexpr int kWorkOffsets = 7;
    static constexpr int kCycleParams = 20;
    static constexpr int kPointBufferStart = 16384;
    // The most points a path collects (about 84 MB); a longer one goes on in the next path action.
    static constexpr int kPointBufferMost = 1 << 20;
    static constexpr int kLineSize = 1024;

    // Builds the record with the preset variables and the caller's (which stay the caller's), then
    // reads the file. start: where the machine stands, or none. `reading` still true afterwards
    // means the file could not be read: `read_error` then tells why, unless it could not be opened.
    CncProgram(const char* path, const CncVariableList* presets, bool nested, const PathPoint* start,
               bool no_feed_split);
    CncProgram(const CncProgram&) = delete;
    CncProgram& operator=(const CncProgram&) = delete;
    ~CncProgram();

    // Prepares a run from the beginning: actions reset, the context at the home point; a top-level
    // record also forgets the checkpoint, the restart block and TCP kinematics.
    void reset();
    // Reads the same file again, with new actions, variables and offsets, and rebuilds a preview
    // that existed. The rewrite runs under the busy mark, so a reader on another thread that takes
    // the mark (the preview's build, the command server's job readers) sees the old or the new read.
    void reload(const PathPoint* start);
    bool fileExists() const;
    // Runs the actions on the controller, resuming where a stopped run left off (the actions done,
    // the checkpoint, the block). true: the program ran to its end (or to an abort action); false:
    // it stopped, and the context and the done marks stay for the next run.
    bool run(QorControl* controller);
    // Moves the program on the table (the extents stay).
    void translate(const point3d& delta);
    // A preset applied at the next read: replaces the entry with that number or adds one.
    void setVariable(int number, double value);
    void dumpActions() const;

    // The tokenizer: the next token at the cursor, or none at the end of the line (or at "%", "@"
    // or a line feed). Comments are handled on the way: measuring points, the session id, the
    // material name and messages.
    CncToken* nextToken(char** cursor);
    // One operand at the cursor: a number, a variable, a signed operand, a function or a bracket.
    // false when it cannot be read; the cursor has then moved past what was read.
    bool evaluateExpression(char** cursor, double* value);
    // The rest of a bracketed expression after its "[", up to and including the matching "]".
    bool evaluateBracket(char** cursor, double* value);

    // The reader and the block translator (their own files).
    void readFile(const char* path, const PathPoint* start);
    // The meaning of the collected block; false only for a workplane axis of no length.
    bool translateBlock();
    // M201: reads the file again from block L while the condition holds, K passes in all (a forward
    // L skips to it once).
    void repeatBlocks(int label, bool condition, int passes);
    // Draws the actions on the work area's canvas, every path of the n-th only; nothing while a
    // preview build walks the actions.
    void draw(int every);
    // The preview list made again by a draw pass with drawing off, once no draw pass runs; answers
    // its number of records.
    int buildPreview();

    // The path being collected. flushPath ends it: extents, the owed tool compensation, reduction or
    // the approach marks, then one path action; it returns the number of points it found and does
    // nothing below two.
    int flushPath();
    // Appends a point; false when the buffer is full, the read's budget of points is spent or the
    // point lies at an infinite distance (the read then fails).
    bool appendPoint(const PathPoint& p);
    // Doubles the buffer up to kPointBufferMost; the new points are zero points. Without memory the
    // buffer stays.
    void growPointBuffer();
    bool pointBufferNearlyFull() const;
    // The arc of the current plane from the buffer's last point around centre by sweep (radians,
    // negative clockwise), then the end point.
    void appendArc(const point3d& centre, double sweep, const PathPoint& end);
    // The signed sweep of the arc in the current motion mode: G2 always clockwise, G3 always counter-
    // clockwise; 0 when start or end lies on the centre or is not a number in the plane.
    double arcSweep(point3d start, point3d centre, point3d end) const;
    // The centre of the arc of the given radius: positive takes the shorter arc, negative the longer.
    point3d arcCenter(point3d start, point3d end, double radius) const;
    // Drops the points a path can do without (tolerance: the filter precision, mm).
    static void reducePath(int* count, PathPoint* points, double tolerance);
    // X, Y, Z of the point, each unset one taken from the home position in the active work offset.
    point3d fillUnsetXYZ(const PathPoint& p) const;
    static PathPoint applyAxisCalibration(const PathPoint& p);

    // The builders: each appends its action with the current block number and keeps `curr` and the
    // buffer where the action leaves the machine. An action that changes nothing here is built with
    // addAction (or addBranch, for one whose label the reader resolves).
    template <class Action, class... Args>
    Action* addAction(Args&&... args) {
        auto action = std::make_unique<Action>(curr.n, std::forward<Args>(args)...);
        Action* added = action.get();
        keepAction(std::move(action));
        return added;
    }
    // Appends the action to the list, within the read's budget of actions.
    void keepAction(std::unique_ptr<CtrlAction> action);
    template <class Action, class... Args>
    Action* addBranch(Args&&... args) {
        Action* added = addAction<Action>(std::forward<Args>(args)...);
        branches.push_back(added);
        return added;
    }
    void addMoveTo(const PathPoint& p, double speed, bool skip_dh);
    void addProbe(const PathPoint& p, int appr_in, int finetune_in);
    // G92: the machine is told that it stands at p; G93 ends the shift.
    void addPositionOffset(const PathPoint& p);
    void addOffsetReset();
    void selectWorkOffset(int index);
    void addWorkPlane(const point3d& origin, const point3d& offset, const point3d& xAxis,
                      const point3d& yAxis, const point3d& zAxis);
    void addSelectTool(int t);
    // The text with "#X" to "#C", "#T" and "#1" to "#9999" replaced by their values.
    void addMessage(int type, const char* text);
    void addSpindleOn(bool cw);
    void addSpindleOff();
    void addAbort(bool force_emergency);
    void addMeasureTool(bool measure_radius);
    void addMoveHome(int axis_nr);
    // Labels of G200 to G204: a negative one counts back from the current block.
    void addJump(int label);
    void addConditionalJump(int label, int sensor, bool on_st, int analog);
    void addBusJump(int label, int bus_id, int sensor, bool on_st, int analog);
    void addLoop(int label, int n_repeats);
    void addSubroutineCall(int label);
    void addSubroutineReturn();
    void addExternalScript(int label, float arg1, float arg2, float arg3);
    // G205 P: subprogram P of the subprogram folder with the parameters I, J, K, L.
    void addNumberedSubprogram(int number, const double params[4]);
    // One hole of the active canned cycle.
    void addCycleHole();
    void addLoadProgram(bool start, int server_id, const char* filename);
    void addCheckpoint(bool enabled);
    void addSelectHead(int head_nr);
    void addKinematics(int mode, bool alt);
    // `curr` becomes the unset point of the current block, and so does the buffer's start.
    void forgetPosition();

    std::atomic<bool> stop_request{false};
    char path[kPathSize + 1] = "";
    char material_name[kMaterialNameSize + 1] = "";
    int program_number = 0;
    int session_id = -1;
    bool reading = false;
    bool nested;
    bool no_feed_split;
    int tool = 0;
    int motion_mode = 0;  // 0 rapid, 1 line, 2 and 3 arcs, 75 probe
    bool incremental = false;
    double unit_scale = 1.0;  // 25.4 for inches
    int plane = 0;            // 0 XY, 1 XZ, 2 YZ
    int comp_side = 0;        // -1 left, 0 off, 1 right
    double tool_length = 0;
    bool comp_changed = false;
    bool length_comp_off = false;
    bool auto_numbering = false;
    int cycle = 0;
    double cycle_r_level = 0;
    bool cycle_g99 = false;
    int cycle_holes = 0;
    double cycle_params[kCycleParams] = {};
    WorkFrame workplane;
    PathPointBuffer point_buffer;
    PathPoint curr;
    double vars[kVariableCount] = {};
    CncVariableList named_vars;
    ActionContext context;
    std::vector<std::unique_ptr<CtrlAction>> actions;
    std::vector<CtrlAction*> branches;  // not owned: entries of actions
    size_t file_actions = 0;  // the first actions, which the file's lines gave (the end's moves follow)
    int work_offset_index = 0;
    PathPoint base_offset;
    PathPoint work_offsets[kWorkOffsets];
    PathPoint g92_shift;
    double total_length = 0;
    std::atomic<double> progress{0};   // the run adds to it while the window and the command server read it
    bool saved_tool_per_path = false;  // the controller's mode, put back at the normal end
    point3d path_min, path_max;
    point3d tool_min, tool_max;
    double abc_min[3] = {};
    double abc_max[3] = {};
    double pending_ev[3] = {};
    std::vector<point3d> measure_points;
    int measure_on_finish = 1;
    int repeat_count = 0;
    int repeat_target = -1;
    PreviewList preview;
    std::atomic<bool> busy{false};
    // The busy mark held for a scope, waited for while a draw pass, a preview build or a reload holds it.
    class BusyHold {
      public:
        explicit BusyHold(CncProgram& program);
        ~BusyHold() { program_.busy = false; }
        BusyHold(const BusyHold&) = delete;
        BusyHold& operator=(const BusyHold&) = delete;

      private:
        CncProgram& program_;
    };
    // Came from the production server: its runs, and the subprograms it calls, start no outside
    // programs (see externalScriptAction).
    bool downloaded = false;

    // The reader's own token, line buffer and block.
    CncToken token;
    char line_buffer[kLineSize] = "";
    CncBlock block;
    int repeat_rereads = 0;  // re-reads of the file M201 asked for in this read
    int line_number = 0;     // of the file, from 1; a line longer than the buffer keeps its number
    CncReadUsage usage;
    // Why the last read failed: "the program is too large (...) at line 12"; empty when it did not.
    std::string read_error;
    bool readFailed() const { return !read_error.empty(); }
    // Ends the read at the current line with the reason (the first reason stays) and logs it.
    void failRead(const char* reason);

  private:
    void presetVariables(const CncVariableList* presets, const PathPoint* start);
    // The run's steps (their own files). startRun: false when the restart approach failed.
    bool startRun(QorControl* controller, const std::vector<CtrlAction*>& list);
    void restartFromCheckpoint(const std::vector<CtrlAction*>& list);
    void takeToolAndHead(QorControl* controller);
    bool approachRestartPoint(QorControl* controller, bool restarting);
    // The index the run goes on with after the action at index reached jump_target.
    size_t followJump(const std::vector<CtrlAction*>& list, size_t index);
    void endRun(QorControl* controller);
    // The checkpoint, the restart block, work offset, head and TCP kinematics of a top-level run.
    void forgetRestartState();
    // The start of a read: the state the lines are read from, and the file opened; none when it
    // cannot be opened (`reading` then stays true and `path` is empty).
    FILE* prepareRead(const char* path, const PathPoint* start);
    void handleComment(char* open);
    bool evaluateFunction(char** cursor, double* value);
    // The reader's steps.
    void readLines(FILE* f);
    // false when the line was passed over.
    bool readLine();
    bool skipsLine();
    void readWord(char letter, char** cursor);
    void assignVariable(char** cursor);
    void addProgramEnd();
    // false, with the read failed, when count is beyond the limit of what (for the message).
    bool withinBudget(int64_t count, int64_t limit, const char* what);
    // false, with the read failed, when any of the words is given and no finite number.
    bool finiteWords(const char* letters, double scale);
    // Each branch to the first action at or after its label; a branch without one is dropped.
    void resolveLabels();
    void settleExtents();
    // The translator's steps.
    enum class BlockGoes { kOn, kEnds, kFails };
    void translateM(int code);
    void addOutputOfVariable(int variable, bool on);
    BlockGoes translateFirstG(int code, bool* motion);
    bool translateSecondG(int code, const PathPoint& before);
    void applyCoordinates();
    void moveByMode(const PathPoint& before);
    void addArc(const PathPoint& before);
    // The program's own codes beyond the core dialect (their own files).
    void setUpCycle(int number);
    void takeCycleWords();
    void runCycleHole();
    void leaveCycle();
    void addVectorWorkplane();
    bool addRotatedWorkplane();
    void addDirectMove();
    void translateFlowG(int code);
    BlockGoes translateMachineG(int code);
    void widenExtents(const PathPoint& p);
    void addOwedToolComp(int N);
    void markApproachMoves(const PathPoint& first);
    void restartBuffer();
    void addSubprogram(const char* filename, const std::vector<double>& params);
    // Home value of the current plane's helix axis for an unset one.
    void fillUnsetHelix(point3d* p) const;
};

// target += sign x delta over X, Y, Z, A, B, C.
void addAxes(PathPoint& target, const PathPoint& delta, double sign = 1);
// A value cut to an int; false (out unchanged) when it is NaN or outside the int range. Used for
// variable numbers, MOD and the integer address words.
bool cutToInt(double value, int* out);
