#include "drivers/qorbus_serial_driver.h"
#include "drivers/qorbus_softplc_card.h"
#include "drivers/qorbus_udp_driver.h"
#include "platform/program_log.h"
#include "tests/drivers/qorbus_test_support.h"
#include "tests/support/watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

using qorbustest::LogFile;
using testsupport::QorBusSimAnswer;
using testsupport::QorBusSimCard;
using testsupport::QorBusSimFrame;
using testsupport::QorBusSimSerial;
using testsupport::QorBusSimUdpBus;
using testsupport::ScopedEnv;
using Kind = IBQorBusDriver::Target::Kind;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A serial driver on a simulated card whose "G" answer the test chooses.
struct SerialBench {
    explicit SerialBench(const std::string& identity, bool extraIo = false) {
        testsupport::QorBusSimState state = sim.state();
        state.identity = identity;
        sim.setState(state);
        driver = std::make_unique<IBQorBusSerialDrv>(pty.slaveName(), extraIo);
    }
    testsupport::PtyPair pty;
    QorBusSimCard sim;
    QorBusSimSerial peer{pty.master(), sim};
    std::unique_ptr<IBQorBusSerialDrv> driver;
};

// The numbers are hexadecimal: DI=10 means 16 inputs. With them come 2 axes, 8 outputs, 4 analog
// inputs, 2 analog outputs and 4 variables.
const char* const kFullCard = "MT=02 DI=10 DO=08 AI=04 AO=2 Va=4 DB=1 ABS=1";

struct Range {
    unsigned first, last;  // inclusive
    Kind kind;
};

// Checks that each number in a range leads to the first card and that local numbers start again at
// 0 in every range: input 18 in the range 16 to 19 is variable 2. For numbers that lead nowhere
// just the kind is compared, as there is no card to check.
void expectRanges(const IBQorBusDriver& driver, bool inputs, const std::vector<Range>& ranges) {
    for (const Range& range : ranges) {
        for (unsigned n = range.first; n <= range.last; ++n) {
            const IBQorBusDriver::Target target = inputs ? driver.inputTarget(n) : driver.outputTarget(n);
            EXPECT_EQ(target.kind, range.kind) << (inputs ? "input " : "output ") << n;
            if (range.kind != Kind::None) {
                EXPECT_EQ(target.card, driver.cards[0].get()) << n;
                EXPECT_EQ(target.local, int(n - range.first)) << n;
            }
        }
    }
}

TEST(QorBusDiscovery, SerialCardIsNumberedThroughItsMaps) {
    const struct {
        bool extraIo;
        unsigned base;
        // The input count covers the 16 digital inputs alone, while the output count adds the 4
        // variables to the 8 outputs. With extra I/O both are raised by the base: 300 + 16 = 316
        // and 300 + 12 = 312.
        int numInputs, numOutputs;
        const char* dumpLine;
    } cases[] = {
        {false, 0, 16, 12, "Serial card 0 start: AXIS0 In0 Out0 AnIn0 AnOut0 Var0\n"},
        {true, 300, 316, 312, "Serial card 0 start: AXIS300 In300 Out300 AnIn300 AnOut300 Var0\n"},
    };
    for (const auto& c : cases) {
        LogFile log;
        ScopedEnv dump("QORBUS_DUMP_IO", "1");
        SerialBench bench(kFullCard, c.extraIo);
        const IBQorBusSerialDrv& driver = *bench.driver;
        const IBQorBusCard& card = *driver.cards[0];
        ASSERT_TRUE(driver.initialised) << c.extraIo;
        EXPECT_EQ(card.axisCount, 2);
        EXPECT_EQ(card.inputCount, 16);
        EXPECT_EQ(card.outputCount, 8);
        EXPECT_EQ(card.analogInCount, 4);
        EXPECT_EQ(card.analogOutCount, 2);
        EXPECT_EQ(card.variableCount, 4);
        EXPECT_TRUE(card.doubleBuffer && card.hasAbs && card.v4Firmware);
        EXPECT_EQ(driver.getNumInputs(), c.numInputs);
        EXPECT_EQ(driver.getNumOutputs(), c.numOutputs);
        const unsigned b = c.base;
        expectRanges(driver, true,
                     {{b + 0, b + 15, Kind::Input},
                      {b + 16, b + 19, Kind::Variable},
                      {b + 20, b + 23, Kind::AnalogIn},
                      {b + 24, b + 30, Kind::None}});
        expectRanges(
            driver, false,
            {{b + 0, b + 7, Kind::Output}, {b + 8, b + 11, Kind::Variable}, {b + 12, b + 20, Kind::None}});
        const std::string text = log.text();
        EXPECT_TRUE(contains(text, c.dumpLine)) << text;
        EXPECT_TRUE(contains(
            text, "Serial start addrs:\n   Bit vars mapped as input at: " + std::to_string(b + 16) + "\n"))
            << text;
    }
}

TEST(QorBusDiscovery, SimpleAnswersFollowFromTheCard) {
    LogFile log;
    SerialBench bench(kFullCard);
    const IBQorBusSerialDrv& driver = *bench.driver;
    EXPECT_STREQ(driver.getName(), "QorBUS-Serial");
    EXPECT_DOUBLE_EQ(driver.getTickRate(), 1220.7);
    EXPECT_EQ(driver.getEncoderDivisor(), 32);
    EXPECT_EQ(driver.getBufferMode(), 4);
    EXPECT_EQ(driver.getLatencyTicks(), 4);
    EXPECT_TRUE(driver.doubleBuffer);
    // The reset before discovery: bare lines, then the start broadcast.
    const std::vector<QorBusSimFrame> frames = bench.sim.frames();
    ASSERT_GE(frames.size(), 6u);
    EXPECT_EQ(frames[0].kind, QorBusSimFrame::Kind::Bare);
    EXPECT_EQ(frames[1].payload, "R");
    EXPECT_EQ(bench.sim.requests(), (std::vector<std::string>{"Z", "G", "V"}));
}

TEST(QorBusDiscovery, IdentificationAnswersAreReadAndLimited) {
    // The first four fields count only together: without Mt=, or cut off after DI=1, axes, inputs,
    // outputs and analog inputs are all 0, while AO=2 is still read by itself. Larger counts are
    // cut to 12 axes, 16 inputs, 16 outputs, 4 analog inputs, 4 analog outputs and 16 variables,
    // so 0D (13) gives 12 axes. Both spellings, Mt and MT, are accepted.
    const struct {
        const char* what;
        std::optional<std::string> identity;  // none: the card never answers
        int axes, inputs, outputs, analogIn, analogOut, variables;
        bool initialised;
    } cases[] = {
        {"13 axes", "Mt=0D DI=10 DO=08 AI=04", 12, 16, 8, 4, 0, 0, true},
        {"above every limit", "MT=ff DI=ff DO=ff AI=ff AO=ffffffff Va=ff", 12, 16, 16, 4, 4, 16, true},
        {"no Mt=", "XX=02 DI=10 DO=08 AI=04 AO=2", 0, 0, 0, 0, 2, 0, false},
        {"truncated", "MT=02 DI=1", 0, 0, 0, 0, 0, 0, false},
        {"no inputs", "MT=02 DI=00 DO=08 AI=04", 2, 0, 8, 4, 0, 0, false},
        {"silent card", std::nullopt, 0, 0, 0, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        LogFile log;
        testsupport::PtyPair pty;
        QorBusSimCard sim;
        if (c.identity) {
            testsupport::QorBusSimState state = sim.state();
            state.identity = *c.identity;
            sim.setState(state);
        } else {
            sim.setSilent(true);
        }
        QorBusSimSerial peer(pty.master(), sim);
        std::unique_ptr<IBQorBusSerialDrv> driver;
        const testsupport::Stopwatch watch;
        driver = std::make_unique<IBQorBusSerialDrv>(pty.slaveName(), false);
        EXPECT_LT(watch.seconds(), testsupport::kWatchdogSeconds) << c.what;
        const IBQorBusCard& card = *driver->cards[0];
        EXPECT_EQ(card.axisCount, c.axes) << c.what;
        EXPECT_EQ(card.inputCount, c.inputs) << c.what;
        EXPECT_EQ(card.outputCount, c.outputs) << c.what;
        EXPECT_EQ(card.analogInCount, c.analogIn) << c.what;
        EXPECT_EQ(card.analogOutCount, c.analogOut) << c.what;
        EXPECT_EQ(card.variableCount, c.variables) << c.what;
        EXPECT_EQ(driver->initialised, c.initialised) << c.what;
        // A card without inputs is not usable even when its other counts were read, as in the
        // DI=00 case: the input map then stays empty and input 0 leads nowhere.
        EXPECT_EQ(driver->inputMap.empty(), !c.initialised) << c.what;
        EXPECT_EQ(driver->inputTarget(0).kind, c.initialised ? Kind::Input : Kind::None) << c.what;
    }
}

TEST(QorBusDiscovery, UdpCardsOnOneHostAreRefused) {
    LogFile log;
    QorBusSimUdpBus bus({"127.255.255.1"});
    IBQorBusUDPDrv driver(2, {"127.255.255.1", "127.255.255.1"}, QorBusSimUdpBus::kBroadcastHost, bus.port());
    // The 1-0 gives the indexes of the two cards that share the host. One clash drops both cards,
    // not just the second, so the driver is left with none.
    EXPECT_EQ(log.text(), "QorBUS Duplicate card IP Address 1-0 !\n");
    EXPECT_EQ(driver.cardCount(), 0u);
    EXPECT_FALSE(driver.initialised);
}

TEST(QorBusDiscovery, UdpCardsOutsideTheBroadcastNetAreWarnedAboutAndUsed) {
    LogFile log;
    const std::vector<std::string> hosts = {"127.0.0.2", "127.0.0.3", "127.0.0.4"};
    QorBusSimUdpBus bus(hosts);
    ASSERT_TRUE(bus.ok());
    // The constructor publishes the driver in this pointer and the destructor clears it, hence the
    // inner block: the check after it runs once the driver is gone.
    ASSERT_EQ(g_qorbus_udp_driver, nullptr);
    {
        IBQorBusUDPDrv driver(3, hosts, QorBusSimUdpBus::kBroadcastHost, bus.port());
        const std::string text = log.text();
        for (int card = 0; card < 3; ++card) {
            EXPECT_TRUE(contains(text, "WARNING card " + std::to_string(card) +
                                           " IP address does not match broadcast address\n"))
                << text;
            const std::vector<QorBusSimFrame> frames = bus.card(size_t(card)).frames();
            EXPECT_TRUE(std::any_of(frames.begin(), frames.end(), [](const QorBusSimFrame& frame) {
                return frame.kind == QorBusSimFrame::Kind::Broadcast && frame.payload == "Z" && !frame.bad;
            }));
            // Cards are numbered one after another with 16 inputs each, so card 2 starts at input
            // 32 and the three end at 48.
            EXPECT_EQ(driver.cards[size_t(card)]->firstInput, 16 * card);
        }
        EXPECT_TRUE(driver.initialised);
        EXPECT_EQ(driver.getNumInputs(), 48);
        EXPECT_EQ(g_qorbus_udp_driver, &driver);
        EXPECT_EQ(driver.getLatencyTicks(), 0);
    }
    EXPECT_EQ(g_qorbus_udp_driver, nullptr);
}

TEST(QorBusDiscovery, OneUdpCardIsAddressedDirectlyEvenForBroadcasts) {
    LogFile log;
    QorBusSimUdpBus bus({"127.255.255.1"});
    // The broadcast address given here is not the card's, so the reset R arrives because a lone
    // card gets it at its own address.
    IBQorBusUDPDrv driver(1, {"127.255.255.1"}, "127.0.0.1", bus.port());
    ASSERT_TRUE(driver.initialised);
    const std::vector<QorBusSimFrame> frames = bus.card(0).frames();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0].payload, "R");
    EXPECT_EQ(bus.card(0).requests(), (std::vector<std::string>{"R", "Z", "G", "V"}));
    for (const QorBusSimFrame& frame : frames) {
        EXPECT_EQ(frame.kind, QorBusSimFrame::Kind::Addressed);
    }
}

TEST(QorBusDiscovery, AxisCountsOfTwoUdpCards) {
    // Two cards of 2 axes give 4. A forced 3 replaces the sum and a forced 0 is ignored. Where one
    // card reports DB=1 and the other doesn't, the count is 0, which leaves no axis to move,
    // although the driver still counts as initialised.
    const struct {
        const char* what;
        const char* secondIdentity;
        std::optional<std::string> forced;
        int axes;
        bool errorLines;
    } cases[] = {
        {"forced 3", kFullCard, "3", 3, false},
        {"forced 0", kFullCard, "0", 4, false},
        {"not forced", kFullCard, std::nullopt, 4, false},
        {"mixed double-buffer firmware", "MT=02 DI=10 DO=08 AI=04", std::nullopt, 0, true},
    };
    for (const auto& c : cases) {
        LogFile log;
        ScopedEnv forced("QORCONTROL_FORCE_N_AXIES", c.forced);
        // The forced count is kept between drivers, so a change of the variable takes effect with
        // this call.
        IBQorBusDriver::rereadForcedAxisCount();
        QorBusSimUdpBus bus({"127.255.255.1", "127.255.255.2"});
        testsupport::QorBusSimState state = bus.card(1).state();
        state.identity = c.secondIdentity;
        bus.card(1).setState(state);
        IBQorBusUDPDrv driver(2, {"127.255.255.1", "127.255.255.2"}, QorBusSimUdpBus::kBroadcastHost,
                              bus.port());
        EXPECT_TRUE(driver.initialised) << c.what;
        EXPECT_EQ(driver.getNumAxes(), c.axes) << c.what;
        EXPECT_EQ(contains(log.text(),
                           "ERROR: Double buffer firmware not present in all cards!\n"
                           "ERROR: Cannot continue !\n"),
                  c.errorLines)
            << c.what;
    }
    // By now the last ScopedEnv is gone and the variable restored; reading it again keeps later
    // tests from working with a value set here.
    IBQorBusDriver::rereadForcedAxisCount();
}

TEST(QorBusDiscovery, SimulatedIoKeepsAnImageMarkedByTheReset) {
    LogFile log;
    // The flag matters while a driver is made, so it is dropped right after and the image stays.
    // The driver with extra I/O gets no image even under the flag.
    g_simulated_io = 1;
    SerialBench bench(kFullCard);
    SerialBench extra(kFullCard, true);
    g_simulated_io = 0;
    ASSERT_TRUE(bench.driver->image);
    EXPECT_EQ(bench.driver->image->resetMarker, 1);
    EXPECT_FALSE(extra.driver->image);
    g_opcua_server_running = 1;
    SerialBench opcua(kFullCard);
    g_opcua_server_running = 0;
    EXPECT_TRUE(opcua.driver->image);
}

// A reset from another thread waits for a running exchange instead of breaking into it.
TEST(QorBusDiscovery, ResetLetsARunningExchangeFinish) {
    LogFile log;
    SerialBench bench(kFullCard);
    bench.sim.setAnswer("T", QorBusSimAnswer{"OK"});
    // Eight exchanges of 20 ms or more take at least 160 ms, so a reset after 10 ms falls among
    // them. Had it broken in, an answer would be lost or the card would count interleaved frames.
    bench.sim.setAnswerDelayMs(20);
    IBQorBusCard& card = *bench.driver->cards[0];
    int answered = 0;
    std::thread worker([&] {
        for (int i = 0; i < 8; ++i) {
            answered += card.exchangeExpecting("T", QorBusRequestRule{1, false, true}, "OK") ? 1 : 0;
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    bench.driver->reset();
    worker.join();
    EXPECT_EQ(answered, 8);
    EXPECT_EQ(bench.sim.interleavedFrames(), 0);
}

TEST(SoftPlcCard, SerialDriverOnTheStandInCardStaysUninitialised) {
    LogFile log;
    testing::internal::CaptureStdout();
    {
        IBQorBusSerialDrv driver(IBQorBusSoftPlcCard::kDeviceName, false);
        EXPECT_EQ(driver.getNumAxes(), 0);
        EXPECT_FALSE(driver.initialised);
        EXPECT_EQ(driver.cards[0]->errorCode, 0);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Using SoftPlc\n");
    EXPECT_EQ(log.text(), "Start IBQorBusSoftPlcCard\nTerminate IBQorBusSoftPlcCard\n");
}

TEST(SoftPlcCard, ClearErrorKeepsDrivesOffAndResetsAnyOtherFault) {
    LogFile log;
    IBQorBusSoftPlcCard card;
    card.errorCode = 10;
    card.clearError();
    EXPECT_EQ(card.errorCode, 10);
    card.errorCode = 4;
    card.clearError();
    EXPECT_EQ(card.errorCode, 0);
}

}  // namespace
