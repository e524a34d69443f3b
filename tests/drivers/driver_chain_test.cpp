/*
 * Checks how a head driver and the one linked behind it through next share the work. Calls go in
 * at the head, and the recording driver's log, outputs and faults show what was handed on. Reads
 * and writes beyond the head's own numbers travel down the chain, faults come back up, and virtual
 * inputs are evaluated at the head with operands read through the chain.
 */
#include "drivers/dummy_driver.h"
#include "tests/support/drivers/recording_driver.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

using testsupport::DriverCall;
using testsupport::RecordedCall;
using testsupport::RecordingDriver;

// A Null Driver head with a recording driver behind it that serves inputs 60 .. 99 and outputs
// 40 .. 79, as an extra I/O driver would.
struct Chain {
    Chain() : head(false) {
        // The raw pointer is taken before the move, because afterwards the head owns the driver
        // and the local pointer is null. tail stays valid as long as the head keeps that driver.
        auto driver = std::make_unique<RecordingDriver>(
            testsupport::RecordingDriverOptions{"extra I/O", {60, 40}, {40, 40}, 0, 500});
        tail = driver.get();
        head.next = std::move(driver);
    }
    IBDummyDriver head;
    RecordingDriver* tail;
};

TEST(DriverChain, NumbersBeyondTheNullDriverReachTheNextDriver) {
    const unsigned char bits[3] = {1, 0, 1};
    // The pairs 59 and 60 for inputs, and 39 and 40 for outputs, mark the last number the head
    // keeps and the first it hands on.
    const struct {
        const char* what;
        std::function<void(IBDriver&)> call;
        std::optional<RecordedCall> reached;  // what the next driver sees; none when not handed on
    } cases[] = {
        {"input 60", [](IBDriver& d) { d.readInput(60, nullptr); },
         RecordedCall{DriverCall::ReadInput, 60, 0}},
        {"input 59", [](IBDriver& d) { d.readInput(59, nullptr); }, std::nullopt},
        {"input 500 without a table", [](IBDriver& d) { d.readInput(500, nullptr); },
         RecordedCall{DriverCall::ReadInput, 500, 0}},
        {"output 40", [](IBDriver& d) { d.writeOutput(40, true); },
         RecordedCall{DriverCall::WriteOutput, 40, 1}},
        {"output 39", [](IBDriver& d) { d.writeOutput(39, true); }, std::nullopt},
        {"output 41 read", [](IBDriver& d) { d.readOutput(41, true); },
         RecordedCall{DriverCall::ReadOutput, 41, 0}},
        {"serial out", [&](IBDriver& d) { d.serialOut(2, 3, bits); },
         RecordedCall{DriverCall::SerialOut, 2, 3}},
        {"drive register", [](IBDriver& d) { d.readDriveRegister(301); },
         RecordedCall{DriverCall::ReadDriveRegister, 301, 0}},
        {"reset", [](IBDriver& d) { d.reset(); }, RecordedCall{DriverCall::Reset, 0, 0}},
        {"analog input 4", [](IBDriver& d) { d.readAnalogInput(4); }, std::nullopt},
        {"analog output 4", [](IBDriver& d) { d.writeAnalogOutput(4, 1); }, std::nullopt},
        {"drives enabled", [](IBDriver& d) { d.enableDrives(true); }, std::nullopt},
    };
    for (const auto& c : cases) {
        // A new chain for each case keeps the log down to the one call under test.
        Chain chain;
        c.call(chain.head);
        if (c.reached) {
            ASSERT_EQ(chain.tail->calls().size(), 1u) << c.what;
            EXPECT_EQ(chain.tail->calls()[0], *c.reached) << c.what;
        } else {
            EXPECT_TRUE(chain.tail->calls().empty()) << c.what;
        }
    }
}

TEST(DriverChain, NextDriverAnswersItsInputsAndOutputsThroughTheHead) {
    Chain chain;
    chain.tail->setInput(61, true);
    EXPECT_TRUE(chain.head.readInput(61, nullptr));
    EXPECT_FALSE(chain.head.isInputValid(61)) << "only the head's own inputs are valid on the head";

    chain.head.writeOutput(45, true);
    EXPECT_TRUE(chain.tail->output(45));
    EXPECT_TRUE(chain.head.readOutput(45, true));
}

TEST(DriverChain, NumberNobodyOwnsReadsFalseAndLeavesTheHeadsExchangeFlag) {
    Chain chain;
    // The flag starts out false so that a read wrongly counted as a good exchange would show by
    // turning it true. Number 200 lies outside both drivers' ranges.
    chain.head.lastExchangeOk = false;
    EXPECT_FALSE(chain.head.readInput(200, nullptr));
    EXPECT_FALSE(chain.head.lastExchangeOk);
    chain.head.writeOutput(200, true);
    EXPECT_FALSE(chain.head.readOutput(200, true));
}

TEST(DriverChain, FaultsOfTheNextDriverReachTheHead) {
    Chain chain;
    chain.tail->setFault("bus card lost");
    EXPECT_TRUE(chain.head.pollError(false));
    EXPECT_STREQ(chain.head.getErrorText(), "bus card lost");
    // Clearing at the head has to clear the next driver too, or the following poll would report
    // the fault again.
    chain.head.clearError();
    EXPECT_FALSE(chain.head.pollError(true));
    EXPECT_EQ(chain.head.getErrorText(), nullptr);
}

TEST(DriverChain, VirtualInputsBelongToTheHeadAndReadOperandsThroughTheChain) {
    Chain chain;
    // Function 6 is true when both operands are: input 61, and output 42 written as 1042, that is
    // 1000 + 42. Both belong to the next driver.
    chain.head.setVirtualInputs({IBLogicInput{false, 61, 1042, 6, false, false}});
    chain.tail->setInput(61, true);
    chain.head.writeOutput(42, true);
    // Drops the entry left by writing output 42, so that the log holds only what the evaluation
    // reads.
    chain.tail->clearLog();

    EXPECT_TRUE(chain.head.readInput(500, nullptr));
    const std::vector<RecordedCall> expected = {{DriverCall::ReadInput, 61, 1},
                                                {DriverCall::ReadOutput, 42, 1}};
    EXPECT_EQ(chain.tail->calls(), expected) << "the operands, and not input 500 itself";
}

}  // namespace
