#include "remote/prod_server.h"

#include "jobs/job.h"
#include "jobs/job_content.h"
#include "jobs/replacing_file.h"
#include "platform/program_log.h"
#include "program/cnc_program.h"
#include "remote/prod_server_exchange.h"

#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

char g_workplace_name[1024] = "";

namespace {

constexpr char kServerProgramFile[] = "qorcontrol_curr_job.cnc";
constexpr char kXmlDeclaration[] = "<?xml";
constexpr size_t kXmlDeclarationLength = sizeof kXmlDeclaration - 1;

// A body that, after leading white space, opens with the XML declaration in any case is a cut-job
// document. libxml2 takes the declaration only at the very start and only in lower case, so the
// document is read from the declaration on, its name in lower case.
bool readServerCutJob(Job& job, const std::string& body) {
    const size_t start = body.find_first_not_of(" \t\n\v\f\r");
    if (start == std::string::npos ||
        strncasecmp(body.c_str() + start, kXmlDeclaration, kXmlDeclarationLength) != 0) {
        return false;
    }
    std::string document = body.substr(start);
    document.replace(0, kXmlDeclarationLength, kXmlDeclaration);
    job.readCutJobXmlBuffer(document.data(), document.size());
    job.download_error = "";
    return true;
}

// The body byte for byte, replacing the old file only once written whole.
bool writeServerProgram(const std::string& body) {
    ReplacingFile file(kServerProgramFile);
    if (!file.stream() || fwrite(body.data(), 1, body.size(), file.stream()) != body.size() ||
        !file.commit()) {
        fprintf(g_log_file, "Cannot write the downloaded program to %s: %s\n", kServerProgramFile,
                strerror(errno));
        return false;
    }
    return true;
}

// Told by structure as a job file is: noise from a confused server must not replace the job the
// operator has, nor overwrite the last downloaded program.
bool isServerProgram(const std::string& body) {
    FILE* head = fmemopen(const_cast<char*>(body.data()), body.size(), "r");
    if (!head) {
        return false;
    }
    const bool program = sniffJobContent(head) == JobContent::kGcode;
    fclose(head);
    if (!program) {
        fprintf(g_log_file, "The production server's answer is neither a cut job nor a program.\n");
    }
    return program;
}

// The program carries the downloaded mark into its runs: it may not start outside programs.
void readServerProgram(Job& job, const std::string& body, int n) {
    job.download_error = "";
    if (!isServerProgram(body) || !writeServerProgram(body)) {
        return;
    }
    job.is_drawing = false;
    job.cnc_program = std::make_unique<CncProgram>(kServerProgramFile, nullptr, false, nullptr, false);
    job.cnc_program->downloaded = true;
    if (!job.cnc_program->reading) {
        job.state = kJobReady;
    }
    job.id = n > 0 ? n : job.cnc_program->program_number;
}

std::vector<std::string> downloadQuery(int n) {
    if (n > 0) {
        return {"action",    "getGeometry",    "material",    std::to_string(n),
                "workplace", g_workplace_name, "application", kProdServerApplication};
    }
    return {"action", "nextJob", "workplace", g_workplace_name};
}

}  // namespace

void loadWorkplaceName() {
    const char* named = getenv("QORPROD_WORKPLACE");
    if (named) {
        snprintf(g_workplace_name, sizeof g_workplace_name, "%s", named);
    } else if (gethostname(g_workplace_name, sizeof g_workplace_name) != 0) {
        g_workplace_name[0] = '\0';
    }
    g_workplace_name[sizeof g_workplace_name - 1] = '\0';
}

std::unique_ptr<Job> jobFromServer(const char* baseUrl, int n) {
    auto job = std::make_unique<Job>();
    job->server_url = std::string(baseUrl ? baseUrl : "") + "/workplace";
    ProdServerReply reply;
    {
        const auto lock = lockProdServerExchange();
        minihttp http(job->server_url.c_str());
        setProdServerIdentity();
        if (n == kUploadOnlyServerJob) {
            return job;
        }
        job->server_job = n <= 0;
        reply = getFromProdServer(http, downloadQuery(n));
        job->download_status = reply.status;
        if (reply.body.empty() || !reply.succeeded()) {
            job->download_error = prodServerStatusText(http);
        }
    }
    if (!reply.body.empty() && reply.succeeded() && !readServerCutJob(*job, reply.body)) {
        readServerProgram(*job, reply.body, n);
    }
    snprintf(job->name, sizeof job->name, "Server job %d", job->id);
    job->normalizeAfterLoad();
    return job;
}

bool uploadServerValue(const Job& job, const char* name, const char* value) {
    const size_t slash = job.server_url.rfind('/');
    if (!name || !value || slash == std::string::npos) {
        return false;
    }
    const std::string url = job.server_url.substr(0, slash) + "/machine";
    const auto lock = lockProdServerExchange();
    minihttp http(url.c_str());
    return getFromProdServer(http, {"action", "update", "name.1", name, "value.1", value, "workplace",
                                    g_workplace_name, "application", kProdServerApplication})
        .succeeded();
}

bool uploadIndexedServerValue(const Job& job, const char* name, int index, double value) {
    if (!name) {
        return false;
    }
    const std::string indexed = index ? name + std::to_string(index) : std::string(name);
    char text[64];
    snprintf(text, sizeof text, "%lg", value);
    return uploadServerValue(job, indexed.c_str(), text);
}
