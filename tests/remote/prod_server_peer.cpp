/*
 * Lets production-server tests steer a fake server and question it afterwards through two files in
 * the scratch folder. answer() rewrites the script that sets the status, delay, redirection and
 * body, and requests() turns the record file into one PeerRequest per line. The scoped classes
 * swap process-wide state (working folder, job reporter, job time source) and undo it in their
 * destructors, so two such fixtures must not be alive in one process at once.
 */
#include "tests/remote/prod_server_peer.h"

#include "remote/prod_server.h"

#include <unistd.h>

#include <climits>
#include <ctime>
#include <sstream>

namespace prodtest {

ScopedWorkingFolder::ScopedWorkingFolder(const std::string& folder) {
    char current[PATH_MAX];
    previous_ = getcwd(current, sizeof current) ? current : ".";
    EXPECT_EQ(chdir(folder.c_str()), 0);
}

ScopedWorkingFolder::~ScopedWorkingFolder() {
    EXPECT_EQ(chdir(previous_.c_str()), 0);
}

int64_t fixedJobTime() {
    // tm counts years from 1900 and months from 0, so 2024 becomes 124 and March becomes 2. With
    // tm_isdst at -1 mktime itself decides on daylight saving, which keeps the hour at 14 in the
    // local zone.
    struct tm local {};
    local.tm_year = 2024 - 1900;
    local.tm_mon = 3 - 1;
    local.tm_mday = 5;
    local.tm_hour = 14;
    local.tm_min = 7;
    local.tm_sec = 9;
    local.tm_isdst = -1;
    return int64_t(mktime(&local));
}

ScopedProdReporter::ScopedProdReporter(JobEventLog& log)
    : previous_(g_job_status_reporter), reporter_(std::make_unique<ProdServerReporter>(&log)) {
    g_job_status_reporter = reporter_.get();
    setJobTimeSource(fixedJobTime);
}

ScopedProdReporter::~ScopedProdReporter() {
    // The global is put back before reporter_ is destroyed, so it never points at a dead reporter.
    g_job_status_reporter = previous_;
    setJobTimeSource(nullptr);
}

ProdServerPeer::ProdServerPeer() : peer_("tests/remote/fake_qorprod.py", {script_, record_, "60"}) {
    snprintf(g_workplace_name, sizeof g_workplace_name, "CUT 1");
    snprintf(prefs->username, sizeof prefs->username, "user");
    prefs->setServerPassword("pass");
    answer(200);
}

void ProdServerPeer::answer(int status, const std::string& body, double delaySeconds, bool redirect) {
    std::ostringstream script;
    script << "status " << status << "\ndelay " << delaySeconds << "\nredirect " << (redirect ? 1 : 0)
           << "\n";
    if (!body.empty()) {
        // The body goes to its file before the script names it, so the fake cannot be sent to a
        // file that is not there yet.
        const std::string bodyFile = dir.file("body.bin");
        ASSERT_TRUE(testsupport::writeFile(bodyFile, body));
        script << "body_file " << bodyFile << "\n";
    }
    ASSERT_TRUE(testsupport::writeFile(script_, script.str()));
}

std::vector<PeerRequest> ProdServerPeer::requests() const {
    std::vector<PeerRequest> all;
    std::istringstream lines(testsupport::readFile(record_));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        PeerRequest request;
        std::string arrived, answered;
        std::getline(fields, request.address, '\t');
        std::getline(fields, request.path, '\t');
        std::getline(fields, request.query, '\t');
        std::getline(fields, request.credentials, '\t');
        std::getline(fields, request.user_agent, '\t');
        std::getline(fields, arrived, '\t');
        std::getline(fields, answered, '\t');
        // stod throws on an empty field, so a record line without both times ends the test with an
        // exception.
        request.arrived = std::stod(arrived);
        request.answered = std::stod(answered);
        all.push_back(request);
    }
    return all;
}

void ProdServerPeer::makeServerJob(Job& job, int id) const {
    job.id = id;
    job.server_job = true;
    job.server_url = base() + "/workplace";
}

}  // namespace prodtest
