/*
 * Limits checked before an insert is expanded: a refusal only logs and returns false, so the
 * caller must do the skipping.
 */
#include "dxfblocks/block_expansion.h"

#include <algorithm>
#include <climits>

bool dxfMayExpand(const std::vector<std::string>& openBlocks, const std::string& name, FILE* log) {
    if (std::find(openBlocks.begin(), openBlocks.end(), name) != openBlocks.end()) {
        fprintf(log, "Warning: DXF block '%s' inserts itself, insert skipped !\n", name.c_str());
        return false;
    }
    if (openBlocks.size() >= kDxfMaxBlockNesting) {
        fprintf(log, "Warning: DXF blocks nested more than %zu deep, insert of '%s' skipped !\n",
                kDxfMaxBlockNesting, name.c_str());
        return false;
    }
    return true;
}

bool dxfCopiesAllowed(const std::string& name, int rows, int columns, FILE* log) {
    // Widened before multiplying: 100000 x 100000 would overflow int.
    if (static_cast<long long>(rows) * columns > kDxfMaxInsertCopies) {
        fprintf(log, "Warning: DXF insert of block '%s' asks for %d x %d copies, skipped !\n", name.c_str(),
                rows, columns);
        return false;
    }
    return true;
}

int dxfCopyCount(double value) {
    // NaN fails the first comparison, and the range is checked before the cast, which is undefined
    // beyond int; 2.9 gives 2.
    return value >= 1 && value <= double(INT_MAX) ? int(value) : 0;
}
