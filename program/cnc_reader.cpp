// The program reader: the file line by line, each line cut into blocks of address words with their
// values and the variable assignments, each block handed to the translator; then the last path, the
// end-of-program moves, the labels and the extents.
//
// M201 repeats by reading the file again from the start, skipping to its label; a read asks for at
// most kMaxRereads such passes, so that loops that never complete (nested backward repeats share one
// pass counter; a repeat whose label is its own block arms itself again) still end.
#include "config/qorcontrol_prefs.h"
#include "geometry/angles.h"
#include "platform/program_log.h"
#include "program/cnc_program.h"
#include "program/machine_actions.h"
#include "program/program_lines.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kMaxRepeatPasses = 100000;
constexpr int kMaxRereads = 100000;

// Letters whose value is always a whole number: a value no int can hold fails its word.
bool takesInt(char letter) {
    return letter == 'G' || letter == 'M' || letter == 'N' || letter == 'T';
}

PathPoint pointAt(const point3d& xyz, double a, double b, double c) {
    PathPoint p;
    p.x = xyz.x;
    p.y = xyz.y;
    p.z = xyz.z;
    p.a = a * kRadiansPerDegree;
    p.b = b * kRadiansPerDegree;
    p.c = c * kRadiansPerDegree;
    return p;
}

}  // namespace

void CncBlock::clearFlags() {
    std::fill(std::begin(given), std::end(given), false);
    slash_count = 0;
}

void CncProgram::readFile(const char* file, const PathPoint* start) {
    read_error.clear();
    FILE* f = prepareRead(file, start);
    if (!f) {
        return;
    }
    block = CncBlock{};
    repeat_rereads = 0;
    line_number = 0;
    usage = CncReadUsage{};
    readLines(f);
    fclose(f);
    if (!readFailed() && point_buffer.count > 1) {
        flushPath();
    }
    file_actions = actions.size();
    if (!readFailed() && !nested) {
        addProgramEnd();
    }
    if (readFailed()) {
        // Nothing of a failed read runs; its memory goes at once.
        actions.clear();
        branches.clear();
        return;
    }
    reading = false;
    resolveLabels();
    settleExtents();
    reset();
}

void CncProgram::readLines(FILE* f) {
    ProgramLines lines(f);
    bool lineStarts = true;
    size_t length = 0;
    while (!readFailed() && (length = lines.next(line_buffer, kLineSize)) > 0) {
        line_number += lineStarts;
        lineStarts = line_buffer[length - 1] == '\n';
        usage.bytes += int64_t(length);
        if (!withinBudget(usage.bytes, g_cnc_read_budget.bytes, "bytes read")) {
            break;
        }
        // A line that was read, not passed over, and left a target armed the repetition.
        if (readLine() && repeat_target >= 0) {
            curr.n = 0;
            line_number = 0;
            lineStarts = true;
            lines.rewind();
        }
    }
}

bool CncProgram::readLine() {
    if (line_buffer[0] == '/') {
        return false;  // block delete
    }
    if (program_number == 0 && (line_buffer[0] == 'P' || line_buffer[0] == 'p')) {
        if (line_buffer[0] == 'P') {
            const long number = strtol(line_buffer + 1, nullptr, 10);
            program_number = int(std::min<long>(std::max<long>(number, INT_MIN), INT_MAX));
        }
        return false;
    }
    if (auto_numbering) {
        ++curr.n;
    }
    if (repeat_target >= 0 && skipsLine()) {
        return false;
    }
    block.clearFlags();
    char* cursor = line_buffer;
    for (CncToken* t = nextToken(&cursor); t && !readFailed(); t = nextToken(&cursor)) {
        if (t->kind == CncToken::kWord) {
            readWord(t->text[0], &cursor);
        } else if (t->kind == CncToken::kSymbol && strcmp(t->text, "#") == 0) {
            assignVariable(&cursor);
        } else if (t->kind == CncToken::kSymbol && strcmp(t->text, "/") == 0 &&
                   block.slash_count < CncBlock::kSlashParams) {
            double value = 0;
            if (evaluateExpression(&cursor, &value)) {
                block.slash[block.slash_count++] = value;
            }
        }
    }
    translateBlock();
    return true;
}

// While M201 skips towards its label, a line ends the skipping when it names a block at or after
// the label, or when the numbering has reached it.
bool CncProgram::skipsLine() {
    char* cursor = line_buffer;
    while (CncToken* t = nextToken(&cursor)) {
        double value = 0;
        if (t->kind == CncToken::kWord && t->text[0] == 'N' && evaluateExpression(&cursor, &value) &&
            value >= repeat_target) {
            repeat_target = -1;
            return false;
        }
    }
    if (curr.n < repeat_target) {
        return true;
    }
    repeat_target = -1;
    return false;
}

// A letter that comes again starts a new block: G90 G0 X10 is the blocks G90 and G0 X10.
void CncProgram::readWord(char letter, char** cursor) {
    if (letter < 'A' || letter > 'Z') {
        return;
    }
    const int i = letter - 'A';
    if (block.given[i]) {
        translateBlock();
        block.clearFlags();
    }
    double value = 0;
    int whole = 0;
    if (!evaluateExpression(cursor, &value) || (takesInt(letter) && !cutToInt(value, &whole))) {
        return;
    }
    block.given[i] = true;
    block.value[i] = value;
    if (letter == 'N') {
        curr.n = whole;
        auto_numbering = false;
    }
}

// "#n = operand": one operand, so #1 = 2 + 3 stores 2; the rest of the line is read on.
void CncProgram::assignVariable(char** cursor) {
    double number = 0;
    int n = 0;
    if (!evaluateExpression(cursor, &number) || !cutToInt(number, &n)) {
        return;
    }
    CncToken* equals = nextToken(cursor);
    if (!equals || equals->kind != CncToken::kSymbol || equals->text[0] != '=' || n < 0 ||
        n >= kVariableCount) {
        return;
    }
    double value = 0;
    if (evaluateExpression(cursor, &value)) {
        vars[n] = value;
    }
}

void CncProgram::repeatBlocks(int label, bool condition, int passes) {
    int limit = std::min(passes, kMaxRepeatPasses);
    if (label >= curr.n) {
        limit = 1;
        repeat_count = -1;
    }
    ++repeat_count;
    if (repeat_count >= limit || !condition) {
        repeat_count = 0;
        return;
    }
    if (repeat_rereads >= kMaxRereads) {
        if (repeat_rereads++ == kMaxRereads) {
            fprintf(g_log_file, "M201 at block %d stops repeating after %d re-reads of '%s'.\n", curr.n,
                    kMaxRereads, path);
        }
        repeat_count = 0;
        return;
    }
    ++repeat_rereads;
    repeat_target = label;
}

// Tool off, no tool, the identity workplane and work offset 0, Z up to home, then to the park or
// home point.
void CncProgram::addProgramEnd() {
    const std::shared_ptr<QorControlPrefs> prefsHeld = currentPrefs();
    const QorControlPrefs& prefs = *prefsHeld;
    addAction<toolAction>(0);
    addSelectTool(-1);
    if (!workplane.isIdentity()) {
        addWorkPlane({0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    }
    selectWorkOffset(0);
    if (!(curr.z == prefs.home_pos.z)) {
        curr.z = prefs.home_pos.z;
        addMoveTo(curr, 10000, false);
    }
    const PathPoint last =
        prefs.auto_park ? pointAt(prefs.park_pos, prefs.a_home_angle, prefs.b_home_angle, prefs.park_c_pos)
                        : pointAt(prefs.home_pos, prefs.a_home_angle, prefs.b_home_angle, prefs.c_home_angle);
    addMoveTo(last, 10000, false);
}

// Extents that no point widened are those of the home position.
void CncProgram::settleExtents() {
    const std::shared_ptr<QorControlPrefs> prefsHeld = currentPrefs();
    const QorControlPrefs& prefs = *prefsHeld;
    double* low[6] = {&path_min.x, &path_min.y, &path_min.z, &tool_min.x, &tool_min.y, &tool_min.z};
    double* high[6] = {&path_max.x, &path_max.y, &path_max.z, &tool_max.x, &tool_max.y, &tool_max.z};
    const double home[3] = {prefs.home_pos.x, prefs.home_pos.y, prefs.home_pos.z};
    for (int i = 0; i < 6; ++i) {
        if (*low[i] > *high[i]) {
            *low[i] = *high[i] = home[i % 3];
        }
    }
    const double homeAngles[3] = {prefs.a_home_angle, prefs.b_home_angle, prefs.c_home_angle};
    for (int i = 0; i < 3; ++i) {
        if (abc_min[i] > abc_max[i]) {
            abc_min[i] = abc_max[i] = homeAngles[i];
        }
    }
}
