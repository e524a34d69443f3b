#include "drivers/dummy_driver.h"

#include "platform/clock.h"

namespace {

constexpr int64_t kTickPeriodNs = int64_t(1e9 / IBDummyDriver::kTickRate);

// Simulated milliseconds that each operation would take on the machine.
constexpr double kTickMs = 1000 / IBDummyDriver::kTickRate;
constexpr double kDigitalIoMs = 1;
constexpr double kFlushMs = 1;
constexpr double kQueueWaitMs = 10;
constexpr double kResetMs = 5;

}  // namespace

IBDummyDriver::IBDummyDriver(bool simulatedTimeMode)
    : simulatedTimeMode(simulatedTimeMode), image(allocSimulIoImage()) {
    reset();
}

void IBDummyDriver::reset() {
    resetAxisOutputs();
    clearSimulIoImage(*image);
    if (next) {
        next->reset();
    }
    addSimulatedTime(kResetMs);
}

void IBDummyDriver::resetAxisOutputs() {
    for (unsigned axis = 0; axis < kAxes; ++axis) {
        setDirectionLine(axis, true);
        setStepLine(axis, true);
    }
}

bool IBDummyDriver::pollError(bool full) {
    return next ? next->pollError(full) : false;
}

const char* IBDummyDriver::getErrorText() {
    return next ? next->getErrorText() : nullptr;
}

void IBDummyDriver::clearError() {
    if (next) {
        next->clearError();
    }
}

bool IBDummyDriver::readInput(unsigned n, int* queueLevel) {
    if (std::optional<bool> virtualValue = readVirtualInput(n)) {
        return *virtualValue;
    }
    addSimulatedTime(kDigitalIoMs);
    // Handed on without touching this driver's lastExchangeOk: the caller sees the outcome of the
    // last exchange this driver served itself.
    if (n >= kSimulDigitalInputs && next) {
        return next->readInput(n, nullptr);
    }
    lastExchangeOk = true;
    if (queueLevel) {
        *queueLevel = 0;
    }
    return n < kSimulDigitalInputs && loadShared(image->digitalInputs[n]) != 0;
}

int IBDummyDriver::readAnalogInput(unsigned n) {
    // Analog outputs are wired back to the analog inputs of the same number.
    return n < kSimulAnalogChannels ? loadShared(image->analogOutputs[n]) : 0;
}

void IBDummyDriver::writeAnalogOutput(unsigned n, int value) {
    if (n < kSimulAnalogChannels) {
        storeShared(image->analogOutputs[n], int32_t(value));
    }
}

void IBDummyDriver::writeOutput(unsigned n, bool on) {
    addSimulatedTime(kDigitalIoMs);
    if (n < kSimulDigitalOutputs) {
        storeShared(image->digitalOutputs[n], uint8_t(on));
    } else if (next) {
        next->writeOutput(n, on);
    }
}

bool IBDummyDriver::readOutput(unsigned n, bool cached) {
    if (n < kSimulDigitalOutputs) {
        return loadShared(image->digitalOutputs[n]) != 0;
    }
    return next ? next->readOutput(n, cached) : false;
}

void IBDummyDriver::serialOut(unsigned card, int bitCount, const unsigned char* bits) {
    if (next) {
        next->serialOut(card, bitCount, bits);
    }
}

void IBDummyDriver::pulseStep(unsigned axis) {
    if (axis < kAxes) {
        setStepLine(axis, false);
        setStepLine(axis, true);
    }
}

void IBDummyDriver::setStepLine(unsigned axis, bool level) {
    if (axis < kAxes) {
        stepLines[axis] = level;
    }
}

void IBDummyDriver::setDirectionLine(unsigned axis, bool level) {
    if (axis < kAxes) {
        directionLines[axis] = level;
    }
}

bool IBDummyDriver::getStepLine(unsigned axis) const {
    return axis < kAxes && stepLines[axis];
}

bool IBDummyDriver::getDirectionLine(unsigned axis) const {
    return axis < kAxes && directionLines[axis];
}

// Each real-time tick ends on an absolute deadline one period after the previous one, so the time the
// caller spends between ticks and the sleep's own lateness do not add up over a run: a tick that
// starts a little late is shortened to keep the schedule. A caller a whole period or more behind
// (the first tick of a move, or a caller slower than the tick) starts a new schedule from now
// instead of rushing through ticks to catch up.
bool IBDummyDriver::pushMotionTick(int, const int*, bool) {
    if (simulatedTimeMode) {
        addSimulatedTime(kTickMs);
        return true;
    }
    const int64_t now = platform::monotonicNanoseconds();
    tickDeadlineNs += kTickPeriodNs;
    if (tickDeadlineNs <= now - kTickPeriodNs) {
        tickDeadlineNs = now + kTickPeriodNs;
    }
    platform::sleepUntil(tickDeadlineNs);
    return true;
}

void IBDummyDriver::flushMotion(bool) {
    addSimulatedTime(kFlushMs);
}

bool IBDummyDriver::waitQueueLevel(int) {
    addSimulatedTime(kQueueWaitMs);
    return true;
}

int IBDummyDriver::readDriveRegister(int reg) {
    return next ? next->readDriveRegister(reg) : 0;
}

void IBDummyDriver::addSimulatedTime(double milliseconds) {
    if (simulatedTimeMode) {
        simulatedTime += milliseconds;
    }
}
