// The FreeType outline callbacks that flatten a glyph into point runs: each move starts a run with
// room for a fixed 1024 points, conics take 8 points and cubics 16, in equal parameter steps. A run
// that is full drops what no longer fits; a curve that does not fit whole is dropped whole.
#pragma once

#include <ft2build.h>
#include FT_OUTLINE_H

#include "converter/geometry/cnv_point_array.h"
#include "persistence/col_list.h"

constexpr int kContourCapacity = 1024;
constexpr int kConicSteps = 8;
constexpr int kCubicSteps = 16;

// user is the col_list<CnvPointArray> being filled; the callbacks work on its last run. Each
// answers 0.
int outlineMoveTo(const FT_Vector* to, void* user);
int outlineLineTo(const FT_Vector* to, void* user);
int outlineConic(const FT_Vector* control, const FT_Vector* to, void* user);
int outlineCubic(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* user);

// The four callbacks as FreeType takes them, shift and delta 0.
extern const FT_Outline_Funcs kOutlineCallbacks;
