// IBDriver: the one interface through which the controller reaches machine hardware.
//
// Drivers form a singly linked chain owned from the head. Each driver serves the input, output,
// channel, card and register numbers of its own ranges and hands every other number on to `next`, so
// the controller addresses all I/O of the machine through the head with one flat numbering. A number
// that reaches the end of the chain unserved answers false, 0 or none and does nothing else.
//
// The virtual operations keep a fixed slot order (the destructor is slot 0); the comment on each
// gives what callers rely on. All calls run synchronously in the caller's thread; the base has no
// lock.
#pragma once

#include "drivers/logic_input.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class IBDriver {
  public:
    IBDriver() = default;
    IBDriver(const IBDriver&) = delete;
    IBDriver& operator=(const IBDriver&) = delete;

    // 0: releases the device, the virtual-input table and the chain behind this driver.
    virtual ~IBDriver();
    // 1: fixed name; the controller compares it to choose drive behaviour.
    virtual const char* getName() const = 0;
    // 2: restarts the device, clears transient state and resets the chain behind.
    virtual void reset() = 0;
    // 3: step and direction lines of all axes to their idle state.
    virtual void resetAxisOutputs() = 0;
    // 4: the device is present and of the right kind.
    virtual bool checkHardware() = 0;
    // 5: a fault is pending; full asks to poll the device (and the chain) instead of answering from
    // what the driver knows.
    virtual bool pollError(bool full) = 0;
    // 6: text of the pending fault, else the next driver's, else nullptr.
    virtual const char* getErrorText() = 0;
    // 7: forgets the pending fault of this driver and of the chain behind.
    virtual void clearError() = 0;
    // 8: code of a key pressed on a machine keyboard; 0 none.
    virtual int readKey() = 0;
    // 9: false on every driver; nothing calls it.
    virtual bool reservedFlag() const = 0;
    // 10: reads all digital inputs into the driver's cache and marks it valid.
    virtual void refreshInputs() = 0;
    // 11: marks the input cache stale, so inputs are read one by one.
    virtual void invalidateInputs() = 0;
    // 12: the input cache is valid.
    virtual bool inputsValid() const = 0;
    // 13: state of digital input n, virtual inputs first; queueLevel (may be nullptr) receives the
    // motion-queue level a bus card reports with the input, 0 otherwise.
    virtual bool readInput(unsigned n, int* queueLevel) = 0;
    // 14: value of analog channel n.
    virtual int readAnalogInput(unsigned n) = 0;
    // 15: sets analog output n.
    virtual void writeAnalogOutput(unsigned n, int value) = 0;
    // 16: switches digital output n.
    virtual void writeOutput(unsigned n, bool on) = 0;
    // 17: state of digital output n; cached allows answering from what was last written or read.
    virtual bool readOutput(unsigned n, bool cached) = 0;
    // 18: enables or disables the drives.
    virtual void enableDrives(bool on) = 0;
    // 19: the device is started and (bus drives) the drives are enabled.
    virtual bool isReady() = 0;
    // 20: shifts bitCount bits (one byte each, 0 or 1) out of the serial-out channel of a card.
    virtual void serialOut(unsigned card, int bitCount, const unsigned char* bits) = 0;
    // 21: number of axes (drive channels) the driver moves.
    virtual int getNumAxes() const = 0;
    // 22: end of the driver's own digital-input numbers.
    virtual int getNumInputs() const = 0;
    // 23: end of the driver's own digital-output numbers.
    virtual int getNumOutputs() const = 0;
    // 24: machine keyboard mode; 0 no keyboard.
    virtual int keyboardMode() const = 0;
    // 25: key code of a character: the character sign-extended.
    virtual int keyCode(char c) const = 0;
    // 26: character of a key code: its low byte.
    virtual int keyChar(int code) const = 0;
    // 27: the driver asks the controller for a reset.
    virtual bool resetPending() const = 0;
    // 28: one step pulse on the axis' step line.
    virtual void pulseStep(unsigned axis) = 0;
    // 29, 30: set the step or direction line of an axis.
    virtual void setStepLine(unsigned axis, bool level) = 0;
    virtual void setDirectionLine(unsigned axis, bool level) = 0;
    // 31, 32: level last set on the step or direction line.
    virtual bool getStepLine(unsigned axis) const = 0;
    virtual bool getDirectionLine(unsigned axis) const = 0;
    // 33: per axis below count, non-zero flags invert its direction.
    virtual void setAxisInversion(int count, const char* flags) = 0;
    // 34: per axis below count, non-zero flags make the channel send its motion value as it is.
    virtual void setRawChannels(int count, const char* flags) = 0;
    // 35: queues one output tick, values[i] for axis i below valueCount; true when a message went to
    // the hardware during this call.
    virtual bool pushMotionTick(int valueCount, const int* values, bool flush) = 0;
    // 36: sends what is buffered; drain first lets every carried remainder out so the hardware ends
    // at rest exactly on the requested positions.
    virtual void flushMotion(bool drain) = 0;
    // 37: blocks until at most ticks ticks remain queued (0 drained); false on a fault or give-up.
    virtual bool waitQueueLevel(int ticks) = 0;
    // 38: operating mode of every card.
    virtual void setCardMode(int mode) = 0;
    // 39: positions (and following errors, when errors is given) of drive channels below count;
    // chained means the call is meant for the next driver.
    virtual void readPositions(int count, int* positions, int* errors, bool chained) = 0;
    // 40: a drive register; -1 when it cannot be read.
    virtual int readDriveRegister(int reg) = 0;
    // 41: output ticks per second of pushMotionTick.
    virtual double getTickRate() const = 0;
    // 42: the last queue report showed the hardware queue running low.
    virtual bool queueLow() const = 0;
    // 43: motion buffering mode; 1 unless a driver says otherwise.
    virtual int getBufferMode() const;
    // 44: divisor of feedback-encoder counts.
    virtual int getEncoderDivisor() const = 0;

    // Input n exists on this driver: one of its own inputs, or a virtual input whose operands
    // exist. Inputs of drivers further down the chain do not count.
    bool isInputValid(unsigned n) const;

    // Installs the virtual-input table, with every record's busy mark and value cleared.
    void setVirtualInputs(std::vector<IBLogicInput> table);
    int virtualInputCount() const { return int(virtualInputs.size()); }

    std::unique_ptr<IBDriver> next;  // the rest of the chain, owned; empty at the end
    double boardVersion = 0;         // preference driver_board_version; no driver reads it
    uint8_t activePulseEdge = 0;     // line polarities set on the pulse controller's head; not read
    uint8_t outputsPolarity = 0;
    uint8_t quadratureMode = 0;
    // The device answered its start-up identification; the controller takes its readiness from it.
    std::atomic<bool> initialised{true};
    // Outcome of the last I/O exchange served through this driver (read by the controller after an
    // alarm input or analog output, possibly from another thread).
    std::atomic<bool> lastExchangeOk{true};
    std::vector<IBLogicInput> virtualInputs;  // records of inputs 500 .. 500 + count - 1
    int analogThreshold = 512;                // an analog input read as a digital one is on from this value

  protected:
    // The value of virtual input n when this driver holds it; drivers answer it before anything
    // else in readInput.
    std::optional<bool> readVirtualInput(unsigned n);

  private:
    friend struct IBLogicInput;
    const IBLogicInput* virtualInput(unsigned n) const;
    bool isInputValid(unsigned n, std::vector<bool>& underCheck) const;
};
