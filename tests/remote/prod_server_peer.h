// The production-server tests' peer: tests/remote/fake_qorprod.py on loopback, answering from a
// script the test writes and recording every request it takes. The test runs in a scratch working
// folder (where downloaded programs land), with the workplace "CUT 1", the user "user" and the held
// password "pass", and a job log of its own.
#pragma once

#include "jobs/job.h"
#include "remote/job_event_log.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/python_peer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace prodtest {

// One request as the fake took it.
struct PeerRequest {
    std::string address;      // "127.0.0.1", or "127.0.0.2" for the redirection target
    std::string path;         // without the query
    std::string query;        // as received, still escaped
    std::string credentials;  // "user:pass" as python decodes the Basic header; "" without one
    std::string user_agent;
    double arrived = 0, answered = 0;  // monotonic seconds
};

// The working folder is the test's scratch folder while it lives.
class ScopedWorkingFolder {
  public:
    explicit ScopedWorkingFolder(const std::string& folder);
    ~ScopedWorkingFolder();
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

  private:
    std::string previous_;
};

// A fixed time for the job's times and the job log: 5 March 2024, 14:07:09 local time.
int64_t fixedJobTime();

// The reporter and the fixed time installed for one test, the previous ones put back afterwards.
class ScopedProdReporter {
  public:
    explicit ScopedProdReporter(JobEventLog& log);
    ~ScopedProdReporter();
    ScopedProdReporter(const ScopedProdReporter&) = delete;
    ScopedProdReporter& operator=(const ScopedProdReporter&) = delete;

  private:
    JobStatusReporter* previous_;
    std::unique_ptr<JobStatusReporter> reporter_;
};

class ProdServerPeer : public testing::Test {
  protected:
    ProdServerPeer();

    void SetUp() override { ASSERT_FALSE(peer_.port().empty()) << "the fake did not start"; }

    // How the fake answers from now on; a body is written to a file of the scratch folder.
    void answer(int status, const std::string& body = "", double delaySeconds = 0, bool redirect = false);
    // Every request taken so far, in the order the answers went out.
    std::vector<PeerRequest> requests() const;
    // "http://127.0.0.1:PORT/qp", the base URL the tests configure.
    std::string base() const { return "http://127.0.0.1:" + peer_.port() + "/qp"; }
    // A server job of the base URL, as a nextJob download leaves it.
    void makeServerJob(Job& job, int id) const;

    testsupport::ScopedPrefs prefs;
    testsupport::ScopedLog log;
    testsupport::TempDir dir;
    ScopedWorkingFolder working{dir.path()};
    testsupport::ScopedEnv profile{"USERPROFILE", dir.path()};
    JobEventLog jobLog;
    ScopedProdReporter reporter{jobLog};

  private:
    std::string script_ = dir.file("script.txt");
    std::string record_ = dir.file("record.tsv");
    testsupport::PythonPeer peer_;
};

}  // namespace prodtest
