// kelvane's two bare modes: the strokes broken at their corners (-break), or the cleaned-up lines cut
// into pages (-split), written as a plain HPGL list without "IN;" and the closing "PU;" and "SP;".
#pragma once

#include <string>

// Breaks the lines of g_loose_polylines, turns each to run upward or to the right, writes the list
// to output and frees it.
void cnvRunBreakMode(const std::string& output);

// Cuts the lines of g_loose_polylines into pages, writes the pieces to output and frees the lines
// and the pieces.
void cnvRunSplitMode(double pageSize, const std::string& output);
