/*
 * Follows motion from pushed ticks to the positions of simulated cards. addMotionTick turns the
 * axis values into bytes of a card's message, a full message goes out with a sequence digit, and
 * the card's answer decides whether it is sent again. The tests first try the message builder
 * alone, then whole drivers with lost, wrong, faulty or garbled answers, and last the common start
 * and clock alignment of two cards. The rule behind them is that a card ends exactly on the sum of
 * its ticks, whatever had to be spread, folded or repeated, once the motion is drained.
 */
#include "drivers/qorbus_control.h"
#include "drivers/qorbus_message_builder.h"
#include "tests/drivers/qorbus_test_support.h"
#include "tests/support/control/allocation_counter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>

namespace {

using qorbustest::SerialDriverBench;
using qorbustest::UdpDriverBench;
using testsupport::QorBusSimAnswer;
using testsupport::QorBusSimCard;
using testsupport::QorBusSimMotion;

const char kTwoAxes[] = "Mt=02 DI=10 DO=08 AI=04";
const char kThreeAxes[] = "Mt=03 DI=10 DO=08 AI=04";

// A card object that talks to nobody: the message builder alone.
struct BareCard : IBQorBusCard {
    explicit BareCard(int axes) {
        axisCount = axes;
        // The number of ticks that fit in a message follows from the axis count, which must
        // therefore be set before this call.
        resetMessageBuilder();
    }
    void drain() override {}
    bool send(const std::string&, char) override { return true; }
    std::optional<std::string> receive(int) override { return std::nullopt; }
    void reset() override {}
};

std::string hexBytes(const std::string& bytes) {
    std::string text;
    char digits[4];
    for (unsigned char c : bytes) {
        snprintf(digits, sizeof digits, text.empty() ? "%02X" : " %02X", c);
        text += digits;
    }
    return text;
}

// Position of an axis from its step bytes, by the card's reading: each byte changes the rate, the
// rate moves the axis.
int positionFromStepBytes(const std::string& bytes) {
    int rate = 0;
    int position = 0;
    for (unsigned char c : bytes) {
        // 0x88 is the neutral byte. 8D adds 5 to the rate, and the 88s after it leave the rate
        // alone, so three ticks give 5 + 5 + 5 = 15.
        rate += c - 0x88;
        position += rate;
    }
    return position;
}

TEST(QorBusMotion, BuilderTurnsTicksIntoStepBytes) {
    // A byte can change the rate by 119 at most, FF up and 11 down. For four ticks of 200 the rate
    // goes 119, 238, 243 and 200 and the position 119, 357, 600 and 800: the steps missing after
    // the first tick are made up by the third, and the last byte brings the rate back to 200.
    const struct {
        const char* what;
        int sign;
        // A raw value is sent directly, not as a change of rate. 10 and 13 are line feed and
        // carriage return and come out doubled as 14 and 1A; 266 is 0x10A, whose low byte is also
        // 10, and gives 14 too.
        bool raw;
        // A folded tick adds no byte. Its 10 steps are held back and paid out at most 4 per tick:
        // the rates 4, 4 and 2 of the next three ticks sum to 10.
        int advance;
        std::vector<int> values;  // one axis, one value per tick
        const char* bytes;
        int position;
    } cases[] = {
        {"the rate is set once", 1, false, 0, {5, 5, 5}, "8D 88 88", 15},
        {"a second change", 1, false, 0, {5, 10}, "8D 8D", 15},
        {"sign -1", -1, false, 0, {5}, "83", -5},
        {"a jump is spread over ticks", 1, false, 0, {200, 200, 200, 200}, "FF FF 8D 5D", 800},
        {"a jump down and back", 1, false, 0, {-250, 0, 0, 0, 0}, "11 7C FF A0 7C", -250},
        {"raw 10", 1, true, 0, {10}, "14", 0},
        {"raw 255", 1, true, 0, {255}, "FF", 0},
        {"raw 3", 1, true, 0, {3}, "06", 0},
        {"raw 13", 1, true, 0, {13}, "1A", 0},
        {"raw 266 keeps its low byte clear of the line feed", 1, true, 0, {266}, "14", 0},
        {"a folded tick is paid out 4 at a time", 1, false, 1, {10, 0, 0, 0}, "8C 88 86", 10},
    };
    for (const auto& c : cases) {
        BareCard card(1);
        card.axisSign[0] = c.sign;
        card.rawChannel[0] = c.raw;
        card.advanceCount = c.advance;
        for (int v : c.values) {
            addMotionTick(card, 1, &v);
        }
        // The first two characters are the message's letter and its sequence digit.
        const std::string steps = card.message.substr(2);
        EXPECT_EQ(hexBytes(steps), c.bytes) << c.what;
        if (!c.raw) {
            EXPECT_EQ(positionFromStepBytes(steps), c.position) << c.what;
        }
    }
}

TEST(QorBusMotion, MessageLengthsAndSequence) {
    // From four axes on, the step bytes of a message stay within 105, so 4 axes get 105 / 4 = 26
    // ticks and 12 get 8; six axes are the exception with 24. Up to three axes the limit is 32
    // ticks, and with no axis nothing fits.
    const int expected[] = {0, 32, 32, 32, 26, 21, 24, 15, 13, 11, 10, 9, 8};
    for (int axes = 0; axes <= 12; ++axes) {
        EXPECT_EQ(BareCard(axes).ticksPerMessage, expected[axes]) << axes << " axes";
        EXPECT_EQ(ticksPerMessageFor(axes), expected[axes]) << axes << " axes";
    }

    BareCard card(4);
    const int values[4] = {1, 2, 3, 4};
    std::string digits;
    for (int message = 0; message < 9; ++message) {
        for (int tick = 1; tick <= 26; ++tick) {
            EXPECT_EQ(addMotionTick(card, 4, values), tick == 26) << "full on its 26th tick only";
        }
        EXPECT_EQ(card.message.size(), 2u + 104u);
        digits += card.message[1];
        card.ticksInMessage = 0;  // as a send leaves it
    }
    // The digit runs from 1 to 7 and then to 0, as a fresh builder stands at 0 and counts up
    // before its first message.
    EXPECT_EQ(digits, "123456701");

    const int fewer[2] = {7, 7};
    BareCard beyond(4);
    addMotionTick(beyond, 2, fewer);
    EXPECT_EQ(hexBytes(beyond.message.substr(2)), "8F 8F 88 88") << "axes beyond the values rest";
}

// The value pushed to each axis summed, the signs applied as the cards see them.
struct PushedMotion {
    explicit PushedMotion(int axes) : sums(size_t(axes), 0) {}
    void add(const std::vector<int>& tick) {
        for (size_t a = 0; a < sums.size(); ++a) {
            sums[a] += tick[a];
        }
    }
    std::vector<int64_t> sums;
};

// Random steps per tick, mostly small, with jumps beyond what one tick can change.
std::vector<int> randomTick(std::mt19937& random, int axes) {
    std::uniform_int_distribution<int> small(-40, 40);
    std::uniform_int_distribution<int> chance(0, 19);
    std::vector<int> tick(static_cast<size_t>(axes));
    for (int& v : tick) {
        // About one value in twenty is a jump. 250 and -300 lie beyond the 119 by which a tick can
        // change the rate, so the builder has to carry a deficit.
        v = chance(random) == 0 ? (chance(random) < 10 ? 250 : -300) : small(random);
    }
    return tick;
}

// After a drain nothing may be left behind: the rate is back at 0, no steps are owed by a jump or
// held back by a fold, and no tick is left to fold.
void expectBuildersAtRest(IBQorBusDriver& driver) {
    for (auto& card : driver.cards) {
        for (int i = 0; i < card->axisCount; ++i) {
            EXPECT_EQ(card->sentRate[size_t(i)], 0) << "card " << card->cardNumber << " axis " << i;
            EXPECT_EQ(card->deficit[size_t(i)], 0) << "card " << card->cardNumber << " axis " << i;
            EXPECT_EQ(card->pendingSteps[size_t(i)], 0) << "card " << card->cardNumber << " axis " << i;
        }
        EXPECT_EQ(card->advanceCount, 0);
    }
}

// Each simulated card's integrated positions against the sums pushed to its axes.
void expectCardPositions(IBQorBusDriver& driver, const std::vector<QorBusSimCard*>& sims,
                         const PushedMotion& pushed, const std::vector<char>& inverted) {
    for (size_t c = 0; c < sims.size(); ++c) {
        const IBQorBusCard& card = *driver.cards[c];
        const QorBusSimMotion motion = sims[c]->motion();
        for (int i = 0; i < card.axisCount; ++i) {
            // Sums and signs are kept by the driver's axis number, while a card counts its own
            // axes from 0. With 3 axes on card 0, axis 4 is axis 1 of card 1.
            const size_t axis = size_t(card.firstAxis + i);
            const int64_t sign = inverted[axis] ? -1 : 1;
            EXPECT_EQ(motion.position[i], sign * pushed.sums[axis]) << "card " << c << " axis " << i;
            EXPECT_EQ(motion.rate[i], 0) << "card " << c << " axis " << i;
        }
    }
}

// Random motion, then a drain: a card that reads the bytes its own way ends exactly where the sums
// of the ticks say, whatever the jumps, signs and clock folds on the way.
TEST(QorBusMotion, RandomMotionEndsOnTheSumOfItsTicks) {
    SerialDriverBench serial(kThreeAxes);
    UdpDriverBench udp(2, {kThreeAxes, kTwoAxes});  // made last, so the program log is its own
    const std::vector<char> udpInverted = {0, 1, 0, 1, 0};
    const std::vector<char> serialInverted = {1, 0, 0};
    udp.driver.setAxisInversion(5, udpInverted.data());
    serial.driver.setAxisInversion(3, serialInverted.data());
    testsupport::QorBusSimState clock = udp.bus.card(1).state();
    clock.clock = 20;
    udp.bus.card(1).setState(clock);
    udp.driver.syncClock();
    ASSERT_EQ(udp.driver.cards[1]->advanceCount, 9);

    std::mt19937 random(19);
    PushedMotion udpPushed(5), serialPushed(3);
    for (int tick = 0; tick < 1500; ++tick) {
        if (tick == 1495) {
            udp.driver.syncClock();  // once more, so that the drain has folds to wait for
        }
        const std::vector<int> u = randomTick(random, 5);
        const std::vector<int> s = randomTick(random, 3);
        udpPushed.add(u);
        serialPushed.add(s);
        udp.driver.pushMotionTick(5, u.data(), false);
        serial.driver.pushMotionTick(3, s.data(), false);
    }
    udp.driver.flushMotion(true);
    serial.driver.flushMotion(true);

    ASSERT_EQ(udp.driver.errorCode, 0);
    ASSERT_EQ(serial.driver.errorCode, 0);
    expectBuildersAtRest(udp.driver);
    expectBuildersAtRest(serial.driver);
    expectCardPositions(udp.driver, {&udp.bus.card(0), &udp.bus.card(1)}, udpPushed, udpInverted);
    expectCardPositions(serial.driver, {&serial.sim}, serialPushed, serialInverted);
    // Two syncs folded 9 ticks each, so card 1 took 2 * 9 = 18 records fewer than card 0, yet both
    // end on their sums.
    EXPECT_EQ(udp.bus.card(0).motion().tickRecords - udp.bus.card(1).motion().tickRecords, 18);
    EXPECT_NE(udp.log.text().find("Waiting BuffSyncCorr"), std::string::npos)
        << "the drain waits until the folds are paid out";
}

void pushTicks(IBDriver& driver, int count, int value, int axes = 4) {
    const std::vector<int> tick(size_t(axes), value);
    for (int i = 0; i < count; ++i) {
        driver.pushMotionTick(axes, tick.data(), false);
    }
}

TEST(QorBusMotion, MissedAcknowledgementsSendTheMessageAgain) {
    const struct {
        const char* what;
        std::optional<QorBusSimAnswer> answer;  // card 1's answer to message 3
        std::vector<int> sequences;             // card 1's motion messages
        const char* logged;
    } cases[] = {
        {"dropped", std::nullopt, {1, 2, 3, 3}, "Repeat SBM card 1\n"},
        {"wrong", QorBusSimAnswer{"OK2"}, {1, 2, 3, 3}, "Wrong seq number (2/3) from card 1 cpu0\n"},
    };
    for (const auto& c : cases) {
        UdpDriverBench bench(2);
        // At 32 ticks per message this completes messages 1 and 2, so the answer queued next
        // belongs to message 3.
        pushTicks(bench.driver, 64, 3);
        bench.bus.card(1).queueMotionAnswers({c.answer});
        pushTicks(bench.driver, 32, 3);
        bench.driver.flushMotion(true);

        // The drain may add messages after the fourth, so just the start of the list is compared.
        // The size is checked first because std::equal would read past the end of a shorter one.
        EXPECT_EQ(bench.bus.card(1).motion().sequences.size() >= 4 &&
                      std::equal(c.sequences.begin(), c.sequences.end(),
                                 bench.bus.card(1).motion().sequences.begin()),
                  true)
            << c.what;
        EXPECT_NE(bench.log.text().find(c.logged), std::string::npos) << c.what << "\n" << bench.log.text();
        EXPECT_EQ(bench.bus.card(1).motion().repeats, 1) << c.what;
        EXPECT_EQ(bench.bus.card(1).motion().position[0], 3 * 96)
            << c.what << ": the repeat is no new motion";
        EXPECT_EQ(bench.driver.errorCode, 0) << c.what;
    }
}

TEST(QorBusMotion, WrongSequenceOnTheFourthMessage) {
    UdpDriverBench bench(2);
    pushTicks(bench.driver, 96, 1);
    bench.bus.card(1).queueMotionAnswers({QorBusSimAnswer{"OK3"}});
    pushTicks(bench.driver, 32, 1);
    // No drain comes before this check: the answer to the fourth message is read, and the message
    // repeated, within the push that completed it.
    EXPECT_NE(bench.log.text().find("Wrong seq number (3/4) from card 1 cpu0\n"), std::string::npos);
    EXPECT_EQ(bench.bus.card(1).motion().sequences, (std::vector<int>{1, 2, 3, 4, 4}));
    EXPECT_TRUE(bench.driver.answersPending);
}

// A card that answers every message, but never with "OK", once had its message for ever: the repeats
// end like other stale answers, and the message counts as unanswered.
TEST(QorBusMotion, AnAnswerThatIsNeverOkStopsTheStream) {
    SerialDriverBench bench(kTwoAxes);
    bench.sim.queueMotionAnswers(std::vector<std::optional<QorBusSimAnswer>>(20, QorBusSimAnswer{"XYZ"}));
    pushTicks(bench.driver, 32, 2, 2);
    EXPECT_EQ(bench.driver.errorCode, 17);
    // Message 1 goes out 2 + kMaxStaleRepeats times before the driver gives up with error 17.
    EXPECT_EQ(bench.sim.motion().sequences, std::vector<int>(1 + 1 + kMaxStaleRepeats, 1));
    EXPECT_NE(bench.log.text().find("Repeat SBM card 0\n"), std::string::npos);
    const int tick[2] = {1, 1};
    EXPECT_FALSE(bench.driver.pushMotionTick(2, tick, true));
    EXPECT_EQ(bench.sim.motion().sequences.size(), size_t(2 + kMaxStaleRepeats)) << "nothing more is sent";
}

TEST(QorBusMotion, FaultFromACardStopsTheStream) {
    const QorBusSimAnswer fault{"Emergency: 0b"};
    const struct {
        const char* what;
        bool udp;
    } cases[] = {{"serial", false}, {"two UDP cards", true}};
    for (const auto& c : cases) {
        std::unique_ptr<SerialDriverBench> serial;
        std::unique_ptr<UdpDriverBench> udp;
        IBQorBusDriver* driver = nullptr;
        QorBusSimCard* faulty = nullptr;
        if (c.udp) {
            udp = std::make_unique<UdpDriverBench>(2);
            driver = &udp->driver;
            faulty = &udp->bus.card(1);
        } else {
            serial = std::make_unique<SerialDriverBench>();
            driver = &serial->driver;
            faulty = &serial->sim;
        }
        faulty->queueMotionAnswers({fault, fault, fault});
        pushTicks(*driver, 32, 1, 2);
        EXPECT_NE(driver->errorCode, 0) << c.what;
        const int64_t taken = faulty->motion().tickRecords;
        const int tick[2] = {1, 1};
        EXPECT_FALSE(driver->pushMotionTick(2, tick, true)) << c.what;
        driver->flushMotion(true);
        EXPECT_FALSE(driver->waitQueueLevel(0)) << c.what;
        EXPECT_EQ(faulty->motion().tickRecords, taken) << c.what << ": nothing queued after the fault";
    }
}

TEST(QorBusMotion, GarbageAcknowledgementsNeverStopTheStream) {
    UdpDriverBench bench(2);
    // These replies begin like an acknowledgement but carry no usable number: letters, far too
    // many digits, a negative one. The 160 ticks of 2 steps must still count once, 160 * 2 = 320
    // on both cards.
    bench.bus.card(1).queueMotionAnswers(
        {QorBusSimAnswer{"OKzz"}, QorBusSimAnswer{"OK123456789abcdef"}, QorBusSimAnswer{"OK-1"}});
    pushTicks(bench.driver, 160, 2);
    bench.driver.flushMotion(true);
    EXPECT_EQ(bench.driver.errorCode, 0);
    EXPECT_EQ(bench.bus.card(1).motion().position[0], 320);
    EXPECT_EQ(bench.bus.card(0).motion().position[0], 320);
}

TEST(QorBusMotion, PushingATickAllocatesNothing) {
    UdpDriverBench bench(2);
    // The 200 ticks bring the stream past its start at 160, so that one-time work isn't counted.
    // They also leave 8 ticks in the builder, and the 640 measured ones complete (8 + 640) / 32 =
    // 20 messages, with 8 left again.
    pushTicks(bench.driver, 200, 1);
    const int tick[4] = {2, 2, 2, 2};
    const int64_t before = testsupport::heapAllocationsInThisThread();
    int sent = 0;
    for (int i = 0; i < 640; ++i) {
        sent += bench.driver.pushMotionTick(4, tick, false) ? 1 : 0;
    }
    EXPECT_EQ(testsupport::heapAllocationsInThisThread() - before, 0);
    EXPECT_EQ(sent, 20);
}

int polls(const SerialDriverBench& bench) {
    const std::vector<std::string> sent = bench.sent();
    return int(std::count(sent.begin(), sent.end(), "Q"));
}

TEST(QorBusMotion, WaitForTheQueueLevel) {
    {
        SerialDriverBench bench;
        // The levels are hexadecimal: 1e is 30. 30 and 5 are still too high, 4 ends the wait for
        // level 0, and the last answer stays unused.
        bench.sim.queueAnswers("Q", {QorBusSimAnswer{"Q=1e"}, QorBusSimAnswer{"Q=5"}, QorBusSimAnswer{"Q=4"},
                                     QorBusSimAnswer{"Q=0"}});
        EXPECT_TRUE(bench.driver.waitQueueLevel(0));
        EXPECT_EQ(polls(bench), 3) << "4 is within the latency";
    }
    {
        SerialDriverBench bench;
        bench.sim.setSilent(true);
        EXPECT_FALSE(bench.driver.waitQueueLevel(0));
        EXPECT_EQ(polls(bench), 4) << "more than 3 misses";
    }
    {
        // Levels no queue can hold are no answer: the wait goes on to a real one.
        SerialDriverBench bench;
        // Taken as a signed 32-bit number the first would be -1 and, like -5, would pass for a
        // level below the limit if it weren't refused.
        bench.sim.queueAnswers("Q", {QorBusSimAnswer{"Q=ffffffff"}, QorBusSimAnswer{"Q=-5"},
                                     QorBusSimAnswer{"Q=7fffffff"}, QorBusSimAnswer{"Q=2"}});
        EXPECT_TRUE(bench.driver.waitQueueLevel(0));
        EXPECT_EQ(polls(bench), 4);
    }
    {
        UdpDriverBench bench(2);
        // 300 ticks are nine messages of 32 and 12 ticks over. The wait must send these too, or
        // card 1 would end at 288.
        pushTicks(bench.driver, 300, 1);
        EXPECT_TRUE(bench.driver.waitQueueLevel(0)) << "the motion is drained, flushed and played";
        EXPECT_EQ(bench.bus.card(0).motion().queued, 0);
        EXPECT_EQ(bench.bus.card(1).motion().position[0], 300);
        EXPECT_EQ(bench.driver.ticksSinceSyncStart, 0);
        EXPECT_FALSE(bench.driver.queueLow());
    }
}

TEST(QorBusMotion, RawChannelsWaitForTheQueueThenSetTheCardMode) {
    SerialDriverBench bench(kThreeAxes);
    testsupport::QorBusSimState state = bench.sim.state();
    state.rawAxes = 0x2;
    bench.sim.setState(state);
    const char raw[3] = {0, 1, 0};
    bench.driver.setRawChannels(3, raw);
    EXPECT_EQ(bench.sent(), (std::vector<std::string>{"Q", "C2"}));
    EXPECT_TRUE(bench.card().rawChannel[1]);
    const int tick[3] = {0, 10, 0};
    bench.driver.pushMotionTick(3, tick, true);
    // Raw 10 travels as byte 20, and the card adds a raw byte to the position as it is. Read as a
    // rate change it would be 20 - 136 = -116.
    EXPECT_EQ(bench.sim.motion().position[1], 20);

    bench.sim.clearFrames();
    const char none[3] = {0, 0, 0};
    bench.driver.setRawChannels(3, none);
    const std::vector<std::string> sent = bench.sent();
    EXPECT_EQ(sent.back(), "C0");
    EXPECT_LT(std::find(sent.begin(), sent.end(), "Q"), sent.end() - 1) << "the queue first";
}

TEST(QorBusMotion, TheControllerReachesTheCardsThroughItsInterface) {
    SerialDriverBench bench;
    IBDriver& driver = bench.driver;
    auto* bus = dynamic_cast<QorBusControl*>(&driver);
    ASSERT_TRUE(bus);
    bus->limitMessageTicks(8);
    EXPECT_EQ(bench.card().ticksPerMessage, 8);
    // Three ticks lie in a message that isn't full. The reset drops them, lifts the limit of 8
    // back to 32 and puts the sequence at 0, so the next message is number 1.
    pushTicks(driver, 3, 1, 2);
    bus->resetMessageBuilders();
    EXPECT_EQ(bench.card().ticksPerMessage, 32);
    EXPECT_EQ(bench.card().sequence, 0);
    EXPECT_EQ(bench.card().ticksInMessage, 0);
    bench.sim.clearFrames();
    bus->confirmHomed();
    EXPECT_EQ(bench.sent(), std::vector<std::string>{"ZI"});
}

// Tick records card 0 took before the first start broadcast, and the start broadcasts it heard.
struct StartSeen {
    // Stays -1 when no start was heard, which keeps that apart from a start before the first tick.
    int64_t ticksBefore = -1;
    int starts = 0;
};

StartSeen startSeen(const QorBusSimCard& card, int axes) {
    StartSeen seen;
    int64_t ticks = 0;
    for (const std::string& request : card.requests()) {
        if (request == "Q1 SYNC START") {
            seen.ticksBefore = seen.starts == 0 ? ticks : seen.ticksBefore;
            ++seen.starts;
        } else if (!request.empty() && request[0] == 'N') {
            // Two characters of header, then one byte per axis and tick: 106 bytes for 4 axes are
            // 104 / 4 = 26 ticks.
            ticks += int64_t(request.size() - 2) / axes;
        }
    }
    return seen;
}

TEST(QorBusSync, CardsStartTogetherOnceTheirQueuesHoldTheFirstTicks) {
    // The start comes with the message that reaches the limit, 160 ticks or 240 with double
    // buffer. 26 ticks per message give 156 after six messages and 182 after seven, hence 182. In
    // the flush case 96 of the 100 ticks have gone out in full messages, and the flush adds the
    // last 4 before the start.
    const struct {
        const char* what;
        const char* identity;
        int axes;
        int ticks;
        bool flush;
        int64_t ticksBefore;
    } cases[] = {
        {"160 ticks", kTwoAxes, 2, 400, false, 160},
        {"240 with double buffer", "Mt=06 DI=10 DO=08 AI=04 DB=1", 6, 400, false, 240},
        {"messages that pass 160 without ending on it", "Mt=04 DI=10 DO=08 AI=04", 4, 400, false, 182},
        {"a short motion starts at its flush", kTwoAxes, 2, 100, true, 100},
    };
    for (const auto& c : cases) {
        UdpDriverBench bench(2, {c.identity, c.identity});
        pushTicks(bench.driver, c.ticks, 1, c.axes);
        EXPECT_EQ(startSeen(bench.bus.card(0), c.axes).starts, c.flush ? 0 : 1) << c.what;
        if (c.flush) {
            bench.driver.flushMotion(false);
        }
        const StartSeen seen = startSeen(bench.bus.card(0), c.axes);
        EXPECT_EQ(seen.starts, 1) << c.what;
        EXPECT_EQ(seen.ticksBefore, c.ticksBefore) << c.what;
        EXPECT_EQ(startSeen(bench.bus.card(1), c.axes).starts, 1) << c.what;
    }
}

TEST(QorBusSync, ASingleCardStartsOnlyWhenForced) {
    UdpDriverBench bench(1);
    // A lone card has no other to start with, so the unforced call sends nothing; the forced one
    // sends both start messages in order.
    bench.driver.syncStart(false);
    EXPECT_TRUE(bench.bus.card(0).requests().empty());
    bench.driver.syncStart(true);
    EXPECT_EQ(bench.bus.card(0).requests(), (std::vector<std::string>{"Q1 SYNC START", "Q2 SYNC START"}));
}

TEST(QorBusSync, LeadingClocksFoldTicks) {
    // Leads of 1 and 2 are left alone, a lead of 3 folds 4 ticks, and the long leads fold 9. The
    // clocks are signed: 0x80000000 is the lowest value, so card 0 leads with 0x7fffffff, and the
    // difference doesn't fit in 32 signed bits. All bits set is -1, just one behind 0.
    const struct {
        const char* what;
        unsigned clock0, clock1;
        int advance0, advance1;
        const char* logged;
    } cases[] = {
        {"3 ahead", 10, 13, 0, 4, "Correcting sync advance on card1 b=13(3)\n"},
        {"2 ahead", 10, 12, 0, 0, ""},
        {"20 ahead", 0, 20, 0, 9, "Correcting sync advance on card1 b=20(20)\n"},
        {"the largest values", 0x7fffffffu, 0x80000000u, 9, 0, "Correcting sync advance on card0"},
        {"all bits set", 0xffffffffu, 0, 0, 0, ""},
    };
    for (const auto& c : cases) {
        UdpDriverBench bench(2);
        const unsigned clocks[2] = {c.clock0, c.clock1};
        for (size_t i = 0; i < 2; ++i) {
            testsupport::QorBusSimState state = bench.bus.card(i).state();
            state.clock = int(clocks[i]);
            bench.bus.card(i).setState(state);
        }
        bench.driver.syncClock();
        EXPECT_EQ(bench.driver.cards[0]->advanceCount, c.advance0) << c.what;
        EXPECT_EQ(bench.driver.cards[1]->advanceCount, c.advance1) << c.what;
        const std::string log = bench.log.text();
        EXPECT_EQ(std::string(c.logged).empty() ? log.find("Correcting") == std::string::npos
                                                : log.find(c.logged) != std::string::npos,
                  true)
            << c.what << "\n"
            << log;
        if (c.advance1 == 4) {
            pushTicks(bench.driver, 96, 5);
            // Card 1 gets 4 records fewer because folded ticks produce none, yet after the drain
            // both cards stand at the same position.
            EXPECT_EQ(bench.bus.card(0).motion().tickRecords - bench.bus.card(1).motion().tickRecords, 4);
            bench.driver.flushMotion(true);
            EXPECT_EQ(bench.bus.card(1).motion().position[0], bench.bus.card(0).motion().position[0]);
        }
    }
}

}  // namespace
