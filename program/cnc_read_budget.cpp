// The read's budget and its failure: the counts are checked where they grow (lines in the reader,
// points in the point buffer, actions where they are kept), and the first failure ends the read.
#include "platform/program_log.h"
#include "program/cnc_program.h"

#include <cmath>
#include <cstdio>

CncReadBudget g_cnc_read_budget;

namespace {

bool infiniteAxis(const PathPoint& p) {
    return std::isinf(p.x) || std::isinf(p.y) || std::isinf(p.z) || std::isinf(p.a) || std::isinf(p.b) ||
           std::isinf(p.c);
}

}  // namespace

void CncProgram::failRead(const char* reason) {
    if (readFailed()) {
        return;
    }
    read_error = std::string(reason) + " at line " + std::to_string(line_number);
    fprintf(g_log_file, "Error: %s of '%s'.\n", read_error.c_str(), path);
}

bool CncProgram::withinBudget(int64_t count, int64_t limit, const char* what) {
    if (count <= limit) {
        return true;
    }
    char reason[128];
    snprintf(reason, sizeof reason, "the program is too large (more than %lld %s)",
             static_cast<long long>(limit), what);
    failRead(reason);
    return false;
}

// NaN stands for an unset axis inside the reader, so a word that gives no finite number is refused
// at once: neither NaN nor an infinity may reach the run.
bool CncProgram::finiteWords(const char* letters, double scale) {
    for (; *letters; ++letters) {
        if (block.has(*letters) && !std::isfinite(block[*letters] * scale)) {
            failRead(kCoordinateNotFinite);
            return false;
        }
    }
    return true;
}

bool CncProgram::appendPoint(const PathPoint& p) {
    if (point_buffer.count >= point_buffer.capacity() || readFailed()) {
        return false;
    }
    if (infiniteAxis(p)) {
        failRead(kCoordinateNotFinite);
        return false;
    }
    const CncReadBudget& budget = g_cnc_read_budget;
    if (!withinBudget(++usage.computed_points, budget.computed_points, "path points computed") ||
        !withinBudget(usage.held_points + point_buffer.count + 1, budget.held_points, "path points")) {
        return false;
    }
    point_buffer.points[size_t(point_buffer.count++)] = p;
    return true;
}

void CncProgram::keepAction(std::unique_ptr<CtrlAction> action) {
    actions.push_back(std::move(action));
    withinBudget(int64_t(actions.size()), g_cnc_read_budget.actions, "actions");
}
