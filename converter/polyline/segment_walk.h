// The walking order of a line's segments that the outline and crossing queries share.
#pragma once

#include "converter/polyline/vpolyline.h"

// Calls visit(start, end) for each segment in walking order: a closed line's closing segment from
// its last point to its first, then points[0]-points[1] onward. Answers true at the first visit
// that answers true. A line without points has no segments, closed or not.
template <class Visit>
bool anySegmentInWalkingOrder(const VPolyline& line, Visit visit) {
    if (line.npts > 0 && line.hasFlag(polyline_flag::closed) &&
        visit(line.points[line.npts - 1], line.points[0])) {
        return true;
    }
    for (int i = 1; i < line.npts; ++i) {
        if (visit(line.points[i - 1], line.points[i])) {
            return true;
        }
    }
    return false;
}
