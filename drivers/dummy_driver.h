// IBDummyDriver, the "Null Driver": the driver that stands in for hardware.
//
// It is the pulse controller's placeholder head, the main driver of a machine run without motion
// hardware, and the driver of the simulation controller that times a job. Its I/O lives in a
// simulated I/O image: inputs 0 .. 59 (nothing in the system sets them), outputs 0 .. 39, and analog
// channels 0 .. 3, where an analog input reads back what was last written to the analog output of
// the same number. It has 8 axes with step and direction lines and no cards; digital inputs from 60
// and outputs from 40, faults, serial-out cards and drive registers go to the next driver.
//
// Pacing: out of simulated-time mode every motion tick takes 2 ms of real time (500 ticks per
// second), so a trajectory runs at its nominal speed without hardware. In simulated-time mode nothing
// sleeps: the operations instead add the time they would take to simulatedTime, which the controller
// reads to estimate a job's run time.
#pragma once

#include "drivers/driver.h"
#include "drivers/simul_io_image.h"

#include <array>
#include <cstdint>

class IBDummyDriver : public IBDriver {
  public:
    static constexpr unsigned kAxes = 8;
    static constexpr double kTickRate = 500;  // ticks per second

    explicit IBDummyDriver(bool simulatedTimeMode);

    const char* getName() const override { return "Null Driver"; }
    void reset() override;
    void resetAxisOutputs() override;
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
    void enableDrives(bool) override {}
    bool isReady() override { return true; }
    void serialOut(unsigned card, int bitCount, const unsigned char* bits) override;
    int getNumAxes() const override { return int(kAxes); }
    int getNumInputs() const override { return int(kSimulDigitalInputs); }
    int getNumOutputs() const override { return int(kSimulDigitalOutputs); }
    int keyboardMode() const override { return 0; }
    int keyCode(char c) const override { return static_cast<signed char>(c); }
    int keyChar(int code) const override { return code & 0xFF; }
    bool resetPending() const override { return false; }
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
    void setCardMode(int) override {}
    void readPositions(int, int*, int*, bool) override {}
    int readDriveRegister(int reg) override;
    double getTickRate() const override { return kTickRate; }
    bool queueLow() const override { return false; }
    int getEncoderDivisor() const override { return 1; }

    std::array<bool, kAxes> stepLines{};       // level of each axis' step line
    std::array<bool, kAxes> directionLines{};  // level of each axis' direction line
    bool simulatedTimeMode;
    // Milliseconds of simulated time; the controller reads it and adds its dwell times to it.
    double simulatedTime = 0;
    SimulIoImagePtr image;

  private:
    void addSimulatedTime(double milliseconds);
    // Absolute deadline of the last real-time tick on the monotonic clock (ns).
    int64_t tickDeadlineNs = 0;
};
