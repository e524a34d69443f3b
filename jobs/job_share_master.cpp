// The slave head's job: the lines the master hands this head, with the master's ids and part ids so
// that both heads speak of the same lines.
#include "config/tool_numbers.h"
#include "jobs/job.h"
#include "jobs/shared_area_client.h"

#include "config/qorcontrol_prefs.h"
#include "config/toolbox_current.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace {

// A master's tool above the head tools is a warehouse tool, cut with the holder it sits on; one
// this head's warehouse cannot place is cut with the measuring spindle.
int headToolOf(int tool, int& warehouseTool) {
    warehouseTool = 0;
    if (tool < ToolBoxTable::kFirstToolNumber) {
        return tool;
    }
    if (currentToolbox() && tool <= kLastWarehouseTool) {
        const int holder = currentToolbox()->entries[tool - ToolBoxTable::kFirstToolNumber].holder;
        // An entry without a holder would make the line a contour or name a head tool the machine
        // lacks.
        if (ToolBoxTable::isHolder(holder)) {
            warehouseTool = tool;
            return holder;
        }
    }
    return currentPrefs()->tool_measuring_spindle_nr;
}

// Returns how many lines came.
int fetchMasterPolylines(Job& job, SharedAreaClient& client) {
    int count = 0;
    for (auto record = client.getNextSharedWorkingAreaPolyline(true); record;
         record = client.getNextSharedWorkingAreaPolyline(false)) {
        auto* line = new Polyline(int(record->points.size()), record->points.data());
        int warehouseTool;
        const int tool = headToolOf(record->tool, warehouseTool);
        line->toolbox_tool = warehouseTool;
        job.addPolyline(line, tool, record->speed, 0, 0);
        line->id = record->id;
        line->part_id = record->part_id;
        line->nofilter = true;
        line->in_own_area = true;
        job.total_length += line->length(true);
        ++count;
    }
    return count;
}

// Runs of lines with one part id are parts (a negative id is a part of its own); the parts come in
// reverse order, each keeping its own order.
void reversePartOrder(PolylineArray& list) {
    std::vector<Polyline*> lines;
    for (unsigned i = 0; i < list.count; ++i) {
        lines.push_back(list[i]);
    }
    std::vector<std::pair<size_t, size_t>> parts;  // [begin, end) in lines
    for (size_t begin = 0; begin < lines.size();) {
        const int part = lines[begin]->part_id;
        size_t end = begin + 1;
        while (part >= 0 && end < lines.size() && lines[end]->part_id == part) {
            ++end;
        }
        parts.emplace_back(begin, end);
        begin = end;
    }
    list.clear();
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
        for (size_t i = part->first; i < part->second; ++i) {
            list.append(lines[i]);
        }
    }
}

}  // namespace

std::unique_ptr<Job> Job::fromMaster(int number) {
    auto job = std::make_unique<Job>();
    job->id = number;
    job->session_id = -1;
    std::snprintf(job->name, sizeof job->name, "Master/slave job %d", number);
    job->material_type_name[0] = '\0';
    job->total_length = 0;
    job->slave_job = true;
    job->changed = true;
    job->last_done_id = -1;
    const int fetched = g_shared_area_client ? fetchMasterPolylines(*job, *g_shared_area_client) : 0;
    if (job->total_length == 0) {
        job->total_length = 1;
    }
    if (fetched) {
        job->state = kJobReady;
        const double thickness = g_shared_area_client->getJobMaterialThickness();
        for (int tool = 1; thickness != 0 && tool < kThicknessEntries; ++tool) {
            if (job->thickness[tool] == 0) {
                job->thickness[tool] = thickness;
            }
        }
    }
    if (currentPrefs()->shared_wa_reverse_slave) {
        reversePartOrder(job->polylines);
    }
    point3d minimum, maximum;
    job->boundingBox(minimum, maximum);
    return job;
}
