#include "drivers/qorbus_serial_card.h"

#include "drivers/qorbus_frames.h"
#include "drivers/qorbus_history.h"
#include "platform/clock.h"
#include "platform/program_log.h"
#include "platform/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

namespace {

constexpr int kByteIntervalMs = 5;  // longest gap between two bytes of one read
constexpr int kReadTotalMs = 50;    // longest wait for one answer in all
constexpr int kDrainPollMs = 1;
constexpr int kDrainPauseMs = 2;
// Even a line that never falls silent ends the drain, so a babbling card cannot hold its lock.
constexpr int kDrainLimitMs = 100;

int millisLeft(int64_t deadlineNs) {
    const int64_t left = deadlineNs - platform::monotonicNanoseconds();
    return left <= 0 ? 0 : int((left + platform::kNanosPerMilli - 1) / platform::kNanosPerMilli);
}

// Waits up to timeoutMs for input; then reads what is there, up to size bytes. The byte count, 0
// after the time-out, -1 on an error.
int readWithin(int fd, char* bytes, size_t size, int timeoutMs) {
    pollfd waiting{fd, POLLIN, 0};
    int ready = poll(&waiting, 1, timeoutMs);
    if (ready < 0) {
        return errno == EINTR ? 0 : -1;
    }
    if (ready == 0) {
        return 0;
    }
    ssize_t got = ::read(fd, bytes, size);
    if (got < 0) {
        return errno == EINTR || errno == EAGAIN ? 0 : -1;
    }
    return got == 0 ? -1 : int(got);  // readable but nothing to read: the line hung up
}

// The line as the cards need it: the speed, 8N1, no parity checking. The parity generation bit is
// left as the port had it; everything the terminal driver would do to the bytes is switched off,
// since the cards speak raw bytes.
void setCardLine(termios& line) {
    const speed_t speed = getenv("QORBUS_230400") ? B230400 : B115200;
    cfsetispeed(&line, speed);
    cfsetospeed(&line, speed);
    line.c_cflag = (line.c_cflag & ~(CSIZE | CSTOPB)) | CS8 | CLOCAL | CREAD;
    line.c_iflag &= ~(INPCK | IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    line.c_oflag &= ~OPOST;
    line.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    line.c_cc[VMIN] = 0;
    line.c_cc[VTIME] = 0;
}

}  // namespace

IBQorBusSerialCard::IBQorBusSerialCard(const std::string& name) : deviceName(name) {
    open();
}

IBQorBusSerialCard::~IBQorBusSerialCard() {
    close();
}

void IBQorBusSerialCard::open() {
    const std::string path = platform::serialDevicePath(deviceName);
    if (!isOpen() && !path.empty()) {
        port = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    }
    if (isOpen()) {
        termios line{};
        const int flags = fcntl(port, F_GETFL);
        // Exclusive: no second program may talk to the card in between.
        if (ioctl(port, TIOCEXCL) != 0 || flags < 0 || fcntl(port, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
            tcgetattr(port, &line) != 0) {
            close();
            return;
        }
        setCardLine(line);
        tcsetattr(port, TCSANOW, &line);
    }
    drain();
}

void IBQorBusSerialCard::close() {
    if (isOpen()) {
        ioctl(port, TIOCNXCL);  // a line still held open elsewhere (a test's pty) may be opened again
        ::close(port);
        port = -1;
    }
}

void IBQorBusSerialCard::drain() {
    if (!isOpen()) {
        return;
    }
    const int64_t deadline = platform::monotonicNanoseconds() + kDrainLimitMs * platform::kNanosPerMilli;
    char bytes[256];
    while (millisLeft(deadline) > 0 && readWithin(port, bytes, sizeof bytes, kDrainPollMs) > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kDrainPauseMs));
    }
}

bool IBQorBusSerialCard::send(const std::string& text, char terminator) {
    if (commandHistoryKept()) {
        recordCommand(cardNumber, text.c_str());
    }
    const QorBusFrame frame = serialFrame(text, terminator);
    if (!isOpen()) {
        open();
    }
    return writeBare(frame.bytes, frame.size);
}

bool IBQorBusSerialCard::writeBare(const char* bytes, size_t length) {
    return isOpen() && ::write(port, bytes, length) == ssize_t(length);
}

bool IBQorBusSerialCard::readLine(std::string& text) {
    const int64_t deadline =
        platform::monotonicNanoseconds() + qorbusWaitMs(kReadTotalMs) * platform::kNanosPerMilli;
    text.clear();
    bool started = false;  // a byte of the current line came
    for (;;) {
        const int left = millisLeft(deadline);
        if (left == 0) {
            return false;  // bytes that keep coming never stretch the wait
        }
        const int wait = started ? std::min(qorbusWaitMs(kByteIntervalMs), left) : left;
        char c = 0;
        if (readWithin(port, &c, 1, wait) != 1) {
            return false;
        }
        if (c == '\n' || c == '\r') {
            if (!text.empty()) {
                return true;
            }
            started = false;  // an empty line: read on
            continue;
        }
        started = true;
        if (text.size() < kMaxAnswerLine) {
            text += c;
        }
    }
}

std::optional<std::string> IBQorBusSerialCard::receive(int) {
    if (!isOpen()) {
        open();
    }
    if (!isOpen()) {
        errorCode = kQorBusCannotOpenPort;
        return std::nullopt;
    }
    if (errorCode == kQorBusNotResponding) {
        errorCode = 0;
    }
    std::string text;
    if (!readLine(text)) {
        errorCode = kQorBusNotResponding;
        return std::nullopt;
    }
    keepLine(text.data(), text.size());
    if (isFaultReport(line.c_str())) {
        fprintf(g_log_file, "Card %d ERROR: %s\n", cardNumber, line.c_str());
        errorCode = faultCodeFromReport(line.c_str());
        std::this_thread::yield();
        if (commandHistoryKept() && errorCode == 12) {
            dumpCommandHistory();
        }
        return std::nullopt;
    }
    return line;
}

void IBQorBusSerialCard::reset() {
    errorCode = 0;
    if (isOpen()) {
        CardLock hold(*this);
        writeBare("\n", 1);
        drain();
        writeBare("R\n", 2);
        drain();
        writeBare("R\n", 2);
    }
    resetMessageBuilder();
}
