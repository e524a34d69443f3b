// A stop asked at any instant after a work was accepted ends that work: in the running output's
// delay before a homing, in the pause before the job's closing homing, between a re-enable's running
// mark and its start, in a gantry realignment, in each turn of the C axis's swing at a homing's end and
// after its last, during a seek. Each instant is struck by the machine's or the clock's hooks, the stop
// asked from a thread of its own as a client's is. After it no moving tick or step goes out (but the
// rest of the batch in flight where a loop pushes batches), homing stays forced, the stop is carried
// out (the machine reset, or the referenced drives switched off) and stays asked, and the work reports
// no success. An error alarm the work's own scan finds, and drives switched off beside a homing, count
// as a stop too.
#include "tests/control/bus_homing_fixture.h"
#include "tests/control/pulse_homing_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <thread>

namespace stopsobeyed {

using testsupport::DriverCall;

constexpr int kRunningOutput = 5;
constexpr double kRunningDelayMs = 1000;
constexpr double kReturnHomePauseMs = 50;  // the job's two settling sleeps before its homing
constexpr int kGantrySlaveDrive = 6;
constexpr int64_t kGantryOutOfLine = 2000;  // steps: half a millimetre
constexpr int kCEncoderResolution = 4096;
constexpr int kSwingTurnTicks = 40;  // the C swing's turns: 40, 80 and 40 moving ticks
constexpr size_t kBatchRest = 15;    // the rest of a 16-tick batch struck at its first tick
constexpr unsigned kAlarmInput = 40;

// How far the machine had moved when the stop was asked.
struct Struck {
    bool done = false;
    size_t moving = 0;  // moving ticks or steps out
    size_t calls = 0;   // calls made to the machine
};

// A row of a machine's table: the work as the program runs it, with its instant armed; true when
// the work reported success. rest: the moving ticks of the batch in flight that may still go out.
template <class Rig>
struct Row {
    const char* what;
    std::function<bool(Rig&)> run;
    size_t rest = 0;
};

bool moves(const std::vector<int>& tick) {
    return std::any_of(tick.begin(), tick.end(), [](int steps) { return steps != 0; });
}

// Asks the stop from a thread of its own, once, as a client's emergencyStop comes.
void askStop(QorControl& c, Struck& struck, size_t moving, size_t calls) {
    if (struck.done) {
        return;
    }
    struck = {true, moving, calls};
    std::thread asker([&c] { c.emergencyStop(); });
    asker.join();
}

// What must hold once the work struck has ended.
void expectObeyed(QorControl& c, const stoptest::Machine& m, const Struck& struck, size_t moving,
                  bool success, size_t rest) {
    ASSERT_TRUE(struck.done) << "the instant never came";
    EXPECT_LE(moving - struck.moving, rest) << "no moving tick or step after the stop but the batch's rest";
    EXPECT_TRUE(c.mustHome) << "homing stays forced";
    EXPECT_FALSE(success) << "no success reported";
    EXPECT_TRUE(c.stopRequested) << "the stop stays asked until a reset";
    EXPECT_FALSE(c.emergencyRequested) << "settled by the working thread";
    const auto& calls = m.calls();
    const bool carriedOut =
        std::any_of(calls.begin() + std::ptrdiff_t(struck.calls), calls.end(), [](const auto& call) {
            return call.call == DriverCall::Reset ||
                   (call.call == DriverCall::EnableDrives && call.value == 0);
        });
    EXPECT_TRUE(carriedOut) << "the machine reset or its drives switched off after the stop";
}

// A homing as the window's worker, a remote command or the job runs it: the machine held for work and
// marked running (the running output's delay), then pause, then the homing itself.
bool homeAsAWork(QorControl& c, const std::function<void()>& pause) {
    c.takeWorkHold();
    c.setRunning(true);
    pause();
    c.homeAll();
    const bool homed = !c.mustHome;
    c.setRunning(false);
    c.releaseWorkHold();
    return homed;
}

// The homings both machines run: struck in the running output's delay, or in the second of the job's
// two settling sleeps before its closing homing.
template <class Rig>
bool homeStruckInRunningDelay(Rig& t, QorControl& k, void (Rig::*strike)() = &Rig::strike) {
    k.runningOutput = kRunningOutput;
    k.runningOutputEnabled = true;
    k.runningOutputDelay = kRunningDelayMs;
    t.clock.after(kRunningDelayMs / 2, [&t, strike] { (t.*strike)(); });
    return homeAsAWork(k, [] {});
}

template <class Rig>
bool homeStruckInReturnHomePause(Rig& t, QorControl& k) {
    return homeAsAWork(k, [&t] {
        t.clock.after(kReturnHomePauseMs * 1.5, [&t] { t.strike(); });
        t.clock.sleep(kReturnHomePauseMs);
        t.clock.sleep(kReturnHomePauseMs);
    });
}

// The bus controller on the simulated QorBUS-UDP machine.
class StopsObeyedBus : public bushoming::BusHomingTest {
  public:
    using BusHomingTest::c;
    using BusHomingTest::clock;
    using BusHomingTest::m;

    QorControl& homed(std::initializer_list<int> enabled) {
        QorControl& k = build(enabled);
        k.mustHome = false;
        return k;
    }
    void strike() { askStop(c(), struck, movingTicks(), m().calls().size()); }
    // An error alarm whose input goes off again at the machine's next reset: the stop outlives its cause.
    void raiseErrorAlarm() {
        AlarmEntry& alarm = c().alarms[0];
        alarm.active = true;
        alarm.input = int(kAlarmInput);
        alarm.generateError = true;
        alarm.inputExists = true;
        m().setInput(kAlarmInput, true);
        m().duringReset = [this] { m().setInput(kAlarmInput, false); };
        struck = {true, movingTicks(), m().calls().size()};
    }
    size_t movingTicks() { return size_t(std::count_if(m().ticks().begin(), m().ticks().end(), moves)); }
    // Drives that keep their reference, whose re-enable may follow the stop they reported.
    void referencedAfterAStop(QorControl& k) {
        referenced(k);
        k.mustHome = true;
        k.stopRequested = true;
    }
    void referenced(QorControl& k) {
        c().referenced = true;
        for (QorControlAxis* axis : k.axes) {
            axis->homeEncoderOffset = 0;
            if (axis->gantrySlave) {
                axis->gantrySlave->homeEncoderOffset = 0;
            }
        }
    }
    // The re-enable as the window runs it: the machine marked running around it.
    bool reenableMarked(QorControl& k, const std::function<void()>& afterMark) {
        k.beginWork(k.running);
        afterMark();
        const bool enabled = k.reenableDrives();
        k.endWork(k.running);
        return enabled;
    }
    // A homing with C's feedback encoder, struck once moving ticks of the C swing after its second reset
    // are out, or at the next flushed tick after them.
    bool homeStruckInCSwing(int moving, bool atFlush) {
        QorControl& k = homed({kAxisX, kAxisY, kAxisC});
        // The encoder is read only after the search, which would otherwise take its index for the switch.
        m().duringReset = [this, &k] {
            if (++resets == 2) {
                static_cast<QorControlOrientationAxis&>(*k.axes[kAxisC]).feedbackEncoderResolution =
                    kCEncoderResolution;
            }
        };
        m().afterTick = [this, moving, atFlush](const std::vector<int>& tick, bool flush) {
            counted += resets >= 2 && tick[kAxisC] != 0;
            if (counted >= moving && (flush || !atFlush)) {
                strike();
            }
        };
        return homeAsAWork(k, [] {});
    }
    QorControl& outOfLineGantry() {
        QorControl& k = homed({kAxisX, kAxisY});
        addSlave(kAxisX, kGantrySlaveDrive, 0, false);
        m().setDrivePosition(kGantrySlaveDrive, bushoming::kStart - kGantryOutOfLine);
        referencedAfterAStop(k);
        return k;
    }

    Struck struck;
    int resets = 0;
    int counted = 0;  // the ticks a row's instant counts
};

TEST_F(StopsObeyedBus, AStopAskedAfterTheWorkWasAcceptedEndsIt) {
    const Row<StopsObeyedBus> rows[] = {
        {"in the running output's delay before a homing",
         [](StopsObeyedBus& t) {
             return homeStruckInRunningDelay(t, t.homed({kAxisX, kAxisY}));
         }},
        {"in the pause before the job's closing homing",
         [](StopsObeyedBus& t) {
             return homeStruckInReturnHomePause(t, t.homed({kAxisX, kAxisY}));
         }},
        {"between a re-enable's running mark and its start",
         [](StopsObeyedBus& t) {
             QorControl& k = t.homed({kAxisX, kAxisY});
             t.referencedAfterAStop(k);
             return t.reenableMarked(k, [&t] { t.strike(); });
         }},
        {"in the settle before a re-enable's gantry realignment",
         [](StopsObeyedBus& t) {
             QorControl& k = t.outOfLineGantry();
             return t.reenableMarked(k, [&t] { t.clock.after(1, [&t] { t.strike(); }); });
         }},
        {"in a re-enable's gantry realignment",
         [](StopsObeyedBus& t) {
             QorControl& k = t.outOfLineGantry();
             t.m().afterTick = [&t](const std::vector<int>& tick, bool) {
                 if (tick[kGantrySlaveDrive] != 0 && ++t.counted == 10) {
                     t.strike();
                 }
             };
             return t.reenableMarked(k, [] {});
         }},
        {"an error alarm found in the running output's delay before a homing",
         [](StopsObeyedBus& t) {
             return homeStruckInRunningDelay(t, t.homed({kAxisX, kAxisY}), &StopsObeyedBus::raiseErrorAlarm);
         }},
        {"between the C swing's first two turns after a homing's second reset",
         [](StopsObeyedBus& t) { return t.homeStruckInCSwing(kSwingTurnTicks, true); }},
        {"at the C swing's first tick, just after its first stop test",
         [](StopsObeyedBus& t) { return t.homeStruckInCSwing(1, false); }, kBatchRest},
        {"in the middle of the C swing's first turn",
         [](StopsObeyedBus& t) { return t.homeStruckInCSwing(kSwingTurnTicks / 2, false); }, kBatchRest},
        {"in the middle of the C swing's second turn",
         [](StopsObeyedBus& t) { return t.homeStruckInCSwing(2 * kSwingTurnTicks, false); }, kBatchRest},
        {"in the middle of the C swing's last turn",
         [](StopsObeyedBus& t) {
             return t.homeStruckInCSwing(3 * kSwingTurnTicks + kSwingTurnTicks / 2, false);
         },
         kBatchRest},
        {"at the end of the C swing's last turn",
         [](StopsObeyedBus& t) { return t.homeStruckInCSwing(4 * kSwingTurnTicks, true); }},
        {"during a seek",
         [](StopsObeyedBus& t) {
             QorControl& k = t.homed({kAxisX, kAxisY});
             t.referenced(k);
             t.c().spindle = true;
             k.maxAxisSpeed = 100;
             k.maxManualSpeed = 500;
             t.clock.after(1, [&k] { k.lastCommandedPoint.x = 50; });
             t.m().afterTick = [&t](const std::vector<int>& tick, bool flush) {
                 if (moves(tick) && flush && ++t.counted == 3) {
                     t.strike();
                 }
             };
             k.beginWork(k.running);
             const bool ended = k.manualMotion();
             k.endWork(k.running);
             EXPECT_FALSE(t.c().spindle) << "the spindle stops as the stop has it";
             return !ended;
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        struck = {};
        resets = 0;
        counted = 0;
        const bool success = row.run(*this);
        expectObeyed(c(), m(), struck, movingTicks(), success, row.rest);
        // The row's hooks go with its machine, which the next row's resets on its way out.
        m().duringReset = nullptr;
        m().afterTick = nullptr;
    }
}

// Drives switched off beside a homing (a client's "disable") lose their reference: the homing goes on
// as it would, but may no longer vouch for the position at its end.
TEST_F(StopsObeyedBus, DrivesSwitchedOffDuringAHomingLeaveItToBeDoneAgain) {
    QorControl& k = homed({kAxisX, kAxisY});
    m().afterTick = [this, &k](const std::vector<int>&, bool) {
        if (++counted == 5) {
            std::thread disabler([&k] { k.enableDrives(false); });
            disabler.join();
        }
    };
    EXPECT_FALSE(homeAsAWork(k, [] {}));
    EXPECT_TRUE(k.mustHome);
}

// Neither the window's idle hardware check nor a position preset undoes a stop asked after a work
// took the machine (held, not yet marked running).
TEST_F(StopsObeyedBus, AStopAskedAfterTheWorkTookTheMachineOutlivesAnIdleCheckAndAPreset) {
    const Row<StopsObeyedBus> rows[] = {
        {"the idle hardware check", [](StopsObeyedBus& t) { return t.c().checkHardware(); }},
        {"a position preset",
         [](StopsObeyedBus& t) {
             t.c().setCurrentPosition(false, restingPathPoint());
             return true;
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QorControl& k = homed({kAxisX, kAxisY});
        k.takeWorkHold();
        strike();
        row.run(*this);
        EXPECT_TRUE(k.stopRequested);
        EXPECT_TRUE(k.mustHome);
        k.releaseWorkHold();
        struck = {};
    }
}

// The pulse controller, X to B stepped on their own lines.
class StopsObeyedPulse : public pulsehoming::PulseHomingTest {
  public:
    using PulseHomingTest::clock;
    using PulseHomingTest::m;

    QorControl& homed() {
        rebuild();
        c->mustHome = false;
        return *c;
    }
    size_t steps() const { return m->callsOf(DriverCall::PulseStep).size(); }
    void strike() { askStop(*c, struck, steps(), m->calls().size()); }

    Struck struck;
    int counted = 0;  // the steps a row's instant counts
};

TEST_F(StopsObeyedPulse, AStopAskedAfterTheWorkWasAcceptedEndsIt) {
    const Row<StopsObeyedPulse> rows[] = {
        {"in the running output's delay before a homing",
         [](StopsObeyedPulse& t) { return homeStruckInRunningDelay(t, t.homed()); }},
        {"in the pause before the job's closing homing",
         [](StopsObeyedPulse& t) { return homeStruckInReturnHomePause(t, t.homed()); }},
        {"during a seek",
         [](StopsObeyedPulse& t) {
             QorControl& k = t.homed();
             for (int i : {kAxisX, kAxisY}) {
                 QorControlAxis& axis = *k.axes[i];
                 axis.minLimit = 0;
                 axis.maxLimit = 100;
                 for (int row = 0; row < QorControlAxis::kTorqueRows; ++row) {
                     axis.speedTorqueTable[row] = {10.0 * row, 1e-3};
                 }
             }
             k.maxAxisSpeed = 100;
             t.clock.after(50, [&k] { k.lastCommandedPoint.x = 5; });
             t.m->afterStep = [&t] {
                 if (++t.counted == 20) {
                     t.strike();
                 }
             };
             k.beginWork(k.running);
             const bool ended = k.manualMotion();
             k.endWork(k.running);
             return !ended;
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        struck = {};
        counted = 0;
        const bool success = row.run(*this);
        expectObeyed(*c, *m, struck, steps(), success, row.rest);
    }
}

}  // namespace stopsobeyed
