// The main window's coordinates follow a worker's move as it goes: the real main window, manual
// controls and refresh under Xvfb, beside a seek on the pulse controller and on the bus-drive one, and
// a bus-drive C turn. The worker looks at the display at known instants of its move (a read of the
// pulse controller's clock, a bus tick pushed): each look is a refresh tick on the GTK thread.
#include "tests/commands/manual_move_fixture.h"

#include "app/refresh_timer.h"
#include "app/worker_threads.h"
#include "commands/seek_mode.h"
#include "control/controller_feed.h"
#include "geometry/angles.h"
#include "tests/support/control/feed_harness.h"
#include "tests/support/control/seek_machines.h"
#include "tests/support/control/virtual_clock.h"
#include "tests/support/gui/gtk_step_beside.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <vector>

namespace {

constexpr double kStartX = 10;   // mm
constexpr double kTargetX = 60;  // mm
constexpr double kCTurn = 90;    // degrees

double shownValue(const char* entry) {
    return std::atof(gtk_entry_get_text(GTK_ENTRY(lookup_widget(g_main_window, entry))));
}

// As the pointer moves the seek's target (again at each look: the seek takes its start as its first
// target).
void aimTheSeek() {
    PathPoint target = g_controller->seekTarget();
    target.x = kTargetX;
    g_controller->setSeekTarget(target);
}

// What the worker sees of the window at its looks: the values the display showed while the move went
// on, and, for a seek, once X had stood at its target for settle (in the row's units of progress), the
// value shown then beside where X stood; that look ends seek mode as the operator does, closing the
// manual controls. Each look of a seek aims it.
class DisplayWatch {
  public:
    DisplayWatch(const char* entry, double every, double settle, std::function<double()> axisAt)
        : entry_(entry), every_(every), settle_(settle), axisAt_(std::move(axisAt)), next_(every) {}

    // On the worker, at each instant of its move (progress counts up from 0); the first look comes
    // after every.
    void look(double progress) {
        if (done_ || progress < next_) {
            return;
        }
        next_ = progress + every_;
        const double axis = axisAt_();
        if (!arrived_ && std::fabs(axis - kTargetX) < 0.015) {
            arrived_ = progress;
        }
        const bool standing = settle_ >= 0 && arrived_ && progress >= *arrived_ + settle_;
        // The step writes only what the GTK thread reads: the worker goes on unordered with it.
        testsupport::runGtkStepBeside([this, standing] {
            if (settle_ >= 0) {
                aimTheSeek();
            }
            onRefreshTimer(nullptr);
            const double value = shownValue(entry_);
            if (standing) {
                standingShown = value;
                gtk_widget_hide(g_manual_controls_dialog);  // ends seek mode
            } else {
                shown.push_back(value);
            }
        });
        if (standing) {
            standingAxis = axis;
            done_ = true;
        }
    }

    // The distinct values shown strictly between from and to.
    size_t valuesBetween(double from, double to) const {
        std::set<double> between;
        for (double v : shown) {
            if (std::fabs(v - from) > 1e-3 && std::fabs(v - to) > 1e-3 && (v - from) * (v - to) < 0) {
                between.insert(v);
            }
        }
        return between.size();
    }

    std::vector<double> shown;            // the GTK thread's
    std::optional<double> standingShown;  // the GTK thread's
    double standingAxis = 0;              // the worker's

  private:
    const char* entry_;
    double every_;
    double settle_;  // below 0: no seek, the move ends by itself
    std::function<double()> axisAt_;
    double next_;
    bool done_ = false;
    std::optional<double> arrived_;
};

// A virtual clock that offers each read on a thread other than the GTK one to a hook.
class HookedClock : public testsupport::VirtualClock {
  public:
    HookedClock() : VirtualClock(10000) {}
    int64_t now() override {
        const int64_t t = VirtualClock::now();
        if (hook && std::this_thread::get_id() != gtkThread_) {
            hook(t);
        }
        return t;
    }
    std::function<void(int64_t)> hook;

  private:
    std::thread::id gtkThread_ = std::this_thread::get_id();
};

// The pulse controller on a clock whose reads the worker's looks are offered at.
struct PulseMachine {
    HookedClock clock;
    testsupport::PulseSeekMachine rig{kStartX};
};

// The bus-drive controller on the simulated QorBUS-UDP machine, C enabled.
std::unique_ptr<testsupport::FeedHarness> busMachine() {
    auto h =
        std::make_unique<testsupport::FeedHarness>(testsupport::HarnessMachine::Bus, [](QorControlPrefs& p) {
            p.enable_mode_3d = true;
            p.enable_orient = true;
        });
    testsupport::setUpBusSeekAxes(h->controller(), *h->machine(), kStartX);
    h->controller().mustHome = false;
    return h;
}

class SeekDisplayGui : public manualtest::ManualMoveFixture {
  protected:
    void SetUp() override {
        ManualMoveFixture::SetUp();
        openManualControls();
        onRefreshTimer(nullptr);  // the window's first tick, on the idle recording controller
    }
    void TearDown() override {
        g_controller = &controller();
        ManualMoveFixture::TearDown();
    }
    // The seek from the manual controls (shown again after the last seek closed them), with the
    // machine as the controller, until seek mode ends.
    void seekOn(QorControl& machine) {
        gtk_widget_show(g_manual_controls_dialog);
        g_controller = &machine;
        manualtest::click(g_manual_controls_dialog, "seek_target_button");
        g_controller = &controller();
    }
};

// A machine to seek on: its controller, where its X stands (on the worker), and the looks offered
// at its instants.
struct SeekMachine {
    QorControl* controller;
    std::function<double()> xAt;
    std::function<void(std::function<void(double progress)>)> offerLooks;  // none: no more looks
    std::shared_ptr<void> owner;
};

SeekMachine pulseSeek() {
    auto pulse = std::make_shared<PulseMachine>();
    QorControlAxis& x = *pulse->rig.controller().axes[kAxisX];
    HookedClock& clock = pulse->clock;
    return {&pulse->rig.controller(), [&x] { return double(x.position) * testsupport::kPulseSeekStep; },
            [&clock, start = clock.current()](std::function<void(double)> look) {
                clock.hook = look ? [look, &clock, start](int64_t t) {
                    look(double(t - start) * 1000 / clock.rate());  // ms
                } : std::function<void(int64_t)>();
            },
            pulse};
}

// Progress in bus ticks pushed.
void offerLooksAtTicks(testsupport::SimMachineDriver& machine, std::function<void(double)> look) {
    machine.setTickHook(look ? [look, first = std::optional<size_t>()](size_t ticks) mutable {
        first = first.value_or(ticks);
        look(double(ticks - *first));
    } : std::function<void(size_t)>());
}

SeekMachine busSeek() {
    std::shared_ptr<testsupport::FeedHarness> bus = busMachine();
    testsupport::SimMachineDriver& machine = *bus->machine();
    const int drive = bus->controller().axes[kAxisX]->drive;
    return {&bus->controller(),
            [&machine, drive] { return double(machine.drivePosition(drive)) * testsupport::kBusSeekStep; },
            [&machine](std::function<void(double)> look) { offerLooksAtTicks(machine, std::move(look)); },
            bus};
}

// On either controller the display moves with the seek, and while seek mode stands at its target it
// shows where X stands.
TEST_F(SeekDisplayGui, TheCoordinatesFollowTheSeekAndShowWhereItStands) {
    const struct {
        const char* name;
        SeekMachine (*make)();
        double every, settle;  // in the machine's progress
    } rows[] = {{"pulse", pulseSeek, 100, 500}, {"bus", busSeek, 64, 800}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SeekMachine m = row.make();
        DisplayWatch watch("coord_x_entry", row.every, row.settle, m.xAt);
        m.offerLooks([&watch](double progress) { watch.look(progress); });
        seekOn(*m.controller);
        m.offerLooks(nullptr);
        EXPECT_GE(watch.valuesBetween(kStartX, kTargetX), 3u) << ::testing::PrintToString(watch.shown);
        ASSERT_TRUE(watch.standingShown);
        EXPECT_NEAR(*watch.standingShown, watch.standingAxis, 5e-4);
    }
}

// The bus-drive C turn moves the C display as it goes, and it ends at the angle turned to.
TEST_F(SeekDisplayGui, TheCoordinatesFollowTheBusCTurn) {
    std::unique_ptr<testsupport::FeedHarness> bus = busMachine();
    DisplayWatch watch("coord_c_entry", 4, -1, [] { return 0.0; });
    offerLooksAtTicks(*bus->machine(), [&watch](double progress) { watch.look(progress); });
    g_controller = &bus->controller();
    ASSERT_TRUE(runWorkerAndWait(
        WorkerOptions{}, [](QorControl& c) { c.positionCAxis(kCTurn * kRadiansPerDegree, nullptr); }));
    offerLooksAtTicks(*bus->machine(), nullptr);
    onRefreshTimer(nullptr);
    const double end = shownValue("coord_c_entry");
    g_controller = &controller();

    EXPECT_GE(watch.valuesBetween(0, kCTurn), 3u) << ::testing::PrintToString(watch.shown);
    EXPECT_NEAR(end, kCTurn, 0.01);
}

}  // namespace
