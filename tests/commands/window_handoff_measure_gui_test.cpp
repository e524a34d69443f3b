// A measuring command's please-wait notice beside the measurement it waits for, with the real routines
// on the Null Driver: the program hiding the notice stops nothing and the length is measured; the
// operator's close stops the measurement, nothing is stored and homing is forced. The measurement is
// held on its worker until the wait has looked at the notice after the gesture.
#include "tests/commands/measure_cmd_fixture.h"

#include "commands/measure_cmd.h"
#include "commands/measuring_routines.h"
#include "commands/worker_handoff.h"
#include "control/controller.h"
#include "control/controller_use.h"
#include "tests/support/dialogs/event_senders.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

using measuretest::Operator;

// The wait looks at the notice long before; after this the measurement goes on and the row fails
// instead of hanging.
constexpr int kHeldAtMostMs = 5000;

// The real length measurement, held on the worker until the GTK thread lets it go.
class HeldMeasuring : public ToolMeasuring {
  public:
    double measureToolRadius() override { return -1; }
    double measureToolLength(double offsetX, double offsetY) override {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            EXPECT_TRUE(letGoSeen_.wait_for(lock, std::chrono::milliseconds(kHeldAtMostMs),
                                            [this] { return letGo_; }));
        }
        ControllerUse use;
        const ProbeOffset offset{offsetX, offsetY};
        return use ? ::measureToolLength(*use.get(), &offset) : -1;
    }
    void letGo() {
        std::lock_guard<std::mutex> lock(mutex_);
        letGo_ = true;
        letGoSeen_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable letGoSeen_;
    bool letGo_ = false;
};

enum class Gesture { ProgramHides, OperatorCloses };

// What the wait saw at its first look at the notice after the gesture.
struct LookAfterGesture {
    QorControl* controller = nullptr;
    HeldMeasuring* measuring = nullptr;
    bool due = false;  // the gesture was made: the next look is noted
    bool looked = false;
    bool stopAtLook = false;
};
LookAfterGesture g_look;

void noteLookAndLetGo() {
    if (!std::exchange(g_look.due, false)) {
        return;
    }
    g_look.looked = true;
    g_look.stopAtLook = g_look.controller->stopRequested;
    g_look.measuring->letGo();
}

void makeGesture(Gesture gesture) {
    if (gesture == Gesture::ProgramHides) {
        hideMessage();
    } else {
        testsupport::sendDelete(g_message_dialog);
    }
    g_look.due = true;
}

class WindowHandoffMeasureGui : public testsupport::GuiTest, protected measuretest::MeasureFixture {
  protected:
    WindowHandoffMeasureGui() : action_(gtk_action_new("measure", "Measure", nullptr, nullptr)) {}
    ~WindowHandoffMeasureGui() override { g_object_unref(action_); }

    static constexpr double kBefore = 7;  // the length read before

    GtkAction* action_;
};

// The please-wait notice of the tool length measurement: only the operator's close stops the work.
TEST_F(WindowHandoffMeasureGui, OnlyTheOperatorsCloseOfThePleaseWaitStopsTheMeasurement) {
    for (Gesture gesture : {Gesture::ProgramHides, Gesture::OperatorCloses}) {
        const bool closed = gesture == Gesture::OperatorCloses;
        SCOPED_TRACE(closed ? "the operator's close" : "hidden by the program");
        prefs().tool_measuring_read_value = kBefore;
        QorControl* machine = nullDriverForLength();
        ASSERT_TRUE(machine->initialised);
        g_controller = machine;
        ToolMeasuring* const fake = g_tool_measuring;
        HeldMeasuring held;
        g_tool_measuring = &held;
        g_look = LookAfterGesture{machine, &held};
        installMessageLookHook(noteLookAndLetGo);
        Operator person;
        person.onShown("Measuring tool length: Please wait.", [gesture] { makeGesture(gesture); });

        on_auto_measure_tool_length1_activate(action_, nullptr);

        testsupport::joinLastWorker();
        installMessageLookHook(nullptr);
        g_tool_measuring = fake;
        const bool mustHome = machine->mustHome;
        replaceController(&controller());  // deletes the Null Driver's
        ASSERT_TRUE(g_look.looked) << "the wait looked at the notice after the gesture";
        EXPECT_EQ(g_look.stopAtLook, closed) << "the stop raised at that look";
        EXPECT_EQ(mustHome, closed);
        // The probe touches where the head stands: 40 above the sensor's Z.
        EXPECT_NEAR(prefs().tool_measuring_read_value, closed ? kBefore : 40, 0.005);
        EXPECT_EQ(person.showed("Measured Tool 1 Length = 40.00 mm\n"), !closed)
            << testing::PrintToString(person.shown());
        EXPECT_EQ(person.showed("Error measuring tool length !\n"), closed)
            << testing::PrintToString(person.shown());
    }
}

}  // namespace
