// RecordingDriver: a driver for tests that logs what is done to the machine.
//
// It serves the digital inputs and outputs of its own ranges (inputs that the test sets, outputs as
// last written) and every analog channel, answers virtual inputs when it holds the table, and hands
// other digital numbers on like any driver of the chain. It never sleeps. Every motion tick, every
// input, output and analog call, and the calls that reset, enable or drain the machine are logged in
// call order with the answer given, so a test can check positions, speeds and the order of switching.
// At the head of a chain it is the machine; behind another driver it shows what that driver hands on.
#pragma once

#include "drivers/driver.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace testsupport {

enum class DriverCall {
    Reset,
    EnableDrives,
    ReadInput,
    ReadOutput,
    WriteOutput,
    ReadAnalogInput,
    WriteAnalogOutput,
    SerialOut,
    PulseStep,
    SetDirectionLine,
    MotionTick,
    FlushMotion,
    WaitQueueLevel,
    ReadDriveRegister,
    SetCardMode,
};

// One logged call. number: the input, output, channel, card, axis or register number, or the tick's
// index in ticks(); 0 for calls without one. value: the level, value or flag given (bit count for
// serialOut, tick count for waitQueueLevel, flush or drain flag for the motion calls), or the answer
// of a read.
struct RecordedCall {
    DriverCall call;
    unsigned number;
    int value;
};
bool operator==(const RecordedCall& a, const RecordedCall& b);
// "writeOutput 5 1", for readable test failures.
std::ostream& operator<<(std::ostream& out, const RecordedCall& call);

// The numbers first .. first + count - 1.
struct IoRange {
    unsigned first;
    unsigned count;
    bool contains(unsigned n) const { return n >= first && n - first < count; }
};

struct RecordingDriverOptions {
    const char* name = "Null Driver";  // the controller chooses its drive behaviour by the name
    IoRange inputs{0, 60};
    IoRange outputs{0, 40};
    int axes = 8;
    double tickRate = 500;  // ticks per second reported to the controller
};

class RecordingDriver : public IBDriver {
  public:
    explicit RecordingDriver(RecordingDriverOptions options = {});

    // Machine state that the test sets or reads; none of these is logged.
    void setInput(unsigned n, bool on);
    void setAnalogInput(unsigned n, int value);
    bool output(unsigned n) const;
    // A pending fault: pollError answers true and getErrorText this text until clearError.
    void setFault(std::string text);

    // The driver asks the controller for a reset until one is made; onReset runs inside each reset.
    void askReset() { resetAsked_ = true; }
    std::function<void()> onReset;

    // Another name from now on (the controller reads it when it chooses its drive behaviour).
    void setName(std::string name) { name_ = std::move(name); }

    const std::vector<RecordedCall>& calls() const { return calls_; }
    // The clock time at which each call of calls() was made (0 unless the driver stamps its calls).
    const std::vector<int64_t>& callTimes() const { return callTimes_; }
    std::vector<RecordedCall> callsOf(DriverCall kind) const;
    // The values of every pushed tick in order: the steps each axis moves in that tick.
    const std::vector<std::vector<int>>& ticks() const { return ticks_; }
    // Each axis' position in steps: the sum of its values over all ticks; readPositions answers it.
    const std::vector<long long>& drivePositions() const { return drivePositions_; }
    // Forgets the logged calls and ticks; positions and I/O states stay.
    void clearLog();
    // Called on the calling thread as each call is logged: a test looks at the machine's users at
    // every instant the controller meets the machine.
    void setCallHook(std::function<void(const RecordedCall&)> hook) { callHook_ = std::move(hook); }

    const char* getName() const override { return name_.c_str(); }
    void reset() override;
    void resetAxisOutputs() override {}
    bool checkHardware() override { return true; }
    bool pollError(bool full) override;
    const char* getErrorText() override;
    void clearError() override;
    int readKey() override { return 0; }
    bool reservedFlag() const override { return false; }
    void refreshInputs() override {}
    void invalidateInputs() override {}
    bool inputsValid() const override { return false; }
    bool readInput(unsigned n, int* queueLevel) override;
    int readAnalogInput(unsigned n) override;
    void writeAnalogOutput(unsigned n, int value) override;
    void writeOutput(unsigned n, bool on) override;
    bool readOutput(unsigned n, bool cached) override;
    void enableDrives(bool on) override;
    bool isReady() override { return true; }
    void serialOut(unsigned card, int bitCount, const unsigned char* bits) override;
    int getNumAxes() const override { return options_.axes; }
    int getNumInputs() const override { return int(options_.inputs.first + options_.inputs.count); }
    int getNumOutputs() const override { return int(options_.outputs.first + options_.outputs.count); }
    int keyboardMode() const override { return 0; }
    int keyCode(char c) const override { return static_cast<signed char>(c); }
    int keyChar(int code) const override { return code & 0xFF; }
    bool resetPending() const override { return resetAsked_; }
    void pulseStep(unsigned axis) override;
    void setStepLine(unsigned axis, bool level) override;
    void setDirectionLine(unsigned axis, bool level) override;
    bool getStepLine(unsigned axis) const override;
    bool getDirectionLine(unsigned axis) const override;
    void setAxisInversion(int, const char*) override {}
    void setRawChannels(int, const char*) override {}
    bool pushMotionTick(int valueCount, const int* values, bool flush) override;
    void flushMotion(bool drain) override;
    bool waitQueueLevel(int ticks) override;
    void setCardMode(int mode) override;
    void readPositions(int count, int* positions, int* errors, bool chained) override;
    int readDriveRegister(int reg) override;
    double getTickRate() const override { return options_.tickRate; }
    bool queueLow() const override { return false; }
    int getEncoderDivisor() const override { return 1; }

  protected:
    // Logs a call and returns its value, so a read can log and answer in one step.
    int log(DriverCall call, unsigned number, int value);
    // The time stamp of a call being logged.
    virtual int64_t callTime() const { return 0; }
    const RecordingDriverOptions& options() const { return options_; }

  private:
    std::atomic<bool> resetAsked_{false};
    RecordingDriverOptions options_;
    std::string name_;
    std::vector<bool> inputs_;   // indexed from options_.inputs.first
    std::vector<bool> outputs_;  // indexed from options_.outputs.first
    std::map<unsigned, int> analogInputs_;
    std::vector<bool> stepLines_;
    std::vector<bool> directionLines_;
    std::string fault_;  // empty: none
    std::vector<RecordedCall> calls_;
    std::vector<int64_t> callTimes_;
    std::vector<std::vector<int>> ticks_;
    std::vector<long long> drivePositions_;
    std::function<void(const RecordedCall&)> callHook_;
};

}  // namespace testsupport
