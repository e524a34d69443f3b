// The QorBUS drivers against cards that misbehave as real ones do: answers naming another input,
// duplicated or late, of another form, from a foreign sender, or missing; acknowledgements of the
// wrong motion message for ever; a serial-out answered twice. No wrong value is ever taken as good,
// the failure shows in lastExchangeOk or the driver's fault, and the next exchange reads right.
#include "drivers/qorbus_frames.h"
#include "tests/drivers/qorbus_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

using qorbustest::SerialDriverBench;
using qorbustest::UdpDriverBench;
using testsupport::QorBusSimAnswer;
using testsupport::QorBusSimCard;

// Inputs 4 and 6 on, 5 off: a neighbour's answer taken for input 5 reads on.
constexpr uint32_t kInputs = 0x50;

// One card on either transport, with the inputs above, and a way to make it send a line unasked.
struct Bench {
    explicit Bench(bool udp, const char* identity = "") {
        if (udp) {
            udpBench = std::make_unique<UdpDriverBench>(1, std::vector<std::string>{identity});
            sendUnasked = [this](const std::string& text) { udpBench->bus.sendUnasked(0, text); };
        } else {
            serialBench = std::make_unique<SerialDriverBench>(identity);
            sendUnasked = [this](const std::string& text) { serialBench->peer.sendUnasked(text); };
        }
        testsupport::QorBusSimState state = sim().state();
        state.inputs = kInputs;
        sim().setState(state);
    }
    IBQorBusDriver& driver() {
        return udpBench ? static_cast<IBQorBusDriver&>(udpBench->driver) : serialBench->driver;
    }
    QorBusSimCard& sim() { return udpBench ? udpBench->bus.card(0) : serialBench->sim; }
    std::string log() { return udpBench ? udpBench->log.text() : serialBench->log.text(); }

    std::unique_ptr<UdpDriverBench> udpBench;
    std::unique_ptr<SerialDriverBench> serialBench;
    std::function<void(const std::string&)> sendUnasked;
};

// Input 5 read against a card whose answers to "I5" are given; input 6 read after it, from the card
// answering soundly again, must read on. The cases follow each other on one line, so that what one
// leaves behind meets the next.
TEST(QorBusReplyChecks, InputAnswersThatDoNotAnswerAreNeverTaken) {
    using Answers = std::vector<std::optional<QorBusSimAnswer>>;
    const struct {
        const char* what;
        Answers answers;  // to the first "I5" requests; the card's own answers follow
        bool answered;    // input 5 reads off with lastExchangeOk
        bool serial = true;
        bool udp = true;
    } cases[] = {
        {"a neighbour's answer, then its own", {QorBusSimAnswer{"I4=1"}}, true},
        {"a neighbour's answer to every try", Answers(3, QorBusSimAnswer{"I4=1"}), false},
        {"its own answer twice", {QorBusSimAnswer{"I5=0\nI5=0\n", true}}, true, true, false},
        {"an answer of another form", {QorBusSimAnswer{"OK"}}, false},
        {"no answer", {std::nullopt, std::nullopt, std::nullopt}, false},
        {"no answer, then its own", {std::nullopt}, true},
    };
    for (bool udp : {false, true}) {
        Bench bench(udp);
        for (const auto& c : cases) {
            if (!(udp ? c.udp : c.serial)) {
                continue;
            }
            const std::string what = std::string(udp ? "UDP: " : "serial: ") + c.what;
            bench.sim().queueAnswers("I5", c.answers);
            EXPECT_FALSE(bench.driver().readInput(5, nullptr)) << what;
            EXPECT_EQ(bench.driver().lastExchangeOk, c.answered) << what;

            bench.driver().clearError();
            EXPECT_TRUE(bench.driver().readInput(6, nullptr)) << what << ": the next exchange";
            EXPECT_TRUE(bench.driver().lastExchangeOk) << what;
            EXPECT_FALSE(bench.driver().readInput(5, nullptr)) << what;
            EXPECT_TRUE(bench.driver().lastExchangeOk) << what;
        }
    }
}

// Answers to earlier reads of other inputs, late or repeated, wait on the line when input 5 is read.
TEST(QorBusReplyChecks, LateAnswersNeverAnswerTheNextInput) {
    for (bool udp : {false, true}) {
        Bench bench(udp);
        bench.sendUnasked("I4=1\n");
        bench.sendUnasked("I6=1\n");
        EXPECT_FALSE(bench.driver().readInput(5, nullptr)) << (udp ? "UDP" : "serial");
        EXPECT_TRUE(bench.driver().lastExchangeOk) << (udp ? "UDP" : "serial");
    }
}

// A card that answers every read later than the driver waits: its answers arrive while later reads
// wait. A read may fail, but never reads another input's state as its own.
TEST(QorBusReplyChecks, CardAnsweringLateNeverGivesANeighboursInput) {
    Bench bench(true);
    {
        qorbustest::WaitScale realTime(1);
        bench.sim().setAnswerDelayMs(50);  // each "I%x" waits 35 ms
        for (int round = 0; round < 2; ++round) {
            for (unsigned n = 3; n <= 7; ++n) {
                const bool on = bench.driver().readInput(n, nullptr);
                if (bench.driver().lastExchangeOk) {
                    EXPECT_EQ(on, (kInputs >> n & 1u) != 0) << "input " << n;
                }
            }
        }
        bench.sim().setAnswerDelayMs(0);
    }
    for (unsigned n = 3; n <= 7; ++n) {
        EXPECT_EQ(bench.driver().readInput(n, nullptr), (kInputs >> n & 1u) != 0) << "input " << n;
        EXPECT_TRUE(bench.driver().lastExchangeOk) << "input " << n;
    }
}

void pushUnitTicks(IBDriver& driver, int count) {
    const int tick[2] = {1, 1};
    for (int i = 0; i < count; ++i) {
        driver.pushMotionTick(2, tick, false);
    }
}

// A card that acknowledges the wrong motion message for ever gets its message again at most
// kMaxStaleRepeats + 1 times, then the stream stops with the card not responding.
TEST(QorBusReplyChecks, CardAcknowledgingTheWrongMessageIsReportedFaulty) {
    for (bool udp : {false, true}) {
        const char* what = udp ? "UDP" : "serial";
        Bench bench(udp, "Mt=02 DI=10 DO=08 AI=04");
        const int sendings = 1 + 1 + kMaxStaleRepeats;
        bench.sim().queueMotionAnswers(
            std::vector<std::optional<QorBusSimAnswer>>(sendings, QorBusSimAnswer{"OK5"}));
        pushUnitTicks(bench.driver(), 32);
        EXPECT_EQ(bench.driver().errorCode, kQorBusNotResponding) << what;
        EXPECT_EQ(bench.driver().errorCard, 0) << what;
        EXPECT_TRUE(bench.driver().pollError(false)) << what;
        EXPECT_EQ(bench.sim().motion().sequences, std::vector<int>(size_t(sendings), 1)) << what;
        EXPECT_NE(bench.log().find("Wrong seq number (5/1) from card 0 cpu0\n"), std::string::npos) << what;
        const int tick[2] = {1, 1};
        EXPECT_FALSE(bench.driver().pushMotionTick(2, tick, true)) << what << ": nothing is queued";

        bench.driver().clearError();
        pushUnitTicks(bench.driver(), 32);
        bench.driver().flushMotion(true);
        EXPECT_EQ(bench.driver().errorCode, 0) << what << ": the next messages are acknowledged";
        EXPECT_EQ(bench.sim().motion().position[0], 64) << what;
    }
}

// A serial-out whose retry was answered twice is drained, so that the next read gets its own answer.
TEST(QorBusReplyChecks, SerialOutDrainsAfterARetry) {
    SerialDriverBench bench;
    testsupport::QorBusSimState state = bench.sim.state();
    state.inputs = kInputs;
    bench.sim.setState(state);
    bench.sim.queueAnswers("J0001", {std::nullopt, QorBusSimAnswer{"OK\nOK\n", true}});
    const unsigned char bits[16] = {1};
    bench.driver.serialOut(0, 16, bits);
    EXPECT_TRUE(bench.card().lastExchangeOk);
    EXPECT_TRUE(bench.driver.readInput(6, nullptr));
    EXPECT_TRUE(bench.driver.lastExchangeOk);
}

}  // namespace
