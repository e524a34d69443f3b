// The command server reads and switches a QorBUS driver's I/O on its own thread while a wait on
// another thread reads the alarm inputs the way the controller does (refresh the input cache, read,
// mark it stale, poll the faults). Built with ThreadSanitizer this shows any field the two threads
// share without the card lock or an atomic; in every build it checks that neither thread reads a
// value the card does not hold, and that no answer is lost to the other thread.
#include "drivers/qorbus_udp_driver.h"
#include "platform/program_log.h"
#include "tests/drivers/qorbus_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using qorbustest::UdpDriverBench;

constexpr int kWaitRounds = 150;
constexpr uint32_t kCardInputs = 0xA5C3;  // what every simulated card's inputs read

// Input n of the driver as the cards hold it.
bool inputHeld(const IBQorBusDriver& driver, unsigned n) {
    return kCardInputs >> (n % unsigned(driver.cards[0]->inputCount)) & 1u;
}

// What a wait does each round beside the server: the alarm inputs from a fresh cache (a variable
// among them, which reads the card's bits), then the cache marked stale, then the fault poll, and
// the virtual input it waits on. Counts the inputs that read other than the cards hold them.
int waitLikeTheController(IBQorBusDriver& driver) {
    int wrong = 0;
    for (int round = 0; round < kWaitRounds; ++round) {
        driver.refreshInputs();
        for (unsigned n = 0; n < driver.inputCount; n += 3) {
            wrong += driver.readInput(n, nullptr) != inputHeld(driver, n);
        }
        driver.readInput(driver.inputCount, nullptr);
        driver.invalidateInputs();
        driver.pollError(false);
        wrong += driver.readInput(kFirstVirtualInput, nullptr) != inputHeld(driver, 0);
    }
    return wrong;
}

// One round of the server's polls: an input, the virtual input, an output switched and checked from
// its cache, a bit variable switched and checked, and the status fault poll. Counts what read back
// wrong.
int serveOneRound(IBQorBusDriver& driver, unsigned round) {
    const bool on = round % 2 == 0;
    const unsigned input = round % driver.inputCount;
    const unsigned output = round % driver.outputCount;
    const unsigned variable = driver.outputCount + round % driver.variableCount;
    int wrong = driver.readInput(input, nullptr) != inputHeld(driver, input);
    wrong += driver.readInput(kFirstVirtualInput, nullptr) != inputHeld(driver, 0);
    driver.writeOutput(output, on);
    wrong += driver.readOutput(output, true) != on;
    driver.writeOutput(variable, on);
    // The wait may read the card's bits meanwhile; the card holds what was just written.
    wrong += driver.readOutput(variable, true) != on;
    wrong += driver.readOutput(variable, false) != on;
    driver.pollError(false);
    return wrong;
}

// One card is refreshed card by card, two by one broadcast; the simulated I/O image is kept too.
TEST(QorBusThreads, ServerPollsAndSwitchesBesideAWaitReadingAlarms) {
    for (size_t cards : {1u, 2u}) {
        g_simulated_io = 1;
        UdpDriverBench bench(cards);
        g_simulated_io = 0;
        ASSERT_TRUE(bench.driver.initialised) << cards;
        bench.driver.setVirtualInputs({IBLogicInput{false, 0, 0, 2, false, false}});  // input 0
        for (size_t i = 0; i < cards; ++i) {
            testsupport::QorBusSimState state = bench.bus.card(i).state();
            state.inputs = kCardInputs;
            bench.bus.card(i).setState(state);
        }
        std::atomic<bool> waitDone{false};
        int wrongInWait = 0;
        std::thread wait([&] {
            wrongInWait = waitLikeTheController(bench.driver);
            waitDone = true;
        });
        int wrongInServer = 0;
        unsigned rounds = 0;
        do {
            wrongInServer += serveOneRound(bench.driver, rounds++);
        } while (!waitDone);
        wait.join();
        EXPECT_EQ(wrongInWait, 0) << cards;
        EXPECT_EQ(wrongInServer, 0) << cards << " cards, " << rounds << " rounds";
        // Both threads' answers arrive on the one socket of the cards: none may be lost to the other.
        EXPECT_EQ(bench.log.text().find("Timeout"), std::string::npos) << cards << " cards";
        EXPECT_EQ(bench.driver.errorCode, 0) << bench.driver.getErrorText();
    }
}

}  // namespace
