/*
 * Stands in for a machine by keeping its state in plain vectors and maps and writing an entry for
 * calls made on it. Logged methods pass through log(), which appends the entry and its time stamp,
 * runs the call hook and returns the value, so a read can log and answer at once. Digital numbers
 * outside the driver's own ranges go to next if there is one, and so do resets and error handling.
 * Motion ticks are added to per-axis positions, which readPositions reports.
 */
#include "tests/support/drivers/recording_driver.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace testsupport {

namespace {

// Indexed by DriverCall.
const char* const kCallNames[] = {
    "reset",           "enableDrives",      "readInput",      "readOutput",        "writeOutput",
    "readAnalogInput", "writeAnalogOutput", "serialOut",      "pulseStep",         "setDirectionLine",
    "motionTick",      "flushMotion",       "waitQueueLevel", "readDriveRegister", "setCardMode",
};
// SetCardMode is the last enumerator, 14, so the table must hold 15 names. A new call has to go
// before it, with its name at the same place in the table, or the names shift.
static_assert(std::size(kCallNames) == size_t(DriverCall::SetCardMode) + 1, "a name for every call");

}  // namespace

// Time stamps are kept apart in callTimes(), so two equal calls made at different times compare
// equal.
bool operator==(const RecordedCall& a, const RecordedCall& b) {
    return a.call == b.call && a.number == b.number && a.value == b.value;
}

std::ostream& operator<<(std::ostream& out, const RecordedCall& call) {
    return out << kCallNames[int(call.call)] << ' ' << call.number << ' ' << call.value;
}

RecordingDriver::RecordingDriver(RecordingDriverOptions options)
    : options_(options),
      name_(options.name),
      inputs_(options.inputs.count),
      outputs_(options.outputs.count),
      stepLines_(options.axes),
      directionLines_(options.axes),
      drivePositions_(options.axes) {}

// Numbers outside the input range are ignored. With first 10 and count 4, input 12 is stored at
// index 2.
void RecordingDriver::setInput(unsigned n, bool on) {
    if (options_.inputs.contains(n)) {
        inputs_[n - options_.inputs.first] = on;
    }
}

void RecordingDriver::setAnalogInput(unsigned n, int value) {
    analogInputs_[n] = value;
}

bool RecordingDriver::output(unsigned n) const {
    return options_.outputs.contains(n) && outputs_[n - options_.outputs.first];
}

void RecordingDriver::setFault(std::string text) {
    fault_ = std::move(text);
}

std::vector<RecordedCall> RecordingDriver::callsOf(DriverCall kind) const {
    std::vector<RecordedCall> found;
    std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(found),
                 [kind](const RecordedCall& call) { return call.call == kind; });
    return found;
}

void RecordingDriver::clearLog() {
    calls_.clear();
    callTimes_.clear();
    ticks_.clear();
}

// The flag is cleared before onReset runs, so a reset asked for inside onReset stays pending. The
// log entry follows onReset and comes before the reset is handed on.
void RecordingDriver::reset() {
    resetAsked_ = false;
    if (onReset) {
        onReset();
    }
    log(DriverCall::Reset, 0, 0);
    if (next) {
        next->reset();
    }
}

// An own fault hides the state of the next driver; without one the answer comes from down the
// chain.
bool RecordingDriver::pollError(bool full) {
    if (!fault_.empty()) {
        return true;
    }
    return next ? next->pollError(full) : false;
}

const char* RecordingDriver::getErrorText() {
    if (!fault_.empty()) {
        return fault_.c_str();
    }
    return next ? next->getErrorText() : nullptr;
}

void RecordingDriver::clearError() {
    fault_.clear();
    if (next) {
        next->clearError();
    }
}

// The virtual table goes first, then the own range, then the next driver; a number nobody serves
// reads as off. A virtual input leaves queueLevel unwritten, so callers must preset it.
bool RecordingDriver::readInput(unsigned n, int* queueLevel) {
    bool on = false;
    if (std::optional<bool> virtualValue = readVirtualInput(n)) {
        on = *virtualValue;
    } else if (options_.inputs.contains(n)) {
        lastExchangeOk = true;
        if (queueLevel) {
            *queueLevel = 0;
        }
        on = inputs_[n - options_.inputs.first];
    } else if (next) {
        on = next->readInput(n, queueLevel);
    }
    return log(DriverCall::ReadInput, n, on);
}

// A channel the test never set answers 0.
int RecordingDriver::readAnalogInput(unsigned n) {
    auto found = analogInputs_.find(n);
    return log(DriverCall::ReadAnalogInput, n, found == analogInputs_.end() ? 0 : found->second);
}

void RecordingDriver::writeAnalogOutput(unsigned n, int value) {
    log(DriverCall::WriteAnalogOutput, n, value);
}

// Logging comes before the level is stored, so a call hook that looks at output(n) still sees the
// old level.
void RecordingDriver::writeOutput(unsigned n, bool on) {
    log(DriverCall::WriteOutput, n, on);
    if (options_.outputs.contains(n)) {
        outputs_[n - options_.outputs.first] = on;
    } else if (next) {
        next->writeOutput(n, on);
    }
}

bool RecordingDriver::readOutput(unsigned n, bool cached) {
    bool on = false;
    if (options_.outputs.contains(n)) {
        on = outputs_[n - options_.outputs.first];
    } else if (next) {
        on = next->readOutput(n, cached);
    }
    return log(DriverCall::ReadOutput, n, on);
}

void RecordingDriver::enableDrives(bool on) {
    log(DriverCall::EnableDrives, 0, on);
}

void RecordingDriver::serialOut(unsigned card, int bitCount, const unsigned char*) {
    log(DriverCall::SerialOut, card, bitCount);
}

// The low-then-high order leaves the step line high after each pulse. Only the pulse is logged,
// not the two level changes.
void RecordingDriver::pulseStep(unsigned axis) {
    log(DriverCall::PulseStep, axis, 0);
    setStepLine(axis, false);
    setStepLine(axis, true);
}

void RecordingDriver::setStepLine(unsigned axis, bool level) {
    if (axis < stepLines_.size()) {
        stepLines_[axis] = level;
    }
}

void RecordingDriver::setDirectionLine(unsigned axis, bool level) {
    log(DriverCall::SetDirectionLine, axis, level);
    if (axis < directionLines_.size()) {
        directionLines_[axis] = level;
    }
}

bool RecordingDriver::getStepLine(unsigned axis) const {
    return axis < stepLines_.size() && stepLines_[axis];
}

bool RecordingDriver::getDirectionLine(unsigned axis) const {
    return axis < directionLines_.size() && directionLines_[axis];
}

// The entry's number is the tick's index before it is appended: the first tick logs 0, and after
// clearLog() the numbers start at 0 again.
bool RecordingDriver::pushMotionTick(int valueCount, const int* values, bool flush) {
    log(DriverCall::MotionTick, unsigned(ticks_.size()), flush);
    ticks_.emplace_back(values, values + valueCount);
    // Values beyond the axis count stay in ticks_ but move nothing; axes without a value keep
    // their position.
    for (int axis = 0; axis < std::min(valueCount, options_.axes); ++axis) {
        drivePositions_[axis] += values[axis];
    }
    return true;
}

void RecordingDriver::flushMotion(bool drain) {
    log(DriverCall::FlushMotion, 0, drain);
}

bool RecordingDriver::waitQueueLevel(int ticks) {
    log(DriverCall::WaitQueueLevel, 0, ticks);
    return true;
}

// The drives follow exactly: no following error. Chained or not, this driver answers itself.
void RecordingDriver::readPositions(int count, int* positions, int* errors, bool) {
    if (!positions) {
        return;
    }
    for (int axis = 0; axis < std::min(count, options_.axes); ++axis) {
        positions[axis] = int(drivePositions_[axis]);
        if (errors) {
            errors[axis] = 0;
        }
    }
}

void RecordingDriver::setCardMode(int mode) {
    log(DriverCall::SetCardMode, 0, mode);
}

int RecordingDriver::readDriveRegister(int reg) {
    return log(DriverCall::ReadDriveRegister, unsigned(reg), 0);
}

// calls_ and callTimes_ grow together, so one index fits both. The hook receives a reference into
// calls_, which holds only until the log next grows or is cleared.
int RecordingDriver::log(DriverCall call, unsigned number, int value) {
    calls_.push_back({call, number, value});
    callTimes_.push_back(callTime());
    if (callHook_) {
        callHook_(calls_.back());
    }
    return value;
}

}  // namespace testsupport
