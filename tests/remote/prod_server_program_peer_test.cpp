// A program downloaded from the production server runs as the job, but starts no outside program on
// this computer (unless the build allows it); the same program from a local file does.
#include "platform/paths.h"
#include "program/cnc_program.h"
#include "program/flow_actions.h"
#include "remote/prod_server.h"
#include "tests/remote/prod_server_peer.h"
#include "tests/support/program/recording_controller.h"

#include <unistd.h>

#include <algorithm>

namespace prodtest {
namespace {

struct ProgramCase {
    const char* what;
    bool downloaded;
    std::string program;
};

// Runs the same two programs as a download and as a local file. Each calls the script with G300,
// directly or inside a subprogram, and then has a G4 delay that shows whether the run went on.
TEST_F(ProdServerPeer, ADownloadedProgramStartsNoOutsideProgram) {
    const std::string scripts = dir.file("scripts");
    ASSERT_TRUE(platform::makeFolders(scripts));
    snprintf(prefs->cnc_subprograms_dir, sizeof prefs->cnc_subprograms_dir, "%s", scripts.c_str());
    const std::string ran = dir.file("script-ran");
    // The script appends to the file named by ran, so the existence of that file proves that the
    // script started.
    ASSERT_TRUE(
        testsupport::writeFile(scripts + "/qorcontrol_external_script.bat", "echo ran >> '" + ran + "'\n"));
    // This is the subprogram that the G205 P5 cases reach; its G300 line is the one the direct
    // cases hold themselves.
    ASSERT_TRUE(testsupport::writeFile(scripts + "/subprogram5.cnc", "N1 G300 I1 J2 K3\n"));
    prefs->auto_cnc_tool_management = false;  // local G-code runs as a program, not a drawing
    const bool allowed = externalScriptAction::downloadedAllowed();
    const ProgramCase cases[] = {
        {"downloaded", true, "N1 G300 I1 J2 K3\nN2 G4 P1\n"},
        {"downloaded, through a subprogram", true, "N1 G205 P5\nN2 G4 P1\n"},
        {"local", false, "N1 G300 I1 J2 K3\nN2 G4 P1\n"},
        {"local, through a subprogram", false, "N1 G205 P5\nN2 G4 P1\n"},
    };
    for (const ProgramCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A marker left by the case before would look like a script started by this one.
        unlink(ran.c_str());
        // A log for each case keeps an earlier refusal message out of the search below.
        testsupport::ScopedLog caseLog;
        std::unique_ptr<Job> job;
        if (c.downloaded) {
            answer(200, c.program);
            job = jobFromServer(base().c_str(), -1);
        } else {
            ASSERT_TRUE(testsupport::writeFile(dir.file("local.cnc"), c.program));
            job = Job::fromFile(dir.file("local.cnc").c_str());
        }
        ASSERT_EQ(job->state, kJobReady) << caseLog.text();
        testsupport::RecordingController controller;
        controller.simulation = false;
        // In a build that allows downloaded programs to start scripts, refused is false for all
        // four cases, and the downloads must then behave like the local files.
        const bool refused = c.downloaded && !allowed;
        EXPECT_EQ(job->cnc_program->run(&controller), !refused);
        EXPECT_EQ(access(ran.c_str(), F_OK) == 0, !refused) << "whether the script started";
        EXPECT_EQ(
            caseLog.text().find("External command refused: the program came from the production server") !=
                std::string::npos,
            refused);
        // G4 P1 leaves "delay 1" in the trace. It stands on the line after the script call, so its
        // absence shows that the run ended at the refused call and did not merely skip it.
        const std::vector<std::string>& trace = controller.trace();
        EXPECT_EQ(std::find(trace.begin(), trace.end(), "delay 1") != trace.end(), !refused)
            << "a refusal stops the run";
    }
}

}  // namespace
}  // namespace prodtest
