// Loading a file into a new job: the optional preprocessor, the choice of reader by the file's
// content, and the normalisation every freshly read job gets.
#include "jobs/job.h"

#include "config/qorcontrol_prefs.h"
#include "jobs/job_content.h"
#include "jobs/job_temp_file.h"
#include "platform/process.h"
#include "platform/program_log.h"
#include "program/cnc_program.h"
#include "program/ctrl_action.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr char kPreprocessorTemplate[] = "c:/temp/qorcontrol_post_job-XXXXXX";
constexpr size_t kShortestPreprocessor = 4;
constexpr char kServerJobPrefix[] = "Server job";

bool preprocessorConfigured() {
    return currentPrefs() && strlen(currentPrefs()->preprocessor_cmd) >= kShortestPreprocessor;
}

// The path and the output file are the configured command's "$1" and "$2": a path never becomes
// shell text. A command that could not start or was killed fails like one that reports an error.
bool runPreprocessor(const char* path, const std::string& output) {
    const std::string command = std::string(currentPrefs()->preprocessor_cmd) + " \"$1\" \"$2\"";
    const int status = platform::runCommandLineWith(command, {path, output});
    if (status < 0 || (status & 0x7f) != 0) {
        fprintf(g_log_file, "'%s' returned error status %d\n", command.c_str(), status);
        return false;
    }
    return true;
}

void readGcode(Job& job, const char* path) {
    if (currentPrefs() && currentPrefs()->auto_cnc_tool_management) {
        job.is_drawing = true;
        job.readGcodeDrawing(path);
        return;
    }
    job.is_drawing = false;
    job.cnc_program = std::make_unique<CncProgram>(path, nullptr, false, nullptr, false);
    if (!job.cnc_program->reading) {
        job.state = kJobReady;
    }
}

void readByContent(Job& job, const char* path, JobContent content) {
    switch (content) {
        case JobContent::kHpgl:
            job.readHpgl(path);
            break;
        case JobContent::kGcode:
            readGcode(job, path);
            break;
        case JobContent::kCutJob:
            job.readCutJobXmlFile(path);
            break;
        case JobContent::kDxf:
            job.importDxf(path);
            break;
        case JobContent::kNone:
            break;
    }
}

// A program holds something when the file's own lines gave it actions (the end's moves home do not
// count): a program of dwells, tool changes or outside commands runs though it moves no axis.
bool programActs(const CncProgram& program) {
    return program.file_actions > 0;
}

bool holdsSomething(const Job& job) {
    if (job.cnc_program) {
        return !job.cnc_program->reading && programActs(*job.cnc_program);
    }
    return job.polylines.count > 0 || job.pages.count > 0;
}

// Why a job read nothing, as the log and the operator are told it.
std::string emptyJobReason(const Job& job, JobContent content) {
    if (content == JobContent::kNone) {
        return "no plot, drawing, cut job or program recognised";
    }
    std::string reason = job.unread_reason;
    if (reason.empty() && job.cnc_program) {
        reason = job.cnc_program->readFailed() ? job.cnc_program->read_error : "the program has no action";
    }
    return reason.empty() ? "nothing to cut or run was read" : "nothing to cut or run was read: " + reason;
}

// A reader that found nothing to cut or run leaves no job to start: it stays empty, and the log and
// its load_failure say why, since an empty job is all the operator would otherwise see. What a reader
// could not read is said too, and also of a job that holds something, since that part is missing.
void settleReadJob(Job& job, JobContent content) {
    if (!holdsSomething(job)) {
        job.state = kJobEmpty;
    }
    if (job.state == kJobEmpty) {
        if (job.load_failure.empty()) {  // a reader that refused the file said why itself
            job.load_failure = emptyJobReason(job, content);
        }
        fprintf(g_log_file, "Job '%s': %s.\n", job.name, job.load_failure.c_str());
    } else if (!job.unread_reason.empty()) {
        fprintf(g_log_file, "Job '%s': warning: %s.\n", job.name, job.unread_reason.c_str());
    }
}

// A file that gives no job to read: the reason kept and logged.
void failLoad(Job& job, const std::string& reason) {
    job.load_failure = reason;
    fprintf(g_log_file, "Job '%s': %s.\n", job.name, reason.c_str());
}

int64_t modificationTime(const char* path) {
    struct stat status;
    return stat(path, &status) == 0 ? int64_t(status.st_mtime) : -1;
}

}  // namespace

std::unique_ptr<Job> Job::fromFile(const char* path) {
    auto job = std::make_unique<Job>();
    snprintf(job->name, sizeof job->name, "%s", path);
    job->material_type_name[0] = '\0';
    job->source_time = job->sourceFileTime();

    std::unique_ptr<JobTempFile> preprocessed;
    const char* readPath = path;
    if (preprocessorConfigured()) {
        preprocessed = std::make_unique<JobTempFile>(kPreprocessorTemplate);
        if (preprocessed->path().empty() || !runPreprocessor(path, preprocessed->path())) {
            failLoad(*job,
                     std::string("the preprocessor '") + currentPrefs()->preprocessor_cmd + "' failed on it");
            return job;
        }
        readPath = preprocessed->path().c_str();
    }
    FILE* file = fopen(readPath, "rb");
    if (!file) {
        failLoad(*job, std::string("it cannot be opened: ") + strerror(errno));
        return job;
    }
    std::fill(std::begin(job->thickness), std::end(job->thickness), 0.0);
    const JobContent content = sniffJobContent(file);
    fclose(file);
    readByContent(*job, readPath, content);
    settleReadJob(*job, content);
    if (preprocessed && !preprocessed->remove()) {
        perror("cannot unlink tmp file");
    }
    job->normalizeAfterLoad();
    job->server_url = std::string(currentPrefs() ? currentPrefs()->userver_url : "") + "/workplace";
    return job;
}

int64_t Job::sourceFileTime() const {
    if (strncmp(name, kServerJobPrefix, strlen(kServerJobPrefix)) == 0) {
        return 0;
    }
    if (cnc_program) {
        return modificationTime(cnc_program->path);
    }
    return name[0] ? modificationTime(name) : 0;
}
