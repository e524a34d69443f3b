// The usual UIValue row: one widget bound to one field, with its limits and scale, visible and
// sensitive.
#pragma once

#include "app/ui_value.h"

inline UIValue boundUIValue(UIValueKind kind, const char* name, void* field, double min, double max,
                            double scale = 1) {
    UIValue row;
    row.kind = kind;
    row.name = name;
    row.data = field;
    row.min = min;
    row.max = max;
    row.scale = scale;
    return row;
}
