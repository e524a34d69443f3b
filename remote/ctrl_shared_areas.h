// The master's record of one head's working area on a shared table. Two heads share the table; the
// command server of the master holds one record for each (areas 0 and 1) and grants, on request,
// rectangles that do not overlap. The drawing, the soft-PLC callbacks and the operator commands
// read the records on other threads, so CtrlServer guards them with one mutex and hands out copies.
#pragma once

#include "persistence/point3d.h"

#include <memory>

class Job;
struct Polyline;

struct SharedWorkingArea {
    bool registered = false;                 // granted at least once
    bool job_share_requested = false;        // requestJobShare was called for it
    int tool = 0;                            // negative: the head waits for an area
    point3d requested_point;                 // Z 0
    point3d area_min, area_max;              // the granted rectangle, Z 0
    point3d share_min, share_max;            // the box of the job share handed to this head
    std::shared_ptr<const Polyline> border;  // the outline the head sent, or none
    // The last line handed out: its id in the job it was walked in. A weak reference, so that a
    // replaced job is neither kept alive nor walked on: the walk starts over in another job.
    std::weak_ptr<Job> cursor_job;
    int cursor_id = 0;
    bool has_cursor = false;
};

// The allocation's geometry, on plain values: normalises the rectangle, widens it to hold point,
// clamps it to the machine limits (X and Y), and cuts it back from the other area when one is given.
// false when the point lies inside the other area or no single cut separates them; the rectangle is
// then of no use.
bool fitSharedWorkingArea(const point3d& point, const SharedWorkingArea* other, const point3d& limitMin,
                          const point3d& limitMax, point3d& minimum, point3d& maximum);
