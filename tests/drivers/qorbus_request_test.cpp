/*
 * Runs the QorBUS drivers against simulated cards and checks both ends of an operation: the
 * request text the card received, and the value, cached state or fault the driver made of the
 * answer. Tests about several cards or the RS-485 tunnel use a UDP bench, the others a serial
 * bench with one card. A test scripts the card with setAnswer, queueAnswers or setState, calls the
 * driver, then compares the recorded requests; clearFrames between steps keeps earlier requests
 * out of the comparison. Fault codes sit in the driver, in each card and in the static
 * lastFaultSeen, so tests set them by hand before the call they affect.
 */
#include "drivers/qorbus_request_table.h"
#include "drivers/qorbus_serial_driver.h"
#include "drivers/qorbus_udp_driver.h"
#include "platform/program_log.h"
#include "tests/drivers/qorbus_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using qorbustest::LogFile;
using qorbustest::SerialDriverBench;
using qorbustest::UdpDriverBench;
using testsupport::QorBusSimAnswer;
using testsupport::QorBusSimCard;
using testsupport::QorBusSimSerial;
using testsupport::QorBusSimUdpBus;

using qorbustest::countOf;

TEST(QorBusRequest, InputsAndBitVariables) {
    SerialDriverBench bench;
    // Input numbers travel in lower-case hex: 31 goes out as "I1f", and input 15 below as "If".
    // The level after Q= is hex too, so 2AH is 42.
    EXPECT_EQ(requestText(qorbusRequest(QorBusRequestId::Input).form, 31u), "I1f");
    bench.sim.setAnswer("If", QorBusSimAnswer{"If=1 Q=2AH"});
    int level = -1;
    EXPECT_TRUE(bench.driver.readInput(15, &level));
    EXPECT_EQ(level, 42);
    EXPECT_TRUE(bench.driver.lastExchangeOk);

    // Output 11 is bit 3 of the card's bit variables (8 + 3). The first four hex digits of XW are
    // the bits to keep and the last four the bits to set: on sends keep ffff, set 0008; off sends
    // keep fff7, set 0000. The other fifteen bits are thus left alone without reading them first.
    const struct {
        bool on;
        const char* sent;
        uint32_t bits;
    } writes[] = {{true, "XWffff0008", 0x8}, {false, "XWfff70000", 0x0}};
    for (const auto& w : writes) {
        bench.sim.clearFrames();
        bench.driver.writeOutput(8 + 3, w.on);
        EXPECT_EQ(bench.sent(), std::vector<std::string>{w.sent});
        // The driver's copy of the variables must follow the write and agree with what the card
        // now holds; a copy out of step would make later reads of these outputs wrong.
        EXPECT_EQ(bench.card().variableBits, w.bits);
        EXPECT_EQ(bench.driver.readOutput(11, true), w.on);
        EXPECT_EQ(bench.sim.state().variables, w.bits);
    }
}

// Inputs past the card's own reach its bit variables, then its analog inputs read as digital.
TEST(QorBusRequest, NumbersReachTheirRequests) {
    SerialDriverBench bench;
    testsupport::QorBusSimState state = bench.sim.state();
    state.inputs = 0x0004;
    state.variables = 0x2;
    state.analog[1] = 600;
    state.analog[2] = 100;
    bench.sim.setState(state);
    // With one card, inputs 0 to 15 are its own, 16 upwards its bit variables and 20 upwards its
    // analog inputs. Variables 0x2 has only bit 1 set, so 16 reads off and 17 on. Analog input 1
    // at 600 counts as on, analog input 2 at 100 as off. Input 24 lies past them all: it reads off
    // and sends nothing.
    const struct {
        unsigned input;
        const char* sent;
        bool on;
    } cases[] = {
        {2, "I2", true},  {3, "I3", false},  {16, "X", false},     {17, "X", true},
        {21, "A1", true}, {22, "A2", false}, {24, nullptr, false},
    };
    for (const auto& c : cases) {
        bench.sim.clearFrames();
        EXPECT_EQ(bench.driver.readInput(c.input, nullptr), c.on) << c.input;
        EXPECT_EQ(bench.sent(), c.sent ? std::vector<std::string>{c.sent} : std::vector<std::string>{})
            << c.input;
    }
    bench.sim.clearFrames();
    bench.driver.writeOutput(7, true);
    bench.driver.writeAnalogOutput(1, -2);
    EXPECT_EQ(bench.driver.readAnalogInput(61), 600);  // motor 1 of card 0: "A1" on V4 firmware
    // The analog value goes out as 32-bit two's complement in hex, so -2 becomes fffffffe.
    EXPECT_EQ(bench.sent(), (std::vector<std::string>{"O7=1", "Y1=fffffffe", "A1"}));
    EXPECT_TRUE(bench.driver.readOutput(7, true));
}

TEST(QorBusRequest, SerialOutSendsWholeBytesFromTheEnd) {
    SerialDriverBench bench;
    unsigned char bits[16] = {1};
    bench.driver.serialOut(0, 16, bits);
    bench.driver.serialOut(0, 12, bits);
    bench.driver.serialOut(0, 0, bits);
    // Only the first call reaches the card. Sixteen values make two bytes, sent last byte first,
    // so bits[0] ends up as the lowest bit of the final 01. Twelve values are refused with the log
    // line below, while zero values send nothing and log nothing.
    EXPECT_EQ(bench.sent(), std::vector<std::string>{"J0001"});
    EXPECT_EQ(bench.log.text(), "Serial Out NValues (12) must be an multiple of 8.\n");
}

TEST(QorBusRequest, PositionsAndFollowingErrors) {
    SerialDriverBench bench;
    // Axis 1 is inverted, so both its position and its following error must change sign. Positions
    // are divided by 8: X is 0x50 = 80, giving 10; Y is -16, inverted to 16, giving 2. Errors are
    // signed bytes times 32: EX is 2, giving 64; EY is FE = -2, inverted to 2, giving 64 as well.
    const char inverted[2] = {0, 1};
    bench.driver.setAxisInversion(2, inverted);
    bench.sim.setAnswer("P", QorBusSimAnswer{"X=00000050H Y=FFFFFFF0H EX=02H EY=FEH"});
    int positions[2] = {};
    int errors[2] = {};
    bench.driver.readPositions(2, positions, errors, false);
    EXPECT_EQ(positions[0], 10);
    EXPECT_EQ(positions[1], 2);
    EXPECT_EQ(errors[0], 64);
    EXPECT_EQ(errors[1], 64);
    EXPECT_EQ(bench.driver.readAnalogInput(81), 64);

    // Y breaks off after five of its eight digits. The driver logs the whole answer as received,
    // which the search below looks for.
    bench.sim.setAnswer("P", QorBusSimAnswer{"X=00000050H Y=FFFFF"});
    bench.driver.readPositions(2, positions, errors, false);
    EXPECT_NE(bench.log.text().find("Incomplete pos: 'X=00000050H Y=FFFFF'\n"), std::string::npos);
}

TEST(QorBusRequest, DriveRegisters) {
    SerialDriverBench bench;
    // Values are signed 16-bit hex: fffe reads -2, fff0 reads -16 and 7fff stays 32767. Register
    // 130 takes its value from R and register 200 from E; with F=0 the result is -1 after a single
    // request. For register 3 an answer starting with S= is not accepted, so the request is sent
    // again. With no answer queued, it goes out three times before -1 is returned.
    const struct {
        int reg;
        std::vector<std::optional<QorBusSimAnswer>> answers;
        int value;
        int sends;
    } cases[] = {
        {130, {QorBusSimAnswer{"L=0001 R=0005 E=0 F=0"}}, -1, 1},
        {130, {QorBusSimAnswer{"L=0001 R=fffe E=0 F=1"}}, -2, 1},
        {200, {QorBusSimAnswer{"L=0001 R=0002 E=fff0 F=1"}}, -16, 1},
        {3, {QorBusSimAnswer{"S=0001"}, QorBusSimAnswer{"L=fffe"}}, -2, 2},
        {1, {QorBusSimAnswer{"E=7fff"}}, 0x7fff, 1},
        {3, {}, -1, 3},
    };
    for (const auto& c : cases) {
        bench.sim.clearFrames();
        bench.sim.queueAnswers("L", c.answers);
        EXPECT_EQ(bench.driver.readDriveRegister(c.reg), c.value) << c.reg;
        EXPECT_EQ(countOf(bench.sent(), "L"), c.sends) << c.reg;
    }
}

TEST(QorBusRequest, FaultTextsAndTheFaultPoll) {
    UdpDriverBench bench(2);
    ASSERT_TRUE(bench.driver.initialised);
    // lastFaultSeen is static and outlives any one driver, so a fault seen in an earlier test
    // could make this one look old. Zero makes code 4 new to the poll.
    IBQorBusDriver::lastFaultSeen = 0;
    bench.driver.cards[1]->errorCode = 4;
    EXPECT_TRUE(bench.driver.pollError(false));
    EXPECT_EQ(bench.driver.errorCode, 4);
    EXPECT_EQ(bench.driver.errorCard, 1);
    EXPECT_STREQ(bench.driver.getErrorText(), "QorBUS card 1 - Motor 1 Folowing Error");

    // Forgetting the fault again lets the second poll, this time with true, treat code 4 as news
    // and log the change from 0 to 4.
    IBQorBusDriver::lastFaultSeen = 0;
    EXPECT_TRUE(bench.driver.pollError(true));
    EXPECT_NE(bench.log.text().find("1 Upd=1 Broadcast F: prev_code = 0 emergency_code = 4\n"),
              std::string::npos);
    // Twice when the first poll found the new fault, twice when the second was told of one it had
    // not seen.
    ASSERT_TRUE(bench.bus.card(0).waitForFrames(4));
    EXPECT_EQ(bench.bus.card(0).requests(), (std::vector<std::string>{"F", "F", "F", "F"}));

    // A card code past the table, met while the driver holds a software emergency.
    bench.driver.errorCode = 11;
    bench.driver.cards[1]->errorCode = 0xff;
    EXPECT_STREQ(bench.driver.getErrorText(), "QorBUS card 1 - Undefined error");
    // Clearing must reach the cards as well as the driver: a code left in card 1 would still be
    // there for the next poll. With no fault, the text is a null pointer, not an empty string, so
    // callers have to check it.
    bench.driver.clearError();
    EXPECT_EQ(bench.driver.errorCode, 0);
    EXPECT_EQ(bench.driver.cards[1]->errorCode, 0);
    EXPECT_EQ(bench.driver.getErrorText(), nullptr);
}

TEST(QorBusRequest, Rs485Tunnel) {
    UdpDriverBench bench(1);
    ASSERT_TRUE(bench.driver.initialised);
    QorBusSimCard& sim = bench.bus.card(0);
    // 126 bytes are too many for one write; it fails before anything is sent. The two-byte write
    // that follows shows the form: the count as two hex digits, a colon, then the bytes in hex.
    std::vector<unsigned char> bytes(126, 0x55);
    EXPECT_FALSE(bench.driver.writeRs485(0, 126, bytes.data()));
    EXPECT_TRUE(sim.requests().empty());
    sim.setAnswer("JW02:55AA", QorBusSimAnswer{"OK"});
    bytes[1] = 0xAA;
    EXPECT_TRUE(bench.driver.writeRs485(0, 2, bytes.data()));

    // Answers carry a count, a colon and hex bytes. maxBytes cuts three bytes to two. A terminator
    // ends the waiting but not the data: 0A comes first, yet all three bytes are returned. A count
    // of 5 with two bytes present yields two. An empty answer gives 0, and an unreadable one gives
    // -1.
    const struct {
        const char* what;
        const char* answer;
        int maxBytes, terminator, timeoutMs;
        int result;
        std::vector<unsigned char> data;
    } reads[] = {
        {"cut at maxBytes", "03:0A0B0C", 2, -1, 100, 2, {0x0A, 0x0B}},
        {"terminator in the answer", "03:0A0B0C", 10, 0x0A, 100, 3, {0x0A, 0x0B, 0x0C}},
        {"count above the digits present", "05:0A0B", 10, -1, 0, 2, {0x0A, 0x0B}},
        {"nothing there", "00", 10, -1, 0, 0, {}},
        {"garbage", "zz", 10, -1, 100, -1, {}},
    };
    for (const auto& r : reads) {
        sim.clearFrames();
        sim.setAnswer("JR", QorBusSimAnswer{r.answer});
        unsigned char data[16] = {};
        EXPECT_EQ(bench.driver.readRs485(0, 1, r.maxBytes, data, r.timeoutMs, r.terminator), r.result)
            << r.what;
        EXPECT_EQ(std::vector<unsigned char>(data, data + r.data.size()), r.data) << r.what;
        // Once maxBytes or the terminator is reached, the read must return without using up its
        // timeout, so the card sees exactly one JR.
        if (r.result > 0 && r.timeoutMs > 0) {
            EXPECT_EQ(countOf(sim.requests(), "JR"), 1) << r.what;
        }
    }
    // 38400 baud is requested as JB3, and "#OK" counts as success. The bench has only card 0, so
    // for card 1 setting the rate fails and a read returns 0 bytes.
    sim.setAnswer("JB3", QorBusSimAnswer{"#OK"});
    EXPECT_TRUE(bench.driver.setRs485BaudRate(0, 38400));
    EXPECT_FALSE(bench.driver.setRs485BaudRate(1, 38400));
    EXPECT_EQ(bench.driver.readRs485(1, 1, 4, bytes.data(), 10, -1), 0);
}

TEST(QorBusRequest, ReadinessAndInitialisation) {
    SerialDriverBench bench;
    bench.driver.writeOutput(0, true);
    EXPECT_TRUE(bench.card().outputCache[0]);
    EXPECT_TRUE(bench.driver.isReady());
    EXPECT_TRUE(bench.driver.checkHardware());
    // One card fills two flags. The third belongs to no card here and must keep its 7.
    char flags[3] = {0, 0, 7};
    EXPECT_TRUE(bench.driver.checkCardsInitialized(3, flags));
    EXPECT_EQ(std::string(flags, 3), std::string("\x01\x01\x07", 3));

    // Now the card reports E=0 and a different version name. Both the readiness and the hardware
    // check must fail, and the output remembered as on must be forgotten.
    testsupport::QorBusSimState state = bench.sim.state();
    state.status = "S=E E=0";
    state.version = "OtherDrv V4.0";
    bench.sim.setState(state);
    EXPECT_FALSE(bench.driver.isReady());
    EXPECT_FALSE(bench.card().outputCache[0]);
    EXPECT_FALSE(bench.driver.checkHardware());
    EXPECT_FALSE(bench.driver.checkCardsInitialized(3, flags));
    EXPECT_EQ(flags[0], 0);
}

TEST(QorBusRequest, DrivesModesAndHoming) {
    SerialDriverBench bench;
    bench.driver.writeOutput(2, true);
    // Enabling the drives resets advanceCount but leaves the remembered outputs alone; disabling
    // them forgets those outputs.
    bench.card().advanceCount = 3;
    bench.driver.enableDrives(true);
    EXPECT_EQ(bench.card().advanceCount, 0);
    EXPECT_TRUE(bench.card().outputCache[2]);
    bench.driver.enableDrives(false);
    EXPECT_FALSE(bench.card().outputCache[2]);
    bench.driver.setCardMode(1);
    EXPECT_TRUE(bench.card().confirmHomed());
    EXPECT_EQ(bench.sent(), (std::vector<std::string>{"O2=1", "E", "D", "C1", "ZI"}));
}

TEST(QorBusRequest, CardStatusPollsACardThatStoppedAnswering) {
    // Code 17 marks a card that missed its answer, and 10 one whose drives are off. The status is
    // asked for only when forced or when the old code is 17; otherwise the stored code is returned
    // with no request, as with 4. A silent card is asked twice and ends at 17, while an answering
    // card is asked once.
    const struct {
        const char* what;
        std::optional<std::string> status;  // none: the card is silent
        int oldCode;
        bool force;
        int code;
        int polls;
    } cases[] = {
        {"no miss before: answered from the card's code", std::nullopt, 4, false, 4, 0},
        {"forced: drives off", "S=E E=0", 0, true, 10, 1},
        {"after a miss: answering again", "S=E E=1", 17, false, 0, 1},
        {"second miss in a row: the line is reopened", std::nullopt, 17, false, 17, 2},
        {"first miss", std::nullopt, 0, true, 17, 2},
    };
    for (const auto& c : cases) {
        // A fresh bench for each case keeps an error code or a reopened line from reaching the
        // next one.
        SerialDriverBench bench;
        testsupport::QorBusSimState state = bench.sim.state();
        state.status = c.status.value_or("");
        bench.sim.setState(state);
        bench.sim.setSilent(!c.status);
        bench.card().errorCode = c.oldCode;
        EXPECT_EQ(bench.driver.cardStatus(bench.card(), c.force), c.code) << c.what;
        EXPECT_EQ(countOf(bench.sent(), "S"), c.polls) << c.what;
        EXPECT_TRUE(static_cast<IBQorBusSerialCard&>(bench.card()).isOpen()) << c.what;
    }
}

TEST(QorBusRequest, FaultPendingRefusesOutputsAndRegisters) {
    SerialDriverBench bench;
    bench.driver.writeOutput(1, true);
    bench.sim.setAnswer("P", QorBusSimAnswer{"X=00000050H Y=00000010H"});
    int positions[2] = {7, 7};
    // With code 4 pending, outputs, registers and positions are refused without a request: reads
    // give false or 0, and the position array keeps its 7s.
    bench.driver.errorCode = 4;
    bench.sim.clearFrames();
    bench.driver.writeOutput(0, true);
    bench.driver.writeOutput(1, false);
    EXPECT_FALSE(bench.driver.readOutput(1, true));
    EXPECT_EQ(bench.driver.readDriveRegister(3), 0);
    bench.driver.readPositions(2, positions, nullptr, false);
    EXPECT_TRUE(bench.sent().empty());
    EXPECT_EQ(positions[0], 7);
    // Code 10 is the exception for positions: they are still requested, and 0x50 / 8 gives 10.
    bench.driver.errorCode = 10;
    bench.driver.readPositions(2, positions, nullptr, false);
    EXPECT_EQ(bench.sent(), std::vector<std::string>{"P"});
    EXPECT_EQ(positions[0], 10);
}

TEST(QorBusRequest, RefreshInputsOfThreeUdpCardsLaysThemOutCardAfterCard) {
    // The flag is global, so it is set only while the bench is constructed. It goes back to 0
    // before the ASSERT, which may leave the test early and would otherwise carry the 1 into later
    // tests.
    g_simulated_io = 1;
    UdpDriverBench bench(3);
    g_simulated_io = 0;
    ASSERT_TRUE(bench.driver.initialised);
    // Each card covers 16 inputs, so input n is bit n % 16 of card n / 16. The patterns turn on
    // input 0, input 31 and inputs 36 to 39, so swapped cards or reversed bits would show.
    const uint32_t bits[3] = {0x0001, 0x8000, 0x00F0};
    for (size_t i = 0; i < 3; ++i) {
        testsupport::QorBusSimState state = bench.bus.card(i).state();
        state.inputs = bits[i];
        bench.bus.card(i).setState(state);
    }
    bench.driver.refreshInputs();
    ASSERT_TRUE(bench.driver.inputsValid());
    for (unsigned n = 0; n < 48; ++n) {
        const bool on = bits[n / 16] >> (n % 16) & 1u;
        EXPECT_EQ(bench.driver.readInput(n, nullptr), on) << n;
        EXPECT_EQ(bench.driver.image->digitalInputs[n], on) << n;
    }
    EXPECT_EQ(bench.bus.card(2).frames()[0].kind, testsupport::QorBusSimFrame::Kind::Broadcast);

    // One silent card out of three is enough to make the whole image invalid.
    bench.bus.card(1).setSilent(true);
    bench.driver.refreshInputs();
    EXPECT_FALSE(bench.driver.inputsValid());
    EXPECT_FALSE(bench.driver.lastExchangeOk);
}

// Card answers are outside input: whatever comes back, each operation gives its failure value in
// bounded time and nothing is read past an answer's end.
TEST(QorBusRequest, BadAnswersGiveEachOperationsFailureValue) {
    const struct {
        const char* what;
        QorBusSimAnswer answer;
    } answers[] = {
        {"truncated", {"Q"}},
        {"overlong", {std::string(300, '9')}},
        {"garbage", {"\x01\xfe@@=H"}},
        {"fault code past the table", {"Emergency:ff"}},
    };
    const struct {
        const char* request;
        std::function<int(IBQorBusSerialDrv&)> operation;
        int failure;
    } operations[] = {
        {"I3", [](IBQorBusSerialDrv& d) { return int(d.readInput(3, nullptr)); }, 0},
        {"X", [](IBQorBusSerialDrv& d) { return int(d.readInput(17, nullptr)); }, 0},
        {"A1", [](IBQorBusSerialDrv& d) { return d.readAnalogInput(1); }, 0},
        {"L", [](IBQorBusSerialDrv& d) { return d.readDriveRegister(3); }, -1},
        {"P",
         [](IBQorBusSerialDrv& d) {
             // Positions must stay untouched on a bad answer, so both remain 5 and the sum is 10.
             int positions[2] = {5, 5};
             d.readPositions(2, positions, nullptr, false);
             return positions[0] + positions[1];
         },
         10},
        {"S", [](IBQorBusSerialDrv& d) { return int(d.isReady()); }, 0},
        {"V", [](IBQorBusSerialDrv& d) { return int(d.checkHardware()); }, 0},
        {"I*",
         [](IBQorBusSerialDrv& d) {
             d.refreshInputs();
             return int(d.inputsValid());
         },
         0},
    };
    for (const auto& a : answers) {
        SerialDriverBench bench;
        for (const auto& op : operations) {
            bench.sim.setAnswer(op.request, a.answer);
            // An answer may leave a fault pending, and a pending fault can make the driver refuse
            // the next operation without asking the card. A register read would then give 0
            // instead of the expected -1.
            bench.driver.errorCode = 0;
            EXPECT_EQ(op.operation(bench.driver), op.failure) << a.what << " to " << op.request;
            // The stored line must stay within its limit even when the card sends 300 characters.
            EXPECT_LE(bench.card().line.size(), kMaxAnswerLine);
        }
    }
}

TEST(QorBusRequest, CollectedValuesAreScaledPerCard) {
    UdpDriverBench bench(2);
    ASSERT_TRUE(bench.driver.initialised);
    testsupport::QorBusSimState old = bench.bus.card(1).state();
    // Card 1 is turned into an older kind by hand, so the same call must scale each card by its
    // own factor. B is hex: 64 is 100, kept as 100 for card 0 and reduced to about 13.3 for card
    // 1. MC is decimal: 2500 gives 2.5 on card 0, and 1321 gives about 99.98 on card 1.
    bench.driver.cards[1]->v4Firmware = false;
    bench.driver.cards[1]->hasAbs = false;
    bench.bus.card(0).setAnswer("B", QorBusSimAnswer{"B=64"});
    bench.bus.card(1).setAnswer("B", QorBusSimAnswer{"B=64"});
    bench.bus.card(0).setAnswer("AC", QorBusSimAnswer{"MC=2500"});
    bench.bus.card(1).setAnswer("AC", QorBusSimAnswer{"MC=1321"});
    bench.bus.card(0).setAnswer("T", QorBusSimAnswer{"MtrTemp=41"});
    float values[2] = {};
    ASSERT_TRUE(bench.driver.readBValues(2, values));
    EXPECT_FLOAT_EQ(values[0], 100);
    EXPECT_FLOAT_EQ(values[1], 100 * 0.13311913064200018f);
    ASSERT_TRUE(bench.driver.readMotorCurrents(2, values));
    EXPECT_FLOAT_EQ(values[0], 2.5f);
    EXPECT_FLOAT_EQ(values[1], 1321 / 13.212177121771221f);
    int temperatures[2] = {-1, -1};
    EXPECT_FALSE(bench.driver.readMotorTemperatures(2, temperatures));  // card 1 gives none
    // A failed collection still delivers what it got: card 0's 41 is stored, and card 1's entry
    // becomes 0 instead of keeping the -1.
    EXPECT_EQ(temperatures[0], 41);
    EXPECT_EQ(temperatures[1], 0);
    EXPECT_FALSE(bench.driver.readBValues(0, values));
    // A fault on one card makes the reading fail for both.
    bench.driver.cards[0]->errorCode = 4;
    EXPECT_FALSE(bench.driver.readBValues(2, values));
}

}  // namespace
