// The input and output commands: digital and analog inputs, outputs, the spindle current and the
// machine keyboard, through the controller's head driver (numbers beyond its own range travel along
// the chain). A negative number is no input or output (-1 means not used), so it is refused like a
// missing one and never reaches the driver. List commands check the whole list before the first read
// or write.
#include "remote/ctrl_server.h"

#include "control/controller.h"
#include "control/controller_use.h"
#include "platform/clock.h"
#include "remote/remote_motion.h"

#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kMaxDigitalList = 32;
constexpr int kMaxAnalogList = 4;
// Numbers below these are served by the step-pulse card itself, whose bus is shared with the steps.
constexpr int kWindowedDigitalBelow = 100;
constexpr int kWindowedAnalogBelow = 2;
constexpr int64_t kSpindleCurrentSeconds = 1;  // a reading is reused while no more have passed

// The step-pulse output clears positionChanged while a step is due and sets it when a bus exchange
// fits in before the next one; waits for that, or false once the server is asked to stop.
bool ioCmdAwaitWindow(const CtrlServer& server, QorControl& controller) {
    while (!controller.positionChanged.load()) {
        if (server.stopRequested()) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

// The next word as an input or output number: false when missing or negative.
bool ioCmdNextNumber(CtrlServer& server, int& number) {
    return server.nextInt(number) && number >= 0;
}

// A list's count: false when missing or outside 1 to most.
bool ioCmdNextCount(CtrlServer& server, int most, int& count) {
    return server.nextInt(count) && count >= 1 && count <= most;
}

// A list's count (1 to most), then that many input numbers; false, having replied countError or
// listError, when the count or a number is missing or out of range.
bool ioCmdNextInputs(CtrlServer& server, CtrlConnection& connection, int most, const char* countError,
                     const char* listError, std::vector<int>& inputs) {
    int count = 0;
    if (!ioCmdNextCount(server, most, count)) {
        server.reply(connection, "%s", countError);
        return false;
    }
    inputs.resize(size_t(count));
    for (int& input : inputs) {
        if (!ioCmdNextNumber(server, input)) {
            server.reply(connection, "%s", listError);
            return false;
        }
    }
    return true;
}

// A digital state: false when missing or other than 0 and 1.
bool ioCmdNextState(CtrlServer& server, int& state) {
    return server.nextInt(state) && (state == 0 || state == 1);
}

int64_t ioCmdClockSeconds() {
    platform::Clock& clock = platform::currentClock();
    return int64_t(double(clock.now()) / clock.rate());
}

}  // namespace

void CtrlServer::readDigitalInput(CtrlConnection& connection) {
    int input = 0;
    if (!ioCmdNextNumber(*this, input)) {
        reply(connection, "ERROR: Undefined Input Nr.");
        return;
    }
    const WaitedController controller(*this);
    IBDriver* const driver = controller ? remoteDriver(*this, connection, controller.get()) : nullptr;
    if (!driver || (input < kWindowedDigitalBelow && !ioCmdAwaitWindow(*this, *controller))) {
        return;
    }
    reply(connection, "OK: Input %d = %d", input, driver->readInput(unsigned(input), nullptr) ? 1 : 0);
}

void CtrlServer::readDigitalInputs(CtrlConnection& connection) {
    std::vector<int> inputs;
    if (!ioCmdNextInputs(*this, connection, kMaxDigitalList, "ERROR: Invalid number of inputs.",
                         "ERROR: Insuficient number of inputs.", inputs)) {
        return;
    }
    const WaitedController controller(*this);
    IBDriver* const driver = controller ? remoteDriver(*this, connection, controller.get()) : nullptr;
    if (!driver) {
        return;
    }
    std::string states;
    for (const int input : inputs) {
        if (!states.empty()) {
            states += ' ';
        }
        states += driver->readInput(unsigned(input), nullptr) ? '1' : '0';
    }
    reply(connection, "OK: Inputs = [%s]", states.c_str());
}

void CtrlServer::waitDigitalInput(CtrlConnection& connection) {
    int input = 0;
    if (!ioCmdNextNumber(*this, input)) {
        reply(connection, "ERROR: Undefined Input Nr.");
        return;
    }
    int state = 0;
    if (!ioCmdNextState(*this, state)) {
        reply(connection, "ERROR: Wrong value.");
        return;
    }
    double timeoutMs = 0;  // a word that is no finite number leaves one look
    nextNumber(timeoutMs);
    if (const WaitedController controller(*this);
        !controller || !remoteDriver(*this, connection, controller.get())) {
        return;
    }
    runWaiting(
        connection,
        [input, state, timeoutMs](QorControl& controller) {
            return controller.waitDigitalInput(input, state != 0, std::trunc(timeoutMs))
                       ? remoteText("OK: Input %d = %d", input, state)
                       : std::string("ERROR: Timeout");
        },
        CtrlWorkKind::kWait);
}

void CtrlServer::readAnalogInput(CtrlConnection& connection) {
    int input = 0;
    if (!ioCmdNextNumber(*this, input)) {
        reply(connection, "ERROR: Undefined Input Nr.");
        return;
    }
    const WaitedController controller(*this);
    IBDriver* const driver = controller ? remoteDriver(*this, connection, controller.get()) : nullptr;
    if (!driver || (input < kWindowedAnalogBelow && !ioCmdAwaitWindow(*this, *controller))) {
        return;
    }
    reply(connection, "OK: Input %d = %d", input, driver->readAnalogInput(unsigned(input)));
}

void CtrlServer::readAnalogInputs(CtrlConnection& connection) {
    std::vector<int> inputs;
    if (!ioCmdNextInputs(*this, connection, kMaxAnalogList, "ERROR: Invalid number of vars (1-4).",
                         "ERROR: Invalid var.", inputs)) {
        return;
    }
    const WaitedController controller(*this);
    IBDriver* const driver = controller ? remoteDriver(*this, connection, controller.get()) : nullptr;
    if (!driver) {
        return;
    }
    int values[kMaxAnalogList] = {};
    for (size_t i = 0; i < inputs.size(); ++i) {
        values[i] = driver->readAnalogInput(unsigned(inputs[i]));
    }
    reply(connection, "OK: AnInputs = [ %d %d %d %d ]", values[0], values[1], values[2], values[3]);
}

// Polling clients would otherwise load the bus with a current reading each.
void CtrlServer::readSpindleCurrent(CtrlConnection& connection) {
    const int64_t second = ioCmdClockSeconds();
    if (!spindle_current_second_ || second - *spindle_current_second_ > kSpindleCurrentSeconds) {
        const ControllerUse controller;
        // A moving thread reads the current itself (the adaptive feed brakes on it): the server then
        // takes its last reading instead of writing one beside it, as decided under the hand-over lock.
        spindle_current_ = controller ? controller->askSpindleCurrent() : 0;
        spindle_current_second_ = second;
    }
    reply(connection, "OK: Current = %lg", spindle_current_);
}

void CtrlServer::digitalOutput(CtrlConnection& connection) {
    int output = 0;
    if (!ioCmdNextNumber(*this, output)) {
        reply(connection, "ERROR: Undefined Output Nr.");
        return;
    }
    int value = 0;
    if (!ioCmdNextState(*this, value)) {
        reply(connection, "ERROR: Wrong Output Value");
        return;
    }
    const WaitedController controller(*this);
    IBDriver* const driver = controller ? remoteDriver(*this, connection, controller.get()) : nullptr;
    if (!driver || (output < kWindowedDigitalBelow && !ioCmdAwaitWindow(*this, *controller))) {
        return;
    }
    driver->writeOutput(unsigned(output), value != 0);
    reply(connection, "OK: Output %d = %d", output, value);
}

void CtrlServer::digitalOutputs(CtrlConnection& connection) {
    int count = 0;
    if (!ioCmdNextCount(*this, kMaxDigitalList, count)) {
        reply(connection, "ERROR: Invalid number of outputs.");
        return;
    }
    struct Switch {
        int output = 0;
        int value = 0;
    };
    std::vector<Switch> switches(static_cast<size_t>(count));
    for (Switch& entry : switches) {
        if (!ioCmdNextNumber(*this, entry.output) || !ioCmdNextState(*this, entry.value)) {
            reply(connection, "ERROR: Insuficient number of outputs.");
            return;
        }
    }
    const WaitedController controller(*this);
    IBDriver* const driver = controller ? remoteDriver(*this, connection, controller.get()) : nullptr;
    if (!driver) {
        return;
    }
    for (const Switch& entry : switches) {
        driver->writeOutput(unsigned(entry.output), entry.value != 0);
    }
    reply(connection, "OK: All outputs set");
}

// The line feed inside the reply is the protocol's: clients of this command expect it.
void CtrlServer::checkOutput(CtrlConnection& connection) {
    int output = 0;
    if (!ioCmdNextNumber(*this, output)) {
        reply(connection, "ERROR: Invalid output number");
        return;
    }
    const ControllerUse controller;
    if (!controller) {
        reply(connection, "OK: Output %d = %d\n", output, 0);
    } else if (IBDriver* const driver = remoteDriver(*this, connection, controller.get())) {
        reply(connection, "OK: Output %d = %d\n", output, driver->readOutput(unsigned(output), true) ? 1 : 0);
    }
}

void CtrlServer::readKeyboard(CtrlConnection& connection) {
    const ControllerUse controller;
    if (!controller) {
        reply(connection, "OK: Key = %d", 0);
    } else if (IBDriver* const driver = remoteDriver(*this, connection, controller.get())) {
        reply(connection, "OK: Key = %d", driver->readKey());
    }
}

void CtrlServer::waitKey(CtrlConnection& connection) {
    int key = 0;
    if (!nextInt(key)) {
        reply(connection, "ERROR: Invalid key code.");
        return;
    }
    double timeoutMs = 0;
    nextNumber(timeoutMs);
    if (const WaitedController controller(*this);
        !controller || !remoteDriver(*this, connection, controller.get())) {
        return;
    }
    runWaiting(
        connection,
        [key, timeoutMs](QorControl& controller) {
            return controller.waitKey(char(key & 0xFF), timeoutMs) ? remoteText("OK: Key %d pressed", key)
                                                                   : std::string("ERROR: Timeout");
        },
        CtrlWorkKind::kWait);
}
