// Downloads from the fake production server: what each request carries and what the job becomes
// of each answer, bodies a hostile server might send, and what never leaves the client.
#include "program/cnc_program.h"
#include "remote/prod_server.h"
#include "tests/remote/prod_server_peer.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace prodtest {
namespace {

// Material 77 is the id the job must take. The XML declaration is left out so that each case can
// put its own form in front.
const std::string kCutJob =
    "<cutfile material='77'><tool id='1'><polyline tool='1'><point x='0' y='0'/><point x='10' y='0'/>"
    "</polyline></tool></cutfile>\n";

struct DownloadCase {
    const char* what;
    // Above 0 it asks for that material's geometry, otherwise for the next job.
    int n;
    int status;
    std::string body;
    int state;
    int id;
    const char* error;  // the status text the job keeps
};

TEST_F(ProdServerPeer, DownloadsTurnEachAnswerIntoTheJob) {
    // The id comes from the material attribute (77), from the program's P number (1234, or 0
    // without one), or from the request: asking for material 55 gives 55 although the body says
    // P1234. The 404 row carries a good cut job to show that such a status leaves the job empty
    // whatever the body holds.
    const DownloadCase cases[] = {
        {"a cut job", -1, 200, "<?xml version='1.0'?>\n" + kCutJob, kJobReady, 77, ""},
        {"its declaration in upper case after blanks", -1, 200, " \r\n\t<?XML version='1.0'?>\n" + kCutJob,
         kJobReady, 77, ""},
        {"a program", -1, 200, "P1234\nN1 G1 X10 Y10 F1000\n", kJobReady, 1234, ""},
        {"a program without a number", -1, 200, "\n N1 G1 X10 Y10 F1000\n", kJobReady, 0, ""},
        {"binary noise, neither a cut job nor a program", -1, 200,
         std::string("\x89PNG\r\n\x1a\n\0\x01\xff", 11), kJobEmpty, 0, ""},
        {"nothing pending", -1, 204, "", kJobEmpty, 0, "204 OK - EMPTY RESULT"},
        {"a bad login", -1, 401, "", kJobEmpty, 0, "401 ERROR - INVALID USER/PASSWORD"},
        {"no job", -1, 404, "<?xml version='1.0'?>" + kCutJob, kJobEmpty, 0, "404 ERROR - NOT FOUND"},
        {"unparsable XML", -1, 200, "<?xml version='1.0'?><cutfile material='5'>", kJobEmpty, 0, ""},
        {"a material's geometry", 55, 200, "P1234\nN1 G1 X10 Y10 F1000\n", kJobReady, 55, ""},
    };
    for (const DownloadCase& c : cases) {
        SCOPED_TRACE(c.what);
        answer(c.status, c.body);
        // Requests pile up over the rows; the size before the download shows below that it sent
        // exactly one.
        const size_t before = requests().size();
        const std::unique_ptr<Job> job = jobFromServer(base().c_str(), c.n);
        EXPECT_EQ(job->state, c.state);
        EXPECT_EQ(job->id, c.id);
        EXPECT_EQ(job->name, "Server job " + std::to_string(c.id));
        EXPECT_EQ(job->download_status, c.status);
        EXPECT_STREQ(job->download_error, c.error);
        EXPECT_EQ(job->server_job, c.n <= 0) << "only the next job is a server job";
        EXPECT_EQ(job->server_url, base() + "/workplace");
        // N1 occurs only in the program bodies, so the row needs no field of its own for this.
        const bool program = c.body.find("N1") != std::string::npos && c.status == 200;
        EXPECT_EQ(job->is_drawing, !program);
        if (program) {
            EXPECT_EQ(testsupport::readFile("qorcontrol_curr_job.cnc"), c.body);
            EXPECT_TRUE(job->cnc_program && job->cnc_program->downloaded);
        }
        const std::vector<PeerRequest> sent = requests();
        ASSERT_EQ(sent.size(), before + 1);
        const PeerRequest& request = sent.back();
        EXPECT_EQ(request.path, "/qp/workplace");
        EXPECT_EQ(request.query,
                  c.n > 0 ? "action=getGeometry&material=55&workplace=CUT%201&application=qorcontrol"
                          : "action=nextJob&workplace=CUT%201");
        EXPECT_EQ(request.credentials, "user:pass");
        EXPECT_EQ(request.user_agent, "qorcontrol");
    }
}

TEST_F(ProdServerPeer, NoServerMeansStatus408AndAnUploadOnlyJobAsksNothing) {
    // Nothing listens on this port, so there is no HTTP answer and 408 is set on the client's
    // side.
    const std::string closed = "http://127.0.0.1:" + std::to_string(testsupport::closedPort());
    const std::unique_ptr<Job> unreachable = jobFromServer(closed.c_str(), -1);
    EXPECT_EQ(unreachable->state, kJobEmpty);
    EXPECT_EQ(unreachable->download_status, 408);
    EXPECT_STREQ(unreachable->download_error, "408 ERROR 408");

    const std::unique_ptr<Job> uploadOnly = jobFromServer(base().c_str(), kUploadOnlyServerJob);
    EXPECT_EQ(uploadOnly->state, kJobEmpty);
    EXPECT_FALSE(uploadOnly->server_job);
    EXPECT_STREQ(uploadOnly->name, "");
    EXPECT_EQ(uploadOnly->server_url, base() + "/workplace");
    // Covers both jobs: neither the closed port nor the upload-only call may reach the peer.
    EXPECT_TRUE(requests().empty());
}

// The credentials go to the configured host only: a redirection elsewhere is not followed.
TEST_F(ProdServerPeer, ARedirectionIsNotFollowed) {
    answer(302, "", 0, true);
    const std::unique_ptr<Job> job = jobFromServer(base().c_str(), -1);
    EXPECT_EQ(job->state, kJobEmpty);
    EXPECT_EQ(job->download_status, 302);
    const std::vector<PeerRequest> sent = requests();
    // Exactly one request may arrive, and at the configured address; the assertion also guards
    // sent[0], which needs an element.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].address, "127.0.0.1");
}

// Whatever goes wrong, neither the password nor its Base64 reaches the program log or stderr.
TEST_F(ProdServerPeer, TheCredentialsNeverReachTheLogs) {
    prefs->setServerPassword("Wz7-secret");
    testsupport::TempDir errors;
    fflush(stderr);
    // Keeps the real stderr under another descriptor, since freopen closes the one in use; dup2
    // puts it back after the downloads.
    const int savedStderr = dup(STDERR_FILENO);
    FILE* captured = freopen(errors.file("stderr.txt").c_str(), "w", stderr);
    ASSERT_TRUE(captured);
    const std::string closed = "http://127.0.0.1:" + std::to_string(testsupport::closedPort());
    // Four kinds of failure are tried: a refused login, a server error, a broken document and,
    // after the loop, an unreachable server.
    for (int status : {401, 500, 200}) {
        answer(status, "<?xml version='1.0'?><broken");
        jobFromServer(base().c_str(), -1);
    }
    jobFromServer(closed.c_str(), -1);
    // Flushed before dup2, or text still buffered would go to the restored stderr and miss the
    // file.
    fflush(stderr);
    dup2(savedStderr, STDERR_FILENO);
    close(savedStderr);
    const std::string logged = log.text() + testsupport::readFile(errors.file("stderr.txt"));
    // Without this an empty capture would pass the search for secrets.
    EXPECT_NE(logged.find("XML"), std::string::npos) << "the broken document was reported";
    for (const char* secret : {"Wz7-secret", "dXLexpvDrfrcy5BjcdS6", "authorization", "Authorization"}) {
        EXPECT_EQ(logged.find(secret), std::string::npos) << secret;
    }
    // The last request to reach the peer did carry the new password, so there was a secret to
    // leak.
    EXPECT_EQ(requests().back().credentials, "user:Wz7-secret");
}

// A program body comes through byte for byte, however large and whatever bytes it holds; a server
// message of any length is kept whole.
TEST_F(ProdServerPeer, HostileBodies) {
    std::string large = "P42\n";
    while (large.size() < (1u << 20)) {
        large += "(a long comment line of the program body, padding it to one megabyte)\n";
    }
    // The move stands last, so a body cut short would lose it.
    large += "N1 G1 X10 Y10 F1000\n";
    // The length 22 is given because the text holds zero bytes; without it the string would end
    // after the 12 bytes before the first one.
    const std::string withZeros = std::string("P43\nN1 G1 X1\0\0 Y2\n(\0)\n", 22);
    for (const std::string& body : {large, withZeros}) {
        answer(200, body);
        const std::unique_ptr<Job> job = jobFromServer(base().c_str(), -1);
        EXPECT_EQ(testsupport::readFile("qorcontrol_curr_job.cnc"), body);
        EXPECT_FALSE(job->is_drawing);
    }

    const std::string message(10000, 'm');
    // The material still gives the id 9, though the error element leaves the job empty.
    answer(200, "<?xml version='1.0'?><cutfile material='9'><error msg='" + message + "'/></cutfile>");
    const std::unique_ptr<Job> refused = jobFromServer(base().c_str(), -1);
    EXPECT_EQ(refused->server_message, message);
    EXPECT_EQ(refused->state, kJobEmpty);
    EXPECT_EQ(refused->id, 9);
}

// The program file is replaced only by a whole new one: when that fails, the job stays empty and no
// temporary file is left behind.
TEST_F(ProdServerPeer, AProgramThatCannotBeStoredLeavesTheJobEmpty) {
    // A folder under the program's name makes the replacement fail, as a file cannot be renamed
    // over it, whatever rights the test runs with.
    ASSERT_EQ(mkdir("qorcontrol_curr_job.cnc", 0755), 0);
    answer(200, "P5\nN1 G1 X10 Y10 F1000\n");
    const std::unique_ptr<Job> job = jobFromServer(base().c_str(), -1);
    EXPECT_EQ(job->state, kJobEmpty);
    EXPECT_STREQ(job->download_error, "");
    EXPECT_FALSE(job->cnc_program);
    EXPECT_NE(log.text().find("Cannot write the downloaded program"), std::string::npos);
    std::vector<std::string> left;
    DIR* folder = opendir(".");
    while (const dirent* entry = readdir(folder)) {
        // The 24 characters include the last dot, so the folder made above, whose name is 23 long,
        // does not count as a leftover.
        if (strncmp(entry->d_name, "qorcontrol_curr_job.cnc.", 24) == 0) {
            left.push_back(entry->d_name);
        }
    }
    closedir(folder);
    EXPECT_TRUE(left.empty()) << testing::PrintToString(left);
}

TEST(ProdServerWorkplace, NamedByTheEnvironmentElseTheHost) {
    {
        // The inner scope ends this setting before the variable is unset below.
        testsupport::ScopedEnv named("QORPROD_WORKPLACE", std::string("LASER 2"));
        loadWorkplaceName();
        EXPECT_STREQ(g_workplace_name, "LASER 2");
    }
    testsupport::ScopedEnv unnamed("QORPROD_WORKPLACE", std::nullopt);
    loadWorkplaceName();
    char host[256] = "";
    gethostname(host, sizeof host);
    EXPECT_STREQ(g_workplace_name, host);
}

}  // namespace
}  // namespace prodtest
