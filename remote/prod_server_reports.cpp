// Job event reports to the production server: which fields each action carries, in the order the
// server reads them.
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "jobs/job.h"
#include "remote/job_event_log.h"
#include "remote/prod_server.h"
#include "remote/prod_server_exchange.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Indexed by the event's value, so the order here must follow JobEvent. An added event needs its
// entry here and a wider range test in report.
constexpr const char* kReportActions[] = {"startJob", "stopJob", "cancelJob", "finishJob", "clearQueue"};
constexpr size_t kCauseTextSize = 256;  // 255 characters and the end

// format must take exactly one double. "%lg" keeps six significant digits, so 1234567 is sent as
// 1.23457e+06.
std::string reportNumber(const char* format, double value) {
    char text[64];
    snprintf(text, sizeof text, format, value);
    return text;
}

// A stop with no cause of its own names the controller's alarm when there is one: its text
// right-aligned in 200 characters, then the alarm index.
std::string stopCauseText(QorControl* controller, int cause) {
    char text[kCauseTextSize];
    // The plain number is the answer unless an alarm text replaces it below, so cause 3 gives "3"
    // whatever the controller's state, and cause 0 without a stop or an alarm text gives "0".
    snprintf(text, sizeof text, "%d", cause);
    if (cause == 0 && controller && controller->checkStop(true)) {
        if (const char* alarm = controller->getErrorText()) {
            // The width pads a short text but does not cut a long one. A short alarm with index 12
            // gives 200 + 8 = 208 characters; snprintf ends anything longer at 255.
            snprintf(text, sizeof text, "%200s (al %d)", alarm, controller->alarmIndex.load());
        }
    }
    return text;
}

// The fields ending in 1 repeat the totals of the whole job: elapsed time, travel and number of
// paths. Their texts are therefore made once and used twice, which keeps each pair equal to the
// last digit.
std::vector<std::string> finishQuery(const Job& job, QorControl& controller) {
    int polylines = 0, paths = 0;
    double travel = 0, paused = 0, moving = 0, elapsed = 0;
    controller.getJobTimes(polylines, paths, travel, paused, moving, elapsed);
    const std::string total = reportNumber("%lg", travel), elapsedText = reportNumber("%lg", elapsed);
    const std::string pathsText = std::to_string(paths);
    std::vector<std::string> pairs = {"action",
                                      "finishJob",
                                      "workplace",
                                      g_workplace_name,
                                      "material",
                                      std::to_string(job.id),
                                      "cutstat:totalDist",
                                      total,
                                      "cutstat:pausedTime",
                                      reportNumber("%lg", paused),
                                      "cutstat:movingTime",
                                      reportNumber("%lg", moving),
                                      "cutstat:elapsedTime",
                                      elapsedText,
                                      "cutstat:nPolys",
                                      std::to_string(polylines),
                                      "cutstat:nPaths",
                                      pathsText,
                                      "cutstat:time1",
                                      elapsedText,
                                      "cutstat:length1",
                                      total,
                                      "cutstat:nlines1",
                                      pathsText,
                                      "application",
                                      kProdServerApplication};
    const char* nextWorkplace = getenv("QORCONTROL_NEXT_WORKPLACE");
    const char* nextTable = getenv("QORCONTROL_NEXT_TABLE");
    // The table is sent only along with a workplace; QORCONTROL_NEXT_TABLE set alone adds nothing.
    // A variable that is set but empty still counts as set and sends an empty value.
    if (nextWorkplace) {
        pairs.insert(pairs.end(), {"queueTo", nextWorkplace});
        if (nextTable) {
            pairs.insert(pairs.end(), {"toTable", nextTable});
        }
    }
    return pairs;
}

// A finish without a controller has no times to read and falls through to the short form the other
// events use. With a controller, the finish report leaves cause out altogether.
std::vector<std::string> reportQuery(const Job& job, JobEvent event, QorControl* controller, int cause) {
    if (event == kJobFinishEvent && controller) {
        return finishQuery(job, *controller);
    }
    // A stop always carries a cause: -1 becomes 0, which also lets stopCauseText look for an
    // alarm. For the other events a negative cause leaves the field out, so a start with -1 sends
    // none.
    if (event == kJobStopEvent && cause < 0) {
        cause = 0;
    }
    std::vector<std::string> pairs = {
        "action",   kReportActions[event],  "workplace",   g_workplace_name,
        "material", std::to_string(job.id), "application", kProdServerApplication};
    if (cause >= 0) {
        pairs.insert(pairs.end(), {"cause", event == kJobStopEvent ? stopCauseText(controller, cause)
                                                                   : std::to_string(cause)});
    }
    return pairs;
}

}  // namespace

// The log is held by reference, so one passed in must outlive the reporter. The program's own log
// is asked for only when none is given.
ProdServerReporter::ProdServerReporter(JobEventLog* log) : log_(log ? *log : processJobLog()) {}

void ProdServerReporter::report(Job& job, JobEvent event, QorControl* controller, int cause) {
    // reportQuery uses the event as an index into kReportActions, so a value outside the range
    // must end here, before a time is set or a line is logged.
    if (event < kJobStartEvent || event > kJobClearQueueEvent) {
        return;
    }
    if (event == kJobStartEvent) {
        job.start_time = jobTimeNow();
    } else if (event == kJobFinishEvent) {
        job.finish_time = jobTimeNow();
    }
    // Logging comes before the server test, so jobs that are not from the server are logged too,
    // and before the request, so a slow server cannot delay the line.
    if (currentPrefs() && currentPrefs()->log_jobs_to_file) {
        log_.append(job, event);
    }
    // jobFromServer sets server_job only for a queued job: a download with n = 5 keeps its URL for
    // uploads but is not reported.
    if (job.server_url.empty() || !job.server_job) {
        return;
    }
    // Built before the lock is taken, so reading the controller's times or alarm does not keep a
    // download or an upload waiting.
    const std::vector<std::string> query = reportQuery(job, event, controller, cause);
    const auto lock = lockProdServerExchange();
    minihttp http(job.server_url.c_str());
    setProdServerIdentity();
    getFromProdServer(http, query);
}

void installProdServerReporter() {
    static ProdServerReporter& reporter = *new ProdServerReporter;
    g_job_status_reporter = &reporter;
}
