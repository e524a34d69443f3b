// SimMachineDriver: a simulated machine behind the driver interface, for controller tests.
//
// It logs every call like the recording driver (stamped with the clock's time) and adds a machine:
// one drive per axis whose position moves with the pulse controller's steps (direction line high is
// the negative direction, the controller's convention for an axis without inversion) or with the bus
// ticks (each tick's value), both through the drive's inversion flag (setAxisInversion, as a drive
// wired the other way round). Switches and sensors are inputs whose state is a predicate of one
// drive's position. readPositions answers position + a per-drive offset (a drive's own counter);
// register 128 + i answers drive i's rotor position, unknown (-1) until the motor has turned two
// thirds of a turn. Bus ticks fill a queue that the drives play at the tick rate of the clock's time;
// in card mode 1 a drive repeats the last tick while its queue is empty. It also fakes QorBusControl,
// so it can stand for a QorBUS driver when named like one; then, like a bus, it has no step lines
// and step pulses move nothing.
#pragma once

#include "drivers/qorbus_control.h"
#include "tests/support/drivers/recording_driver.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <vector>

namespace testsupport {

class SimMachineDriver : public RecordingDriver, public QorBusControl {
  public:
    using PositionTest = std::function<bool(int64_t position)>;

    explicit SimMachineDriver(RecordingDriverOptions options = {});

    // The machine, as the test builds it and reads it back (none of this is logged).
    int64_t drivePosition(int drive) const { return positions_.at(drive); }
    void setDrivePosition(int drive, int64_t position) { positions_.at(drive) = position; }
    void setInverted(int drive, bool inverted) { inverted_.at(drive) = inverted; }
    // Input n is on while active answers true for the drive's position.
    void addSwitch(unsigned input, int drive, PositionTest active);
    // Input n is on exactly while the drive stands past edge in direction (+1 above, -1 below).
    void addSwitchPast(unsigned input, int drive, int64_t edge, int direction);
    void setPositionOffset(int drive, int offset) { offsets_.at(drive) = offset; }
    void setFollowingError(int drive, int error) { errors_.at(drive) = error; }
    // Drive i's motor: steps per turn and the rotor position at drive position 0.
    void setRotor(int drive, int stepsPerTurn, int phase);
    // The answers of a register, one per read; the last one stays.
    void scriptRegister(int reg, std::vector<int> answers);
    // pushMotionTick answers these in turn, round and round; none: always true (a message went out).
    void setSendPattern(std::vector<bool> pattern) { sendPattern_ = std::move(pattern); }
    // Called on the pushing thread after each tick has moved the drives, with the ticks pushed so far.
    void setTickHook(std::function<void(size_t ticks)> hook) { tickHook_ = std::move(hook); }
    // Called on the writing thread after each output written.
    void setOutputHook(std::function<void(unsigned n, bool on)> hook) { outputHook_ = std::move(hook); }
    void setQueueLevel(int ticks) { queueLevel_ = ticks; }
    int queueLevel() const { return queueLevel_; }
    void setQueueLow(bool low) { queueLow_ = low; }
    // waitQueueLevel lets the clock run while the queue plays down, as a real card's wait does, so a
    // loop that only waits on the queue still sees time pass.
    void setQueueWaitTakesTime(bool takesTime) { queueWaitTakesTime_ = takesTime; }
    // readAnalogInput lets the clock run this long before it answers, as an input behind a slow link
    // (a field bus with its retries) does.
    void setAnalogReadMs(double milliseconds) { analogReadMs_ = milliseconds; }
    // Tick periods the drives have played so far with nothing queued: each one a tick the card went
    // without.
    int64_t emptyQueuePeriods() const { return emptyQueuePeriods_; }
    void setEncoderDivisor(int divisor) { encoderDivisor_ = divisor; }
    int cardMode() const { return cardMode_; }
    // Each setRawChannels call: the ticks pushed before it and its flags, bit i for channel i.
    struct RawChannelsCall {
        size_t afterTicks;
        unsigned flags;
    };
    const std::vector<RawChannelsCall>& rawChannelsCalls() const { return rawChannelsCalls_; }
    // Plays the queued ticks up to the clock's time (every driver call does it first).
    void advance();

    // The QorBusControl fake: what the controller asked for.
    void setCardInitialised(int drive, bool initialised) { cardsInitialised_.at(drive) = initialised; }
    int syncStarts = 0;
    std::vector<size_t> syncStartTicks;  // how many ticks had been pushed at each sync start
    int forcedSyncStarts = 0;
    int messageBuilderResets = 0;
    int homedConfirmations = 0;
    int messageTicksLimit = -1;  // -1: never limited

    bool checkCardsInitialized(int count, char* flags) override;
    void syncStart(bool force) override;
    void resetMessageBuilders() override { ++messageBuilderResets; }
    void confirmHomed() override { ++homedConfirmations; }
    void limitMessageTicks(int ticks) override { messageTicksLimit = ticks; }

    bool readInput(unsigned n, int* queueLevel) override;
    int readAnalogInput(unsigned n) override;
    void writeOutput(unsigned n, bool on) override;
    void pulseStep(unsigned axis) override;
    void setAxisInversion(int count, const char* flags) override;
    bool pushMotionTick(int valueCount, const int* values, bool flush) override;
    bool waitQueueLevel(int ticks) override;
    void setCardMode(int mode) override;
    void setRawChannels(int count, const char* flags) override;
    void readPositions(int count, int* positions, int* errors, bool chained) override;
    int readDriveRegister(int reg) override;
    bool queueLow() const override { return queueLow_; }
    int getEncoderDivisor() const override { return encoderDivisor_; }

  protected:
    int64_t callTime() const override;

  private:
    struct Switch {
        int drive;
        PositionTest active;
    };
    struct Rotor {
        int stepsPerTurn;
        int phase;
    };

    int sign(int drive) const { return inverted_[drive] ? -1 : 1; }
    void move(int drive, int64_t steps);
    int rotorPosition(int drive) const;

    std::vector<int64_t> positions_;
    std::vector<int64_t> travel_;  // steps moved either way, for the rotor search
    std::vector<bool> inverted_;
    std::vector<int> offsets_;
    std::vector<int> errors_;
    std::vector<int> lastTick_;
    std::vector<bool> cardsInitialised_;
    std::map<unsigned, Switch> switches_;
    std::map<int, Rotor> rotors_;
    std::map<int, std::deque<int>> registers_;
    std::vector<bool> sendPattern_;
    size_t sends_ = 0;
    int queueLevel_ = 0;
    bool queueLow_ = false;
    bool queueWaitTakesTime_ = false;
    double analogReadMs_ = 0;
    int64_t emptyQueuePeriods_ = 0;
    int encoderDivisor_ = 1;
    int cardMode_ = 0;
    std::vector<RawChannelsCall> rawChannelsCalls_;
    double playedUntil_;  // clock time up to which the queue has been played
    std::function<void(size_t ticks)> tickHook_;
    std::function<void(unsigned n, bool on)> outputHook_;
};

}  // namespace testsupport
