/*
 * Covers a serial port layer in two stages. Device names and settings texts are first checked as
 * plain conversions, with no port open. After that, a port is opened on the slave end of a
 * pseudo-terminal, while the master end plays the device at the far side of the cable. The table
 * of good settings serves both stages: once for the flags a text produces, once for what the line
 * reports after the text is applied. The byte transfer test applies settings between opening and
 * transferring, because it depends on raw mode.
 */
#include "platform/serial_port.h"

#include "platform/clock.h"
#include "tests/support/pty_pair.h"
#include "tests/support/watchdog.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

namespace {

using platform::SerialPort;

using testsupport::PtyPair;

TEST(PlatformSerial, DevicePathTable) {
    struct Case {
        const char* name;
        const char* device;
    };
    // COM numbers count from 1 and ttyS numbers from 0, so COM10 gives ttyS9. The range is 1 to
    // 256, case is ignored and one trailing colon is allowed. The two absolute paths come back
    // unchanged, and a refused name gives an empty text.
    const Case cases[] = {
        {"COM1", "/dev/ttyS0"},
        {"COM3:", "/dev/ttyS2"},
        {"com3:", "/dev/ttyS2"},
        {"Com10", "/dev/ttyS9"},
        {"COM256", "/dev/ttyS255"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"/tmp/pty", "/tmp/pty"},
        {"COM0", ""},
        {"COM257", ""},
        {"COM", ""},
        {"COM:", ""},
        {"COM1::", ""},
        {"COM1x", ""},
        {"COM-1", ""},
        {"COM99999999999999999999", ""},
        {"ttyS0", ""},
        {"LPT1:", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::serialDevicePath(c.name), c.device) << c.name;
    }
}

TEST(PlatformSerial, OpenRefusesUnusableNames) {
    SerialPort port;
    EXPECT_FALSE(port.open("LPT1"));
    EXPECT_FALSE(port.open("/nonexistent/tty"));
    EXPECT_FALSE(port.open("/dev/null"));  // no terminal: no line settings to make
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(port.applySettings("9600,N,8,1"));
    // A port that is not open answers -1, which keeps failure apart from the 0 of a read that
    // timed out.
    char byte = 0;
    EXPECT_EQ(port.read(&byte, 1, 0), -1);
    EXPECT_EQ(port.write(&byte, 1), -1);
}

// A settings text and the flags it must give. The speed is a termios constant such as B9600, not
// the number 9600.
struct SettingsCase {
    const char* settings;
    speed_t speed;
    tcflag_t size;
    // Even parity is PARENB alone, odd parity is both flags, and no parity is 0.
    tcflag_t parity;  // PARENB and PARODD
    bool twoStopBits;
};

// The last row is also the state that a rejected text must leave on the line, so its speed has to
// differ from the 19200 in that text.
const SettingsCase kGoodSettings[] = {
    {"19200,E,7,1", B19200, CS7, PARENB, false},
    {"115200,N,8,1", B115200, CS8, 0, false},
    {"9600,O,8,2", B9600, CS8, PARENB | PARODD, true},
    {"300,e,5,1", B300, CS5, PARENB, false},
    {"57600,n,6,2", B57600, CS6, 0, true},
    {"921600,o,7,1", B921600, CS7, PARENB | PARODD, false},
};

TEST(PlatformSerial, SettingsTextsBecomeLineFlags) {
    for (const SettingsCase& c : kGoodSettings) {
        // Start from the opposite of every setting, in cooked mode.
        termios line{};
        // These bits are set beforehand so that a row with no parity or one stop bit passes only
        // if the conversion clears them.
        line.c_cflag = CS5 | PARENB | PARODD | CSTOPB;
        line.c_lflag = ICANON | ECHO | ISIG;
        line.c_oflag = OPOST;
        ASSERT_TRUE(platform::lineSettingsFromText(c.settings, line)) << c.settings;
        EXPECT_EQ(cfgetospeed(&line), c.speed) << c.settings;
        EXPECT_EQ(cfgetispeed(&line), c.speed) << c.settings;
        EXPECT_EQ(line.c_cflag & CSIZE, c.size) << c.settings;
        EXPECT_EQ(line.c_cflag & (PARENB | PARODD), c.parity) << c.settings;
        EXPECT_EQ((line.c_cflag & CSTOPB) != 0, c.twoStopBits) << c.settings;
        EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ISIG), 0u) << c.settings;
        EXPECT_EQ(line.c_oflag & OPOST, 0u) << c.settings;
        // CLOCAL ignores the modem control lines and CREAD enables the receiver. Neither was set
        // above, so the conversion has to add them.
        EXPECT_EQ(line.c_cflag & (CLOCAL | CREAD), tcflag_t(CLOCAL | CREAD)) << c.settings;
    }
}

TEST(PlatformSerial, BadSettingsTextsAreRejected) {
    // A text needs exactly four fields, separated by commas and without blanks. A well-formed
    // number is not enough: 12345 is refused because it is no supported speed.
    const char* bad[] = {
        "",
        "19200",
        "19200,E,7",
        "19200,E,7,1,",
        "19200,E,7,1,1",
        "19200,X,7,1",
        "19200,M,7,1",
        "19200,,7,1",
        "19200,EE,7,1",
        "19200,E,9,1",
        "19200,E,4,1",
        "19200,E,78,1",
        "19200,E,7,0",
        "19200,E,7,3",
        "19200,E,7,1.5",
        "12345,N,8,1",
        "0,N,8,1",
        "-9600,N,8,1",
        "abc,N,8,1",
        "99999999999999999999,N,8,1",
        " 9600,N,8,1",
        "9600 ,N,8,1",
        "9600;N;8;1",
        "baud=9600 parity=N data=8 stop=1",
    };
    termios untouched{};
    ASSERT_TRUE(platform::lineSettingsFromText("19200,E,7,1", untouched));
    for (const char* settings : bad) {
        termios line = untouched;
        EXPECT_FALSE(platform::lineSettingsFromText(settings, line)) << '"' << settings << '"';
        // Compares the whole structure, control characters included, so a text that fails in its
        // last field may not leave earlier fields half applied.
        EXPECT_EQ(memcmp(&line, &untouched, sizeof line), 0) << '"' << settings << '"';
    }
}

// A pty keeps the speed, the stop bits and the parity sense, but always reports 8 data bits and no
// parity whatever was set, so those two are checked on the flags above, not here.
TEST(PlatformSerial, AppliedSettingsReachTheLine) {
    PtyPair pty;
    ASSERT_FALSE(pty.slaveName().empty());
    SerialPort port;
    ASSERT_TRUE(port.open(pty.slaveName()));
    // The port stays open from row to row, so each text must replace the one before: the row with
    // 300 has to clear the second stop bit and PARODD left by the row with 9600.
    for (const SettingsCase& c : kGoodSettings) {
        ASSERT_TRUE(port.applySettings(c.settings)) << c.settings;
        termios line = pty.lineSettings();
        EXPECT_EQ(cfgetospeed(&line), c.speed) << c.settings;
        EXPECT_EQ(line.c_cflag & PARODD, c.parity & PARODD) << c.settings;
        EXPECT_EQ((line.c_cflag & CSTOPB) != 0, c.twoStopBits) << c.settings;
        EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ISIG), 0u) << c.settings;
    }
    EXPECT_FALSE(port.applySettings("19200,E,7,3"));
    termios line = pty.lineSettings();  // a rejected text changes nothing
    EXPECT_EQ(cfgetospeed(&line), kGoodSettings[std::size(kGoodSettings) - 1].speed);
}

TEST(PlatformSerial, RawBytesTravelBothWays) {
    PtyPair pty;
    SerialPort port;
    ASSERT_TRUE(port.open(pty.slaveName()));
    ASSERT_TRUE(port.applySettings("115200,N,8,1"));
    // Line ends, control characters and 8-bit bytes must pass untouched in raw mode.
    const std::string bytes("A\r\n\x03\x11\x13\x04\x7f\xff\0Z", 11);

    ASSERT_EQ(port.write(bytes.data(), bytes.size()), int(bytes.size()));
    EXPECT_EQ(pty.readAtDevice(bytes.size()), bytes);

    ASSERT_EQ(write(pty.master(), bytes.data(), bytes.size()), ssize_t(bytes.size()));
    std::string atPort(bytes.size(), '\0');
    // A single read may return part of the data, so readExact collects until the count is reached
    // or 2000 ms have passed.
    ASSERT_EQ(port.readExact(atPort.data(), atPort.size(), 2000), int(bytes.size()));
    EXPECT_EQ(atPort, bytes);
}

TEST(PlatformSerial, ReadsTimeOutOnASilentLine) {
    PtyPair pty;
    SerialPort port;
    ASSERT_TRUE(port.open(pty.slaveName()));
    char buffer[8];
    const int64_t timeoutNs = 50 * 1000000LL;

    int64_t start = platform::monotonicNanoseconds();
    EXPECT_EQ(port.read(buffer, sizeof buffer, 50), 0);
    // Only 40 of the 50 ms are demanded, which leaves room for timer rounding. There is no upper
    // limit, so a busy machine cannot fail this check.
    EXPECT_GE(platform::monotonicNanoseconds() - start, timeoutNs * 8 / 10);

    // A short answer: readExact gives what came once its time-out has passed.
    ASSERT_EQ(write(pty.master(), "abc", 3), 3);
    start = platform::monotonicNanoseconds();
    EXPECT_EQ(port.readExact(buffer, sizeof buffer, 50), 3);
    EXPECT_GE(platform::monotonicNanoseconds() - start, timeoutNs * 8 / 10);
    EXPECT_EQ(std::string(buffer, 3), "abc");

    // A read returns as soon as some bytes are there: its time-out is twice the watchdog.
    ASSERT_EQ(write(pty.master(), "xy", 2), 2);
    const testsupport::Stopwatch watch;
    EXPECT_GT(port.read(buffer, sizeof buffer, 2 * testsupport::kWatchdogMs), 0);
    EXPECT_LT(watch.seconds(), testsupport::kWatchdogSeconds);
}

}  // namespace
