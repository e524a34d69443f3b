// The handwheel jog: the PLC names an axis and a drive register that counts the handwheel's notches;
// every turn of the loop moves the axis by the counts since the last turn (or by a minus or plus
// button's fixed counts) over a short run of ticks, through the output filter so the motion is smooth.
// A fast spin is cut to a bounded number of counts a turn and a bounded speed, so the wheel never
// throws the machine.
#include "control/bus_jog.h"
#include "geometry/angles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace busjog;

constexpr double kTopSpeed = 41.666666666666664;  // mm/s, a tenth of it in degrees on rotary axes
constexpr double kShortestWindowMs = 200;
constexpr int kSettleSamples = 192;
constexpr int kTicksPerTurn = 24;
constexpr int kMostCountsPerTurn = 50;
constexpr int kButtonCounts = 12;
constexpr int kReadsAgreeWithin = 50;  // counts
constexpr int kCountRereads = 3;
constexpr int kButtonReadings = 6;
constexpr int kSampledFrom = 300;  // inputs and registers from here on are slow to read
constexpr int kSampleEvery = 4;    // turns
constexpr double kTurnSleepMs = 2;

// The counts from before to now on a counter that wraps at 16 bits.
int countsBetween(int before, int now) {
    const unsigned difference = (unsigned(now) - unsigned(before) + 0x8000u) & 0xFFFFu;
    return int(difference) - 0x8000;
}

double lengthOf(const PathPoint& increment) {
    double squares = 0;
    for (double PathPoint::*field : kAxisFields) {
        squares += increment.*field * increment.*field;
    }
    return std::sqrt(squares);
}

struct Count {
    int value;
    bool firstTry;
};

// Two reads that agree show the counter was not caught mid-change.
Count readCount(IBDriver& driver, int reg) {
    int first = driver.readDriveRegister(reg);
    int second = driver.readDriveRegister(reg);
    int rereads = 0;
    while (std::abs(countsBetween(first, second)) > kReadsAgreeWithin && rereads < kCountRereads) {
        first = driver.readDriveRegister(reg);
        second = driver.readDriveRegister(reg);
        ++rereads;
    }
    return {second, rereads == 0};
}

// A button input: numbers below 2000 are pressed when on (from 1000 the input is the number less
// 1000); from 2000 the input is the number less 2000 and pressed when off.
struct Button {
    int input = -1;
    bool pressedWhenOn = true;
    int counts = 0;  // what a press moves
    int phase = 0;   // the turn, of every fourth, on which a slow input is sampled
};

Button buttonOf(int number, int counts, int phase) {
    Button b;
    b.counts = counts;
    b.phase = phase;
    if (number >= 2000) {
        b.input = number - 2000;
        b.pressedWhenOn = false;
    } else {
        b.input = number >= 1000 ? number - 1000 : number;
    }
    return b;
}

class Handwheel {
  public:
    Handwheel(QorControlFeed& c, char letter)
        : c_(c),
          letter_(letter),
          rotary_(letter == 'A' || letter == 'B' || letter == 'C'),
          mostPerTick_(kTopSpeed / c.tickRate / (rotary_ ? 10 : 1)),
          window_(std::max(kShortestWindowMs, c.workingAccTime)) {}

    void run();

  private:
    PathPoint direction(const PlcAxisRequest& request) const;
    int buttonCounts(const PlcAxisRequest& request, int turn);
    int fastButtonReading(const Button& minus, const Button& plus);
    bool pressed(const Button& b) {
        return c_.driver->readInput(unsigned(b.input), nullptr) == b.pressedWhenOn;
    }
    void move(const PathPoint& perTick);

    QorControlFeed& c_;
    const char letter_;
    const bool rotary_;
    const double mostPerTick_;
    const double window_;
    PathPoint p_ = restingPathPoint();
    int heldCounts_ = 0;  // a sampled button's press, kept for one further turn
    int heldTurns_ = 0;
};

// The axis's unit vector times the distance of one count.
PathPoint Handwheel::direction(const PlcAxisRequest& request) const {
    static const char kLetters[kJogAxes + 1] = "XYZABC";
    PathPoint u = standstill();
    if (!std::isfinite(request.value)) {
        return u;  // the PLC's value would reach the drives' targets
    }
    for (int i = 0; i < kJogAxes; ++i) {
        if (kLetters[i] == letter_) {
            u.*kAxisFields[i] = rotary_ ? request.value * kPi / 180 : request.value;
        }
    }
    return u;
}

int Handwheel::fastButtonReading(const Button& minus, const Button& plus) {
    c_.driver->refreshInputs();
    int counts = 0;
    for (const Button* b : {&minus, &plus}) {
        if (b->input < kSampledFrom && pressed(*b)) {
            counts += b->counts;
        }
    }
    c_.driver->invalidateInputs();
    return counts;
}

// The buttons' counts this turn, 0 when none is pressed (both pressed cancel out).
int Handwheel::buttonCounts(const PlcAxisRequest& request, int turn) {
    if (request.param1 < 0 || request.param2 < 0 || request.param1 == request.param2) {
        return 0;
    }
    if (heldTurns_ > 0) {
        --heldTurns_;
        return heldCounts_;
    }
    const Button minus = buttonOf(request.param1, -kButtonCounts, 0);
    const Button plus = buttonOf(request.param2, kButtonCounts, 2);
    for (const Button* b : {&minus, &plus}) {
        if (b->input >= kSampledFrom && turn % kSampleEvery == b->phase && pressed(*b)) {
            heldCounts_ = b->counts;
            heldTurns_ = 1;
            return heldCounts_;
        }
    }
    if (minus.input >= kSampledFrom && plus.input >= kSampledFrom) {
        return 0;
    }
    int reading = fastButtonReading(minus, plus);
    for (int i = 1; i < kButtonReadings; ++i) {
        const int again = fastButtonReading(minus, plus);
        if (again == reading) {
            break;
        }
        reading = again;
    }
    return reading;
}

void Handwheel::move(const PathPoint& perTick) {
    const double speed = lengthOf(perTick) * c_.tickRate;
    for (int t = 0; t < kTicksPerTurn; ++t) {
        PathPoint next = p_;
        for (int i = 0; i < kJogAxes; ++i) {
            next.*kAxisFields[i] = clampAxis(c_, i, p_.*kAxisFields[i] + perTick.*kAxisFields[i]);
        }
        c_.outputFiltered(window_, correctedIncrement(c_, p_, next, speed));
        p_ = next;
    }
}

void Handwheel::run() {
    IBDriver& driver = *c_.driver;
    driver.flushMotion(true);
    driver.waitQueueLevel(0);
    int before = readCount(driver, c_.plcAxisRequest.load().index).value;
    // The limits are the machine's, so the wheel works in machine positions, tool offset or not.
    p_ = axisPositions(c_);
    c_.outputFiltered(-1, p_);
    for (int i = 0; i < kSettleSamples; ++i) {
        c_.outputFiltered(window_, standstill());
    }
    for (int turn = 0;; ++turn) {
        if (c_.stopRequested || driver.pollError(false)) {
            return;
        }
        const PlcAxisRequest request = c_.plcAxisRequest.load();
        const PathPoint u = direction(request);
        const Count now = readCount(driver, request.index);
        int counts = buttonCounts(request, turn);
        if (counts == 0) {
            counts = countsBetween(before, now.value);
        }
        counts = std::clamp(counts, -kMostCountsPerTurn, kMostCountsPerTurn);
        const double length = lengthOf(u) * std::abs(counts) / kTicksPerTurn;
        const double scale = length > mostPerTick_ ? mostPerTick_ / length : 1;
        PathPoint perTick = standstill();
        for (double PathPoint::*field : kAxisFields) {
            perTick.*field = u.*field * counts / kTicksPerTurn * scale;
        }
        move(perTick);
        offerToPlc(c_, p_);
        if (now.firstTry && request.index < kSampledFrom) {
            c_.clock.sleep(kTurnSleepMs);
        }
        before = now.value;
        if (c_.manualStopRequested || c_.plcAxisRequest.load().axis != letter_) {
            break;
        }
    }
    c_.outputFiltered(0, p_);
    driver.flushMotion(true);
    driver.waitQueueLevel(0);
}

}  // namespace

void busjog::handwheelJog(QorControlFeed& c, char letter) {
    Handwheel(c, letter).run();
}
