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
#include "program/cnc_variables.h"
#include "program/ctrl_action.h"
#include "program/preview_polyline.h"
#include "program/work_frame.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

class checkpointAction;

// The checkpoint action a restarted run resumes from (none), and the ones saved around nested runs.
extern checkpointAction* g_restart_checkpoint;
extern std::vector<checkpointAction*> g_checkpoint_stack;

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
    static constexpr int kLineSize = 1024;

    // Builds the record with the preset variables and the caller's (which stay the caller's), then
    // reads the file. start: where the machine stands, or none. `reading` still true afterwards
    // means the file could not be read.
    CncProgram(const char* path, const CncVariableList* presets, bool nested, const PathPoint* start,
               bool no_feed_split);
    CncProgram(const CncProgram&) = delete;
    CncProgram& operator=(const CncProgram&) = delete;
    ~CncProgram();

    // Prepares a run from the beginning: actions reset, the context at the home point; a top-level
    // record also forgets the checkpoint, the restart block and TCP kinematics.
    void reset();
    // Reads the same file again, with new actions, variables and offsets, and rebuilds a preview
    // that existed.
    void reload(const PathPoint* start);
    bool fileExists() const;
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

    // The reader and the builders (their own files).
    void readFile(const char* path, const PathPoint* start);
    void flushPath();
    void addMessage(int type, const char* text);
    void buildPreview();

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
    int work_offset_index = 0;
    PathPoint base_offset;
    PathPoint work_offsets[kWorkOffsets];
    PathPoint g92_shift;
    double total_length = 0;
    double progress = 0;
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

    // The reader's own token and line buffer.
    CncToken token;
    char line_buffer[kLineSize] = "";

  private:
    void presetVariables(const CncVariableList* presets, const PathPoint* start);
    // The start of a read: the state the lines are read from, and the file opened; none when it
    // cannot be opened (`reading` then stays true and `path` is empty).
    FILE* prepareRead(const char* path, const PathPoint* start);
    void handleComment(char* open);
    bool evaluateFunction(char** cursor, double* value);
};

// A value cut to an int; false (out unchanged) when it is NaN or outside the int range. Used for
// variable numbers, MOD and the integer address words.
bool cutToInt(double value, int* out);
