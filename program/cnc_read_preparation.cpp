// The start of every read of a program file: presets into the variables, offsets and modal state
// from the preferences, the extents emptied, the file opened and the first point buffered.
#include "config/qorcontrol_prefs.h"
#include "program/cnc_program.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

PathPoint zeroPoint(const point3d& xyz) {
    PathPoint p;
    p.x = xyz.x;
    p.y = xyz.y;
    p.z = xyz.z;
    return p;
}

void stripTrailingBlanks(char* text) {
    size_t n = strlen(text);
    while (n > 0 && isspace(static_cast<unsigned char>(text[n - 1]))) {
        text[--n] = '\0';
    }
}

}  // namespace

// On failure the caller gets null with `reading` still true and `path` empty, though variables,
// offsets and extents have already been reset. On success the caller must close the file.
FILE* CncProgram::prepareRead(const char* file, const PathPoint* start) {
    const std::shared_ptr<QorControlPrefs> prefsHeld = currentPrefs();
    const QorControlPrefs& prefs = *prefsHeld;
    reading = true;
    total_length = 0;
    program_number = 0;
    std::fill(std::begin(vars), std::end(vars), 0.0);
    preview.clear();
    // The variables were just zeroed, so values assigned by an earlier read don't carry over. When
    // a number occurs twice, the later entry wins; one outside the range is skipped.
    for (const CncVariable& v : named_vars) {
        if (v.number >= 0 && v.number < kVariableCount) {
            vars[v.number] = v.value;
        }
    }
    for (int k = 0; k < kWorkOffsets; ++k) {
        work_offsets[k] = zeroPoint(prefs.cnc_coordsys[k]);
    }
    work_offset_index = 0;
    context.nested = nested;
    base_offset = PathPoint{};
    if (!nested) {
        context.coord_system = 0;
        context.head = 0;
        base_offset = zeroPoint(prefs.offset);
    }
    g92_shift = PathPoint{};

    tool_length = 0;
    plane = 0;
    comp_side = 0;
    comp_changed = false;
    length_comp_off = false;
    auto_numbering = true;
    cycle = 0;
    unit_scale = 1.0;
    cycle_r_level = start ? start->z : prefs.home_pos.z;
    cycle_g99 = false;
    cycle_holes = 0;
    repeat_count = 0;
    // Must be negative: from 0 up, `readLine` takes it as a label to skip towards.
    repeat_target = -1;
    std::fill(std::begin(pending_ev), std::end(pending_ev), 0.0);
    measure_points.clear();
    // Inverted, so that the first point replaces them.
    path_min = tool_min = prefs.limit_max;
    path_max = tool_max = prefs.limit_min;

    while (*file == ' ' || *file == '\t') {
        ++file;
    }
    snprintf(path, sizeof path, "%s", file);
    // The name is tried as given first, and without its trailing blanks only if that fails.
    FILE* f = fopen(path, "r");
    if (!f) {
        stripTrailingBlanks(path);
        f = fopen(path, "r");
    }
    if (!f) {
        path[0] = '\0';
        return nullptr;
    }

    tool = 0;
    motion_mode = 0;
    incremental = false;
    if (start) {
        curr = *start;
    } else {
        curr = unsetPathPoint(curr.n);
        // Only Z is filled in; other unset axes stay NaN. Home Z 100 with offset Z 20 gives 80.
        if (std::isnan(curr.z)) {
            curr.z = prefs.home_pos.z - prefs.offset.z;
        }
    }
    // These replace the values of a given start point too.
    curr.s = 0;
    curr.n = 0;
    curr.f = 10000;
    for (int i = 0; i < 3; ++i) {
        // `settleExtents` recognises an angle no point widened by minimum > maximum, and uses the
        // home angle instead.
        abc_min[i] = DBL_MAX;
        abc_max[i] = -DBL_MAX;
    }
    // The start point alone makes no path, because `flushPath` needs two points.
    point_buffer.count = 0;
    point_buffer.points[0] = curr;
    point_buffer.count = 1;
    return f;
}
