/*
 * Checks a driver that talks to no hardware. Digital values live in a memory image that the tests
 * can set and inspect from outside, analog outputs come back as inputs, and numbers out of range
 * are answered with off, zero or null instead of failing. A driver made with true also keeps a
 * simulated clock, and the last two tests measure what operations add to it. Every test makes its
 * own driver, so no state passes from one to the next.
 */
#include "drivers/dummy_driver.h"
#include "tests/support/watchdog.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(NullDriver, StartsWithEverythingOffAndReportsItsRanges) {
    IBDummyDriver driver(false);
    EXPECT_STREQ(driver.getName(), "Null Driver");
    EXPECT_EQ(driver.getNumAxes(), 8);
    EXPECT_EQ(driver.getNumInputs(), 60);
    EXPECT_EQ(driver.getNumOutputs(), 40);
    EXPECT_EQ(driver.getTickRate(), 500);
    EXPECT_EQ(driver.getBufferMode(), 1);
    EXPECT_EQ(driver.getEncoderDivisor(), 1);
    EXPECT_TRUE(driver.initialised);
    EXPECT_TRUE(driver.lastExchangeOk);
    EXPECT_TRUE(driver.isReady());
    EXPECT_EQ(driver.analogThreshold, 512);
    for (unsigned n = 0; n < 60; ++n) {
        // Null is accepted for the queue level, for callers who don't want it.
        EXPECT_FALSE(driver.readInput(n, nullptr)) << "input " << n;
    }
    for (unsigned n = 0; n < 40; ++n) {
        EXPECT_FALSE(driver.readOutput(n, false)) << "output " << n;
    }
    for (unsigned axis = 0; axis < 8; ++axis) {
        // Idle lines are high, so a driver that has just been made reports true for both.
        EXPECT_TRUE(driver.getStepLine(axis) && driver.getDirectionLine(axis)) << "axis " << axis;
    }
}

TEST(NullDriver, AnalogOutputReadsBackOnTheAnalogInputOfTheSameNumber) {
    IBDummyDriver driver(false);
    driver.image->analogInputs = {7, 7, 7, 7};  // never read: the outputs are wired back
    for (unsigned n = 0; n < 4; ++n) {
        driver.writeAnalogOutput(n, 1234 + int(n));
    }
    for (unsigned n = 0; n < 4; ++n) {
        EXPECT_EQ(driver.readAnalogInput(n), 1234 + int(n));
    }
    // Outputs 0 to 3 exist. Number 4 is dropped without an error and reads as 0, not as the 99
    // written.
    driver.writeAnalogOutput(4, 99);
    EXPECT_EQ(driver.readAnalogInput(4), 0);
}

TEST(NullDriver, DigitalInputsAndOutputsLiveInTheImage) {
    IBDummyDriver driver(false);
    driver.image->digitalInputs[59] = 1;
    // The -1 shows that the call really stores a level: it must come back as 0.
    int queueLevel = -1;
    EXPECT_TRUE(driver.readInput(59, &queueLevel));
    EXPECT_EQ(queueLevel, 0);

    driver.writeOutput(39, true);
    EXPECT_EQ(driver.image->digitalOutputs[39], 1);
    EXPECT_TRUE(driver.readOutput(39, false));
}

TEST(NullDriver, NumbersBeyondItsRangesWithoutANextDriver) {
    IBDummyDriver driver(false);
    // Cleared by hand so that the read of input 60, the first number past the range, can be seen
    // to set it again.
    driver.lastExchangeOk = false;
    int queueLevel = -1;
    EXPECT_FALSE(driver.readInput(60, &queueLevel));
    EXPECT_TRUE(driver.lastExchangeOk) << "served, as nobody else can";
    EXPECT_EQ(queueLevel, 0);

    driver.writeOutput(45, true);
    EXPECT_FALSE(driver.readOutput(45, true));
    EXPECT_EQ(driver.readDriveRegister(300), 0);
    EXPECT_FALSE(driver.pollError(true));
    EXPECT_EQ(driver.getErrorText(), nullptr);
}

TEST(NullDriver, ResetClearsTheImageAndIdlesTheLines) {
    IBDummyDriver driver(false);
    // Everything the reset must undo is first moved away from its idle value, lines included, or
    // the checks after it would pass without a reset.
    driver.writeOutput(3, true);
    driver.writeAnalogOutput(1, 500);
    driver.image->digitalInputs[0] = 1;
    driver.image->resetMarker = 1;
    driver.setStepLine(2, false);
    driver.setDirectionLine(5, false);

    driver.reset();
    EXPECT_FALSE(driver.readOutput(3, false));
    EXPECT_EQ(driver.readAnalogInput(1), 0);
    EXPECT_FALSE(driver.readInput(0, nullptr));
    EXPECT_EQ(driver.image->resetMarker, 0);
    EXPECT_TRUE(driver.getStepLine(2));
    EXPECT_TRUE(driver.getDirectionLine(5));
}

TEST(NullDriver, StepAndDirectionLinesOfEightAxes) {
    IBDummyDriver driver(false);
    driver.setStepLine(3, false);
    driver.pulseStep(3);
    EXPECT_TRUE(driver.getStepLine(3)) << "a pulse ends high";
    driver.setDirectionLine(7, false);
    EXPECT_FALSE(driver.getDirectionLine(7));

    // Axes run from 0 to 7. Setting a line of axis 8 or 9 has no effect, and reading it gives
    // false although an idle line reads true.
    driver.setStepLine(9, true);
    driver.setDirectionLine(8, true);
    driver.pulseStep(8);
    EXPECT_FALSE(driver.getStepLine(9));
    EXPECT_FALSE(driver.getDirectionLine(8));
}

TEST(NullDriver, KeyCodesAreSignExtendedCharacters) {
    IBDummyDriver driver(false);
    EXPECT_EQ(driver.keyCode('A'), 65);
    // 0xE9 is 233, which as a signed byte is 233 - 256 = -23. keyChar keeps the low byte and so
    // turns -23 back into 0xE9.
    EXPECT_EQ(driver.keyCode(char(0xE9)), -23);
    EXPECT_EQ(driver.keyChar(0x1234), 0x34);
    EXPECT_EQ(driver.keyChar(-23), 0xE9);
}

// What each operation adds to the simulated clock (ms); out of simulated-time mode it never moves.
TEST(NullDriver, SimulatedTimeOfEachOperation) {
    const int tick[] = {1, 2};
    const struct {
        const char* what;
        std::function<void(IBDummyDriver&)> call;
        double milliseconds;
    } cases[] = {
        {"motion tick", [&](IBDummyDriver& d) { d.pushMotionTick(2, tick, false); }, 2},
        {"own input", [](IBDummyDriver& d) { d.readInput(5, nullptr); }, 1},
        {"input of nobody", [](IBDummyDriver& d) { d.readInput(70, nullptr); }, 1},
        {"virtual input", [](IBDummyDriver& d) { d.readInput(500, nullptr); }, 0},
        {"virtual input reading an input", [](IBDummyDriver& d) { d.readInput(501, nullptr); }, 1},
        {"output written", [](IBDummyDriver& d) { d.writeOutput(45, true); }, 1},
        {"output read", [](IBDummyDriver& d) { d.readOutput(5, false); }, 0},
        {"analog output", [](IBDummyDriver& d) { d.writeAnalogOutput(0, 1); }, 0},
        {"flush", [](IBDummyDriver& d) { d.flushMotion(true); }, 1},
        {"queue wait", [](IBDummyDriver& d) { d.waitQueueLevel(0); }, 10},
        {"reset", [](IBDummyDriver& d) { d.reset(); }, 5},
    };
    for (bool simulated : {true, false}) {
        IBDummyDriver driver(simulated);
        // The two entries become inputs 500 and 501. The first costs no time to read; the second
        // reads a real input and so costs that input's 1 ms.
        driver.setVirtualInputs(
            {IBLogicInput{false, 0, 0, 1, false, false}, IBLogicInput{false, 3, 0, 2, false, false}});
        for (const auto& c : cases) {
            // One driver serves all cases and its clock keeps running, so the difference is what
            // counts. Whole milliseconds add exactly in a double, which allows the exact
            // comparison.
            const double before = driver.simulatedTime;
            c.call(driver);
            EXPECT_EQ(driver.simulatedTime - before, simulated ? c.milliseconds : 0)
                << c.what << (simulated ? " (simulated time)" : " (real time)");
        }
    }
}

// Sleeping through the ticks would take longer than the watchdog.
TEST(NullDriver, SimulatedTicksAddTwoMillisecondsEachWithoutSleeping) {
    constexpr int kTicks = testsupport::kWatchdogMs;  // twice the watchdog in simulated time
    IBDummyDriver driver(true);
    const int values[8] = {};
    const double simulatedBefore = driver.simulatedTime;
    const testsupport::Stopwatch watch;
    for (int i = 0; i < kTicks; ++i) {
        ASSERT_TRUE(driver.pushMotionTick(8, values, i == kTicks - 1));
    }
    EXPECT_EQ(driver.simulatedTime - simulatedBefore, 2 * kTicks);
    EXPECT_LT(watch.seconds(), testsupport::kWatchdogSeconds);
}

}  // namespace
