// qorbus_sim_peer [CARDS [A0]]: the tests' simulated QorBUS cards (1 by default, at most 10) on loopback
// UDP, at 127.255.255.1 and on, for a program run as a user runs it (ctrlserve with the QorBUS-UDP
// driver), their analog input 0 answering A0 (0 by default). The first line of the standard output
// names the port ("qorbus_sim_peer: port N"); the cards answer until SIGTERM or SIGINT, and the last
// line then counts the motion ticks the first card took ("qorbus_sim_peer: N ticks").
#include "tests/support/drivers/qorbus_sim_card.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kMostCards = 10;

volatile std::sig_atomic_t g_stop = 0;

void stopPeer(int) {
    g_stop = 1;
}

}  // namespace

int main(int argc, char** argv) {
    const int cards = argc > 1 ? std::atoi(argv[1]) : 1;
    if (cards < 1 || cards > kMostCards) {
        std::fprintf(stderr, "usage: qorbus_sim_peer [CARDS, 1 to %d [A0]]\n", kMostCards);
        return 1;
    }
    std::vector<std::string> hosts;
    for (int i = 1; i <= cards; ++i) {
        hosts.push_back("127.255.255." + std::to_string(i));
    }
    testsupport::QorBusSimUdpBus bus(hosts);
    if (!bus.ok()) {
        std::fprintf(stderr, "qorbus_sim_peer: cannot open the cards' sockets\n");
        return 1;
    }
    const int analog0 = argc > 2 ? std::atoi(argv[2]) : 0;
    for (size_t i = 0; i < bus.size(); ++i) {
        testsupport::QorBusSimState state = bus.card(i).state();
        state.analog[0] = analog0;
        bus.card(i).setState(state);
    }
    struct sigaction action {};
    action.sa_handler = stopPeer;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    std::printf("qorbus_sim_peer: port %d\n", bus.port());
    std::fflush(stdout);
    while (!g_stop) {
        pause();
    }
    std::printf("qorbus_sim_peer: %lld ticks\n", static_cast<long long>(bus.card(0).motion().tickRecords));
    return 0;
}
