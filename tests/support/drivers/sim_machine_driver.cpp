/*
 * Simulates drives, switches, registers and a tick queue on top of the recording driver. Step
 * pulses and pushed ticks change positions at once through move(), while the queue level falls
 * only as the clock runs. advance() catches the queue up with the clock, so methods that depend on
 * the queue or on positions call it before they act. Switch inputs and rotor registers are then
 * worked out from the resulting positions, and calls are logged through the base class.
 */
#include "tests/support/drivers/sim_machine_driver.h"

#include "platform/clock.h"
#include "tests/support/control/virtual_clock.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace testsupport {

namespace {

// Rotor positions are known once the motor has turned this far.
constexpr int kRotorSearchTurnThirds = 2;
constexpr int kFirstRotorRegister = 128;

// The clock's time without moving a virtual clock on: the machine looking at the time must not
// change the controller's timing.
int64_t machineTime() {
    // VirtualClock is read through current() because this look must leave its time alone; other
    // clocks are read with now().
    platform::Clock& clock = platform::currentClock();
    if (const auto* virtualClock = dynamic_cast<const VirtualClock*>(&clock)) {
        return virtualClock->current();
    }
    return clock.now();
}

}  // namespace

// Playing starts at the time of construction, so earlier clock time never counts as empty periods.
// Cards count as initialised until a test says otherwise.
SimMachineDriver::SimMachineDriver(RecordingDriverOptions options)
    : RecordingDriver(options),
      positions_(options.axes),
      travel_(options.axes),
      inverted_(options.axes),
      offsets_(options.axes),
      errors_(options.axes),
      lastTick_(options.axes),
      cardsInitialised_(options.axes, true),
      playedUntil_(double(machineTime())) {}

int64_t SimMachineDriver::callTime() const {
    return machineTime();
}

// A switch takes precedence over the base class's inputs with the same number, and a second one on
// that number replaces the first.
void SimMachineDriver::addSwitch(unsigned input, int drive, PositionTest active) {
    switches_[input] = {drive, std::move(active)};
}

// The edge itself is off. With edge 100, direction 1 turns on from 101 and direction -1 from 99
// downwards.
void SimMachineDriver::addSwitchPast(unsigned input, int drive, int64_t edge, int direction) {
    addSwitch(input, drive,
              [edge, direction](int64_t position) { return (position - edge) * direction > 0; });
}

// stepsPerTurn must be positive, as rotorPosition divides by it.
void SimMachineDriver::setRotor(int drive, int stepsPerTurn, int phase) {
    rotors_[drive] = {stepsPerTurn, phase};
}

void SimMachineDriver::scriptRegister(int reg, std::vector<int> answers) {
    registers_[reg] = std::deque<int>(answers.begin(), answers.end());
}

// Inversion affects the position only; travel adds up the absolute steps. On an inverted drive, 5
// steps and then -5 bring the position back to its start with a travel of 10.
void SimMachineDriver::move(int drive, int64_t steps) {
    positions_[drive] += steps * sign(drive);
    travel_[drive] += std::llabs(steps);
}

// Each period of the tick rate plays one queued tick; with the queue empty a card in mode 1 goes on
// with the last tick.
void SimMachineDriver::advance() {
    // Length of one tick in clock units: a clock rate of 1000 and 500 ticks per second give 2.
    const double period = platform::currentClock().rate() / getTickRate();
    const int64_t periods = int64_t((double(machineTime()) - playedUntil_) / period);
    if (periods <= 0) {
        return;
    }
    // Only whole periods are added, so the remainder counts next time. With a period of 2 and 7
    // units passed, 3 periods are played and 1 unit is left over.
    playedUntil_ += double(periods) * period;
    // With 5 periods passed and 3 ticks queued, 3 are played and 2 count as empty. Played ticks
    // moved the drives when they were pushed, so only the empty periods move them here, in mode 1.
    const int64_t played = std::min<int64_t>(periods, queueLevel_);
    queueLevel_ -= int(played);
    emptyQueuePeriods_ += periods - played;
    if (cardMode_ == 1) {
        for (size_t drive = 0; drive < positions_.size(); ++drive) {
            move(int(drive), (periods - played) * lastTick_[drive]);
        }
    }
}

int SimMachineDriver::readAnalogInput(unsigned n) {
    // The sleep must precede advance(), so that the queue also plays down during the delay.
    if (analogReadMs_ > 0) {
        platform::currentClock().sleep(analogReadMs_);
    }
    advance();
    return RecordingDriver::readAnalogInput(n);
}

bool SimMachineDriver::readInput(unsigned n, int* queueLevel) {
    advance();
    bool on = false;
    auto found = switches_.find(n);
    if (found == switches_.end()) {
        on = RecordingDriver::readInput(n, queueLevel);
    } else {
        // Logged here because the base readInput is skipped; either branch thus leaves one entry
        // per read.
        on = log(DriverCall::ReadInput, n, found->second.active(positions_.at(found->second.drive)));
    }
    if (queueLevel) {
        *queueLevel = queueLevel_;
    }
    return on;
}

// A QorBUS driver has no step lines: named like one, the machine moves with the ticks alone.
void SimMachineDriver::pulseStep(unsigned axis) {
    RecordingDriver::pulseStep(axis);
    // The name is checked at each pulse, so setName() takes effect at once. The sign chosen here
    // is still subject to the drive's inversion in move().
    if (axis < positions_.size() && std::strncmp(getName(), "QorBUS", 6) != 0) {
        move(int(axis), getDirectionLine(axis) ? -1 : 1);
    }
}

void SimMachineDriver::setAxisInversion(int count, const char* flags) {
    for (int drive = 0; drive < std::min(count, int(inverted_.size())); ++drive) {
        inverted_[drive] = flags[drive] != 0;
    }
}

void SimMachineDriver::writeOutput(unsigned n, bool on) {
    RecordingDriver::writeOutput(n, on);
    // Unlike the call hook, this one runs after the level has been stored or handed on.
    if (outputHook_) {
        outputHook_(n, on);
    }
}

bool SimMachineDriver::pushMotionTick(int valueCount, const int* values, bool flush) {
    // Time already passed must be settled against the old queue and the old last tick before this
    // tick replaces them.
    advance();
    RecordingDriver::pushMotionTick(valueCount, values, flush);
    for (int drive = 0; drive < int(positions_.size()); ++drive) {
        // A drive without a value gets 0, so mode 1 does not repeat an older movement for it.
        lastTick_[drive] = drive < valueCount ? values[drive] : 0;
        move(drive, lastTick_[drive]);
    }
    if (tickHook_) {
        tickHook_(ticks().size());
    }
    ++queueLevel_;
    if (sendPattern_.empty()) {
        return true;
    }
    // The tick has been logged, moved and queued whatever the answer. sends_ is not reset by a new
    // pattern: after 3 answers, a pattern of two goes on at index 1.
    return sendPattern_[sends_++ % sendPattern_.size()];
}

bool SimMachineDriver::waitQueueLevel(int ticks) {
    advance();
    RecordingDriver::waitQueueLevel(ticks);
    if (queueWaitTakesTime_ && queueLevel_ > ticks) {
        // With 10 ticks queued, a wait for 4 at 500 ticks per second sleeps 6 * 1000 / 500 = 12
        // ms.
        platform::currentClock().sleep(double(queueLevel_ - std::max(ticks, 0)) * 1000 / getTickRate());
        advance();
    }
    // Brings the level down even when no time was spent; a negative request counts as 0. Playing
    // then restarts from now, dropping any part period.
    queueLevel_ = std::min(queueLevel_, std::max(ticks, 0));
    playedUntil_ = double(machineTime());
    return true;
}

void SimMachineDriver::setCardMode(int mode) {
    // Periods already passed are played under the old mode.
    advance();
    RecordingDriver::setCardMode(mode);
    cardMode_ = mode;
}

void SimMachineDriver::setRawChannels(int count, const char* flags) {
    unsigned mask = 0;
    // The mask holds 32 channels and later ones are dropped. Flags 1, 0, 1 give 5.
    for (int i = 0; i < count && i < 32; ++i) {
        mask |= flags[i] ? 1u << i : 0u;
    }
    rawChannelsCalls_.push_back({ticks().size(), mask});
}

void SimMachineDriver::readPositions(int count, int* positions, int* errors, bool) {
    advance();
    if (!positions) {
        return;
    }
    for (int drive = 0; drive < std::min(count, int(positions_.size())); ++drive) {
        // Uses the simulated position, which includes inversion, step pulses and repeated ticks;
        // the base class's drivePositions() sums the pushed values alone.
        positions[drive] = int(positions_[drive] + offsets_[drive]);
        if (errors) {
            errors[drive] = errors_[drive];
        }
    }
}

int SimMachineDriver::rotorPosition(int drive) const {
    auto rotor = rotors_.find(drive);
    if (rotor == rotors_.end() || drive >= int(positions_.size())) {
        return -1;
    }
    const int turn = rotor->second.stepsPerTurn;
    // Multiplying by 3 avoids rounding: for 3000 steps per turn the rotor is known from a travel
    // of 2000, in either direction.
    if (travel_[drive] * 3 < int64_t(turn) * kRotorSearchTurnThirds) {
        return -1;
    }
    // The remainder keeps the sign of a negative position, so a turn is added: position -30 with
    // phase 10 and 200 steps gives -20, then 180.
    const int64_t position = (positions_[drive] + rotor->second.phase) % turn;
    return int(position < 0 ? position + turn : position);
}

int SimMachineDriver::readDriveRegister(int reg) {
    advance();
    int answer = 0;
    auto scripted = registers_.find(reg);
    // A script wins over a rotor register. Answers 3 and 7 read as 3, 7, 7; an empty script counts
    // as none.
    if (scripted != registers_.end() && !scripted->second.empty()) {
        answer = scripted->second.front();
        if (scripted->second.size() > 1) {
            scripted->second.pop_front();
        }
    } else if (reg >= kFirstRotorRegister && reg < kFirstRotorRegister + int(positions_.size())) {
        answer = rotorPosition(reg - kFirstRotorRegister);
    }
    return log(DriverCall::ReadDriveRegister, unsigned(reg), answer);
}

bool SimMachineDriver::checkCardsInitialized(int count, char* flags) {
    bool all = true;
    // The loop runs on after a failure because the caller gets a flag for each drive; drives
    // beyond the axis count report false.
    for (int drive = 0; drive < count; ++drive) {
        const bool initialised = drive < int(cardsInitialised_.size()) && cardsInitialised_[drive];
        flags[drive] = initialised;
        all = all && initialised;
    }
    return all;
}

void SimMachineDriver::syncStart(bool force) {
    ++syncStarts;
    syncStartTicks.push_back(ticks().size());
    if (force) {
        ++forcedSyncStarts;
    }
}

}  // namespace testsupport
