// A record read from an empty file, then cleared of its end-of-program actions and its extents, for
// the tests that build actions one at a time.
#pragma once

#include "program/cnc_program.h"

#include <cfloat>
#include <memory>

inline std::unique_ptr<CncProgram> blank(std::unique_ptr<CncProgram> p) {
    p->actions.clear();
    p->path_min = p->tool_min = {DBL_MAX, DBL_MAX, DBL_MAX};
    p->path_max = p->tool_max = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
    p->point_buffer.count = 1;
    return p;
}
