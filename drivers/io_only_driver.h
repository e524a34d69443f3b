// IBIoOnlyDriver: what a driver of extra inputs and outputs (Modbus, the PLC link) answers to the
// motion, keyboard and step-line calls of the driver interface: it has no axes, no keys and no motion
// queue, so those calls do nothing and report an empty, idle driver.
#pragma once

#include "drivers/driver.h"

class IBIoOnlyDriver : public IBDriver {
  public:
    void resetAxisOutputs() override {}
    int readKey() override { return 0; }
    bool reservedFlag() const override { return false; }
    void refreshInputs() override {}
    void invalidateInputs() override {}
    bool inputsValid() const override { return false; }
    int getNumAxes() const override { return 0; }
    int keyboardMode() const override { return 0; }
    int keyCode(char c) const override { return static_cast<signed char>(c); }
    int keyChar(int code) const override { return code & 0xFF; }
    bool resetPending() const override { return false; }
    void pulseStep(unsigned) override {}
    void setStepLine(unsigned, bool) override {}
    void setDirectionLine(unsigned, bool) override {}
    bool getStepLine(unsigned) const override { return false; }
    bool getDirectionLine(unsigned) const override { return false; }
    void setAxisInversion(int, const char*) override {}
    void setRawChannels(int, const char*) override {}
    bool pushMotionTick(int, const int*, bool) override { return false; }
    void flushMotion(bool) override {}
    bool waitQueueLevel(int) override { return true; }
    void setCardMode(int) override {}
    double getTickRate() const override { return 1.0; }
    bool queueLow() const override { return false; }
    int getEncoderDivisor() const override { return 1; }
};
