/*
 * Builds controllers from a preferences set, through createController or the QorControlFeed
 * constructor, and checks which class results, which drivers it holds and what it logs. The shared
 * fixture supplies the preferences, a virtual clock with a preset rate and a private log, so each
 * test changes just the settings it is about before constructing. Tests that pass in their own
 * driver keep a raw pointer or reference to it, which stays valid while the controller owns the
 * driver. The last two tests use the global status text instead, and clear it at their end because
 * it outlives them.
 */
#include "control/controller_factory.h"
#include "control/controller_feed.h"
#include "control/status_message.h"
#include "drivers/dummy_driver.h"
#include "platform/paths.h"
#include "platform/program_log.h"
#include "tests/control/controller_fixture.h"
#include "tests/support/drivers/sim_machine_driver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using testing::HasSubstr;
using testsupport::ControllerTest;
using testsupport::ScopedEnv;
using testsupport::SimMachineDriver;

class ControllerFactory : public ControllerTest {};

TEST_F(ControllerFactory, TheInterfaceTypeChoosesTheClass) {
    // QorBUS kinds get a serial line that cannot open and no UDP card, so nothing leaves the host.
    std::strcpy(prefs->qorbus_serialport, "/nonexistent/tty");
    prefs->qorbus_udp_ncards = 0;
    for (char* address : prefs->qorbus_ipaddr) {
        std::strcpy(address, "127.0.0.1");
    }
    const struct {
        int type;
        bool busDrives;
    } cases[] = {{0, true}, {3, true}, {4, true}, {1, false}, {2, false}};
    for (const auto& c : cases) {
        prefs->driver_type = c.type;
        std::unique_ptr<QorControl> controller = createController(*prefs);
        // The cast gives null for a class that is not QorControlFeed, so one comparison covers
        // both directions: types 0, 3 and 4 must be one, types 1 and 2 must not.
        EXPECT_EQ(dynamic_cast<QorControlFeed*>(controller.get()) != nullptr, c.busDrives)
            << "type " << c.type;
        EXPECT_TRUE(controller->initialised) << "type " << c.type;
        ASSERT_TRUE(controller->driver) << "type " << c.type;
    }
}

TEST_F(ControllerFactory, PulseControllerRunsOverTheNullDriverPlaceholder) {
    prefs->driver_type = 1;
    std::unique_ptr<QorControl> controller = createController(*prefs);
    auto* head = dynamic_cast<IBDummyDriver*>(controller->driver.get());
    ASSERT_TRUE(head);
    // The factory was asked for a real run, so the placeholder driver must not count simulated
    // time, unlike in the simulation test below.
    EXPECT_FALSE(head->simulatedTimeMode);
    EXPECT_TRUE(controller->hardwareOk);
    EXPECT_EQ(head->virtualInputCount(), 10);
    // One pulse time unit is 2 us of the clock's ticks on a device number up to 4095.
    EXPECT_EQ(controller->pulseTicksPerUnit, int(clock.rate() / 500000));
}

TEST_F(ControllerFactory, SimulationRunsInSimulatedTimeWithoutMarker) {
    prefs->interface_base_port = 7;
    // The folder exists and the port number is above zero, so a marker could be written here; its
    // absence below is then due to the simulation flag.
    ASSERT_TRUE(platform::makeFolders("c:/temp"));
    QorControlFeed controller(*prefs, true);
    auto* driver = dynamic_cast<IBDummyDriver*>(controller.driver.get());
    ASSERT_TRUE(driver);
    EXPECT_STREQ(driver->getName(), "Null Driver");
    EXPECT_TRUE(driver->simulatedTimeMode);
    EXPECT_EQ(controller.tickRate, 500);
    EXPECT_TRUE(controller.initialised);
    EXPECT_TRUE(controller.hardwareOk);
    EXPECT_FALSE(std::filesystem::exists(platform::mapPath("c:/temp/QorControlDeviceLock_7")));

    // Construction may already have advanced the simulated time, so the test compares a difference
    // and not an absolute value.
    const double before = driver->simulatedTime;
    controller.delay(250);
    EXPECT_DOUBLE_EQ(driver->simulatedTime - before, 250) << "a dwell adds to the simulated time";
    // The clock is new for this test, so a count of zero covers the construction as well as the
    // dwell.
    EXPECT_EQ(clock.sleepCount(), 0);
}

TEST_F(ControllerFactory, UnknownInterfaceTypeEndsTheProgram) {
    // In this style the child process runs the test binary anew instead of continuing from a bare
    // fork, so everything above the death statement is executed again in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    prefs->driver_type = 5;
    // The expected text is matched as a regular expression against the child's stderr. That is why
    // the log is pointed at stderr inside the statement; the parent's log stays as it was.
    EXPECT_EXIT(
        {
            g_log_file = stderr;
            QorControlFeed controller(*prefs, false);
        },
        testing::ExitedWithCode(1), "QorBUS Physical Layer not implemented.\n");
}

TEST_F(ControllerFactory, ClockRateIsMeasuredOnlyWhenNotHeld) {
    // Construction sleeps only in the reset's vacuum dwell, which the second construction repeats.
    createController(*prefs);
    // The first construction gives the baseline for the second. If it slept once for 500 ms, the
    // second must bring the totals to 3 sleeps and 3000 ms: the baseline twice, plus one
    // calibration sleep of 2000 ms.
    const int sleeps = clock.sleepCount();
    const double slept = clock.sleptMilliseconds();
    EXPECT_LT(slept, 2000) << "a preset rate needs no calibration";

    // A rate of -1 stands for not held, the same value the fixture leaves behind, and makes the
    // next construction measure it.
    g_tsc_ticks_per_second = -1;
    createController(*prefs);
    EXPECT_EQ(clock.sleepCount(), 2 * sleeps + 1);
    EXPECT_DOUBLE_EQ(clock.sleptMilliseconds(), 2 * slept + 2000);
    // Two seconds of sleep and the one read step between the two reads.
    EXPECT_NEAR(g_tsc_ticks_per_second, clock.rate(), 1000);
}

TEST_F(ControllerFactory, DrivePositionsAreRecordedOnlyOnQorBusUdp) {
    ScopedEnv record("QORCONTROL_RECORD_DRIVE_POSITIONS", "1");
    const struct {
        int type;
        const char* name;
        bool recording;
    } cases[] = {{4, "QorBUS-UDP", true}, {3, "QorBUS-Serial", false}};
    for (const auto& c : cases) {
        // Each case has its own log, because the text is compared whole and lines from the
        // previous controller would break the match.
        testsupport::ScopedLog caseLog;
        prefs->driver_type = c.type;
        auto machine = std::make_unique<SimMachineDriver>();
        // The name must be set before the driver is handed over, since the decision to record is
        // already made when the constructor returns.
        machine->setName(c.name);
        // Moving the unique_ptr does not move the object, so this reference stays good until the
        // controller is destroyed.
        SimMachineDriver& sim = *machine;
        QorControlFeed controller(*prefs, false, std::move(machine));
        EXPECT_EQ(controller.isRecording(), c.recording) << c.name;
        EXPECT_EQ(controller.recordedPositions() != nullptr, c.recording) << c.name;
        EXPECT_EQ(sim.messageTicksLimit, c.recording ? 8 : -1) << c.name;
        EXPECT_EQ(caseLog.text(), c.recording ? "Recording drive following errors\n" : "") << c.name;
    }
}

TEST_F(ControllerFactory, ModbusThatDoesNotStartIsLoggedAndClearsHardwareOk) {
    prefs->modbus_enabled = true;
    prefs->modbus_serialport[0] = '\0';
    std::unique_ptr<QorControl> controller = createController(*prefs);
    EXPECT_TRUE(controller->initialised);
    // The two flags are separate: a failed extra driver clears hardwareOk but leaves the
    // controller initialised.
    EXPECT_FALSE(controller->hardwareOk);
    EXPECT_THAT(log.text(), HasSubstr("Error starting ModBUS driver\n"));
    EXPECT_FALSE(controller->driver->next) << "the driver that did not start is not chained";
}

TEST_F(ControllerFactory, ExtraDriversMoveBehindTheMainDriver) {
    prefs->melsecnet_enabled = true;
    std::strcpy(prefs->melsecnet_serialport, "/nonexistent/tty");
    auto machine = std::make_unique<SimMachineDriver>();
    SimMachineDriver* main = machine.get();
    QorControlFeed controller(*prefs, false, std::move(machine));
    EXPECT_EQ(controller.driver.get(), main);
    // Unlike the ModBUS driver above, this one is chained even though its start is logged as an
    // error.
    ASSERT_TRUE(main->next) << "kept although its hardware check failed";
    EXPECT_FALSE(main->next->next);
    EXPECT_THAT(log.text(), HasSubstr("Error starting MelSecNet driver\n"));
    EXPECT_EQ(controller.hardwareOk, main->next->initialised.load()) << "the first extra driver's readiness";
}

TEST_F(ControllerFactory, PlcProgramThatCannotLoadStillGivesAController) {
    prefs->plc_enabled = true;
    std::strcpy(prefs->plc_program_file, "/nonexistent/plc.so");
    std::unique_ptr<QorControl> controller = createController(*prefs);
    EXPECT_TRUE(controller);
    EXPECT_THAT(log.text(), HasSubstr("Error loading plc program.\n"));
}

// The head's own log, kept when the controller deletes the chain.
class WatchedDriver : public SimMachineDriver {
  public:
    // The vector is held by reference and must outlive the driver, so the test declares it outside
    // the controller's scope.
    explicit WatchedDriver(std::vector<testsupport::RecordedCall>& lastCalls) : lastCalls_(lastCalls) {}
    // The base class is still whole while this body runs, so its call log can be copied out here.
    ~WatchedDriver() override { lastCalls_ = calls(); }

  private:
    std::vector<testsupport::RecordedCall>& lastCalls_;
};

TEST_F(ControllerFactory, DestroyingResetsTheDriverAndDisablesTheDrivesUnlessKept) {
    using testsupport::DriverCall;
    for (bool disable : {true, false}) {
        std::vector<testsupport::RecordedCall> calls;
        {
            QorControlFeed controller(*prefs, false, std::make_unique<WatchedDriver>(calls));
            controller.disableDrivesOnDestroy = disable;
            // Drops the calls made during construction, leaving those of the destructor alone to
            // be compared.
            static_cast<SimMachineDriver&>(*controller.driver).clearLog();
        }
        std::vector<testsupport::RecordedCall> expected = {{DriverCall::Reset, 0, 0}};
        if (disable) {
            expected.push_back({DriverCall::EnableDrives, 0, 0});
        }
        EXPECT_EQ(calls, expected) << "disable " << disable;
    }
}

TEST(StatusMessage, PublishesACopyThatReadersKeep) {
    char buffer[32] = "Cannot run tool1.cnc";
    g_status_message.set(buffer);
    // The shared pointer keeps the first text alive after the next set. Overwriting the buffer in
    // between shows that set took a copy.
    std::shared_ptr<const std::string> seen = g_status_message.get();
    std::strcpy(buffer, "changed");
    g_status_message.set("Invalid trajectory 3D");
    EXPECT_EQ(*seen, "Cannot run tool1.cnc") << "a reader's text stays whole while a writer replaces it";
    EXPECT_EQ(*g_status_message.get(), "Invalid trajectory 3D");
    g_status_message.set(nullptr);
    EXPECT_FALSE(g_status_message.get());
}

TEST(StatusMessage, ReadersOnAnotherThreadSeeWholeTexts) {
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done) {
            // The pointer is null until the writer's first set, so an empty result is skipped and
            // not counted as a torn text.
            if (auto text = g_status_message.get()) {
                ASSERT_TRUE(*text == "Invalid trajectory 3D" || *text == "Invalid JOG trajectory") << *text;
            }
        }
    });
    for (int i = 0; i < 20000; ++i) {
        g_status_message.set(i % 2 ? "Invalid trajectory 3D" : "Invalid JOG trajectory");
    }
    // The reader loops until it sees this flag, so setting it after the join would hang the test.
    done = true;
    reader.join();
    g_status_message.set(nullptr);
}

}  // namespace
