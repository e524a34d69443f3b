#include "tests/drivers/qorbus_test_support.h"

#include "platform/program_log.h"

#include <sys/socket.h>
#include <unistd.h>

namespace qorbustest {

namespace {
constexpr int kTestWaitScale = 4;
int currentScale = [] {
    setQorBusWaitScale(kTestWaitScale);
    return kTestWaitScale;
}();
}  // namespace

WaitScale::WaitScale(int factor) : previous_(currentScale) {
    setQorBusWaitScale(factor);
    currentScale = factor;
}

WaitScale::~WaitScale() {
    setQorBusWaitScale(previous_);
    currentScale = previous_;
}

LogFile::LogFile() : file_(fopen(dir_.file("qorcontrol.log").c_str(), "w")), previous_(g_log_file) {
    g_log_file = file_;
}

LogFile::~LogFile() {
    g_log_file = previous_;
    fclose(file_);
}

std::string LogFile::text() {
    fflush(file_);
    return testsupport::readFile(dir_.file("qorcontrol.log"));
}

SerialLink::SerialLink() : peer(pty.master(), simCard), card(pty.slaveName()) {}

UdpLink::UdpLink()
    : bus({"127.255.255.1"}),
      socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)),
      card("127.255.255.1", bus.port(), socket) {}

UdpLink::~UdpLink() {
    close(socket);
}

}  // namespace qorbustest
