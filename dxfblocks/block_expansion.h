// The limits every reader of the DXF filter's XML keeps when it expands block inserts, and their
// warnings: a block that inserts itself, or a chain of blocks nested deeper than the limit, would
// expand without end; an insert's rows times columns could ask for more copies than memory holds.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

// Inserts nest at most this deep; a block that inserts itself stops at once.
constexpr size_t kDxfMaxBlockNesting = 32;
// One insert makes at most this many copies (rows times columns).
constexpr long long kDxfMaxInsertCopies = 1000000;

// Whether the block name may be expanded inside the blocks openBlocks (outermost first); if not,
// a warning to log.
bool dxfMayExpand(const std::vector<std::string>& openBlocks, const std::string& name, FILE* log);
// Whether an insert of the block name may make rows times columns copies; if not, a warning to log.
bool dxfCopiesAllowed(const std::string& name, int rows, int columns, FILE* log);
// An insert's rows or columns as a count: no number, below 1 or beyond int give no copy (0).
int dxfCopyCount(double value);
