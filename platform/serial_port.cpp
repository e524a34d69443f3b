/*
 * Turns port names and settings texts into termios values and moves bytes over one descriptor. The
 * parsers are pure and work on copies, so a rejected text changes nothing. A port must be opened
 * before settings, reads or writes succeed; opening sets raw mode but leaves the line speed as the
 * device had it until applySettings. Time limits are monotonic deadlines, recomputed before every
 * poll, so signals and partial reads do not extend them.
 */
#include "platform/serial_port.h"

#include "platform/clock.h"

#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <vector>

namespace platform {

namespace {

constexpr int kLastComPort = 256;

struct BaudRate {
    unsigned long rate;
    speed_t speed;
};

constexpr BaudRate kBaudRates[] = {
    {300, B300},       {600, B600},       {1200, B1200},     {2400, B2400},   {4800, B4800},
    {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600}, {115200, B115200},
    {230400, B230400}, {460800, B460800}, {921600, B921600},
};

struct DataBits {
    char digit;
    tcflag_t size;
};

constexpr DataBits kDataBits[] = {{'5', CS5}, {'6', CS6}, {'7', CS7}, {'8', CS8}};

// The line settings of one settings text, as termios control flags and a speed.
struct LineSettings {
    speed_t speed = B0;
    tcflag_t controlFlags = 0;  // CSIZE, PARENB, PARODD, CSTOPB
};

// Empty text is refused too, so the callers' std::stoul and std::stoi find at least one digit and
// do not throw for lack of one.
bool isAllDigits(const std::string& text) {
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

std::vector<std::string> splitAtCommas(const std::string& text) {
    // Starting with one empty field keeps empty parts: "9600,,8,1" gives four fields, the second
    // empty, and the parity parser then refuses it.
    std::vector<std::string> fields(1);
    for (char c : text) {
        if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

bool parseBaud(const std::string& text, speed_t& speed) {
    // More digits than any listed rate has would only risk an overflow.
    if (!isAllDigits(text) || text.size() > 7) {
        return false;
    }
    unsigned long rate = std::stoul(text);
    for (const BaudRate& baud : kBaudRates) {
        if (baud.rate == rate) {
            speed = baud.speed;
            return true;
        }
    }
    return false;
}

// Only adds bits, so flags must come in with the parity bits clear; N has nothing to set.
bool parseParity(const std::string& text, tcflag_t& flags) {
    if (text.size() != 1) {
        return false;
    }
    switch (std::toupper(static_cast<unsigned char>(text[0]))) {
        case 'N':
            return true;
        case 'E':
            flags |= PARENB;
            return true;
        case 'O':
            flags |= PARENB | PARODD;
            return true;
        default:
            return false;
    }
}

bool parseDataBits(const std::string& text, tcflag_t& flags) {
    for (const DataBits& bits : kDataBits) {
        if (text.size() == 1 && text[0] == bits.digit) {
            flags |= bits.size;
            return true;
        }
    }
    return false;
}

bool parseStopBits(const std::string& text, tcflag_t& flags) {
    if (text == "2") {
        flags |= CSTOPB;
    }
    return text == "1" || text == "2";
}

bool parseLineSettings(const std::string& text, LineSettings& line) {
    std::vector<std::string> fields = splitAtCommas(text);
    // Stops at the first bad field, which can leave line partly filled; the caller must discard it
    // on false.
    return fields.size() == 4 && parseBaud(fields[0], line.speed) &&
           parseParity(fields[1], line.controlFlags) && parseDataBits(fields[2], line.controlFlags) &&
           parseStopBits(fields[3], line.controlFlags);
}

// Raw bytes both ways, no modem control, and reads that return at once with what is buffered:
// time-outs come from poll(), never from the terminal driver.
void makeRaw(termios& attributes) {
    cfmakeraw(&attributes);
    attributes.c_cflag |= CLOCAL | CREAD;
    attributes.c_cc[VMIN] = 0;
    attributes.c_cc[VTIME] = 0;
}

// Rounds up to whole milliseconds: 1,500,000 ns left gives 2. Rounding down would give poll a zero
// wait during the last fraction of a millisecond and make the read loop spin.
int remainingMillis(int64_t deadlineNs) {
    int64_t left = deadlineNs - monotonicNanoseconds();
    return left <= 0 ? 0 : int((left + kNanosPerMilli - 1) / kNanosPerMilli);
}

}  // namespace

std::string serialDevicePath(const std::string& name) {
    if (!name.empty() && name[0] == '/') {
        return name;
    }
    // At least four characters means that something follows "COM", so back() below never meets an
    // empty string. "com3:" leaves "3" and ends as /dev/ttyS2.
    if (name.size() < 4 || strncasecmp(name.c_str(), "COM", 3) != 0) {
        return "";
    }
    std::string number = name.substr(3);
    if (number.back() == ':') {
        number.pop_back();
    }
    // Three digits at most keep std::stoi far from overflow; the range check after it then refuses
    // 0 and anything from 257 up.
    if (!isAllDigits(number) || number.size() > 3) {
        return "";
    }
    int port = std::stoi(number);
    if (port < 1 || port > kLastComPort) {
        return "";
    }
    return "/dev/ttyS" + std::to_string(port - 1);
}

bool lineSettingsFromText(const std::string& settings, termios& attributes) {
    LineSettings line;
    termios changed = attributes;
    if (!parseLineSettings(settings, line)) {
        return false;
    }
    makeRaw(changed);
    // makeRaw has just set CS8, and the old attributes may carry two stop bits. Without clearing
    // these fields first, OR-ing CS7 onto CS8 would still mean eight data bits.
    changed.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB);
    changed.c_cflag |= line.controlFlags;
    if (cfsetispeed(&changed, line.speed) != 0 || cfsetospeed(&changed, line.speed) != 0) {
        return false;
    }
    attributes = changed;
    return true;
}

SerialPort::~SerialPort() {
    close();
}

bool SerialPort::open(const std::string& name) {
    // Reopening drops the former line first, even when the new name then proves unusable.
    close();
    std::string device = serialDevicePath(name);
    if (device.empty()) {
        return false;
    }
    // Non-blocking only while opening, so a line without carrier cannot hold up the open.
    fd_ = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        return false;
    }
    termios attributes{};
    int flags = fcntl(fd_, F_GETFL);
    // Back to blocking mode, which write relies on to wait for room instead of failing with
    // EAGAIN. tcgetattr also turns away devices that are not terminals.
    if (flags < 0 || fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) < 0 || tcgetattr(fd_, &attributes) != 0) {
        close();
        return false;
    }
    makeRaw(attributes);
    if (tcsetattr(fd_, TCSANOW, &attributes) != 0) {
        close();
        return false;
    }
    return true;
}

bool SerialPort::applySettings(const std::string& settings) {
    termios attributes{};
    // Starts from the line's current attributes, so whatever raw mode and the four fields do not
    // touch is kept.
    return isOpen() && tcgetattr(fd_, &attributes) == 0 && lineSettingsFromText(settings, attributes) &&
           tcsetattr(fd_, TCSANOW, &attributes) == 0;
}

int SerialPort::read(void* buf, size_t len, int timeoutMs) {
    if (!isOpen()) {
        return -1;
    }
    if (len == 0) {
        return 0;
    }
    // Fixed once, before the loop: a retry after a signal waits only for the time that is left.
    int64_t deadline = monotonicNanoseconds() + int64_t(timeoutMs < 0 ? 0 : timeoutMs) * kNanosPerMilli;
    for (;;) {
        pollfd waiting{fd_, POLLIN, 0};
        int ready = poll(&waiting, 1, remainingMillis(deadline));
        if (ready < 0 && errno != EINTR) {
            return -1;
        }
        if (ready > 0) {
            ssize_t got = ::read(fd_, buf, len);
            if (got > 0) {
                return int(got);
            }
            // With VMIN and VTIME at 0, a read of zero bytes can just mean that nothing is
            // buffered. It counts as a lost line only when poll also reported a hang-up or error.
            bool hungUp = got == 0 && (waiting.revents & (POLLHUP | POLLERR));
            if (hungUp || (got < 0 && errno != EINTR && errno != EAGAIN)) {
                return -1;
            }
        }
        // The second test ends the loop when a signal or an empty read used up the time. As it
        // comes after the poll, a time-out of 0 still picks up bytes already waiting.
        if (ready == 0 || remainingMillis(deadline) == 0) {
            return 0;
        }
    }
}

int SerialPort::readExact(void* buf, size_t len, int timeoutMs) {
    // One deadline covers all the pieces: with 100 ms in all and a first piece after 30, the next
    // read gets about 70. On a time-out the count may be below len, so callers must compare it.
    int64_t deadline = monotonicNanoseconds() + int64_t(timeoutMs < 0 ? 0 : timeoutMs) * kNanosPerMilli;
    auto* bytes = static_cast<unsigned char*>(buf);
    size_t got = 0;
    while (got < len) {
        int n = read(bytes + got, len - got, remainingMillis(deadline));
        if (n < 0) {
            return -1;
        }
        if (n == 0) {
            break;
        }
        got += size_t(n);
    }
    return int(got);
}

// Has no time-out: it blocks while the line accepts nothing, and loops because one ::write may
// take only part of the bytes.
int SerialPort::write(const void* buf, size_t len) {
    if (!isOpen()) {
        return -1;
    }
    const auto* bytes = static_cast<const unsigned char*>(buf);
    size_t sent = 0;
    while (sent < len) {
        ssize_t n = ::write(fd_, bytes + sent, len - sent);
        if (n < 0 && errno != EINTR) {
            return -1;
        }
        if (n > 0) {
            sent += size_t(n);
        }
    }
    return int(len);
}

void SerialPort::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        // Marks the port closed, so a second close, or the destructor after it, does not close a
        // descriptor number that may since have been reused.
        fd_ = -1;
    }
}

}  // namespace platform
