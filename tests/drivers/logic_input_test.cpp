#include "drivers/logic_input.h"
#include "drivers/dummy_driver.h"
#include "tests/support/drivers/recording_driver.h"
#include "tests/support/watchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::DriverCall;
using testsupport::RecordedCall;
using testsupport::RecordingDriver;

IBLogicInput record(int function, int operandA, int operandB, bool negate = false) {
    return IBLogicInput{false, operandA, operandB, function, negate, false};
}

// Ten records that answer false, with `index` replaced by the record under test.
std::vector<IBLogicInput> tableWith(unsigned index, IBLogicInput tested) {
    std::vector<IBLogicInput> table(10, record(0, 0, 0));
    table[index] = tested;
    return table;
}

// The operands read by the last evaluation, in order: 'a' for input 1, 'b' for output 5.
std::string operandsRead(const RecordingDriver& driver) {
    std::string reads;
    for (const RecordedCall& call : driver.calls()) {
        if (call.call == DriverCall::ReadInput && call.number == 1) {
            reads += 'a';
        } else if (call.call == DriverCall::ReadOutput && call.number == 5) {
            reads += 'b';
        }
    }
    return reads;
}

struct FunctionCase {
    int function;
    const char* results;    // for (a, b) = (off, off), (off, on), (on, off), (on, on)
    const char* readsAOff;  // operands read when a is off
    const char* readsAOn;   // operands read when a is on
};

const FunctionCase kFunctions[] = {
    {0, "0000", "", ""},     {1, "1111", "", ""},     {2, "0011", "a", "a"},   {3, "1100", "a", "a"},
    {4, "0101", "b", "b"},   {5, "1010", "b", "b"},   {6, "0001", "a", "ab"},  {7, "0111", "ab", "a"},
    {8, "0110", "ba", "ba"}, {9, "1001", "ba", "ba"}, {10, "0100", "ab", "a"}, {11, "0010", "a", "ab"},
    {12, "1101", "a", "ab"}, {13, "1011", "ab", "a"},
};

// Operand a is input 1, operand b output 5 (operand 1005); a function reads an operand only when it
// can still change the result, which the driver's log shows.
TEST(LogicInput, FunctionsReadOperandsOnlyAsFarAsNeeded) {
    RecordingDriver driver;
    for (const FunctionCase& row : kFunctions) {
        for (int combination = 0; combination < 4; ++combination) {
            for (bool negate : {false, true}) {
                const bool a = combination >= 2;
                const bool b = combination % 2 == 1;
                SCOPED_TRACE("function " + std::to_string(row.function) + " a " + std::to_string(a) + " b " +
                             std::to_string(b) + " negate " + std::to_string(negate));
                driver.setInput(1, a);
                driver.writeOutput(5, b);
                driver.setVirtualInputs(tableWith(3, record(row.function, 1, 1005, negate)));
                driver.clearLog();

                EXPECT_EQ(driver.readInput(503, nullptr), (row.results[combination] == '1') != negate);
                EXPECT_EQ(operandsRead(driver), a ? row.readsAOn : row.readsAOff);
                EXPECT_FALSE(driver.virtualInputs[3].busy);
            }
        }
    }
}

TEST(LogicInput, NullDriverHeadAnswersVirtualInputsFromItsImage) {
    IBDummyDriver driver(false);
    driver.setVirtualInputs(tableWith(3, record(6, 2, 1005)));
    for (int combination = 0; combination < 4; ++combination) {
        const bool input2 = combination >= 2;
        const bool output5 = combination % 2 == 1;
        driver.image->digitalInputs[2] = input2;
        driver.writeOutput(5, output5);
        EXPECT_EQ(driver.readInput(503, nullptr), input2 && output5) << combination;
    }
}

TEST(LogicInput, RecordMetAgainWhileBusyAnswersItsPreviousValue) {
    RecordingDriver driver;
    // Input 500 reads itself: its value stays false and the read ends.
    driver.setVirtualInputs({record(2, 500, 0)});
    EXPECT_FALSE(driver.readInput(500, nullptr));
    EXPECT_FALSE(driver.readInput(500, nullptr));

    // Input 500 = 500 or input 3 holds itself on once input 3 was on.
    driver.setVirtualInputs({record(7, 500, 3)});
    EXPECT_FALSE(driver.readInput(500, nullptr));
    driver.setInput(3, true);
    EXPECT_TRUE(driver.readInput(500, nullptr));
    driver.setInput(3, false);
    EXPECT_TRUE(driver.readInput(500, nullptr));

    // A cycle through another virtual input: 500 = 501, 501 = not 500. Each read of 500 meets its own
    // last value inside 501, so the pair flips at every read.
    driver.setVirtualInputs({record(2, 501, 0), record(3, 500, 0)});
    EXPECT_TRUE(driver.readInput(500, nullptr));
    EXPECT_FALSE(driver.readInput(500, nullptr));
    EXPECT_TRUE(driver.readInput(500, nullptr));
}

// A Null Driver whose input 1 reads on; the first read of it waits, inside its evaluation, until the
// test lets it go.
class HeldOperandDriver : public IBDummyDriver {
  public:
    static constexpr unsigned kHeldInput = 1;
    HeldOperandDriver() : IBDummyDriver(false) {}
    bool readInput(unsigned n, int* queueLevel) override {
        if (n != kHeldInput) {
            return IBDummyDriver::readInput(n, queueLevel);
        }
        if (!held_.exchange(true)) {
            entered.set_value();
            released.get_future().wait();
        }
        return true;
    }
    std::promise<void> entered, released;

  private:
    std::atomic<bool> held_{false};
};

// A wait reads a virtual input on its thread while the command server reads the same one on its own:
// the server's read evaluates the record, instead of taking the wait's unfinished evaluation for a
// cycle and answering the last value.
TEST(LogicInput, AReadOnAnotherThreadEvaluatesTheRecordItself) {
    HeldOperandDriver driver;
    driver.setVirtualInputs({record(2, HeldOperandDriver::kHeldInput, 0)});
    bool waitRead = false;
    std::thread wait([&] { waitRead = driver.readInput(500, nullptr); });
    const bool waitInside =
        driver.entered.get_future().wait_for(std::chrono::milliseconds(testsupport::kWatchdogMs)) ==
        std::future_status::ready;
    EXPECT_TRUE(waitInside);
    EXPECT_TRUE(driver.readInput(500, nullptr));
    driver.released.set_value();
    wait.join();
    EXPECT_TRUE(waitRead);
    EXPECT_FALSE(driver.virtualInputs[0].busy);
}

TEST(LogicInput, NegationOfConstantsAndUnknownFunctions) {
    RecordingDriver driver;
    driver.setVirtualInputs({record(0, 1, 1, true), record(14, 1, 1, true), record(-1, 1, 1, false)});
    EXPECT_TRUE(driver.readInput(500, nullptr));
    EXPECT_TRUE(driver.readInput(500, nullptr));
    // An unknown function is false of its own, so negated it stays true at every read.
    EXPECT_TRUE(driver.readInput(501, nullptr));
    EXPECT_TRUE(driver.readInput(501, nullptr));
    EXPECT_TRUE(driver.readInput(501, nullptr));
    EXPECT_FALSE(driver.readInput(502, nullptr));
    EXPECT_EQ(operandsRead(driver), "") << "constants and unknown functions read no operand";
}

TEST(LogicInput, IsInputValidAtTheBoundariesOfTheTable) {
    IBDummyDriver driver(false);
    EXPECT_FALSE(driver.isInputValid(500)) << "no table installed";
    driver.setVirtualInputs({
        record(0, 9999, 9999),  // 500: a constant uses no operand
        record(2, 59, 9999),    // 501: only a is used, and input 59 exists
        record(2, 60, 1),       // 502: input 60 is not the Null Driver's
        record(5, 9999, 1000),  // 503: only b is used, output 0
        record(4, 0, 1039),     // 504: output 39, the last one
        record(4, 0, 1040),     // 505: output 40 does not exist
        record(6, 1, 1040),     // 506: two-operand functions need both
        record(14, 1, -1),      // 507: so do unknown codes; a negative operand never exists
        record(2, 508, 0),      // 508: refers to itself, which reads its last value
        record(6, 501, 502),    // 509: operand 502 is a virtual input whose operand is missing
    });
    const struct {
        unsigned input;
        bool valid;
    } cases[] = {
        {0, true},    {59, true},   {60, false},  {499, false},  {500, true},  {501, true},
        {502, false}, {503, true},  {504, true},  {505, false},  {506, false}, {507, false},
        {508, true},  {509, false}, {510, false}, {1005, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(driver.isInputValid(c.input), c.valid) << "input " << c.input;
    }
    EXPECT_TRUE(driver.virtualInputs[8].isValid(driver));
}

}  // namespace
