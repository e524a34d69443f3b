/*
 * Checks the driver against a scripted PLC at the far end of a pty pair, comparing both the bytes
 * sent and the answers given. Most tests build a MelsecLine, which opens the port and loads
 * kTestMap, then hand a driver call and a script to exchange; the call runs on the test's thread
 * while the PLC plays in its own. Calls that must send nothing run without a script and are
 * followed by lineIsQuiet. Requests meant for another driver are caught by a RecordingDriver hung
 * on driver.next. A script that repeats one frame three times stands for one request and its
 * resendings.
 */
#include "drivers/melsec_driver.h"
#include "platform/program_log.h"
#include "tests/drivers/melsec_plc_script.h"
#include "tests/support/drivers/recording_driver.h"
#include "tests/support/temp_dir.h"
#include "tests/support/watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include <unistd.h>

namespace {

using testsupport::ack;
using testsupport::DriverCall;
using testsupport::enq;
using testsupport::kAckStation0;
using testsupport::kBitOnFromStation3;
using testsupport::kNakStation0;
using testsupport::kReadM0100;
using testsupport::kWriteY0010On;
using testsupport::melsecMapTexts;
using testsupport::nak;
using testsupport::PlcStep;
using testsupport::PtyPair;
using testsupport::RecordedCall;
using testsupport::RecordingDriver;
using testsupport::ScriptedPlc;
using testsupport::stx;

// The sum digits are the low byte of the character codes after STX, up to and including ETX:
// 30+33+46+46+30+03 is 122 in hex, so "22".
const std::string kBitOffFromStation3 = stx("03FF0", "22");
// For a request the sum leaves out the leading ENQ: the seven characters add up to 1B1 in hex, so
// "B1".
const std::string kPcTypeOfStation0 = enq("00FFPC2", "B1");
const std::string kPcTypeReply = stx("00FF9A", "69");

// Numbers not listed keep the default of melsecMapTexts. 205, 206 and 210 share one device on
// purpose, so the same frames serve whichever of them a test uses.
const std::map<unsigned, std::string> kTestMap = {
    {200, "0:X10"},   {201, "1:D0100"}, {202, "2:D0200"}, {203, "0:Y0010"},
    {205, "3:M0100"}, {206, "3:M0100"}, {210, "3:M0100"},
};

// One driver on a line of its own, so neither leftover bytes nor a set commError carries over from
// one case to the next.
struct MelsecLine {
    explicit MelsecLine(int baudRate = 9600) : driver(line.slaveName().c_str(), baudRate) {
        driver.loadAddressMap(melsecMapTexts(kTestMap).data());
    }
    // Appends a recording driver that serves what a Null Driver would, and returns it.
    RecordingDriver& appendRecorder() {
        // The reference is taken before the move, which leaves recorder null. The object itself
        // stays where it is, so the reference holds for as long as driver.next keeps it.
        auto recorder = std::make_unique<RecordingDriver>();
        RecordingDriver& tail = *recorder;
        driver.next = std::move(recorder);
        return tail;
    }
    // Waits up to 100 ms for one byte at the PLC's end. Call it only when no ScriptedPlc is
    // running on the line, or the two would compete for the same bytes.
    bool lineIsQuiet() const { return line.readAtDevice(1, 100).empty(); }

    // Has to stay declared before driver: members are built in this order, and the driver opens
    // the slave name in its constructor.
    PtyPair line;
    IBMelSecNet driver;
};

// Plays the script while call runs, checks every frame byte for byte and returns call's answer.
int exchange(MelsecLine& m, const std::function<int(IBMelSecNet&)>& call, const std::vector<PlcStep>& script,
             const std::string& what) {
    // The PLC must be listening before the call starts, because the call blocks until its reply
    // comes or its time-outs run out.
    ScriptedPlc plc(m.line, script);
    int answer = call(m.driver);
    // received() joins the PLC's thread, so from here on the script is over and the line is free
    // for the next exchange or lineIsQuiet.
    EXPECT_EQ(plc.received(), plc.expectedFrames()) << what;
    EXPECT_FALSE(plc.sawInterleaving()) << what;
    return answer;
}

TEST(MelsecDriver, IoNumbersSendTheFramesOfTheirMappedDevices) {
    // Each number goes through kTestMap to a station and a device: 205 is "3:M0100", so its frame
    // starts with station 03 and names M0100. A device shorter than five characters is padded on
    // the left, X10 becoming "  X10". Words travel as four hex digits, so 04D2 is read as 1234.
    const struct {
        const char* what;
        std::function<int(IBMelSecNet&)> call;
        PlcStep step;
        int answer;
    } cases[] = {
        {"input 205",
         [](IBMelSecNet& d) { return int(d.readInput(205, nullptr)); },
         {kReadM0100, kBitOnFromStation3},
         1},
        {"input 200 with a short device",
         [](IBMelSecNet& d) { return int(d.readInput(200, nullptr)); },
         {enq("00FFBR2  X1001", "0C"), stx("00FF1", "20")},
         1},
        {"output 205 read from the PLC",
         [](IBMelSecNet& d) { return int(d.readOutput(205, false)); },
         {kReadM0100, kBitOnFromStation3},
         1},
        {"analog input 201",
         [](IBMelSecNet& d) { return d.readAnalogInput(201); },
         {enq("01FFWR2D010001", "2E"), stx("01FF04D2", "CA")},
         1234},
        {"analog output 202",
         [](IBMelSecNet& d) {
             // The write yields nothing to compare, so the lambda returns a fixed 0; the frame and
             // commError show whether it worked.
             d.writeAnalogOutput(202, 0x1234);
             return 0;
         },
         {enq("02FFWW2D0200011234", "FF"), ack("02FF")},
         0},
        {"output 203",
         [](IBMelSecNet& d) {
             d.writeOutput(203, true);
             return 0;
         },
         {kWriteY0010On, kAckStation0},
         0},
        {"hardware check asks the station of input 200",
         [](IBMelSecNet& d) { return int(d.checkHardware()); },
         {kPcTypeOfStation0, kPcTypeReply},
         1},
        {"readiness", [](IBMelSecNet& d) { return int(d.isReady()); }, {kPcTypeOfStation0, kPcTypeReply}, 1},
    };
    for (const auto& c : cases) {
        MelsecLine m;
        EXPECT_EQ(exchange(m, c.call, {c.step}, c.what), c.answer) << c.what;
        EXPECT_FALSE(m.driver.commError) << c.what;
    }
}

// The second argument of readOutput chooses the source: true answers the remembered bit, false
// asks the PLC as in the table above.
TEST(MelsecDriver, CachedOutputReadAnswersTheLastBitWithoutTraffic) {
    MelsecLine m;
    // The inner lambda copies the flag, since it is called after write210 has returned.
    auto write210 = [](bool on) {
        return [on](IBMelSecNet& d) {
            d.writeOutput(210, on);
            return 0;
        };
    };
    exchange(m, write210(true), {{enq("03FFBW2M0100011", "5A"), ack("03FF")}}, "write on");
    EXPECT_TRUE(m.driver.readOutput(210, true));
    EXPECT_TRUE(m.lineIsQuiet());

    // An input read refreshes the same remembered bit: the last write was on, yet after this reply
    // of 0 the cached output reads off.
    exchange(
        m, [](IBMelSecNet& d) { return int(d.readInput(210, nullptr)); }, {{kReadM0100, kBitOffFromStation3}},
        "read off");
    EXPECT_FALSE(m.driver.readOutput(210, true));

    // A write the PLC refuses still becomes the cached value.
    const PlcStep refused{enq("03FFBW2M0100011", "5A"), nak("03FF", "06")};
    // The bit stood at off after the read, so the true answer below can only come from this write.
    // Three refusals are needed because a request is sent up to three times before it fails.
    exchange(m, write210(true), {refused, refused, refused}, "refused write");
    EXPECT_TRUE(m.driver.readOutput(210, true));
    EXPECT_TRUE(m.lineIsQuiet());
}

// The driver's own numbers run from 200 to 223, so 199 and 224 are the nearest ones outside. Calls
// that carry no such number, such as reset or serialOut, must be passed on as well.
TEST(MelsecDriver, NumbersNotItsOwnReachTheNextDriver) {
    // The serial case captures this array by reference, so it has to outlive the table.
    const unsigned char bits[2] = {1, 0};
    const struct {
        const char* what;
        std::function<void(IBDriver&)> call;
        // The call, its number and its value: a written true is recorded as 1, and reads carry 0.
        RecordedCall reached;
    } cases[] = {
        {"input 224", [](IBDriver& d) { d.readInput(224, nullptr); }, {DriverCall::ReadInput, 224, 0}},
        {"input 199", [](IBDriver& d) { d.readInput(199, nullptr); }, {DriverCall::ReadInput, 199, 0}},
        {"analog input 199",
         [](IBDriver& d) { d.readAnalogInput(199); },
         {DriverCall::ReadAnalogInput, 199, 0}},
        {"analog output 224",
         [](IBDriver& d) { d.writeAnalogOutput(224, 7); },
         {DriverCall::WriteAnalogOutput, 224, 7}},
        {"output 224", [](IBDriver& d) { d.writeOutput(224, true); }, {DriverCall::WriteOutput, 224, 1}},
        {"output 199 read", [](IBDriver& d) { d.readOutput(199, true); }, {DriverCall::ReadOutput, 199, 0}},
        {"drives enabled", [](IBDriver& d) { d.enableDrives(true); }, {DriverCall::EnableDrives, 0, 1}},
        {"serial out", [&](IBDriver& d) { d.serialOut(3, 2, bits); }, {DriverCall::SerialOut, 3, 2}},
        {"drive register",
         [](IBDriver& d) { d.readDriveRegister(301); },
         {DriverCall::ReadDriveRegister, 301, 0}},
        {"reset", [](IBDriver& d) { d.reset(); }, {DriverCall::Reset, 0, 0}},
    };
    for (const auto& c : cases) {
        MelsecLine m;
        RecordingDriver& tail = m.appendRecorder();
        c.call(m.driver);
        // Stops here on a wrong count, because the next check indexes the first call; two calls
        // would mean the request was passed on twice.
        ASSERT_EQ(tail.calls().size(), 1u) << c.what;
        EXPECT_EQ(tail.calls()[0], c.reached) << c.what;
        EXPECT_TRUE(m.lineIsQuiet()) << c.what;
    }
}

TEST(MelsecDriver, DrivePositionsComeFromBehindOrReadZero) {
    MelsecLine m;
    // Filled with 7 so that a zero afterwards proves the driver wrote the entry rather than left
    // it alone.
    int positions[3] = {7, 7, 7};
    int errors[3] = {7, 7, 7};
    m.driver.readPositions(3, positions, errors, true);
    EXPECT_EQ(std::vector<int>(positions, positions + 3), std::vector<int>({0, 0, 0}));
    EXPECT_EQ(std::vector<int>(errors, errors + 3), std::vector<int>({0, 0, 0}));
    EXPECT_EQ(m.driver.readDriveRegister(301), 0);

    RecordingDriver& tail = m.appendRecorder();
    const int tick[3] = {5, -3, 2};
    tail.pushMotionTick(3, tick, false);
    // The error array is optional: null is accepted and the positions still arrive.
    m.driver.readPositions(3, positions, nullptr, true);
    EXPECT_EQ(std::vector<int>(positions, positions + 3), std::vector<int>({5, -3, 2}));
}

TEST(MelsecDriver, FaultsOfTheChainBehindAreReported) {
    MelsecLine m;
    RecordingDriver& tail = m.appendRecorder();
    tail.setFault("card fault");
    // The argument decides how far the poll looks: false covers this driver alone, true also the
    // drivers behind it.
    EXPECT_FALSE(m.driver.pollError(false)) << "without full, only this driver's own fault counts";
    EXPECT_TRUE(m.driver.pollError(true));
    EXPECT_STREQ(m.driver.getErrorText(), "card fault");
    // The clearing has to reach the tail too, or the full poll below would still find the card
    // fault there.
    m.driver.clearError();
    EXPECT_FALSE(m.driver.pollError(true));
    EXPECT_EQ(m.driver.getErrorText(), nullptr);
}

TEST(MelsecDriver, FailedRequestLeavesCommErrorSetUntilCleared) {
    MelsecLine m;
    auto writeOn = [](IBMelSecNet& d) {
        d.writeOutput(203, true);
        return 0;
    };
    const PlcStep refused{kWriteY0010On, kNakStation0};
    // One request, three refused sendings: only when the third fails does the driver give up and
    // set commError.
    exchange(m, writeOn, {refused, refused, refused}, "three NAKs");
    EXPECT_TRUE(m.driver.commError);
    EXPECT_TRUE(m.driver.pollError(false));
    EXPECT_STREQ(m.driver.getErrorText(), "MelSecNet communication error");

    // A write is still sent while commError is set, so the PLC needs a step for it.
    exchange(m, writeOn, {{kWriteY0010On, kAckStation0}}, "later success");
    EXPECT_TRUE(m.driver.commError) << "a later success does not clear it";
    // With commError set the check answers false without a frame, which the quiet line confirms.
    EXPECT_FALSE(m.driver.checkHardware()) << "nor does the hardware check ask the PLC";
    EXPECT_TRUE(m.lineIsQuiet());

    m.driver.clearError();
    EXPECT_FALSE(m.driver.pollError(true));
    EXPECT_EQ(m.driver.getErrorText(), nullptr);
}

// The port is opened anew at every reset, and whether that worked decides commError.
TEST(MelsecDriver, ResetOpensThePortAgain) {
    testsupport::TempDir dir;
    PtyPair line;
    const std::string link = dir.file("plc-line");
    // The link does not exist yet, so the first opening fails. The driver is built only once; the
    // later resets must find the port by the same path.
    IBMelSecNet driver(link.c_str(), 9600);
    EXPECT_TRUE(driver.commError);

    // From now on the same path leads to the pty, and reset can succeed without a new driver.
    ASSERT_EQ(symlink(line.slaveName().c_str(), link.c_str()), 0);
    driver.reset();
    EXPECT_FALSE(driver.commError);
    ScriptedPlc plc(line, {{kPcTypeOfStation0, kPcTypeReply}});
    EXPECT_TRUE(driver.checkHardware());

    // Removes only the link; the pty lives on. The reset after it fails because the path is looked
    // up again instead of the old port being kept.
    ASSERT_EQ(unlink(link.c_str()), 0);
    driver.reset();
    EXPECT_TRUE(driver.commError);
}

TEST(MelsecDriver, BadMapTextIsLoggedAndTheOthersLoad) {
    testsupport::TempDir dir;
    FILE* log = fopen(dir.file("log").c_str(), "w");
    ASSERT_NE(log, nullptr);
    FILE* previous = g_log_file;
    // Redirected before the driver is built, so a complaint about kTestMap would also land in this
    // file and break the exact comparison.
    g_log_file = log;
    MelsecLine m;
    // This second load replaces the whole map: 202 falls back from "2:D0200" to its default
    // "0:X0003".
    m.driver.loadAddressMap(melsecMapTexts({{203, "garbage"}, {204, "7:"}, {205, "12:D0005"}}).data());
    // Restored before the file is closed, so the global never points at a closed file. Closing
    // also flushes the text that is read back below.
    g_log_file = previous;
    fclose(log);

    EXPECT_EQ(testsupport::readFile(dir.file("log")),
              "Wrong melsecnet address: 'garbage'\nWrong melsecnet address: '7:'\n");
    // A bad text leaves an empty device but keeps a station that could be read: "garbage" gives
    // station 0, "7:" gives station 7. The last number, 223, has the default X0018, because 24 is
    // 18 in hex.
    const struct {
        unsigned n;
        int station;
        const char* device;
    } entries[] = {{202, 0, "X0003"}, {203, 0, ""}, {204, 7, ""}, {205, 12, "D0005"}, {223, 0, "X0018"}};
    for (const auto& e : entries) {
        const MelsecAddress& entry = m.driver.addressMap[e.n - IBMelSecNet::kFirstIo];
        EXPECT_EQ(entry.station, e.station) << e.n;
        EXPECT_STREQ(entry.device, e.device) << e.n;
    }
}

// A pty keeps the speed, the stop bits and the parity sense but always reports 8 data bits and no
// parity, so those two are checked on the settings text.
TEST(MelsecDriver, LineRunsSevenBitsEvenParityAtItsBaudRate) {
    // 38400 is there for the fallback: the line then runs at 9600.
    const struct {
        int baudRate;
        speed_t speed;
    } cases[] = {{9600, B9600}, {38400, B9600}, {19200, B19200}};
    for (const auto& c : cases) {
        MelsecLine m(c.baudRate);
        ASSERT_FALSE(m.driver.commError) << c.baudRate;
        termios line = m.line.lineSettings();
        EXPECT_EQ(cfgetospeed(&line), c.speed) << c.baudRate;
        EXPECT_EQ(cfgetispeed(&line), c.speed) << c.baudRate;
        // Neither bit set means one stop bit and, where parity is on, even parity.
        EXPECT_EQ(line.c_cflag & (PARODD | CSTOPB), 0u) << c.baudRate;

        termios text{};
        ASSERT_TRUE(platform::lineSettingsFromText(melsecLineSettings(c.baudRate), text)) << c.baudRate;
        EXPECT_EQ(cfgetospeed(&text), c.speed) << c.baudRate;
        EXPECT_EQ(text.c_cflag & CSIZE, tcflag_t(CS7)) << c.baudRate;
        // Three bits are masked but only PARENB may remain: parity on, not odd, one stop bit.
        EXPECT_EQ(text.c_cflag & (PARENB | PARODD | CSTOPB), tcflag_t(PARENB)) << c.baudRate;
    }
}

// A silent PLC costs three sendings of 500 ms each; no wait on the silent line is left without its
// time-out (a slow PLC's resending shows the 500 ms by order in the reply-check tests).
TEST(MelsecDriver, SilentPlcFailsInBoundedTime) {
    MelsecLine m;
    const testsupport::Stopwatch watch;
    EXPECT_EQ(exchange(
                  m, [](IBMelSecNet& d) { return int(d.checkHardware()); },
                  {{kPcTypeOfStation0, ""}, {kPcTypeOfStation0, ""}, {kPcTypeOfStation0, ""}}, "check"),
              0);
    EXPECT_LT(watch.seconds(), testsupport::kWatchdogSeconds);
    EXPECT_FALSE(m.driver.commError) << "a hardware check only answers";

    // Unlike the hardware check above, a failed read counts as a communication error.
    const std::string readWord = enq("01FFWR2D010001", "2E");
    EXPECT_EQ(exchange(
                  m, [](IBMelSecNet& d) { return d.readAnalogInput(201); },
                  {{readWord, ""}, {readWord, ""}, {readWord, ""}}, "word read"),
              0);
    // The failed read answers 0, which a register could also hold, so only commError tells the two
    // apart.
    EXPECT_TRUE(m.driver.commError);
}

// A PLC on a line of its own that takes 2 s to reply to the frame sent to it.
struct SlowPlc {
    // Runs after all members are built, so the PLC is already waiting for the frame and its 2 s
    // start about now.
    SlowPlc() { port->write(kPcTypeOfStation0.data(), kPcTypeOfStation0.size()); }
    // True as soon as one byte of the reply is in, and that byte is consumed. A time-out of 0
    // looks without waiting.
    bool repliedWithin(int timeoutMs) {
        char byte;
        return port->read(&byte, 1, timeoutMs) > 0;
    }

    // The order matters: plc keeps a reference to line and port opens its slave name, so line
    // comes first and is destroyed last.
    PtyPair line;
    ScriptedPlc plc{line, {{kPcTypeOfStation0, kPcTypeReply, 2000}}};
    MelsecPort port = melsecOpenPort(line.slaveName().c_str(), 9600);
};

// So many requests are all answered before a PLC that takes 2 s has replied only when none of them
// waits for a byte (500 ms).
TEST(MelsecDriver, PortThatCannotBeOpenedFailsAtOnce) {
    testsupport::TempDir dir;
    IBMelSecNet driver(dir.file("missing").c_str(), 9600);
    EXPECT_TRUE(driver.commError);
    SlowPlc slow;
    // 30 rounds of five calls make 150 calls. A single request that waited out its three sendings
    // would take 1.5 s, so two of them would already outlast the slow PLC.
    for (int round = 0; round < 30; ++round) {
        EXPECT_FALSE(driver.checkHardware());
        EXPECT_FALSE(driver.isReady());
        EXPECT_FALSE(driver.readInput(205, nullptr));
        EXPECT_EQ(driver.readAnalogInput(201), 0);
        driver.writeOutput(203, true);
    }
    EXPECT_FALSE(slow.repliedWithin(0));
    // Shows that the slow PLC does reply, so the check before it failed to find a byte because of
    // time and not because of a dead line.
    EXPECT_TRUE(slow.repliedWithin(testsupport::kWatchdogMs));
    EXPECT_STREQ(driver.getErrorText(), "MelSecNet communication error");
    driver.reset();
    EXPECT_TRUE(driver.commError) << "the port still cannot be opened";
}

// Two threads share the line; the PLC sees each frame whole and nothing else while it answers.
TEST(MelsecDriver, ThreadsNeverInterleaveOnTheLine) {
    const std::string read205 = enq("05FFBR2X000101", "31");
    const std::string read206 = enq("05FFBR2X000201", "32");  // the same station: one reply fits both
    const struct {
        const char* what;
        std::function<void(IBMelSecNet&)> first, second;
        std::vector<std::string> frames;  // what each frame may be
        std::string reply;
    } cases[] = {
        {"inputs",
         [](IBMelSecNet& d) { d.readInput(205, nullptr); },
         [](IBMelSecNet& d) { d.readInput(206, nullptr); },
         {read205, read206},
         stx("05FF1", "25")},
        {"readiness beside the hardware check",
         [](IBMelSecNet& d) { d.isReady(); },
         [](IBMelSecNet& d) { d.checkHardware(); },
         {kPcTypeOfStation0},
         kPcTypeReply},
    };
    constexpr int kCallsPerThread = 8;
    for (const auto& c : cases) {
        MelsecLine m;
        m.driver.loadAddressMap(melsecMapTexts({{205, "5:X0001"}, {206, "5:X0002"}}).data());
        // There are 16 steps, one per call. The PLC uses the expected frame only for its length,
        // so frames[0] can stand for both requests as long as they are equally long; which one
        // came is checked below.
        ScriptedPlc plc(m.line, std::vector<PlcStep>(2 * kCallsPerThread, {c.frames[0], c.reply}));
        auto repeat = [&](const std::function<void(IBMelSecNet&)>& call) {
            // The call is copied into the thread, while m is shared by reference and must outlive
            // it; both threads are joined before the case ends.
            return std::thread([&m, call] {
                for (int i = 0; i < kCallsPerThread; ++i) {
                    call(m.driver);
                }
            });
        };
        std::thread first = repeat(c.first);
        std::thread second = repeat(c.second);
        first.join();
        second.join();
        EXPECT_FALSE(plc.sawInterleaving()) << c.what;
        ASSERT_EQ(plc.received().size(), size_t(2 * kCallsPerThread)) << c.what;
        // Mixed output would still be cut into pieces of the right length, but such a piece would
        // match none of the allowed frames.
        for (const std::string& frame : plc.received()) {
            EXPECT_NE(std::find(c.frames.begin(), c.frames.end(), frame), c.frames.end())
                << c.what << ": " << frame;
        }
        EXPECT_FALSE(m.driver.commError) << c.what;
    }
}

}  // namespace
