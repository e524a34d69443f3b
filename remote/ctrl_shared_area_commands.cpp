// The master's commands of a shared table: a head asks for its area, sends its border, asks for its
// share of the job and fetches the share's lines one by one while both heads cut. The area records
// are copied in and out under shared_areas_mutex_, and job walks hold the job's cut list; where both
// are held, the area mutex is taken last.
#include "remote/ctrl_server.h"

#include "jobs/job.h"
#include "remote/work_area_marks.h"

#include <memory>

namespace {

constexpr int kBorderMaxPoints = 16384;
constexpr int kShareMinPercent = 20;
constexpr int kShareMaxPercent = 80;
constexpr int kReplyToStartOver = 1;  // the reset flag of getNextSharedWorkingAreaPolyline

bool areaNumberValid(int n) {
    return n == 0 || n == 1;
}

// Whether line is still one of the job's cut lines; call with the cut list held.
bool areaLineInCutList(const Job& job, const Polyline* line) {
    for (unsigned i = 0; i < job.polylines.count; ++i) {
        if (job.polylines[i] == line) {
            return true;
        }
    }
    return false;
}

}  // namespace

void CtrlServer::requestSharedWorkingArea(CtrlConnection& connection) {
    int n;
    if (!nextInt(n)) {
        reply(connection, "ERROR: Invalid working area");
        return;
    }
    point3d point, minimum, maximum;
    int tool;
    // A corner that is no finite number would compare false with everything and hold the table.
    double* const numbers[] = {&point.x, &point.y, &minimum.x, &minimum.y, &maximum.x, &maximum.y};
    bool read = true;
    for (double* number : numbers) {
        read = read && nextNumber(*number) == Number::kRead;
    }
    if (!read || !nextInt(tool)) {
        reply(connection, "ERROR: Invalid working area parameters");
        return;
    }
    if (!allocateSharedWorkingArea(n, tool, point, minimum, maximum)) {
        reply(connection, "ERROR: Cannot allocate working area");
        return;
    }
    g_work_area_redraw = true;
    reply(connection, "OK: %lf %lf to %lf %lf", minimum.x, minimum.y, maximum.x, maximum.y);
}

void CtrlServer::getSharedWorkingArea(CtrlConnection& connection) {
    int n;
    if (!nextInt(n)) {
        reply(connection, "ERROR: Invalid working area");
        return;
    }
    int tool;
    point3d point, minimum, maximum;
    if (!readSharedWorkingArea(n, tool, point, minimum, maximum)) {
        reply(connection, "ERROR: Cannot get shared working area");
        return;
    }
    reply(connection, "OK: %lf %lf from %lf %lf to %lf %lf tool %d", point.x, point.y, minimum.x, minimum.y,
          maximum.x, maximum.y, tool);
}

void CtrlServer::getNRegisteredSharedWorkingAreas(CtrlConnection& connection) {
    int count = 0;
    {
        std::lock_guard<std::mutex> lock(shared_areas_mutex_);
        for (const SharedWorkingArea& area : shared_areas_) {
            count += area.registered ? 1 : 0;
        }
    }
    reply(connection, "OK: %d", count);
}

void CtrlServer::waitingSharedWorkingAreas(CtrlConnection& connection) {
    int count = 0;
    {
        std::lock_guard<std::mutex> lock(shared_areas_mutex_);
        for (const SharedWorkingArea& area : shared_areas_) {
            count += area.registered && area.tool < 0 ? 1 : 0;
        }
    }
    reply(connection, "OK: %d waiting", count);
}

void CtrlServer::setSharedWorkingAreaBorder(CtrlConnection& connection) {
    int n, count;
    if (!nextInt(n) || !areaNumberValid(n)) {
        reply(connection, "ERROR: Invalid working area.");
        return;
    }
    if (!nextInt(count) || count < 1 || count > kBorderMaxPoints) {
        reply(connection, "ERROR: Invalid number of points.");
        return;
    }
    auto border = std::make_shared<Polyline>();
    for (int i = 0; i < count; ++i) {
        point3d p;
        if (nextNumber(p.x) != Number::kRead || nextNumber(p.y) != Number::kRead) {
            reply(connection, "ERROR: Insuficient number of XY coords.");
            return;
        }
        border->appendPoint(p);
    }
    border->tool = -1;  // id and part id stay -1, the speed unset
    defineSharedWorkingAreaBorder(n, std::move(border));
    reply(connection, "OK: Border defined.");
}

void CtrlServer::requestJobShare(CtrlConnection& connection) {
    int n, percent;
    if (!nextInt(n) || !areaNumberValid(n)) {
        reply(connection, "ERROR: Invalid working area");
        return;
    }
    if (!nextInt(percent) || percent < kShareMinPercent || percent > kShareMaxPercent) {
        reply(connection, "ERROR: Invalid share percent");
        return;
    }
    bool registered;
    {
        std::lock_guard<std::mutex> lock(shared_areas_mutex_);
        SharedWorkingArea& area = shared_areas_[n];
        area.job_share_requested = true;
        area.share_min = area.share_max = point3d{};
        registered = area.registered;
    }
    const std::shared_ptr<Job> job = currentJob();
    if (!registered) {
        reply(connection, "ERROR: Uninitialized working area");
        return;
    }
    if (!job || job->state == kJobEmpty || job->state == kJobDone) {
        reply(connection, "ERROR: Invalid Job");
        return;
    }
    point3d minimum, maximum;
    if (!job->splitForJobShare(percent / 100.0, minimum, maximum)) {
        reply(connection, "ERROR: No lines");
        return;
    }
    {
        std::lock_guard<std::mutex> lock(shared_areas_mutex_);
        shared_areas_[n].share_min = minimum;
        shared_areas_[n].share_max = maximum;
    }
    reply(connection, "OK: %lf %lf to %lf %lf", minimum.x, minimum.y, maximum.x, maximum.y);
}

// The cursor names the last line handed out by its id in the job it was walked in; in another job,
// or once that job is gone, the walk starts from the first line again.
void CtrlServer::getNextSharedWorkingAreaPolyline(CtrlConnection& connection) {
    int n, reset;
    const bool numbered = nextInt(n) && areaNumberValid(n);
    const bool startOver = numbered && nextInt(reset) && reset == kReplyToStartOver;
    SharedWorkingArea area;
    {
        std::lock_guard<std::mutex> lock(shared_areas_mutex_);
        if (!numbered || !shared_areas_[n].registered) {
            reply(connection, "ERROR: Invalid working area");
            return;
        }
        shared_areas_[n].has_cursor = shared_areas_[n].has_cursor && !startOver;
        area = shared_areas_[n];
    }
    const std::shared_ptr<Job> job = currentJob();
    if (!job) {
        reply(connection, "ERROR: No job loaded");
        return;
    }
    if (job->state != kJobExecuting) {
        reply(connection, "ERROR: Not executing");
        return;
    }
    const bool sameJob = area.has_cursor && area.cursor_job.lock() == job;
    const Polyline* after = nullptr;
    if (sameJob) {
        CutListGuard guard(*job);
        after = job->findPolyline(area.cursor_id);
    }
    Polyline* next = job->nextPolylineInArea(after, area.share_min, area.share_max);
    CutListGuard guard(*job);
    if (next && !areaLineInCutList(*job, next)) {
        next = nullptr;  // taken out of the list since it was found
    }
    {
        std::lock_guard<std::mutex> lock(shared_areas_mutex_);
        SharedWorkingArea& stored = shared_areas_[n];
        stored.has_cursor = next != nullptr;
        stored.cursor_job = job;
        stored.cursor_id = next ? next->id : 0;
    }
    if (!next) {
        reply(connection, "ERROR: No poly");
        return;
    }
    sendJobPolyline(connection, *next);
}

// The current job for a command naming one of its lines by id; none, after the error reply, when
// the id is missing or there is no job.
std::shared_ptr<Job> CtrlServer::jobForLineCommand(CtrlConnection& connection, int& id) {
    if (!nextInt(id)) {
        reply(connection, "ERROR: Invalid polyline ID");
        return nullptr;
    }
    std::shared_ptr<Job> job = currentJob();
    if (!job) {
        reply(connection, "ERROR: No job loaded");
    }
    return job;
}

void CtrlServer::markPolylineDone(CtrlConnection& connection) {
    int id;
    if (const std::shared_ptr<Job> job = jobForLineCommand(connection, id)) {
        reply(connection, job->markPolylineDone(id) ? "OK: Done" : "ERROR: Poly not found");
    }
}

void CtrlServer::checkPolylineDone(CtrlConnection& connection) {
    int id;
    if (const std::shared_ptr<Job> job = jobForLineCommand(connection, id)) {
        reply(connection, "OK: Status = %d", job->isPolylineDone(id) ? 1 : 0);
    }
}
