// The Modbus driver against devices that misbehave as real lines do: replies too short, duplicated,
// late, of another transaction or unit, with bytes behind them, a wrong CRC, split, or missing. No
// wrong value is ever taken as good, a failed read sets the error, and the next exchange reads right.
// Every TCP test has a loopback address of its own (127.0.22.x).
#include "drivers/modbus_driver.h"
#include "tests/drivers/modbus_peers.h"
#include "tests/support/pty_pair.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

namespace {

using modbustest::DevicePiece;
using modbustest::DeviceReply;
using modbustest::DeviceRequest;
using modbustest::mapTexts;
using testing::ElementsAre;

// Registers 10 and 11 of slave 1 behind inputs 100 and 101, each on at the value it holds.
const std::map<int, unsigned> kPoints = {{10, 1234}, {11, 5678}};

std::vector<uint8_t> soundFrame(const DeviceRequest& request, int transactionShift = 0) {
    return request.framed(modbustest::soundPdu(request, kPoints), transactionShift);
}

std::vector<uint8_t> operator+(std::vector<uint8_t> first, const std::vector<uint8_t>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// A driver whose link ends at a scripted device: a pty for RTU, a loopback connection for TCP.
struct DriverOnDevice {
    explicit DriverOnDevice(const char* tcpAddress)
        : listener(tcpAddress ? modbustest::listenOn(tcpAddress) : -1),
          driver(tcpAddress ? tcpAddress : pty.slaveName().c_str(), 9600, 100),
          device(tcpAddress ? modbustest::acceptOne(listener) : pty.master(), tcpAddress != nullptr) {
        driver.loadAddressMaps(mapTexts({{0, "1:R10:1234"}, {1, "1:R11:5678"}}).c_str(),
                               mapTexts({}).c_str());
    }
    ~DriverOnDevice() {
        if (listener >= 0) {
            close(listener);
        }
    }
    testsupport::PtyPair pty;
    int listener;
    IBModBUSInterface driver;
    modbustest::ScriptedDevice device;
};

const DeviceReply kSound = [](const DeviceRequest& r) { return std::vector<DevicePiece>{{soundFrame(r)}}; };
const DeviceReply kSilent = [](const DeviceRequest&) { return std::vector<DevicePiece>{}; };

DeviceReply pdu(const std::string& hex) {
    return [hex](const DeviceRequest& r) {
        return std::vector<DevicePiece>{{r.framed(modbustest::bytes(hex))}};
    };
}

const DeviceReply kWrongCrc = [](const DeviceRequest& r) {
    std::vector<uint8_t> frame = soundFrame(r);
    frame.back() ^= 0xFF;
    return std::vector<DevicePiece>{{frame}};
};

struct HostileCase {
    const char* what;
    std::vector<DeviceReply> script;  // the device's replies to the first requests; sound ones follow
    bool readsRight;                  // the read gets the register's value all the same
    bool rtu = true;                  // the lines the case applies to
    bool tcp = true;
};

const HostileCase kHostileCases[] = {
    {"byte count 0", std::vector<DeviceReply>(6, pdu("01 03 00")), false},
    {"the byte count of two registers", std::vector<DeviceReply>(6, pdu("01 03 04 04 D2")), false},
    {"a reply to a read of two registers", std::vector<DeviceReply>(6, pdu("01 03 04 04 D2 16 2E")), false},
    {"an exception", std::vector<DeviceReply>(6, pdu("01 83 02")), false},
    {"another unit's reply", std::vector<DeviceReply>(6, pdu("02 03 02 00 2A")), false, false, true},
    {"a wrong CRC", std::vector<DeviceReply>(6, kWrongCrc), false, true, false},
    {"a wrong CRC once", {kWrongCrc}, true, true, false},
    {"duplicated",
     {[](const DeviceRequest& r) { return std::vector<DevicePiece>{{soundFrame(r) + soundFrame(r)}}; }},
     true},
    {"no reply, then the late one before the next",
     {kSilent,
      [](const DeviceRequest& r) { return std::vector<DevicePiece>{{soundFrame(r, -1) + soundFrame(r)}}; }},
     true},
    {"another transaction first",
     {[](const DeviceRequest& r) {
         return std::vector<DevicePiece>{{soundFrame(r, 0x100) + soundFrame(r)}};
     }},
     true,
     false,
     true},
    {"another unit first",
     {[](const DeviceRequest& r) {
         return std::vector<DevicePiece>{{r.framed(modbustest::bytes("02 03 02 00 2A")) + soundFrame(r)}};
     }},
     true},
    {"bytes behind the reply",
     {[](const DeviceRequest& r) {
         return std::vector<DevicePiece>{{soundFrame(r) + modbustest::bytes("01 03 02")}};
     }},
     true},
    {"split in two",
     {[](const DeviceRequest& r) {
         std::vector<uint8_t> frame = soundFrame(r);
         std::vector<uint8_t> head(frame.begin(), frame.begin() + 3);
         return std::vector<DevicePiece>{{head}, {{frame.begin() + 3, frame.end()}, 2}};
     }},
     true},
};

// Each case on a fresh link: the read of input 100 either gets 1234 or fails with the error set,
// never anything else; after clearError input 101 reads 5678 and input 100 is on.
void expectNoWrongValue(const char* tcpAddress) {
    for (const HostileCase& c : kHostileCases) {
        if (!(tcpAddress ? c.tcp : c.rtu)) {
            continue;
        }
        const std::string what = std::string(tcpAddress ? "TCP: " : "RTU: ") + c.what;
        modbustest::LogCapture log;
        DriverOnDevice bus(tcpAddress);
        ASSERT_TRUE(bus.driver.isReady()) << what;
        for (const DeviceReply& reply : c.script) {
            bus.device.queue(reply);
        }
        bus.device.queue(kSound, 8);
        log.forget();

        const int value = bus.driver.readAnalogInput(100);
        if (c.readsRight) {
            EXPECT_EQ(value, 1234) << what;
            EXPECT_FALSE(bus.driver.pollError(false)) << what;
            EXPECT_TRUE(bus.driver.lastExchangeOk) << what;
        } else {
            EXPECT_EQ(value, 0) << what;
            EXPECT_TRUE(bus.driver.pollError(false)) << what;
            EXPECT_FALSE(bus.driver.lastExchangeOk) << what;
            EXPECT_FALSE(bus.driver.readInput(100, nullptr)) << what << ": the error holds every input off";
            EXPECT_EQ(log.text(), "Error reading modbus input 100\n") << what;
        }

        bus.driver.clearError();
        EXPECT_EQ(bus.driver.readAnalogInput(101), 5678) << what << ": the next exchange";
        EXPECT_TRUE(bus.driver.readInput(100, nullptr)) << what;
        EXPECT_FALSE(bus.driver.pollError(false)) << what;
    }
}

TEST(ModbusReplyChecks, RtuRepliesThatDoNotAnswerAreNeverTaken) {
    expectNoWrongValue(nullptr);
}

TEST(ModbusReplyChecks, TcpRepliesThatDoNotAnswerAreNeverTaken) {
    expectNoWrongValue("127.0.22.1");
}

// The direct reads answer a failure, never a value, when no reply answered them; the multiple ones
// leave the caller's values alone.
TEST(ModbusReplyChecks, DirectReadsOfShortRepliesFail) {
    const struct {
        const char* what;
        std::function<int(IBModBUSInterface&, unsigned*)> read;
        const char* reply;
    } cases[] = {
        {"readDirectRegister", [](IBModBUSInterface& d, unsigned*) { return d.readDirectRegister(1, 10); },
         "01 03 00"},
        {"readDirectInput", [](IBModBUSInterface& d, unsigned*) { return d.readDirectInput(1, 10); },
         "01 02 00"},
        {"readDirectMultipleRegisters",
         [](IBModBUSInterface& d, unsigned* v) { return d.readDirectMultipleRegisters(1, 10, 2, v); },
         "01 03 02 04 D2"},
        {"readDirectMultipleInputs",
         [](IBModBUSInterface& d, unsigned* v) { return d.readDirectMultipleInputs(1, 10, 9, v); },
         "01 02 01 FF"},
    };
    for (const auto& c : cases) {
        modbustest::LogCapture log;
        DriverOnDevice bus(nullptr);
        bus.device.queue(pdu(c.reply), 6);
        unsigned values[9] = {7, 7, 7, 7, 7, 7, 7, 7, 7};
        EXPECT_LT(c.read(bus.driver, values), 0) << c.what;
        EXPECT_THAT(values, testing::Each(7u)) << c.what;
        EXPECT_EQ(bus.device.requests().size(), 6u) << c.what;
        EXPECT_EQ(log.text(), "Modbus Error: " + std::string(c.what) + " 1/10 failed\n");
    }
}

// The same driver against libmodbus's server on both lines reads and writes every kind of point.
TEST(ModbusReplyChecksPeer, EveryValueAgainstTheServer) {
    testsupport::PtyPair pty;
    modbustest::ModbusServer rtuServer(pty.master(), 1);
    modbustest::ModbusServer tcpServer("127.0.22.10");
    const struct {
        const char* kind;
        std::string name;
        modbustest::ModbusServer& server;
    } lines[] = {{"RTU", pty.slaveName(), rtuServer}, {"TCP", "127.0.22.10", tcpServer}};
    for (const auto& line : lines) {
        IBModBUSInterface driver(line.name.c_str(), 9600, 100);
        driver.loadAddressMaps(mapTexts({{0, "1: 3"}, {1, "1:R10:1234"}}).c_str(),
                               mapTexts({{0, "1:5:65280:0"}, {1, "1:R20:0:0"}}).c_str());
        ASSERT_TRUE(driver.isReady()) << line.kind;
        line.server.setDiscreteInput(3, true);
        line.server.setHoldingRegister(10, 1234);
        EXPECT_TRUE(driver.readInput(100, nullptr)) << line.kind;
        EXPECT_TRUE(driver.readInput(101, nullptr)) << line.kind;
        EXPECT_EQ(driver.readAnalogInput(101), 1234) << line.kind;

        driver.writeOutput(108, true);
        driver.writeAnalogOutput(109, 4321);
        EXPECT_TRUE(line.server.coil(5)) << line.kind;
        EXPECT_EQ(line.server.holdingRegister(20), 4321) << line.kind;

        const int registers[3] = {11, 0, 0xFFFF};
        EXPECT_GT(driver.writeDirectMultipleRegisters(1, 30, 3, registers), 0) << line.kind;
        unsigned values[3] = {};
        EXPECT_GT(driver.readDirectMultipleRegisters(1, 30, 3, values), 0) << line.kind;
        EXPECT_THAT(values, ElementsAre(11, 0, 0xFFFF)) << line.kind;
        const int coils[3] = {0, 1, 1};
        EXPECT_GT(driver.writeDirectMultipleCoils(1, 40, 3, coils), 0) << line.kind;
        EXPECT_TRUE(!line.server.coil(40) && line.server.coil(41) && line.server.coil(42)) << line.kind;
        EXPECT_GT(driver.readDirectMultipleInputs(1, 2, 3, values), 0) << line.kind;
        EXPECT_THAT(values, ElementsAre(0, 1, 0)) << line.kind;
        EXPECT_EQ(driver.readDirectInput(1, 3), 1) << line.kind;
        EXPECT_EQ(driver.readDirectRegister(1, 32), 0xFFFF) << line.kind;
        EXPECT_GT(driver.writeDirectCoil(1, 50, 0xFF00), 0) << line.kind;
        EXPECT_GT(driver.writeDirectRegister(1, 51, 0), 0) << line.kind;
        EXPECT_TRUE(line.server.coil(50)) << line.kind;
        EXPECT_EQ(line.server.holdingRegister(51), 0) << line.kind;
        EXPECT_FALSE(driver.pollError(false)) << line.kind;
        EXPECT_TRUE(driver.lastExchangeOk) << line.kind;
    }
}

}  // namespace
