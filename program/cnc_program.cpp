// The program record: construction with its preset variables, reset, reload, translation and the
// action dump.
#include "program/cnc_program.h"

#include "config/qorcontrol_prefs.h"
#include "config/toolbox_current.h"
#include "geometry/angles.h"
#include "program/cnc_variables.h"
#include "program/dump_text.h"
#include "program/flow_actions.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

// Builds a program in two stages: preset variables are gathered into a list that holds each number
// once, then the file is read into actions. Points kept in path records hold their rotary axes in
// radians, while the preset variables hold degrees, so values are converted whenever they cross
// between the two. Reset rewinds the existing actions and the run context, whereas reload discards
// the actions and reads the same path again. The restart checkpoint is global, so only a program
// that is not nested clears it.
checkpointAction* g_restart_checkpoint = nullptr;
std::vector<checkpointAction*> g_checkpoint_stack;

namespace {

// Variables that the presets fill.
constexpr int kStartPointVar = 2010;
constexpr int kToolLengthTableVar = 4000;  // plus a warehouse tool number (6 to 100)

}  // namespace

PathPoint homePathPoint() {
    // Holding the shared pointer keeps this preferences object alive for as long as the reference
    // below is used, even if another one becomes current meanwhile.
    const std::shared_ptr<QorControlPrefs> prefsHeld = currentPrefs();
    const QorControlPrefs& prefs = *prefsHeld;
    PathPoint p;
    p.x = prefs.home_pos.x;
    p.y = prefs.home_pos.y;
    p.z = prefs.home_pos.z;
    p.a = prefs.a_home_angle * kRadiansPerDegree;
    p.b = prefs.b_home_angle * kRadiansPerDegree;
    p.c = prefs.c_home_angle * kRadiansPerDegree;
    return p;
}

namespace {

// The warehouse, when the preferences use it.
std::shared_ptr<const ToolBoxTable> warehouse(const QorControlPrefs& prefs) {
    // Null also when no toolbox is loaded, so callers test the pointer and not the preference.
    return prefs.use_toolbox ? currentToolbox() : nullptr;
}

}  // namespace

// NAN marks an axis whose position is not yet known; an increment added to it stays NAN, and
// arcSweep returns 0 while an in-plane coordinate is NAN. A disabled axis gets 0 instead, so it
// counts as known from the start.
PathPoint unsetPathPoint(int blockNumber) {
    const std::shared_ptr<QorControlPrefs> prefsHeld = currentPrefs();
    const QorControlPrefs& prefs = *prefsHeld;
    PathPoint p;
    p.x = NAN;
    p.y = NAN;
    p.z = prefs.enable_mode_3d ? NAN : 0;
    p.a = prefs.enable_a_axis ? NAN : 0;
    p.b = prefs.enable_b_axis ? NAN : 0;
    p.c = prefs.enable_orient ? NAN : 0;
    p.n = blockNumber;
    return p;
}

CncProgram::CncProgram(const char* file, const CncVariableList* presets, bool nested, const PathPoint* start,
                       bool no_feed_split)
    : nested(nested), no_feed_split(no_feed_split) {
    point_buffer.points.assign(kPointBufferStart, PathPoint{});
    presetVariables(presets, start);
    readFile(file, start);
    // Reading may have grown the buffer. Assigning fewer points keeps the vector's memory, so
    // shrink_to_fit asks for its release, and the count returns to 0 because the remaining points
    // are blank.
    if (point_buffer.capacity() > kPointBufferStart) {
        point_buffer.points.assign(kPointBufferStart, PathPoint{});
        point_buffer.points.shrink_to_fit();
        point_buffer.count = 0;
    }
}

CncProgram::~CncProgram() = default;

// The machine's home, limits and tool values as variables, in this order, so that a later preset
// of the same number (the caller's last) wins.
void CncProgram::presetVariables(const CncVariableList* presets, const PathPoint* start) {
    const std::shared_ptr<QorControlPrefs> prefsHeld = currentPrefs();
    const QorControlPrefs& prefs = *prefsHeld;
    const double home[6] = {prefs.home_pos.x,   prefs.home_pos.y,   prefs.home_pos.z,
                            prefs.a_home_angle, prefs.b_home_angle, prefs.c_home_angle};
    for (int i = 0; i < 6; ++i) {
        setVariable(2000 + i, home[i]);
    }
    if (start) {
        // Rotary values go from radians back to degrees, as in the home variables: a start A of
        // pi/2 becomes 90 in #2013.
        const double at[6] = {start->x,
                              start->y,
                              start->z,
                              start->a / kRadiansPerDegree,
                              start->b / kRadiansPerDegree,
                              start->c / kRadiansPerDegree};
        for (int i = 0; i < 6; ++i) {
            setVariable(kStartPointVar + i, at[i]);
        }
    } else {
        for (int i = 0; i < 6; ++i) {
            setVariable(kStartPointVar + i, home[i]);
        }
    }
    // Six minimums, then six maximums, each in the order X, Y, Z, A, B, C: #2020 is the X minimum,
    // #2026 the X maximum and #2031 the C maximum. C has no preference here and takes a fixed full
    // turn either way.
    const double limits[12] = {
        prefs.limit_min.x, prefs.limit_min.y, prefs.limit_min.z, prefs.a_min_angle, prefs.b_min_angle, -360,
        prefs.limit_max.x, prefs.limit_max.y, prefs.limit_max.z, prefs.a_max_angle, prefs.b_max_angle, 360};
    for (int i = 0; i < 12; ++i) {
        setVariable(2020 + i, limits[i]);
    }
    setVariable(1003, -1);  // G75's fine-tune input
    setVariable(1002, 0);   // G75's approach input
    setVariable(1000, 0);   // the outputs of M7 and M8
    setVariable(1001, 0);
    const std::shared_ptr<const ToolBoxTable> table = warehouse(prefs);
    if (table && ToolBoxTable::isEntryIndex(table->tool_in_use)) {
        setVariable(kToolLengthVar, table->entries[table->tool_in_use].comp_h);
        setVariable(kToolRadiusVar, table->entries[table->tool_in_use].comp_r);
    } else {
        // Without a valid warehouse entry only the length is preset, from the last measured value;
        // the radius variable is not set here.
        setVariable(kToolLengthVar, prefs.tool_measuring_read_value);
    }
    if (table && std::getenv("QORCONTROL_EXPORT_TOOL_LENGTHS")) {
        for (int i = 0; i < ToolBoxTable::kEntries; ++i) {
            setVariable(kToolLengthTableVar + ToolBoxTable::kFirstToolNumber + i, table->entries[i].comp_h);
        }
    }
    if (presets) {
        for (const CncVariable& v : *presets) {
            setVariable(v.number, v.value);
        }
    }
}

// Replaces the value in place when the number is already listed, so a number never appears twice
// and keeps its first position.
void CncProgram::setVariable(int number, double value) {
    for (CncVariable& v : named_vars) {
        if (v.number == number) {
            v.value = value;
            return;
        }
    }
    named_vars.push_back({number, value});
}

void CncProgram::reset() {
    const std::shared_ptr<QorControlPrefs> prefsHeld = currentPrefs();
    const QorControlPrefs& prefs = *prefsHeld;
    for (auto& action : actions) {
        action->reset(true);
    }
    context.curr_pos = homePathPoint();
    context.selected_tool = 0;
    context.tool_active = false;
    context.spindle_on = false;
    context.tool_comp = false;
    context.offset = PathPoint{};
    context.offset.x = prefs.offset.x;
    context.offset.y = prefs.offset.y;
    context.offset.z = prefs.offset.z;
    context.clearOutputStates();
    forgetRestartState();
}

// A nested program runs on with the checkpoint, restart block and kinematics of its caller.
void CncProgram::forgetRestartState() {
    if (!nested) {
        g_restart_checkpoint = nullptr;
        context.block_nr = 0;
        context.coord_system = 0;
        context.head = 0;
        context.disableTcp();
    }
}

void CncProgram::reload(const PathPoint* start) {
    bool hadPreview = false;
    {
        // The hold covers only the clearing and reading; its scope closes before the preview is
        // rebuilt.
        const BusyHold hold(*this);
        hadPreview = !preview.empty();
        actions.clear();
        branches.clear();
        // A copy, so that the name passed to readFile does not point into the member of the
        // program being read again.
        const std::string file = path;
        readFile(file.c_str(), start);
    }
    if (hadPreview) {
        buildPreview();
    }
}

bool CncProgram::fileExists() const {
    FILE* f = fopen(path, "r");
    if (!f) {
        return false;
    }
    fclose(f);
    return true;
}

void CncProgram::translate(const point3d& delta) {
    // One flag, true at first, is passed to all the actions in program order.
    bool enabled = true;
    for (auto& action : actions) {
        action->translate(delta, enabled);
    }
}

void CncProgram::dumpActions() const {
    DumpText out(stdout);
    out << "\n\nNActions = " << int(actions.size()) << '\n';
    for (const auto& action : actions) {
        action->dump(out);
    }
    out << "\nEND.\n\n";
}
