// An emergency stop asked from another thread while a homing, a resume or a re-enable runs: the work
// never undoes it. Whether it comes during one of the work's own resets, just after its last stop
// test or as it lets the machine go, homing stays forced, the machine makes no step after it, and the
// stop is settled. Each instant is found by a first run of the work that counts the instants, then
// struck exactly in a second one.
#include "tests/control/bus_homing_fixture.h"
#include "tests/control/pulse_homing_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace stopsduringwork {

enum class Instant { kReset, kAfterLastStopTest, kAtEnd, kFirstPause };

const char* nameOf(Instant instant) {
    switch (instant) {
        case Instant::kReset:
            return "during reset";
        case Instant::kAfterLastStopTest:
            return "after its last stop test";
        case Instant::kAtEnd:
            return "at its end";
        case Instant::kFirstPause:
            return "in its first pause";
    }
    return "";
}

// The instants of one run, as the machine and the controller report them on the working thread.
struct Instants {
    int resets = 0;
    int errorPolls = 0;
    int workEnds = 0;
};

// Counts the instants of a run and asks the stop at the chosen one, on a thread of its own as a
// client's emergencyStop comes; notes how far the machine had stepped then.
class Striker {
  public:
    Striker(QorControl& c, std::function<size_t()> steps, Instant at, int index)
        : c_(c), steps_(std::move(steps)), at_(at), index_(index) {}

    void onReset() { strikeIf(Instant::kReset, ++seen.resets); }
    void afterErrorPoll() { strikeIf(Instant::kAfterLastStopTest, ++seen.errorPolls); }
    void onWorkEnding() { strikeIf(Instant::kAtEnd, ++seen.workEnds); }
    void strike() {
        struck = true;
        homedWhenAsked = !c_.mustHome;
        stepsWhenAsked = steps_();
        std::thread asker([this] { c_.emergencyStop(); });
        asker.join();
    }

    Instants seen;
    bool struck = false;
    bool homedWhenAsked = false;
    size_t stepsWhenAsked = 0;

  private:
    void strikeIf(Instant kind, int count) {
        if (at_ == kind && count == index_ && !struck) {
            strike();
        }
    }

    QorControl& c_;
    std::function<size_t()> steps_;
    Instant at_;
    int index_;
};

// A work as the program runs it, on a thread marked running from its start to its end. run answers
// whether the work reported success; only a re-enable reports one.
struct WorkRow {
    const char* what;
    std::function<void(QorControl&)> prepare;
    std::function<bool(QorControl&)> run;
};

// What one run left: the instants the work itself saw, and whether it reported success although the
// stop came before its end.
struct RunEnd {
    Instants inWork;
    bool successAfterStop = false;
};

// What must hold after a stop asked during the work, wherever it came.
void expectStopKept(QorControl& c, const Striker& striker, size_t steps) {
    ASSERT_TRUE(striker.struck) << "the instant never came";
    EXPECT_TRUE(c.mustHome) << "homing stays forced";
    EXPECT_EQ(steps, striker.stepsWhenAsked) << "no step after the stop";
    EXPECT_FALSE(c.emergencyRequested) << "settled by the work's thread";
    if (striker.homedWhenAsked) {
        EXPECT_NE(c.resumePoint.n, 0) << "the stop that forced homing recorded where it stood";
    }
}

// A machine whose works can be struck: it builds a fresh controller for each run of a row.
class StrikeRig {
  public:
    virtual ~StrikeRig() = default;

    // Runs the row once with the stop asked at the instant (index 0: never), hooked on the machine
    // and the controller; the program marks the work running around it.
    RunEnd runStruck(const WorkRow& row, Instant at, int index) {
        QorControl& k = buildHomed();
        row.prepare(k);
        striker = std::make_unique<Striker>(
            k, [this] { return steps(); }, at, index);
        Striker& s = *striker;
        hook([&s] { s.onReset(); }, [&s] { s.afterErrorPoll(); }, [&s] { s.onWorkEnding(); });
        if (at == Instant::kFirstPause) {
            eventClock().after(1, [&s] { s.strike(); });
        }
        k.setRunning(true);
        RunEnd end;
        end.successAfterStop = row.run(k) && s.struck;
        end.inWork = s.seen;
        k.setRunning(false);
        hook(nullptr, nullptr, nullptr);
        return end;
    }

    // Counts the row's instants in a run left alone, then strikes each: every reset, just after the
    // last stop test, the work's own end (or its thread's, for a work with none), its first pause.
    void strikeEachInstant(const WorkRow& row) {
        const Instants probe = runStruck(row, Instant::kReset, 0).inWork;
        EXPECT_FALSE(controller().mustHome) << row.what << ": left alone, it vouches for the position";
        std::vector<std::pair<Instant, int>> strikes;
        for (int reset = 1; reset <= probe.resets; ++reset) {
            strikes.push_back({Instant::kReset, reset});
        }
        strikes.push_back({Instant::kAfterLastStopTest, probe.errorPolls});
        strikes.push_back({Instant::kAtEnd, std::max(probe.workEnds, 1)});
        strikes.push_back({Instant::kFirstPause, 0});
        for (const auto& [at, index] : strikes) {
            SCOPED_TRACE(std::string(row.what) + ", " + nameOf(at) + " " + std::to_string(index));
            const RunEnd end = runStruck(row, at, index);
            expectStopKept(controller(), *striker, steps());
            if (at == Instant::kReset || at == Instant::kFirstPause) {
                EXPECT_FALSE(end.successAfterStop) << "reported success with the stop asked before it ended";
            }
        }
    }

    std::unique_ptr<Striker> striker;

  protected:
    virtual QorControl& buildHomed() = 0;
    virtual QorControl& controller() = 0;
    virtual size_t steps() = 0;
    virtual stoptest::EventClock& eventClock() = 0;
    virtual void hook(std::function<void()> reset, std::function<void()> errorPoll,
                      std::function<void()> workEnding) = 0;
};

// The bus controller with X and Y on the simulated QorBUS-UDP machine.
class StopsDuringWorkBus : public bushoming::BusHomingTest, public StrikeRig {
  protected:
    QorControl& buildHomed() override {
        QorControl& k = build({kAxisX, kAxisY});
        k.mustHome = false;
        return k;
    }
    QorControl& controller() override { return c(); }
    size_t steps() override { return m().ticks().size(); }
    stoptest::EventClock& eventClock() override { return clock; }
    void hook(std::function<void()> reset, std::function<void()> errorPoll,
              std::function<void()> workEnding) override {
        m().duringReset = std::move(reset);
        m().afterErrorPoll = std::move(errorPoll);
        c().everyWorkEnding = std::move(workEnding);
    }
};

// The pulse controller with X to B, each stepped on its own line.
class StopsDuringWorkPulse : public pulsehoming::PulseHomingTest, public StrikeRig {
  protected:
    QorControl& buildHomed() override {
        rebuild();
        c->mustHome = false;
        return *c;
    }
    QorControl& controller() override { return *c; }
    size_t steps() override { return m->callsOf(testsupport::DriverCall::PulseStep).size(); }
    stoptest::EventClock& eventClock() override { return clock; }
    void hook(std::function<void()> reset, std::function<void()> errorPoll,
              std::function<void()> workEnding) override {
        m->duringReset = std::move(reset);
        m->afterErrorPoll = std::move(errorPoll);
        c->everyWorkEnding = std::move(workEnding);
    }
};

bool homeAll(QorControl& c) {
    c.homeAll();
    return false;
}

TEST_F(StopsDuringWorkBus, AStopAskedDuringAHomingAResumeOrAReenableIsNeverUndoneByIt) {
    const WorkRow rows[] = {
        {"bus homing", [](QorControl&) {}, homeAll},
        {"resume, then the homing it ends with",
         [](QorControl& c) {
             c.mustHome = true;
             c.resumePoint.n = 2;  // stopped at rest
         },
         [](QorControl& c) {
             c.resume();
             return false;
         }},
        {"re-enable of referenced drives",
         [](QorControl& c) {
             c.mustHome = true;  // the drives reported a stop, as they do when one of them was reset
             c.stopRequested = true;
             static_cast<bushoming::HomingController&>(c).referenced = true;
             c.axes[kAxisX]->homeEncoderOffset = 0;
             c.axes[kAxisY]->homeEncoderOffset = 0;
         },
         [](QorControl& c) { return c.reenableDrives(); }},
    };
    for (const WorkRow& row : rows) {
        strikeEachInstant(row);
    }
}

TEST_F(StopsDuringWorkPulse, AStopAskedDuringAHomingIsNeverUndoneByIt) {
    strikeEachInstant({"pulse homing", [](QorControl&) {}, homeAll});
}

// The stop asked on an idle machine records where it stood, reading the axes' step counts: a work
// that begins meanwhile must wait until the record is made, or it would step beside the reading. The
// work's thread starts as soon as the asker is inside its record; the ThreadSanitizer pass sees
// whether the lock the two share orders them.
class IdleRecordController : public stoptest::Controller {
  public:
    using Controller::Controller;
    PathPoint& getPosition(PathPoint& position) override {
        recording.store(true, std::memory_order_relaxed);  // no order of its own, only a signal
        return Controller::getPosition(position);
    }
    std::atomic<bool> recording{false};
};

class StopsDuringWorkThreads : public stoptest::StopTest {};

TEST_F(StopsDuringWorkThreads, AWorkThatBeginsWhileAnIdleStopRecordsWaitsForTheRecord) {
    struct Begin {
        const char* what;
        std::function<void(QorControl&)> begin;
        std::function<void(QorControl&)> end;
    };
    const Begin begins[] = {
        {"a run", [](QorControl& c) { c.beginWork(c.running); }, [](QorControl& c) { c.endWork(c.running); }},
        {"a work hold", [](QorControl& c) { c.takeWorkHold(); }, [](QorControl& c) { c.releaseWorkHold(); }},
    };
    for (const Begin& work : begins) {
        SCOPED_TRACE(work.what);
        testsupport::RecordingDriverOptions options;
        options.axes = QorControlFeed::kDrives;
        options.name = "QorBUS-UDP";
        IdleRecordController c(*prefs, false, std::make_unique<stoptest::Machine>(options));
        c.mustHome = false;
        std::thread worker([&] {
            while (!c.recording.load(std::memory_order_relaxed)) {
                std::this_thread::yield();
            }
            work.begin(c);
            c.axes[kAxisX]->position += 1;  // the work's first step
            work.end(c);
        });
        c.emergencyStop();
        worker.join();
        EXPECT_TRUE(c.mustHome);
        EXPECT_EQ(c.resumePoint.n, 2) << "recorded at rest, by the asker";
    }
}

}  // namespace stopsduringwork
