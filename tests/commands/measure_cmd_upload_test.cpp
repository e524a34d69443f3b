// The measuring commands' uploads against the production server's stand-in
// (tests/remote/fake_qorprod.py on loopback, recording every request): the tool value's name and
// index, a refused upload that the command goes on after, the job that stays current, the thickness
// map and the thickness, and the silent end without a login.
#include "tests/commands/measure_cmd_fixture.h"

#include "commands/job_execution_state.h"
#include "commands/measure_cmd.h"
#include "config/prefs_paths.h"
#include "remote/prod_server.h"
#include "tests/support/python_peer.h"
#include "tests/support/temp_dir.h"

#include <cstdio>
#include <filesystem>
#include <sstream>

namespace {

using measuretest::g_thickness_probe;
using measuretest::Operator;

class MeasureCmdUploadPeer : public testsupport::GuiTest, protected measuretest::MeasureFixture {
  protected:
    // The peer gets the path of the script, not its content, since answer() writes the file only
    // once the peer has been constructed. The port is known from then on, so the server URL is put
    // together here.
    MeasureCmdUploadPeer() : peer_("tests/remote/fake_qorprod.py", {script_, record_, "60"}) {
        answer(200);
        std::snprintf(prefs().userver_url, sizeof prefs().userver_url, "http://127.0.0.1:%s/qp",
                      peer_.port().c_str());
        std::snprintf(prefs().username, sizeof prefs().username, "user");
        prefs().setServerPassword("pass");
        std::snprintf(g_workplace_name, sizeof g_workplace_name, "CUT 1");
    }
    void SetUp() override {
        GuiTest::SetUp();
        ASSERT_FALSE(peer_.port().empty()) << "the stand-in did not start";
    }

    // Replaces the whole script, so the last call before a command counts. A failed write ends
    // this helper alone, not the test that called it.
    void answer(int status) {
        ASSERT_TRUE(testsupport::writeFile(script_, "status " + std::to_string(status) + "\n"));
    }
    // "path?query" of every request taken, in order.
    std::vector<std::string> requests() const {
        // Each record line is split at tabs. The first field, the address, is read only to step
        // past it, and whatever follows the third field is ignored.
        std::vector<std::string> taken;
        std::istringstream lines(testsupport::readFile(record_));
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            std::string address, path, query;
            std::getline(fields, address, '\t');
            std::getline(fields, path, '\t');
            std::getline(fields, query, '\t');
            taken.push_back(path + "?" + query);
        }
        return taken;
    }
    // The query of an update of name to value from this workplace.
    static std::string update(const std::string& name, const std::string& value) {
        // Name and value go in as they are, without escaping, while the workplace "CUT 1" from the
        // constructor is expected as CUT%201.
        return "/qp/machine?action=update&name.1=" + name + "&value.1=" + value +
               "&workplace=CUT%201&application=qorcontrol";
    }
    // The returned pointer lets a test check afterwards that the very same job object is still the
    // current one.
    std::shared_ptr<Job> localJob() {
        auto job = std::make_shared<Job>();
        job->state = kJobReady;
        setCurrentJob(job);
        return job;
    }

    // Members are built in the order of their declaration, so both paths must stay above peer_,
    // whose arguments they are. harness_ comes from a base class and is ready before them.
    std::string script_ = harness_.folder() + "/script.txt";
    std::string record_ = harness_.folder() + "/record.tsv";
    testsupport::ScopedEnv user_{"QORPROD_USER", std::nullopt};
    testsupport::ScopedEnv password_{"QORPROD_PASS", std::nullopt};
    testsupport::PythonPeer peer_;
};

TEST_F(MeasureCmdUploadPeer, AToolLengthGoesUpUnderTheWarehouseToolNumberAndTheJobStays) {
    useWarehouseTool12();
    prefs().tool_measuring_upload = true;
    // The upload carries the plain number, "42.5", not the two decimals that the message to the
    // operator uses.
    tools_.length = 42.5;
    const std::shared_ptr<Job> job = localJob();
    Operator person;

    on_auto_measure_tool_length1_activate(nullptr, nullptr);

    EXPECT_EQ(requests(), std::vector<std::string>{update("tool_length12", "42.5")});
    EXPECT_EQ(currentJob(), job);
    EXPECT_TRUE(person.transcript().empty()) << testing::PrintToString(person.transcript());
}

TEST_F(MeasureCmdUploadPeer, ARefusedUploadIsToldAndTheCommandGoesOn) {
    prefs().tool_measuring_upload = prefs().radius_measuring_upload = true;
    prefs().tool_measuring_set_offset = true;
    tools_.length = 30;
    tools_.radius = 2;
    // Takes the place of the constructor's 200 for both commands below.
    answer(401);
    Operator person;

    on_auto_measure_tool_length1_activate(nullptr, nullptr);
    on_auto_measure_tool_radius_activate(nullptr, nullptr);

    // Without a warehouse tool the index is 1. Both requests are on record, so the refusal of the
    // first does not hold back the second command.
    EXPECT_EQ(requests(),
              (std::vector<std::string>{update("tool_length1", "30"), update("tool_radius1", "2")}));
    EXPECT_EQ(person.transcript(),
              (std::vector<std::string>{"message \"Error uploading tool length to server\" [stop] -> ok",
                                        "message \"Error uploading tool radius to server\" [stop] -> ok"}));
    // The refused upload changes neither the stored offset nor the saving of the prefs: the 30
    // measured becomes the Z offset of tool 1.
    EXPECT_EQ(prefs().tool_offset[1].z, 30);
    EXPECT_TRUE(std::filesystem::exists(prefsFilePath()));
    EXPECT_TRUE(person.showed("Measured Tool 1 Length = 30.00 mm\n"));
    EXPECT_TRUE(person.showed("Measured Tool 1 Radius =  2.00 mm\n"));
}

// Several points send their map first; one point only its thickness. A local job stays loaded; the
// server's next job is asked for afterwards (none pending).
TEST_F(MeasureCmdUploadPeer, TheThicknessGoesUpWithItsMapForSeveralPoints) {
    prefs().mat_thick_measuring_upload = true;
    prefs().mat_thick_detect_table = true;
    // The expected thickness is the mean of the probed values: (3.456 + 3.5) / 2 = 3.478. In the
    // map the coordinates are cut to whole numbers, not rounded (10.7 gives 10, 40.9 gives 40),
    // and each thickness has two decimals (3.456 gives 3.46).
    prefs().mat_thick_measuring_read_value = 3.5;
    answer(204);
    struct Case {
        std::vector<point3d> points;
        std::vector<double> values;
        std::vector<std::string> expected;
    } cases[] = {
        {{{10.7, 20.2, 0}, {300.2, 40.9, 0}},
         {3.456, 3.5},
         {update("thickness_map", "M0:10;20;3.46:300;40;3.50:"), update("measured_thickness", "3.478"),
          update("table_top_offset", "-0.25"), "/qp/workplace?action=nextJob&workplace=CUT%201"}},
        {{{10.7, 20.2, 0}},
         {3.456},
         {update("measured_thickness", "3.456"), update("table_top_offset", "-0.25"),
          "/qp/workplace?action=nextJob&workplace=CUT%201"}},
    };
    for (const Case& c : cases) {
        // Leaves only this round's requests to compare. In the first round the file may not exist
        // yet, which remove() reports by returning false, not by throwing.
        std::filesystem::remove(record_);
        const std::shared_ptr<Job> job = localJob();
        for (const point3d& point : c.points) {
            // The counter is both the next free index and the number of points, so the array and
            // the count grow together.
            job->measure_points[job->n_measure_points++] = point;
        }
        g_thickness_probe.values = c.values;
        g_thickness_probe.tableOffset = -0.25;
        // Reset for each round, or the second would pass on the flag left by the first.
        g_material_measured = false;
        Operator person;

        on_auto_measure_material_thickness_activate(nullptr, nullptr);

        EXPECT_EQ(requests(), c.expected);
        EXPECT_TRUE(person.transcript().empty()) << testing::PrintToString(person.transcript());
        EXPECT_TRUE(g_material_measured);
    }
}

TEST_F(MeasureCmdUploadPeer, WithoutALoginTheCommandsEndSilently) {
    prefs().tool_measuring_upload = prefs().mat_thick_measuring_upload = true;
    tools_.length = 5;
    struct Case {
        const char* name;
        // A user name with an empty password counts as an answer and brings up no dialog. With
        // neither variable given, the command asks the operator, who cancels.
        std::optional<std::string> user, password;
        const char* answered;  // what the operator did, or none
    } cases[] = {
        {"an empty password", "user", "", nullptr},
        {"a cancelled login", std::nullopt, std::nullopt, "login -> cancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These hide the fixture's members of like purpose for one round and end with it, so the
        // next round starts from the fixture's setting.
        testsupport::ScopedEnv user("QORPROD_USER", c.user);
        testsupport::ScopedEnv password("QORPROD_PASS", c.password);
        for (auto command :
             {on_auto_measure_tool_length1_activate, on_auto_measure_material_thickness_activate}) {
            // The constructor stored "pass", which would be a valid login and let the command go
            // ahead.
            prefs().setServerPassword("");
            Operator person;

            command(nullptr, nullptr);

            EXPECT_EQ(person.transcript(),
                      c.answered ? std::vector<std::string>{c.answered} : std::vector<std::string>{});
            EXPECT_TRUE(person.shown().empty()) << testing::PrintToString(person.shown());
        }
        // No measurement was started either: the login is settled before the probe is used, so a
        // missing one costs no machine movement.
        EXPECT_EQ(tools_.lengthCalls, 0);
        EXPECT_TRUE(g_thickness_probe.asked.empty());
        EXPECT_TRUE(requests().empty());
    }
}

}  // namespace
