/*
 * Tests the path from a request text to a card's accepted answer. The framing, fault code and
 * history functions are checked alone, then exchanges of a single card over a pty and over
 * loopback UDP, then a driver that collects several cards' answers to one broadcast. A typical
 * test scripts the simulated card, runs the exchange, and compares the result with the error code,
 * the requests the card saw and the log. The log and the command history are global, so a LogFile
 * is declared before the links and drivers that write to it and outlives them.
 */
#include "drivers/qorbus_frames.h"
#include "drivers/qorbus_history.h"
#include "drivers/qorbus_softplc_card.h"
#include "drivers/qorbus_udp_driver.h"
#include "tests/drivers/qorbus_test_support.h"
#include "tests/support/watchdog.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

using qorbustest::LogFile;
using qorbustest::millisecondsOf;
using qorbustest::SerialLink;
using qorbustest::UdpLink;
using testsupport::QorBusSimAnswer;
using Answers = std::vector<std::optional<QorBusSimAnswer>>;

// The second field, false here, keeps a miss without a fault code from being tried again. A silent
// card sets code 17 and still gets its three tries.
constexpr QorBusRequestRule kPlainRule{1, false, true};

using qorbustest::countOf;

// The checks can be worked out by hand. Serial adds the text and the \x03 and writes the low byte
// as two hex digits: 0x56 + 0x03 = 0x59. UDP and broadcast append the byte that brings the sum of
// the frame to zero: 0x56 + 0x0a + 0x0a = 0x6a, and 0x100 - 0x6a = 0x96. The digits are joined
// with + because "\x0359" would be read as one escape. The last case compares 111 characters,
// leaving the check byte out.
TEST(QorBusFraming, RequestsBecomeFramesByteForByte) {
    const struct {
        const char* what;
        std::string frame;
        std::string expected;
    } cases[] = {
        {"serial V", serialFrame("V", '\0').text(), std::string("V\x03") + "59"},
        {"UDP V", udpFrame("V", '\0').text(), "V\n\n\x96"},
        {"broadcast Z", broadcastFrame("Z"), "Z\n\x9c"},
        {"motion message ends at its line feed", serialFrame("N1\x88\x8d\nrest", '\n').text(),
         std::string("N1\x88\x8d\x03") + "97"},
        {"broadcast text cut to 110", broadcastFrame(std::string(120, 'Q')).substr(0, 111),
         std::string(110, 'Q') + "\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.frame, c.expected) << c.what;
    }
}

// The message starts one character before anything is lost: 252 passes quietly, 253 is logged yet
// sent whole, and 300 is logged and cut to 253. A log of its own for each case lets the whole text
// be compared.
TEST(QorBusFraming, OverlongRequestsAreLoggedAndCut) {
    const struct {
        size_t length;
        size_t sent;
        bool logged;
    } cases[] = {{252, 252, false}, {253, 253, true}, {300, 253, true}};
    for (const auto& c : cases) {
        LogFile log;
        EXPECT_EQ(payloadLength(std::string(c.length, 'a'), '\0'), c.sent) << c.length;
        EXPECT_EQ(log.text() == "Error: qorbus buffer size exceeded\n", c.logged) << c.length;
    }
}

// The number is hexadecimal, so 0c gives 12, and a space before it is accepted. A report with no
// readable number gives 17, the code of a card that does not respond, and a number too large is
// held at 0xFFFFFF.
TEST(QorBusFraming, FaultReportsGiveCodesAndEveryCodeATableText) {
    const struct {
        const char* report;
        int code;
    } cases[] = {
        {"Emergency:0c", 12},
        {"Emergency: 0A", 10},
        {"Emergency", 17},
        {"Emergency:", 17},
        {"Emergency:zz", 17},
        {"Emergency:ff", 255},
        {"Emergency:ffffffffffffffff", 0xFFFFFF},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(isFaultReport(c.report));
        EXPECT_EQ(faultCodeFromReport(c.report), c.code) << c.report;
    }
    EXPECT_FALSE(isFaultReport("S=E E=1"));
    EXPECT_STREQ(qorbusErrorText(0), "No Error");
    EXPECT_STREQ(qorbusErrorText(4), "Motor 1 Folowing Error");
    EXPECT_STREQ(qorbusErrorText(19), "Cannot open comm. port");
    for (int code : {20, 21, 255, -1}) {
        EXPECT_STREQ(qorbusErrorText(code), "Undefined error") << code;
    }
}

TEST(QorBusFraming, CommandHistoryIsARingDumpedOldestFirst) {
    LogFile log;
    // This dump must write nothing, because the comparison below covers the whole log.
    dumpCommandHistory();
    recordCommand(0, "G");
    recordCommand(-1, "Z");
    recordCommand(1, std::string(200, 'x').c_str());
    dumpCommandHistory();
    // The index gives the age and not the slot: the newest entry is 63, so three commands appear
    // as 61 to 63. An entry is cut to 121 characters, of which "C1:" takes three.
    EXPECT_EQ(log.text(), "CMD_HIST[61] = 'C0:G'\nCMD_HIST[62] = 'C-1:Z'\nCMD_HIST[63] = 'C1:" +
                              std::string(121 - 3, 'x') + "'\n");
    // Seventy commands in 64 places push out 0 to 5, which leaves 6 as the oldest. The dump also
    // puts the write position back to 0.
    for (int i = 0; i < 70; ++i) {
        recordCommand(0, std::to_string(i).c_str());
    }
    dumpCommandHistory();
    const std::string text = log.text();
    EXPECT_NE(text.find("CMD_HIST[0] = 'C0:6'\n"), std::string::npos);
    EXPECT_NE(text.find("CMD_HIST[63] = 'C0:69'\n"), std::string::npos);
    EXPECT_EQ(g_qorbus_cmd_history.next, 0);
}

// Holds just the log. Each test builds its own TypeParam link in its body, so the log is in place
// before the link exists and is restored after the link is gone.
template <typename Link>
class QorBusTransport : public ::testing::Test {
  protected:
    LogFile log;
};

using Links = ::testing::Types<SerialLink, UdpLink>;
TYPED_TEST_SUITE(QorBusTransport, Links);

// One table of exchanges, run on both transports so that they cannot drift apart.
TYPED_TEST(QorBusTransport, ExchangeRuleRetriesRepeatsAndGivesUp) {
    const QorBusSimAnswer ok{"OK 7"};
    const QorBusSimAnswer stale{"X=1"};
    // A nullopt among the answers leaves that request unanswered, which uses up one of three
    // tries. A stale answer makes the request go out again without using a try, so two stale
    // answers and a good one take three sends. The twenty stale answers have to outlast
    // kMaxStaleRepeats; otherwise the queue would run dry and the silence after it would be
    // counted too.
    const struct {
        const char* what;
        Answers answers;  // to request "T", in order; none afterwards
        std::optional<std::string> result;
        int sends;
        int errorCode;
    } cases[] = {
        {"answered", {ok}, "OK 7", 1, 0},
        {"silent card: three tries", {}, std::nullopt, 3, 17},
        {"one miss, then the answer", {std::nullopt, ok}, "OK 7", 2, 0},
        {"a stale answer costs no try", {stale, stale, ok}, "OK 7", 3, 0},
        {"stale for ever: capped", Answers(20, stale), std::nullopt, 1 + kMaxStaleRepeats, 17},
        {"fault report ends at once", {QorBusSimAnswer{"Emergency:0c"}}, std::nullopt, 1, 12},
        {"fault report without a number: not responding", Answers(3, QorBusSimAnswer{"Emergency"}),
         std::nullopt, 3, 17},
    };
    for (const auto& c : cases) {
        TypeParam link;
        link.sim().queueAnswers("T", c.answers);
        EXPECT_EQ(link.card.exchangeExpecting("T", kPlainRule, "OK"), c.result) << c.what;
        EXPECT_EQ(countOf(link.sim().requests(), "T"), c.sends) << c.what;
        EXPECT_EQ(link.card.errorCode, c.errorCode) << c.what;
        EXPECT_EQ(link.sim().badFrames(), 0) << c.what;
    }
}

TYPED_TEST(QorBusTransport, CardAcceptsEveryFrame) {
    TypeParam link;
    // The lengths lie on both sides of the point where a request is logged. The 300 character text
    // is sent separately because the card sees it as 253 characters, so it could not be compared
    // with what was sent.
    const std::vector<std::string> texts = {"V", "G", "XWffff0008", std::string(252, 'b'),
                                            std::string(253, 'c')};
    for (const std::string& text : texts) {
        EXPECT_TRUE(link.card.send(text, '\0'));
    }
    EXPECT_TRUE(link.card.send(std::string(300, 'd'), '\0'));
    while (link.card.receive(1)) {  // until the card has read everything and falls silent
    }
    EXPECT_EQ(link.sim().badFrames(), 0);
    std::vector<std::string> expected = texts;
    expected.push_back(std::string(253, 'd'));
    EXPECT_EQ(link.sim().requests(), expected);
}

TYPED_TEST(QorBusTransport, FaultReportWithCode12DumpsTheHistory) {
    TypeParam link;
    // Empties the ring of earlier commands. The request must be recorded before its answer is
    // read, or the dump that code 12 sets off would not show it as the newest entry, 63.
    dumpCommandHistory();
    keepCommandHistory();
    link.sim().queueAnswers("T", {QorBusSimAnswer{"Emergency:0c"}});
    EXPECT_FALSE(link.card.exchangeExpecting("T", kPlainRule, "OK"));
    EXPECT_EQ(link.card.errorCode, 12);
    const std::string text = this->log.text();
    EXPECT_NE(text.find("ERROR: Emergency:0c\n"), std::string::npos) << text;
    EXPECT_NE(text.find("CMD_HIST[63] = 'C0:T'\n"), std::string::npos) << text;
}

// Whatever a card sends, the exchange ends within its time-outs as not responding, and the answer
// line never grows beyond its buffer.
TYPED_TEST(QorBusTransport, BadAnswersEndAsNotResponding) {
    std::string noise;
    for (int c = 0x80; c < 0x100; ++c) {
        noise += char(c);
    }
    // The flag sends the bytes as they stand, which is why the 300 byte case brings its own line
    // end. The answer is set and not queued, so a repeated request meets the same bad answer
    // again.
    const struct {
        const char* what;
        QorBusSimAnswer answer;
    } cases[] = {
        {"300 bytes", {std::string(300, 'A') + "\n", true}},
        {"no line end", {"ZZZ", true}},
        {"binary noise", {noise + "\x01\x02", true}},
        {"a line that never ends", {std::string(20000, 'x'), true}},
        {"wrong answers", {"Q=12"}},
    };
    for (const auto& c : cases) {
        TypeParam link;
        link.sim().setAnswer("T", c.answer);
        const testsupport::Stopwatch watch;
        EXPECT_FALSE(link.card.exchangeExpecting("T", kPlainRule, "OK")) << c.what;
        EXPECT_LT(watch.seconds(), testsupport::kWatchdogSeconds) << c.what;
        EXPECT_EQ(link.card.errorCode, 17) << c.what;
        EXPECT_LE(link.card.line.size(), kMaxAnswerLine) << c.what;
    }
}

// A miss without a fault code (a failed socket call, the stand-in card) is tried again only by the
// requests that ask for it.
TEST(QorBusTransport, MissWithoutCodeIsRetriedOnlyWhenTheRequestSaysSo) {
    // Claims success for each send without sending anything, so the exchange fails with errorCode
    // still 0. That is the miss without a code that the rule's second field decides on: three
    // sends with it, one without.
    struct CountingCard : IBQorBusSoftPlcCard {
        bool send(const std::string&, char) override {
            ++sends;
            return true;
        }
        int sends = 0;
    };
    LogFile log;
    for (bool retry : {true, false}) {
        CountingCard card;
        EXPECT_FALSE(card.exchangeExpecting("G", QorBusRequestRule{5, retry, false}, nullptr));
        EXPECT_EQ(card.sends, retry ? 3 : 1);
        EXPECT_EQ(card.errorCode, 0);
    }
}

TEST(QorBusTransport, SerialAnswerEndedByCrLfLeavesNoEmptyAnswer) {
    LogFile log;
    SerialLink link;
    link.sim().setLineEnd("\r\n");
    link.sim().queueAnswers("T", {QorBusSimAnswer{"OK"}, QorBusSimAnswer{"OK 2"}});
    // With nullptr any answer is accepted. If the second character of the line end were left over
    // as an empty line, the next exchange would return that instead of "OK 2".
    EXPECT_EQ(link.card.exchangeExpecting("T", kPlainRule, nullptr), "OK");
    EXPECT_EQ(link.card.exchangeExpecting("T", kPlainRule, nullptr), "OK 2");
    EXPECT_EQ(countOf(link.sim().requests(), "T"), 2);
}

TEST(QorBusTransport, SerialLineIsSetForTheCards) {
    const struct {
        std::optional<std::string> fast;
        speed_t speed;
    } cases[] = {{std::nullopt, B115200}, {"1", B230400}};
    for (const auto& c : cases) {
        testsupport::ScopedEnv fast("QORBUS_230400", c.fast);
        testsupport::PtyPair pty;
        // The line is first set to what the cards cannot use: seven bits, two stop bits, input
        // parity check, CR translation, line mode and echo. A card that left one of these alone
        // would then fail here, whatever the pty's defaults are.
        termios before = pty.lineSettings();
        before.c_cflag = (before.c_cflag & ~CSIZE) | CS7 | CSTOPB;
        before.c_iflag |= INPCK | ICRNL;
        before.c_lflag |= ICANON | ECHO;
        tcsetattr(pty.master(), TCSANOW, &before);
        IBQorBusSerialCard card(pty.slaveName());
        ASSERT_TRUE(card.isOpen());
        const termios line = pty.lineSettings();
        EXPECT_EQ(cfgetospeed(&line), c.speed);
        EXPECT_EQ(line.c_cflag & CSIZE, tcflag_t(CS8));
        EXPECT_FALSE(line.c_cflag & CSTOPB);
        EXPECT_FALSE(line.c_iflag & (INPCK | ICRNL));
        EXPECT_FALSE(line.c_lflag & (ICANON | ECHO));
    }
}

TEST(QorBusTransport, SerialCardWithoutItsDeviceCannotOpenThePort) {
    LogFile log;
    IBQorBusSerialCard card("/nonexistent/qorbus-line");
    EXPECT_FALSE(card.isOpen());
    EXPECT_FALSE(card.send("V", '\0'));
    EXPECT_FALSE(card.exchangeExpecting("V", kPlainRule, nullptr));
    // The code stays 19, the port that cannot be opened, and does not turn into the 17 of a silent
    // card.
    EXPECT_EQ(card.errorCode, 19);
}

TEST(QorBusTransport, UdpSocketTakesTheConfiguredLocalPort) {
    LogFile log;
    testsupport::QorBusSimUdpBus bus({"127.255.255.1", "127.255.255.2"});
    // Binding to port 0 lets the system pick a free port, which getsockname then reads back. The
    // probe is closed before the driver is built, since the driver has to bind the same port. The
    // variable takes the number in host order, while the comparison below is made in network
    // order.
    const int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    socklen_t length = sizeof local;
    ASSERT_EQ(bind(probe, reinterpret_cast<const sockaddr*>(&local), sizeof local), 0);
    getsockname(probe, reinterpret_cast<sockaddr*>(&local), &length);
    close(probe);
    testsupport::ScopedEnv port("QORCONTROL_UDP_PORT", std::to_string(ntohs(local.sin_port)));
    IBQorBusUDPDrv driver(2, {"127.255.255.1", "127.255.255.2"}, testsupport::QorBusSimUdpBus::kBroadcastHost,
                          bus.port(), IBQorBusUDPDrv::TransportOnly{});
    sockaddr_in bound{};
    length = sizeof bound;
    getsockname(driver.socket, reinterpret_cast<sockaddr*>(&bound), &length);
    EXPECT_EQ(bound.sin_port, local.sin_port);
    EXPECT_TRUE(driver.hasBroadcastAddress);
}

// A silent card's wait with T 0 (15 ms) ends twice and more while another card's wait with T 5
// (155 ms) still runs, and that one ends before its card, which answers after twice that time, has
// answered. The waits are stretched alike, so far that a loaded machine keeps their order.
TEST(QorBusTransport, UdpWaitGrowsWithT) {
    // With a stretch of 20 the short wait is about 300 ms, the long one 3100 ms and the card's
    // delay 6200 ms. Some ten short waits fit into the long one, and the test asks for two.
    constexpr int kStretch = 20;
    constexpr int kLongWaitMs = 155;
    LogFile log;
    qorbustest::WaitScale stretched(kStretch);
    UdpLink longLink;
    UdpLink shortLink;
    longLink.sim().setAnswer("T", QorBusSimAnswer{"OK"});
    longLink.sim().setAnswerDelayMs(2 * kLongWaitMs * kStretch);
    shortLink.sim().setSilent(true);
    std::atomic<bool> longWaitOver{false};
    double longWait = 0;
    std::thread longWaiter([&] {
        EXPECT_TRUE(longLink.card.send("T", '\0'));
        longWait =
            millisecondsOf([&] { EXPECT_FALSE(longLink.card.receive(5)) << "the late answer came first"; });
        // Set after longWait is stored. The main thread reads longWait after the join, so the
        // plain double needs no lock.
        longWaitOver = true;
    });
    int shortWaitsWithin = 0;
    double shortWait = 0;
    while (!longWaitOver) {
        shortWait = millisecondsOf([&] { EXPECT_FALSE(shortLink.card.receive(0)); });
        // A short wait that ends after the long one is not counted, as it does not show that the
        // short wait is shorter.
        shortWaitsWithin += longWaitOver ? 0 : 1;
    }
    longWaiter.join();
    EXPECT_GE(shortWaitsWithin, 2);
    EXPECT_GE(shortWait, 10 * kStretch) << "a wait never ends early";
    EXPECT_GE(longWait, 140 * kStretch);
    EXPECT_EQ(longLink.card.errorCode, 17);
    EXPECT_EQ(shortLink.card.errorCode, 17);
    EXPECT_NE(log.text().find("Timeout waiting for QorBus card 0 - 127.255.255.1.\n"), std::string::npos);
    // This wait starts at about 3100 ms and may last 6100 ms, which reaches well past the answer
    // at 6200 ms.
    EXPECT_EQ(longLink.card.receive(10), "OK") << "the late card did answer";  // 305 ms: past its delay
}

TEST(QorBusTransport, UdpDatagramFromAForeignAddressIsSkipped) {
    LogFile log;
    UdpLink link;
    // The third field asks for the datagram from a foreign address. A single request shows that it
    // was passed over and not taken for a stale answer, which would have caused a repeat.
    link.sim().queueAnswers("T", {QorBusSimAnswer{"OK 1", false, true}});
    EXPECT_EQ(link.card.exchangeExpecting("T", QorBusRequestRule{2, false, true}, "OK"), "OK 1");
    EXPECT_EQ(countOf(link.sim().requests(), "T"), 1);
}

TEST(QorBusTransport, ThreeUdpCardsWithOneSilentLogWhoAnswered) {
    LogFile log;
    testsupport::QorBusSimUdpBus bus({"127.255.255.1", "127.255.255.2", "127.255.255.3"});
    ASSERT_TRUE(bus.ok());
    IBQorBusUDPDrv driver(3, {"127.255.255.1", "127.255.255.2", "127.255.255.3"},
                          testsupport::QorBusSimUdpBus::kBroadcastHost, bus.port(),
                          IBQorBusUDPDrv::TransportOnly{});
    ASSERT_EQ(driver.cardCount(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        bus.card(i).setAnswer("Q", QorBusSimAnswer{"OK"});
    }
    bus.card(1).setSilent(true);
    int counts[3];
    {
        // The lock covers both the broadcast and the collection, because the answers of all cards
        // arrive on the driver's one socket and another exchange could take them. The same holds
        // for the collections below.
        AllCardsLock hold(driver);
        driver.broadcast("Q");
        EXPECT_FALSE(driver.readAllAnswers(1, "OK", counts, nullptr, 2, nullptr));
    }
    EXPECT_EQ(driver.errorCode, 17);
    EXPECT_NE(log.text().find("MAStatus = card0(1) card1(0) card2(1) \n"), std::string::npos) << log.text();
    for (size_t i = 0; i < 3; ++i) {
        // One frame for each card also shows that the TransportOnly construction sent nothing and
        // that the silent card was not asked again.
        ASSERT_EQ(bus.card(i).frames().size(), 1u);
        EXPECT_EQ(bus.card(i).frames()[0].kind, testsupport::QorBusSimFrame::Kind::Broadcast);
        EXPECT_FALSE(bus.card(i).frames()[0].bad);
    }
}

TEST(QorBusTransport, UdpCollectionSkipsForeignAndWrongDatagramsAndReadsValues) {
    LogFile log;
    testsupport::QorBusSimUdpBus bus({"127.255.255.1", "127.255.255.2"});
    IBQorBusUDPDrv driver(2, {"127.255.255.1", "127.255.255.2"}, testsupport::QorBusSimUdpBus::kBroadcastHost,
                          bus.port(), IBQorBusUDPDrv::TransportOnly{});
    bus.card(0).setAnswer("B", QorBusSimAnswer{"B=1f", false, true});
    bus.card(1).setAnswer("B", QorBusSimAnswer{"B=2a"});
    int counts[2];
    int values[2];
    {
        AllCardsLock hold(driver);
        driver.broadcast("B");
        // The text after the expected "B=" is read as hexadecimal, so 1f gives 31. The foreign
        // datagram must not raise card 0's count above 1.
        EXPECT_TRUE(driver.readAllAnswers(1, "B=", counts, values, 3, nullptr));
    }
    EXPECT_EQ(counts[0], 1);
    EXPECT_EQ(counts[1], 1);
    EXPECT_EQ(values[0], 0x1f);
    EXPECT_EQ(values[1], 0x2a);
}

// A card that keeps sending wrong answers cannot keep a collection waiting past its time-out.
TEST(QorBusTransport, UdpCollectionEndsDuringAFloodOfWrongAnswers) {
    LogFile log;
    testsupport::QorBusSimUdpBus bus({"127.255.255.1", "127.255.255.2"});
    IBQorBusUDPDrv driver(2, {"127.255.255.1", "127.255.255.2"}, testsupport::QorBusSimUdpBus::kBroadcastHost,
                          bus.port(), IBQorBusUDPDrv::TransportOnly{});
    bus.card(0).setAnswer("Q", QorBusSimAnswer{"Q=5"});
    // The silent card keeps the collection incomplete, so it can end only by its time-out. If each
    // datagram started the wait anew, the flood, about 5 ms apart, would hold it open.
    bus.card(1).setSilent(true);
    std::atomic<bool> flooding{true};
    std::atomic<bool> floodGaveUp{false};
    int counts[2];
    bool endedDuringTheFlood = false;
    {
        AllCardsLock hold(driver);
        driver.broadcast("Q");
        // Checked before the thread is started: a failed ASSERT returns from the test, and
        // destroying a thread that has not been joined ends the program.
        ASSERT_TRUE(bus.card(0).waitForFrames(1));
        // The flood lasts until the collection has ended, or the watchdog.
        std::thread flood([&] {
            const testsupport::Stopwatch watch;
            while (flooding && watch.seconds() < testsupport::kWatchdogSeconds) {
                bus.sendUnasked(0, "X=1\n");
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            // Still true here means that the watchdog ended the flood and not the collection.
            floodGaveUp = flooding.load();
        });
        EXPECT_FALSE(driver.readAllAnswers(1, "Q=", counts, nullptr, 2, nullptr));
        endedDuringTheFlood = !floodGaveUp;
        flooding = false;
        flood.join();
    }
    EXPECT_EQ(counts[0], 1);
    EXPECT_EQ(counts[1], 0);
    EXPECT_TRUE(endedDuringTheFlood);
    EXPECT_NE(log.text().find("Got wrong result from card 0: 'X=1' instead of 'Q=' cpu 0\n"),
              std::string::npos);
}

TEST(QorBusTransport, UdpFaultReportInACollectionBroadcastsTheFault) {
    LogFile log;
    testsupport::QorBusSimUdpBus bus({"127.255.255.1", "127.255.255.2"});
    IBQorBusUDPDrv driver(2, {"127.255.255.1", "127.255.255.2"}, testsupport::QorBusSimUdpBus::kBroadcastHost,
                          bus.port(), IBQorBusUDPDrv::TransportOnly{});
    bus.card(1).setAnswer("Q", QorBusSimAnswer{"Emergency:04"});
    int counts[2];
    {
        AllCardsLock hold(driver);
        driver.broadcast("Q");
        EXPECT_FALSE(driver.readAllAnswers(1, "Q=", counts, nullptr, 2, nullptr));
    }
    EXPECT_EQ(driver.errorCode, 4);
    // The error names the reporting card by its index, 1, while the requests checked below are
    // those of card 0, which had no fault and is told through the broadcast.
    EXPECT_EQ(driver.errorCard, 1);
    EXPECT_NE(log.text().find("QorBUS ERROR: Emergency:04\n"), std::string::npos);
    EXPECT_EQ(countOf(bus.card(0).requests(), "D"), 2);
}

}  // namespace
