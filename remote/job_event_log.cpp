/*
 * Appends one CSV line per job event to a file in the profile directory: local time, job name and,
 * for a finish, line counts per tool. Callers share the log from processJobLog, whose mutex keeps
 * lines whole. The clock is a replaceable function, called anew for each line.
 */
#include "remote/job_event_log.h"

#include "jobs/job.h"
#include "platform/paths.h"

#include <atomic>
#include <ctime>

namespace {

constexpr int kLoggedTools = 5;
constexpr const char* kJobEventNames[] = {"Start", "Stop", "Cancel", "Finnish", "ClearQueue"};

int64_t jobLogSystemTime() {
    return int64_t(time(nullptr));
}

std::atomic<JobTimeSource> g_job_time_source{jobLogSystemTime};

void countJobLogTools(const PolylineArray& lines, int counts[kLoggedTools]) {
    for (unsigned i = 0; i < lines.count; ++i) {
        const int tool = lines[i]->tool;
        // Tool 1 counts in counts[0], tool 5 in counts[4]; lines with another tool, 0 included,
        // are left out.
        if (tool >= 1 && tool <= kLoggedTools) {
            ++counts[tool - 1];
        }
    }
}

// The cut lines of all pages in page order, else of the cut list; contours are not cut lines.
void countJobToolLines(Job& job, int counts[kLoggedTools]) {
    std::lock_guard<std::mutex> lock(job.cut_list_mutex);
    if (!job.pages.count) {
        countJobLogTools(job.polylines, counts);
        return;
    }
    const col_list_node* node = job.pages.first;
    for (int i = 0; i < job.pages.count; ++i, node = node->next) {
        countJobLogTools(JobPageList::data_of(node)->polylines, counts);
    }
}

}  // namespace

void setJobTimeSource(JobTimeSource source) {
    g_job_time_source = source ? source : jobLogSystemTime;
}

int64_t jobTimeNow() {
    return g_job_time_source.load()();
}

JobEventLog::~JobEventLog() {
    if (file_) {
        fclose(file_);
    }
}

std::string JobEventLog::filePath() {
    return platform::profilePath("qorcontrol_log.csv");
}

void JobEventLog::append(Job& job, JobEvent event) {
    // The event indexes kJobEventNames below, so one outside the range writes nothing.
    if (event < kJobStartEvent || event > kJobClearQueueEvent) {
        return;
    }
    int counts[kLoggedTools] = {};
    if (event == kJobFinishEvent) {
        // Counted before mutex_ is taken, so this never holds the job's lock and the log's
        // together.
        countJobToolLines(job, counts);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Opened at the first event and kept open; if that fails, this event is dropped and the next
    // tries again.
    if (!file_ && !(file_ = fopen(filePath().c_str(), "a"))) {
        return;
    }
    const time_t now = time_t(jobTimeNow());
    struct tm local {};
    localtime_r(&now, &local);
    fprintf(file_, "\"%s\",  %d/%d/%d %d:%d:%d,\"%s\",", kJobEventNames[event], local.tm_year + 1900,
            local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, job.name);
    if (event == kJobFinishEvent) {
        for (int count : counts) {
            fprintf(file_, "  %d,", count);
        }
    }
    fputc('\n', file_);
    // The shared log is never destroyed, so its file is not closed there; flushing gets each line
    // out at once.
    fflush(file_);
}

JobEventLog& processJobLog() {
    // Never destroyed: a report on another thread may still write while the process ends.
    static JobEventLog& log = *new JobEventLog;
    return log;
}
