// The Modbus master's frames on a pty and on loopback TCP, scripted peers for what a real server
// never sends, and libmodbus's server as the real peer. Every test that uses TCP has a loopback
// address of its own (127.0.20.x), so the tests may run in parallel.
#include "drivers/modbus_transport.h"
#include "tests/drivers/modbus_peers.h"
#include "tests/support/pty_pair.h"
#include "tests/support/watchdog.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using modbustest::bytes;
using modbustest::DevicePiece;
using modbustest::DeviceRequest;
using modbustest::hex;
using modbustest::withCrc;

// unique_ptr calls its deleter only for a non-null pointer, so a link that failed to open never
// reaches modbusClose.
struct LinkCloser {
    void operator()(ModbusLink* link) const { modbusClose(link); }
};
using LinkPtr = std::unique_ptr<ModbusLink, LinkCloser>;

// The same call serves both line kinds: a tty path gives an RTU link, a dotted address a TCP one.
// On failure the pointer is empty, so tests check it before they use link.get().
LinkPtr open(const std::string& name, int baudRate = 9600) {
    return LinkPtr(modbusOpen(name.c_str(), baudRate));
}

// One request on the RTU line: what goes out, what the device answers, and what the caller gets.
struct FrameCase {
    const char* what;
    // Gets the link and the start of a values buffer; the write requests ignore the buffer.
    std::function<int(ModbusLink*, unsigned*)> request;
    // nullptr where the case doesn't check the outgoing frame.
    const char* sent;    // the whole frame, CRC included
    const char* answer;  // without its CRC, appended here unless badCrc
    bool badCrc;         // the answer goes out as written, its CRC wrong
    // Above 0 it is the length of the whole reply with its CRC, or 1 for a broadcast; a negative
    // number is the exception code negated; 0 means bytes came but made no valid frame.
    int result;
    std::vector<unsigned> values;
};

// Bits fill each data byte from the lowest up. Ten inputs answered with 05 02 show it: 05 is
// 00000101, so the first and third are on, and 02 in the second byte is the tenth. The lengths
// follow from the layout: unit, function, byte count, data and two CRC bytes, so one register
// gives 3 + 2 + 2 = 7.
TEST(ModbusTransport, RtuFrames) {
    const FrameCase cases[] = {
        {"register 1 of slave 1: address 1 is 0 on the wire, CRC 84 0A",
         [](ModbusLink* l, unsigned* v) { return modbusReadRegisters(l, 3, 1, 1, 1, v, 8); },
         "01 03 00 00 00 01 84 0A",
         "01 03 02 12 34",
         false,
         7,
         {0x1234}},
        {"one discrete input: a reply of 6 bytes",
         [](ModbusLink* l, unsigned* v) { return modbusReadBits(l, 2, 1, 1, 1, v, 8); },
         "01 02 00 00 00 01 B9 CA",
         "01 02 01 01",
         false,
         6,
         {1}},
        {"nine discrete inputs: a reply of 7 bytes",
         [](ModbusLink* l, unsigned* v) { return modbusReadBits(l, 2, 1, 1, 9, v, 9); },
         nullptr,
         "01 02 02 FF 01",
         false,
         7,
         {1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"ten discrete inputs from 05 02",
         [](ModbusLink* l, unsigned* v) { return modbusReadBits(l, 2, 1, 1, 10, v, 10); },
         nullptr,
         "01 02 02 05 02",
         false,
         7,
         {1, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
        {"register 40 = 1234",
         [](ModbusLink* l, unsigned*) { return modbusWriteSingle(l, 6, 1, 40, 1234); },
         "01 06 00 27 04 D2 BB 5C",
         "01 06 00 27 04 D2",
         false,
         8,
         {}},
        {"coils 20 to 29",
         [](ModbusLink* l, unsigned*) {
             // Packed lowest bit first, the first eight give 11001101, which is CD, and the last
             // two give 01. Coil 20 goes out as 19, which is 00 13, followed by the count 00 0A
             // and the byte count 02.
             const int coils[] = {1, 0, 1, 1, 0, 0, 1, 1, 1, 0};
             return modbusWriteCoils(l, 1, 20, 10, coils);
         },
         "01 0F 00 13 00 0A 02 CD 01 72 CB",
         "01 0F 00 13 00 0A",
         false,
         8,
         {}},
        {"exception 2 to a register read",
         [](ModbusLink* l, unsigned* v) { return modbusReadRegisters(l, 3, 1, 1, 1, v, 8); },
         nullptr,
         "01 83 02",
         false,
         -2,
         {}},
        {"a wrong CRC",
         [](ModbusLink* l, unsigned* v) { return modbusReadRegisters(l, 3, 1, 1, 1, v, 8); },
         nullptr,
         "01 03 02 12 34 00 00",
         true,
         0,
         {}},
        {"a reply cut short",
         [](ModbusLink* l, unsigned* v) { return modbusReadRegisters(l, 3, 1, 1, 1, v, 8); },
         nullptr,
         "01 03",
         true,
         0,
         {}},
        {"no reply",
         [](ModbusLink* l, unsigned* v) { return modbusReadRegisters(l, 3, 1, 1, 1, v, 8); },
         nullptr,
         "",
         true,
         kModbusNoReply,
         {}},
        {"broadcast write: no reply waited for",
         [](ModbusLink* l, unsigned*) { return modbusWriteSingle(l, 6, 0, 40, 1234); },
         "00 06 00 27 04 D2 BA 8D",
         "",
         true,
         1,
         {}},
    };
    // A pty, link and device for each case, so that noise or a broken reply left on one line can't
    // reach the next case.
    for (const FrameCase& c : cases) {
        testsupport::PtyPair pty;
        LinkPtr link = open(pty.slaveName());
        ASSERT_TRUE(link) << c.what;
        // A badCrc answer is sent exactly as written, which also serves the cut-short reply and
        // the empty ones: an empty piece puts nothing on the line.
        std::vector<uint8_t> answer = c.badCrc ? bytes(c.answer) : withCrc(bytes(c.answer));
        // A register reply of 7 bytes thus arrives as 8, and the result must still be 7.
        // Exceptions, broken replies and the broadcast go without the extra byte.
        if (c.result > 0 && !c.badCrc) {
            answer.push_back(0xAA);  // noise behind a whole reply, which must not be waited for
        }
        // Declared after the pty and the link, so it is destroyed first, while the descriptor it
        // serves is still open.
        modbustest::ScriptedDevice device(pty.master(), false);
        device.queue([answer](const DeviceRequest&) { return std::vector<DevicePiece>{{answer}}; });
        // The spare element gives data() a real element to point at even when the case expects no
        // values. The 7 is in none of the expected lists, so a value that was never written shows
        // up in the comparison.
        std::vector<unsigned> values(c.values.size() + 1, 7);
        const testsupport::Stopwatch watch;
        EXPECT_EQ(c.request(link.get(), values.data()), c.result) << c.what;
        EXPECT_LT(watch.seconds(), testsupport::kWatchdogSeconds) << c.what;
        // Drops the spare element before comparing. After a failure the contents are not compared
        // here.
        if (c.result > 0) {
            values.pop_back();
            EXPECT_EQ(values, c.values) << c.what;
        }
        // The device reads on its own thread, and a broadcast returns without waiting for an
        // answer, so requests(1) waits until the frame has been read. The ASSERT keeps sent[0]
        // from being used when none came.
        if (c.sent) {
            std::vector<DeviceRequest> sent = device.requests(1);
            ASSERT_EQ(sent.size(), 1u) << c.what;
            EXPECT_EQ(hex(sent[0].bytes), c.sent) << c.what;
        }
    }
}

TEST(ModbusTransport, CrcOfTheStandardExample) {
    const std::vector<uint8_t> frame = bytes("01 03 00 00 00 01");
    // The CRC travels low byte first: the value 0x0A84 ends the frame as 84 0A.
    EXPECT_EQ(modbusCrc16(frame.data(), frame.size()), 0x0A84);
    EXPECT_EQ(hex(withCrc(frame)), "01 03 00 00 00 01 84 0A");
    // The header holds the 1-based address less one in 16 bits, so 0 becomes FF FF.
    EXPECT_EQ(hex(modbusBuildHeader(1, 6, 0, 1)), "01 06 FF FF 00 01") << "address 0 wraps to 65535";
}

// Opening a link sets both the tty's speed and the global character timeout. The 4800 row shows
// what a speed without an entry of its own gets: the 9600 line speed and its 50000 microseconds.
TEST(ModbusTransport, SerialLineSpeedAndCharacterTime) {
    const struct {
        int baudRate;
        speed_t speed;
        int charTimeoutUs;
    } cases[] = {{4800, B9600, 50000},   {9600, B9600, 50000},   {19200, B19200, 25000},
                 {38400, B38400, 15000}, {57600, B57600, 15000}, {115200, B115200, 4167}};
    for (const auto& c : cases) {
        testsupport::PtyPair pty;
        LinkPtr link = open(pty.slaveName(), c.baudRate);
        ASSERT_TRUE(link) << c.baudRate;
        EXPECT_EQ(link->kind, kModbusRtu);
        // Read from the pty after the open, so these are the settings the line really has rather
        // than what the link recorded.
        termios line = pty.lineSettings();
        EXPECT_EQ(cfgetospeed(&line), c.speed) << c.baudRate;
        // Of the size, parity and stop bits only CS8 may be set: 8 data bits, no parity, one stop
        // bit.
        EXPECT_EQ(line.c_cflag & (CSIZE | PARENB | CSTOPB), tcflag_t(CS8)) << c.baudRate;
        EXPECT_EQ(g_modbus_char_timeout, c.charTimeoutUs) << c.baudRate;
    }
    // The timeout is a global that the last row leaves at 4167; without this, later tests in the
    // same process would start from it.
    g_modbus_char_timeout = 50000;
    EXPECT_FALSE(open("/nonexistent/tty"));
}

// Four parts of at most 255 make a dotted address: 256 in the last place or only three parts fail,
// as do device names.
TEST(ModbusTransport, DottedAddresses) {
    const struct {
        const char* text;
        bool dotted;
    } cases[] = {{"127.0.0.1", true}, {"192.168.1.255", true}, {"192.168.1.256", false},
                 {"COM1:", false},    {"/dev/pts/3", false},   {"10.0.1", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(isDottedAddress(c.text), c.dotted) << c.text;
    }
}

// A TCP link to a scripted device: the listener, the link and the device on the accepted connection.
struct ScriptedTcp {
    // The listener has to exist before the link connects. The kernel completes the connection from
    // the backlog, so open() can return before acceptOne() is called, and one thread is enough. If
    // the link fails, acceptOne() gives up after its timeout; tests therefore assert the link
    // first.
    explicit ScriptedTcp(const std::string& address) : listener(modbustest::listenOn(address)) {
        link = open(address);
        device = std::make_unique<modbustest::ScriptedDevice>(modbustest::acceptOne(listener), true);
    }
    // The explicit resets close the link first, then the device with its accepted connection, and
    // the listener last. Left to the members' own destructors, both would outlive the listener,
    // which is a plain descriptor and needs the close here.
    ~ScriptedTcp() {
        link.reset();
        device.reset();
        close(listener);
    }
    // The reply to the next request: MBAP header with its transaction (plus transactionShift) and
    // the announced length, then the body.
    void answerNext(const std::string& body, int announced = -1, int transactionShift = 0) {
        std::vector<uint8_t> data = bytes(body);
        // The reply is built later, on the device's thread, because it needs the transaction of
        // the request it answers. Everything is captured by value, as the arguments are gone by
        // then.
        device->queue([data, announced, transactionShift](const DeviceRequest& request) {
            std::vector<uint8_t> frame = request.framed(data, transactionShift);
            // Bytes 4 and 5 of the MBAP header are the length, high byte first: 1025 goes out as
            // 04 01. With -1 the length that framed() wrote stays.
            if (announced >= 0) {
                frame[4] = uint8_t(announced >> 8);
                frame[5] = uint8_t(announced);
            }
            return std::vector<DevicePiece>{{frame}};
        });
    }
    int readRegister(unsigned* value) { return modbusReadRegisters(link.get(), 3, 1, 40, 1, value, 1); }

    int listener;
    LinkPtr link;
    std::unique_ptr<modbustest::ScriptedDevice> device;
};

TEST(ModbusTransport, TcpFrameCarriesTheMbapHeader) {
    // Has to start before the link opens, since the connect messages checked below are logged
    // during the open.
    modbustest::LogCapture log;
    ScriptedTcp tcp("127.0.20.1");
    ASSERT_TRUE(tcp.link);
    EXPECT_EQ(tcp.link->kind, kModbusTcp);
    // Either return is fine for a non-blocking connect: 0 when it finished at once, -1 while it is
    // still in progress.
    EXPECT_THAT(log.text(), testing::MatchesRegex("Modbus TCP\nconnect ret = (0|-1)\nconnected.\n"));
    // The request carries the counter's value from before it advances, so FF FF goes out and 0 is
    // left behind.
    g_modbus_transaction = 0xFFFF;
    tcp.answerNext("01 06 00 27 04 D2");
    // Over TCP the result counts from the unit address without the MBAP header, so 6 here where
    // the same write gives 8 on RTU.
    EXPECT_EQ(modbusWriteSingle(tcp.link.get(), 6, 1, 40, 1234), 6);
    EXPECT_EQ(hex(tcp.device->requests(1).at(0).bytes), "FF FF 00 00 00 06 01 06 00 27 04 D2");
    EXPECT_EQ(g_modbus_transaction, 0) << "the transaction counter wraps";

    // The MBAP length matches the body, so only the inner byte count is wrong: it announces 4
    // bytes and 2 follow. Neither value may be written, not even the one that did arrive.
    tcp.answerNext("01 03 04 12 34");
    unsigned values[2] = {7, 7};
    EXPECT_EQ(modbusReadRegisters(tcp.link.get(), 3, 1, 40, 2, values, 2), kModbusNoReply)
        << "a reply that holds fewer registers than its byte count announces answers nothing";
    EXPECT_THAT(values, testing::ElementsAre(7, 7));
}

// What a real server never sends, and a peer that goes away: each ends in bounded time with -11,
// and the next exchange is not confused by what came before.
TEST(ModbusTransport, TcpRepliesThatAreRefused) {
    const struct {
        const char* what;
        const char* body;
        int announced;
        int transactionShift;
        int result;
    } cases[] = {
        {"length 0", "", 0, 0, kModbusNoReply},
        {"length 0xFFFF, beyond the buffer", "01 03 02 12 34 56 78", 0xFFFF, 0, kModbusNoReply},
        {"length 1025", "01 03 02 12 34", 1025, 0, kModbusNoReply},
        {"another transaction", "01 03 02 12 34", -1, 1, kModbusNoReply},
        {"a frame shorter than announced", "01 03", 5, 0, kModbusNoReply},
        {"an exception reply", "01 83 02", -1, 0, -2},
        {"nothing at all", nullptr, 0, 0, kModbusNoReply},
    };
    // One connection for all cases, so whatever a refused reply leaves behind would meet the next
    // read.
    ScriptedTcp tcp("127.0.20.2");
    ASSERT_TRUE(tcp.link);
    for (const auto& c : cases) {
        // With no body nothing is queued, and a device whose script is used up stays silent.
        if (c.body) {
            tcp.answerNext(c.body, c.announced, c.transactionShift);
        }
        unsigned value = 7;
        const testsupport::Stopwatch watch;
        EXPECT_EQ(tcp.readRegister(&value), c.result) << c.what;
        EXPECT_LT(watch.seconds(), testsupport::kWatchdogSeconds) << c.what;
        EXPECT_EQ(value, 7u) << c.what;

        // A sound reply right after each case. After the frame of 2 bytes that announced 5, for
        // instance, a link still waiting for the other 3 would take them from this reply's header.
        // The 5 is unit, function, byte count and two data bytes.
        tcp.answerNext("01 03 02 12 34");
        EXPECT_EQ(tcp.readRegister(&value), 5) << "after " << c.what;
        EXPECT_EQ(value, 0x1234u) << "after " << c.what;
    }
}

TEST(ModbusTransport, TcpPeerThatClosedGivesNoReply) {
    ScriptedTcp tcp("127.0.20.3");
    ASSERT_TRUE(tcp.link);
    // The far end is closed before the request is sent. The caller must get the same result as
    // from a silent device, within the watchdog's time.
    tcp.device->hangUp();
    unsigned value = 0;
    const testsupport::Stopwatch watch;
    EXPECT_EQ(tcp.readRegister(&value), kModbusNoReply);
    EXPECT_LT(watch.seconds(), testsupport::kWatchdogSeconds);
}

TEST(ModbusTransport, TcpConnectThatFails) {
    // A listener whose backlog is full leaves the connect in progress; a port without a listener
    // refuses it.
    int stalled = modbustest::listenOn("127.0.20.4", 0);
    std::vector<int> fillers;
    // Nothing accepts from this listener, so a few connections are enough to fill its queue. The
    // sockets are non-blocking because the later connects stay pending and would hang the test;
    // their results are ignored for that reason.
    for (int i = 0; i < 4; ++i) {
        fillers.push_back(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_port = htons(kModbusTcpPort);
        inet_pton(AF_INET, "127.0.20.4", &peer.sin_addr);
        connect(fillers.back(), reinterpret_cast<sockaddr*>(&peer), sizeof peer);
    }
    const struct {
        const char* address;
        const char* failure;
    } cases[] = {{"127.0.20.4", "select @ connect: Connection timed out\n"},
                 {"127.0.20.5", "connect: Connection refused\n"}};
    for (const auto& c : cases) {
        modbustest::LogCapture log;
        // The failure goes to stderr, not to the log, so the capture must begin before the open.
        // GetCapturedStderr() below ends it, which has to happen before the next round starts
        // another.
        testing::internal::CaptureStderr();
        const testsupport::Stopwatch watch;
        EXPECT_FALSE(open(c.address)) << c.address;
        EXPECT_LT(watch.seconds(), testsupport::kWatchdogSeconds) << c.address;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.failure);
        EXPECT_THAT(log.text(), testing::Not(testing::HasSubstr("connected."))) << c.address;
    }
    // Kept open until both cases have run, so that the queue stays full while the first one waits
    // for its timeout.
    for (int filler : fillers) {
        close(filler);
    }
    close(stalled);
}

// The same requests over both line kinds against libmodbus's server; the server's mapping shows
// what arrived.
TEST(ModbusTransportPeer, RequestsAgainstTheServer) {
    testsupport::PtyPair pty;
    modbustest::ModbusServer rtuServer(pty.master(), 1);
    modbustest::ModbusServer tcpServer("127.0.20.10");
    const struct {
        const char* kind;
        std::string name;
        modbustest::ModbusServer& server;
    } lines[] = {{"RTU", pty.slaveName(), rtuServer}, {"TCP", "127.0.20.10", tcpServer}};
    for (const auto& line : lines) {
        LinkPtr link = open(line.name);
        ASSERT_TRUE(link) << line.kind;
        // Lengths differ between the lines, 8 on RTU and 6 on TCP for this write, so success is
        // only checked as above 0.
        EXPECT_GT(modbusWriteSingle(link.get(), 6, 1, 40, 1234), 0) << line.kind;
        EXPECT_EQ(line.server.holdingRegister(40), 1234) << line.kind;

        const int registers[] = {0x1111, 0x2222, 0x3333};
        EXPECT_GT(modbusWriteRegisters(link.get(), 1, 100, 3, registers), 0) << line.kind;
        unsigned values[4] = {};
        // Starts one register below the block just written: an address off by one in either
        // direction would move the leading 0.
        EXPECT_GT(modbusReadRegisters(link.get(), 3, 1, 99, 4, values, 4), 0) << line.kind;
        EXPECT_THAT(values, testing::ElementsAre(0, 0x1111, 0x2222, 0x3333)) << line.kind;

        const int coils[] = {1, 0, 1};
        EXPECT_GT(modbusWriteCoils(link.get(), 1, 7, 3, coils), 0) << line.kind;
        EXPECT_GT(modbusWriteSingle(link.get(), 5, 1, 10, 0xFF00), 0) << line.kind;
        // Coils 7 to 9 were written as 1, 0, 1 and coil 10 by the single write, so only 8 is off.
        for (int address = 7; address <= 10; ++address) {
            EXPECT_EQ(line.server.coil(address), address != 8) << line.kind << " coil " << address;
        }
        line.server.setDiscreteInput(3, true);
        // Three inputs from 2 on, with only 3 set, give 0, 1, 0. The fourth element must keep the
        // 0x3333 of the register read, which shows that no more than the count is written.
        EXPECT_GT(modbusReadBits(link.get(), 2, 1, 2, 3, values, 4), 0) << line.kind;
        EXPECT_THAT(values, testing::ElementsAre(0, 1, 0, 0x3333)) << line.kind;

        // The server has 500 points of each kind, so register 600 brings exception 2, illegal data
        // address; the coil value below brings exception 3, illegal data value.
        EXPECT_EQ(modbusReadRegisters(link.get(), 3, 1, 600, 1, values, 1), -2) << line.kind;
        EXPECT_EQ(modbusWriteSingle(link.get(), 5, 1, 10, 1), -3) << line.kind << ": a coil takes FF00 or 0";
    }
}

TEST(ModbusTransportPeer, BroadcastWriteReachesTheServerWithoutAReply) {
    testsupport::PtyPair pty;
    modbustest::ModbusServer server(pty.master(), 1);
    LinkPtr link = open(pty.slaveName());
    ASSERT_TRUE(link);
    EXPECT_EQ(modbusWriteSingle(link.get(), 6, 0, 40, 1234), 1);
    // The broadcast returns before the server need have handled it, so the mapping is not looked
    // at directly. This read follows it on the same line, and its answer shows that the write
    // arrived and that no stray reply got in between.
    unsigned value = 0;
    EXPECT_GT(modbusReadRegisters(link.get(), 3, 1, 40, 1, &value, 1), 0);
    EXPECT_EQ(value, 1234u);
}

}  // namespace
