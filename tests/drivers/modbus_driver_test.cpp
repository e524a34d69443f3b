// The Modbus driver: its maps, its place in the driver chain, and its exchanges with libmodbus's
// server (ModbusDriverPeer) or with scripted peers that fail. Every test that uses TCP has a loopback
// address of its own (127.0.21.x), so the tests may run in parallel.
#include "drivers/modbus_driver.h"
#include "tests/drivers/modbus_peers.h"
#include "tests/support/drivers/recording_driver.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_dir.h"
#include "tests/support/watchdog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using modbustest::mapTexts;
using modbustest::ModbusServer;
using modbustest::ServedRequest;
using testing::ElementsAre;
using testing::HasSubstr;
using testsupport::DriverCall;
using testsupport::RecordedCall;
using testsupport::RecordingDriver;

// Modbus function codes as ServedRequest records them: 2 reads discrete inputs, 3 reads holding
// registers, 5 writes one coil and 6 writes one register.
constexpr int kRead = 2;
constexpr int kReadRegister = 3;
constexpr int kWriteCoil = 5;
constexpr int kWriteRegister = 6;

// A driver on libmodbus's TCP server at its own address, with a recording driver behind it.
struct DriverOnServer {
    // The server member is declared before the driver, so it is already listening when the
    // driver's constructor connects; swapping the two would leave the driver without a link.
    DriverOnServer(const std::string& address, const std::map<int, std::string>& inputs,
                   const std::map<int, std::string>& outputs, int baseNumber = 100)
        : server(address), driver(address.c_str(), 9600, baseNumber) {
        driver.loadAddressMaps(mapTexts(inputs).c_str(), mapTexts(outputs).c_str());
        auto recording = std::make_unique<RecordingDriver>();
        // The pointer is taken before the move, because driver.next owns the recording driver
        // afterwards; tail is valid only while that object lives.
        tail = recording.get();
        driver.next = std::move(recording);
    }
    // The requests served since the last call.
    std::vector<ServedRequest> newRequests() {
        // The server returns its whole history, and seen is the length already handed out. With 8
        // seen and 11 served, the last 3 come back; a call whose result is dropped discards what
        // came before.
        std::vector<ServedRequest> all = server.requests();
        std::vector<ServedRequest> fresh(all.begin() + long(seen), all.end());
        seen = all.size();
        return fresh;
    }

    ModbusServer server;
    IBModBUSInterface driver;
    RecordingDriver* tail;
    size_t seen = 0;
};

// The fields are compared even where parse fails, so rejected texts also fix what they leave
// behind: "7" keeps slave 7 with address 0, and "1:X5" keeps address 5. A missing on value reads
// as 1 and a missing off value as 0.
TEST(ModbusDriver, AddressTexts) {
    const struct {
        const char* text;
        bool parsed;
        ModbusAddress point;  // isRegister, slave, address, on, off
    } cases[] = {
        {"2:R40:100", true, {true, 2, 40, 100, 0}}, {"1:5:65280:0", true, {false, 1, 5, 65280, 0}},
        {"1: 3", true, {false, 1, 3, 1, 0}},        {"3:r7", true, {true, 3, 7, 1, 0}},
        {"4:R12:5:6", true, {true, 4, 12, 5, 6}},   {"1:R200:0:0", true, {true, 1, 200, 0, 0}},
        {"", false, {false, 1, 0, 1, 0}},           {"x", false, {false, 1, 0, 1, 0}},
        {"7", false, {false, 7, 0, 1, 0}},          {"1:X5", false, {false, 1, 5, 1, 0}},
    };
    for (const auto& c : cases) {
        ModbusAddress point;
        EXPECT_EQ(point.parse(c.text), c.parsed) << c.text;
        EXPECT_EQ(point.isRegister, c.point.isRegister) << c.text;
        EXPECT_EQ(point.slave, c.point.slave) << c.text;
        EXPECT_EQ(point.address, c.point.address) << c.text;
        EXPECT_EQ(point.onValue, c.point.onValue) << c.text;
        EXPECT_EQ(point.offValue, c.point.offValue) << c.text;
    }
}

// A driver whose link did not open: it reports the fault, serves its own numbers without traffic
// and hands every other number on.
struct DriverWithoutLink {
    // The device path does not exist, so opening it fails. The base number 50 is raised to 100, as
    // the check of baseNumber in the next test shows.
    DriverWithoutLink() : driver("/nonexistent/tty", 9600, 50) {
        auto recording = std::make_unique<RecordingDriver>(
            testsupport::RecordingDriverOptions{"extra I/O", {0, 600}, {0, 600}, 4, 500});
        tail = recording.get();
        driver.next = std::move(recording);
    }
    IBModBUSInterface driver;
    RecordingDriver* tail;
};

// The order matters: the failed open is this driver's own fault, clearError removes it, and only
// then does the fault of the driver behind show through getErrorText. pollError(false) ignores
// that one, pollError(true) includes it, and clearError clears it too.
TEST(ModbusDriver, WithoutALinkItIsNotReady) {
    modbustest::LogCapture log;
    DriverWithoutLink chain;
    IBModBUSInterface& driver = chain.driver;
    EXPECT_STREQ(driver.getName(), "ModBUS Serial BUS");
    EXPECT_EQ(driver.baseNumber, 100);
    EXPECT_FALSE(driver.isReady());
    EXPECT_FALSE(driver.checkHardware());
    EXPECT_FALSE(driver.initialised);
    EXPECT_TRUE(driver.pollError(false));
    EXPECT_STREQ(driver.getErrorText(), "ModBus Communication Error");
    EXPECT_EQ(g_modbus_driver, &driver);

    driver.clearError();
    EXPECT_EQ(chain.tail->calls().size(), 0u);
    EXPECT_EQ(driver.getErrorText(), nullptr);
    chain.tail->setFault("next fault");
    EXPECT_STREQ(driver.getErrorText(), "next fault");
    EXPECT_FALSE(driver.pollError(false));
    EXPECT_TRUE(driver.pollError(true));
    driver.clearError();
    EXPECT_EQ(driver.getErrorText(), nullptr);

    // With no link the driver still answers for its own numbers: 0, off, or for an output the
    // state last written. Direct operations return -1, distinct from the -2 and -3 of exchanges
    // that the server refuses.
    EXPECT_EQ(driver.readAnalogInput(100), 0);
    EXPECT_FALSE(driver.readInput(100, nullptr));
    driver.writeOutput(108, true);
    EXPECT_TRUE(driver.readOutput(108, false)) << "the state written, whatever the link";
    EXPECT_EQ(driver.readDirectRegister(1, 1), -1);
    EXPECT_EQ(driver.writeDirectCoil(1, 1, 1), -1);
    EXPECT_FALSE(driver.pollError(false)) << "a missing link makes no new fault";
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(chain.tail->calls().size(), 0u);

    {
        // The newest instance takes over the global pointer, and its end leaves the pointer null
        // instead of going back to the first driver.
        IBModBUSInterface second("/nonexistent/tty", 9600, 100);
        EXPECT_EQ(g_modbus_driver, &second);
    }
    EXPECT_EQ(g_modbus_driver, nullptr);
}

// Inputs 100 to 107 and outputs 108 to 115 belong to the driver, so the rows probe numbers at and
// just past these edges. An empty reached list means that the driver kept the call to itself. Each
// row gets a new chain, so recorded calls do not add up.
TEST(ModbusDriver, NumbersOutsideItsRangesReachTheNextDriver) {
    const unsigned char bits[2] = {1, 0};
    const struct {
        const char* what;
        std::function<void(IBDriver&)> call;
        std::vector<RecordedCall> reached;
    } cases[] = {
        {"input 99", [](IBDriver& d) { d.readInput(99, nullptr); }, {{DriverCall::ReadInput, 99, 0}}},
        {"input 108", [](IBDriver& d) { d.readInput(108, nullptr); }, {{DriverCall::ReadInput, 108, 0}}},
        {"input 107", [](IBDriver& d) { d.readInput(107, nullptr); }, {}},
        {"analog input 99",
         [](IBDriver& d) { d.readAnalogInput(99); },
         {{DriverCall::ReadAnalogInput, 99, 0}}},
        {"analog output 116",
         [](IBDriver& d) { d.writeAnalogOutput(116, 5); },
         {{DriverCall::WriteAnalogOutput, 116, 5}}},
        {"analog output 107",
         [](IBDriver& d) { d.writeAnalogOutput(107, 5); },
         {{DriverCall::WriteAnalogOutput, 107, 5}}},
        {"output 116", [](IBDriver& d) { d.writeOutput(116, true); }, {{DriverCall::WriteOutput, 116, 1}}},
        {"output 115", [](IBDriver& d) { d.writeOutput(115, true); }, {}},
        {"output 99 read", [](IBDriver& d) { d.readOutput(99, true); }, {{DriverCall::ReadOutput, 99, 0}}},
        {"serial-out 116",
         [&](IBDriver& d) { d.serialOut(116, 2, bits); },
         {{DriverCall::SerialOut, 116, 2}}},
        {"drive register 101",
         [](IBDriver& d) { d.readDriveRegister(101); },
         {{DriverCall::ReadDriveRegister, 101, 0}}},
        {"drive register 100", [](IBDriver& d) { d.readDriveRegister(100); }, {}},
        {"drives", [](IBDriver& d) { d.enableDrives(true); }, {{DriverCall::EnableDrives, 0, 1}}},
        {"reset", [](IBDriver& d) { d.reset(); }, {{DriverCall::Reset, 0, 0}}},
    };
    for (const auto& c : cases) {
        DriverWithoutLink chain;
        c.call(chain.driver);
        EXPECT_EQ(chain.tail->calls(), c.reached) << c.what;
    }
}

// The second driver has nothing behind it: asked for 2 positions, it zeroes the first 2 entries,
// turning 5, -3, 0, 7 into 0, 0, 0, 7. The errors start at 9, so their zeros were really written.
TEST(ModbusDriver, PositionsAreReadFromTheDriverBehindIt) {
    DriverWithoutLink chain;
    const int steps[4] = {5, -3, 0, 7};
    chain.tail->pushMotionTick(4, steps, true);
    int positions[4] = {9, 9, 9, 9};
    chain.driver.readPositions(4, positions, nullptr, true);
    EXPECT_THAT(positions, ElementsAre(5, -3, 0, 7));

    IBModBUSInterface alone("/nonexistent/tty", 9600, 100);
    int errors[2] = {9, 9};
    alone.readPositions(2, positions, errors, true);
    EXPECT_THAT(positions, ElementsAre(0, 0, 0, 7)) << "nothing at the end of the chain reads 0";
    EXPECT_THAT(errors, ElementsAre(0, 0));
}

// The bad texts are logged in the order of loading, inputs before outputs, and do not stop the
// other entries. Entries not given get mapTexts's default, hence address 8 for input 7 and 2 for
// output 1.
TEST(ModbusDriver, BadMapTextIsLogged) {
    modbustest::LogCapture log;
    IBModBUSInterface driver("/nonexistent/tty", 9600, 100);
    driver.loadAddressMaps(mapTexts({{2, "2:R40:100"}, {5, "garbage"}}).c_str(), mapTexts({{0, ""}}).c_str());
    EXPECT_EQ(log.text(), "Wrong modbus address: 'garbage'\nWrong modbus address: ''\n");
    EXPECT_TRUE(driver.inputMap[2].isRegister);
    EXPECT_EQ(driver.inputMap[2].onValue, 100);
    EXPECT_EQ(driver.inputMap[7].address, 8);
    EXPECT_EQ(driver.outputMap[1].address, 2);
}

// Leading digits count, so "12abc" gives 12, and the result stays between 1 and 1024: "0" and "x"
// end at 1, while 2000 and -3 end at 1024. The variable is set before the driver is built, since
// the group is checked straight after construction.
TEST(ModbusDriver, SerialOutGroupFromTheEnvironment) {
    const struct {
        const char* value;  // nullptr: unset
        unsigned group;
    } cases[] = {{nullptr, 1024}, {"8", 8}, {"0", 1}, {"x", 1}, {"2000", 1024}, {"-3", 1024}, {"12abc", 12}};
    for (const auto& c : cases) {
        testsupport::ScopedEnv env("MODBUS_SERIAL_OUT_MOD",
                                   c.value ? std::optional<std::string>(c.value) : std::nullopt);
        IBModBUSInterface driver("/nonexistent/tty", 9600, 100);
        EXPECT_EQ(driver.serialOutGroup, c.group) << (c.value ? c.value : "unset");
    }
}

// With default texts, input 100 + i reads discrete input i + 1, so switching on 2 and 8 makes
// inputs 101 and 107 true. The count of 8 shows one exchange for each read, and taking it leaves
// only the writes for the next newRequests.
TEST(ModbusDriverPeer, RangesFromTheBaseNumber) {
    DriverOnServer bus("127.0.21.1", {}, {{0, "1:R10:1:0"}, {7, "1:R17:1:0"}}, 50);
    EXPECT_TRUE(bus.driver.isReady());
    EXPECT_TRUE(bus.driver.initialised);
    bus.server.setDiscreteInput(2, true);
    bus.server.setDiscreteInput(8, true);
    std::vector<bool> inputs;
    for (unsigned n = 100; n <= 107; ++n) {
        inputs.push_back(bus.driver.readInput(n, nullptr));
    }
    EXPECT_THAT(inputs, ElementsAre(false, true, false, false, false, false, false, true));
    EXPECT_TRUE(bus.driver.lastExchangeOk);
    ASSERT_EQ(bus.newRequests().size(), 8u);

    bus.driver.writeOutput(108, true);
    bus.driver.writeOutput(115, true);
    bus.driver.writeOutput(115, false);
    EXPECT_EQ(bus.server.holdingRegister(10), 1);
    EXPECT_EQ(bus.server.holdingRegister(17), 0);
    EXPECT_THAT(bus.newRequests(),
                ElementsAre(ServedRequest{kWriteRegister, 10}, ServedRequest{kWriteRegister, 17},
                            ServedRequest{kWriteRegister, 17}));
    EXPECT_TRUE(bus.driver.readOutput(108, false));
    EXPECT_FALSE(bus.driver.readOutput(115, false));
    EXPECT_TRUE(bus.newRequests().empty()) << "outputs read back without traffic";

    // A reset opens a new connection, which works because ModbusServer goes back to accepting once
    // the old one ends. Register 10 still holds 1, so the 0 found below can only come from a write
    // over the new link.
    bus.driver.reset();
    EXPECT_FALSE(bus.driver.readOutput(108, true)) << "a reset forgets the output states";
    EXPECT_TRUE(bus.driver.isReady());
    bus.driver.writeOutput(108, false);
    EXPECT_EQ(bus.server.holdingRegister(10), 0) << "the reopened link works";
}

// An input is on when its register equals the on value exactly: 100 counts as on and 99 as off,
// though neither is 0. The log is forgotten after construction, so what the driver logged while
// starting does not count.
TEST(ModbusDriverPeer, MappedPointsReadAndWrite) {
    modbustest::LogCapture log;
    DriverOnServer bus("127.0.21.2", {{0, "2:R40:100"}}, {{0, "1:5:65280:0"}});
    log.forget();
    bus.server.setHoldingRegister(40, 100);
    EXPECT_TRUE(bus.driver.readInput(100, nullptr));
    bus.server.setHoldingRegister(40, 99);
    EXPECT_FALSE(bus.driver.readInput(100, nullptr));
    EXPECT_EQ(bus.driver.readAnalogInput(100), 99);
    EXPECT_THAT(bus.newRequests(), testing::Each(ServedRequest{kReadRegister, 40}));

    bus.driver.writeOutput(108, true);
    EXPECT_TRUE(bus.server.coil(5)) << "FF00 switches the coil on";
    bus.driver.writeOutput(108, false);
    EXPECT_FALSE(bus.server.coil(5)) << "0000 switches it off";
    EXPECT_FALSE(bus.driver.pollError(false));
    EXPECT_EQ(log.text(), "");

    bus.newRequests();
    // Output 112 has the default text "1: 5", so its on value is 1. Modbus allows only FF00 and
    // 0000 in a single coil write; libmodbus answers anything else with an exception, and the
    // driver tries six times before it reports the fault.
    bus.driver.writeOutput(112, true);
    EXPECT_EQ(bus.newRequests(), std::vector<ServedRequest>(6, ServedRequest{kWriteCoil, 5}))
        << "the default fifth output writes 1, which the server refuses, six times";
    EXPECT_FALSE(bus.driver.lastExchangeOk);
    EXPECT_TRUE(bus.driver.pollError(false));
    EXPECT_STREQ(bus.driver.getErrorText(), "ModBus Communication Error");
    EXPECT_TRUE(bus.driver.readOutput(112, true)) << "the state asked for is kept";
    EXPECT_EQ(log.text(), "Error writing modbus output 112\n");
}

// Writing the analog output named by the variable also writes the one after it: 109 is register 21
// and 110 is register 22, so the order is 22, then 21. Writing 110 itself is not copied further.
TEST(ModbusDriverPeer, ClonedAnalogOutputWritesTheNextOneFirst) {
    testsupport::ScopedEnv clone("MODBUS_CLONE_ANALOG_OUT", std::string("109"));
    DriverOnServer bus("127.0.21.3", {}, {{1, "1:R21:0:0"}, {2, "1:R22:0:0"}});
    bus.driver.writeAnalogOutput(109, 777);
    EXPECT_THAT(bus.newRequests(),
                ElementsAre(ServedRequest{kWriteRegister, 22}, ServedRequest{kWriteRegister, 21}));
    EXPECT_EQ(bus.server.holdingRegister(21), 777);
    EXPECT_EQ(bus.server.holdingRegister(22), 777);
    bus.driver.writeAnalogOutput(110, 5);
    EXPECT_THAT(bus.newRequests(), ElementsAre(ServedRequest{kWriteRegister, 22}));
}

// 20 bits: 0xA5C3 in the first 16, then 0x9 (bits 16 and 19).
std::vector<unsigned char> twentyBits() {
    std::vector<unsigned char> bits;
    for (unsigned i = 0; i < 20; ++i) {
        unsigned value = i < 16 ? (0xA5C3u >> i) : (0x9u >> (i - 16));
        bits.push_back(value & 1);
    }
    return bits;
}

// With the default group of 1024 all 20 bits belong to output 108, and its register is only the
// start: bits 0 to 15 go to 200 and bits 16 to 19 to 201.
TEST(ModbusDriverPeer, SerialOutToRegisters) {
    DriverOnServer bus("127.0.21.4", {}, {{0, "1:R200:0:0"}});
    std::vector<unsigned char> bits = twentyBits();
    bus.driver.serialOut(108, int(bits.size()), bits.data());
    EXPECT_THAT(bus.newRequests(),
                ElementsAre(ServedRequest{kWriteRegister, 200}, ServedRequest{kWriteRegister, 201}));
    EXPECT_EQ(bus.server.holdingRegister(200), 0xA5C3);
    EXPECT_EQ(bus.server.holdingRegister(201), 0x9);
    EXPECT_TRUE(bus.driver.lastExchangeOk);

    bus.driver.serialOut(108, int(bits.size()), bits.data());
    EXPECT_TRUE(bus.newRequests().empty()) << "nothing changed, nothing written";
    // Bit 17 is bit 1 of the second register, so 0x9 becomes 0xB, and the unchanged register 200
    // is not sent again.
    bits[17] = 1;
    bus.driver.serialOut(108, int(bits.size()), bits.data());
    EXPECT_THAT(bus.newRequests(), ElementsAre(ServedRequest{kWriteRegister, 201}));
    EXPECT_EQ(bus.server.holdingRegister(201), 0xB);

    // The flag is global, not a member, so it is put back right after the call; left set, it would
    // silence later serial-outs in this process.
    g_modbus_serial_out_busy = true;
    bits[0] = 0;
    bus.driver.serialOut(108, int(bits.size()), bits.data());
    g_modbus_serial_out_busy = false;
    EXPECT_TRUE(bus.newRequests().empty()) << "another serial-out is running";
}

// A group of 8 gives each output point 8 bits: 0xC3 goes to output 108, 0xA5 to 109 and the
// remaining 4 bits, 0x9, to 110. The upper half of each register stays 0.
TEST(ModbusDriverPeer, SerialOutGroupsSpreadOverOutputPoints) {
    testsupport::ScopedEnv group("MODBUS_SERIAL_OUT_MOD", std::string("8"));
    DriverOnServer bus("127.0.21.5", {}, {{0, "1:R200:0:0"}, {1, "1:R300:0:0"}, {2, "1:R400:0:0"}});
    std::vector<unsigned char> bits = twentyBits();
    bus.driver.serialOut(108, int(bits.size()), bits.data());
    EXPECT_THAT(bus.newRequests(),
                ElementsAre(ServedRequest{kWriteRegister, 200}, ServedRequest{kWriteRegister, 300},
                            ServedRequest{kWriteRegister, 400}));
    EXPECT_EQ(bus.server.holdingRegister(200), 0xC3);
    EXPECT_EQ(bus.server.holdingRegister(300), 0xA5);
    EXPECT_EQ(bus.server.holdingRegister(400), 0x9);
}

// Within a group the coil address counts up: bits 0 and 1 go to coils 10 and 11, while bit 2 opens
// the next group at coil 20. The first call also writes coil 11, though it is off already; the
// second sends only the changed bit.
TEST(ModbusDriverPeer, SerialOutToCoils) {
    testsupport::ScopedEnv group("MODBUS_SERIAL_OUT_MOD", std::string("2"));
    DriverOnServer bus("127.0.21.6", {}, {{0, "1:10:65280:0"}, {1, "1:20:65280:0"}});
    std::vector<unsigned char> bits = {1, 0, 1};
    bus.driver.serialOut(108, 3, bits.data());
    EXPECT_THAT(bus.newRequests(), ElementsAre(ServedRequest{kWriteCoil, 10}, ServedRequest{kWriteCoil, 11},
                                               ServedRequest{kWriteCoil, 20}));
    EXPECT_TRUE(bus.server.coil(10));
    EXPECT_FALSE(bus.server.coil(11));
    EXPECT_TRUE(bus.server.coil(20));

    bits[1] = 1;
    bus.driver.serialOut(108, 3, bits.data());
    EXPECT_THAT(bus.newRequests(), ElementsAre(ServedRequest{kWriteCoil, 11}));
    EXPECT_TRUE(bus.server.coil(11));
    EXPECT_TRUE(bus.driver.lastExchangeOk);
}

// Register 600 lies beyond the server's mapping, so all six attempts are refused. After that,
// input 101 reads as off although register 41 still holds its on value 5, until clearError is
// called.
TEST(ModbusDriverPeer, OneFailedReadKeepsEveryInputOffUntilCleared) {
    modbustest::LogCapture log;
    DriverOnServer bus("127.0.21.7", {{0, "1:R600:1:0"}, {1, "1:R41:5:0"}}, {});
    log.forget();
    bus.server.setHoldingRegister(41, 5);
    EXPECT_TRUE(bus.driver.readInput(101, nullptr));
    bus.newRequests();

    EXPECT_FALSE(bus.driver.readInput(100, nullptr));
    EXPECT_EQ(bus.newRequests(), std::vector<ServedRequest>(6, ServedRequest{kReadRegister, 600}));
    EXPECT_EQ(log.text(), "Error reading modbus input 100\n");
    EXPECT_FALSE(bus.driver.readInput(101, nullptr)) << "the fault is sticky";
    EXPECT_FALSE(bus.driver.lastExchangeOk);
    EXPECT_EQ(bus.driver.readAnalogInput(101), 5) << "the read itself succeeds";

    bus.driver.clearError();
    EXPECT_TRUE(bus.driver.readInput(101, nullptr));
    EXPECT_TRUE(bus.driver.lastExchangeOk);
}

// Addresses count from 1 for the driver and the server alike, so register 51 is the second of the
// three written from 50 and reads 22. Of the inputs 3 to 5 only 4 is on, hence 0, 1, 0.
TEST(ModbusDriverPeer, DirectOperations) {
    modbustest::LogCapture log;
    DriverOnServer bus("127.0.21.8", {}, {});
    log.forget();
    IBModBUSInterface& driver = bus.driver;
    const int registers[3] = {11, 22, 33};
    EXPECT_GT(driver.writeDirectMultipleRegisters(1, 50, 3, registers), 0);
    unsigned values[3] = {};
    EXPECT_GT(driver.readDirectMultipleRegisters(1, 50, 3, values), 0);
    EXPECT_THAT(values, ElementsAre(11, 22, 33));
    const int coils[3] = {1, 0, 1};
    EXPECT_GT(driver.writeDirectMultipleCoils(1, 30, 3, coils), 0);
    EXPECT_TRUE(bus.server.coil(30) && !bus.server.coil(31) && bus.server.coil(32));
    bus.server.setDiscreteInput(4, true);
    EXPECT_GT(driver.readDirectMultipleInputs(1, 3, 3, values), 0);
    EXPECT_THAT(values, ElementsAre(0, 1, 0));
    EXPECT_EQ(driver.readDirectInput(1, 4), 1);
    EXPECT_EQ(driver.readDirectRegister(1, 51), 22);
    EXPECT_GT(driver.writeDirectCoil(1, 33, 0xFF00), 0);
    EXPECT_TRUE(bus.server.coil(33));
    EXPECT_GT(driver.writeDirectRegister(1, 60, 4321), 0);
    EXPECT_EQ(bus.server.holdingRegister(60), 4321);
    bus.newRequests();

    // A slave of 256, a count of 0, 33 inputs at once or a null array is turned down with 0, so
    // for these calls only a result above 0 means success.
    EXPECT_EQ(driver.readDirectMultipleRegisters(256, 1, 1, values), 0);
    EXPECT_EQ(driver.readDirectMultipleRegisters(1, 1, 0, values), 0);
    EXPECT_EQ(driver.readDirectMultipleInputs(1, 1, 33, values), 0);
    EXPECT_EQ(driver.writeDirectMultipleCoils(1, 1, 2, nullptr), 0);
    EXPECT_TRUE(bus.newRequests().empty()) << "arguments out of range make no traffic";
    EXPECT_EQ(log.text(), "");

    // The server refuses the register because it lies outside its mapping and the coil because of
    // the value 1; six attempts each make the 12 requests.
    EXPECT_EQ(driver.readDirectRegister(1, 600), -2);
    EXPECT_EQ(driver.writeDirectCoil(1, 33, 1), -3);
    EXPECT_EQ(bus.newRequests().size(), 12u);
    EXPECT_EQ(log.text(),
              "Modbus Error: readDirectRegister 1/600 failed\nModbus Error: writeDirectCoil 1/33 failed\n");
    EXPECT_FALSE(driver.pollError(false)) << "direct operations leave the driver's fault alone";
}

// 50 direct writes in one thread, and 50 reads plus 50 output writes in the other, make 150
// exchanges; a retry would raise that count. failures is atomic because both threads add to it,
// and the join comes before the checks so that the last value, 49, has been written.
TEST(ModbusDriverPeer, ThreadsShareTheLink) {
    DriverOnServer bus("127.0.21.9", {}, {{0, "1:R70:1:0"}});
    bus.server.setHoldingRegister(80, 8);
    std::atomic<int> failures{0};
    std::thread writer([&] {
        for (int i = 0; i < 50; ++i) {
            if (bus.driver.writeDirectRegister(1, 90, i) <= 0) {
                ++failures;
            }
        }
    });
    for (int i = 0; i < 50; ++i) {
        if (bus.driver.readDirectRegister(1, 80) != 8) {
            ++failures;
        }
        bus.driver.writeOutput(108, i % 2 == 0);
    }
    writer.join();
    EXPECT_EQ(failures, 0);
    EXPECT_FALSE(bus.driver.pollError(false));
    EXPECT_EQ(bus.server.holdingRegister(90), 49);
    EXPECT_EQ(bus.newRequests().size(), 150u) << "no exchange needed a second attempt";
}

// The server sits on the master end of the pty as slave 3, and the driver opens the other end as
// its serial line. Declaring pty first keeps it open until the driver and the server's thread are
// gone.
TEST(ModbusDriverPeer, RtuLineOnAPty) {
    testsupport::PtyPair pty;
    ModbusServer server(pty.master(), 3);
    IBModBUSInterface driver(pty.slaveName().c_str(), 19200, 100);
    driver.loadAddressMaps(mapTexts({{0, "3: 6"}}).c_str(), mapTexts({{0, "3:R7:1234:0"}}).c_str());
    ASSERT_TRUE(driver.isReady());
    termios line = pty.lineSettings();
    EXPECT_EQ(cfgetospeed(&line), speed_t(B19200));
    server.setDiscreteInput(6, true);
    EXPECT_TRUE(driver.readInput(100, nullptr));
    driver.writeOutput(108, true);
    EXPECT_EQ(server.holdingRegister(7), 1234);
    EXPECT_FALSE(driver.pollError(false));
    EXPECT_THAT(server.requests(), ElementsAre(ServedRequest{kRead, 6}, ServedRequest{kWriteRegister, 7}));
}

// Peers that fail: each ends in bounded time with the fault reported.

TEST(ModbusDriver, WrongCrcIsTriedSixTimes) {
    modbustest::LogCapture log;
    testsupport::PtyPair pty;
    IBModBUSInterface driver(pty.slaveName().c_str(), 9600, 100);
    ASSERT_TRUE(driver.isReady());
    // The reply is well formed and carries 0x002A, or 42, so the flipped last CRC byte is the only
    // reason to refuse it.
    std::vector<uint8_t> reply = modbustest::withCrc(modbustest::bytes("01 03 02 00 2A"));
    reply.back() ^= 0xFF;
    modbustest::ScriptedDevice device(pty.master(), false);
    device.queue(
        [reply](const modbustest::DeviceRequest&) { return std::vector<modbustest::DevicePiece>{{reply}}; },
        6);
    EXPECT_EQ(driver.readDirectRegister(1, 40), kModbusNoReply) << "never 0, which a register may hold";
    std::vector<modbustest::DeviceRequest> requests = device.requests();
    EXPECT_EQ(requests.size(), 6u);
    // Addresses go out counted from 0: register 40 is sent as 39, which is 00 27, followed by a
    // count of 1 and the CRC.
    EXPECT_EQ(modbustest::hex(requests.back().bytes), "01 03 00 27 00 01 34 01");
    EXPECT_EQ(log.text(), "Modbus Error: readDirectRegister 1/40 failed\n");
}

// The kernel completes the connection from the listen queue although nobody accepts it, so the
// driver is ready and only the replies are missing.
TEST(ModbusDriver, PeerThatNeverAnswers) {
    modbustest::LogCapture log;
    int listener = modbustest::listenOn("127.0.21.20");
    IBModBUSInterface driver("127.0.21.20", 9600, 100);
    ASSERT_TRUE(driver.isReady());
    const testsupport::Stopwatch watch;
    EXPECT_FALSE(driver.readInput(100, nullptr));
    EXPECT_LT(watch.seconds(), testsupport::kWatchdogSeconds);
    EXPECT_THAT(log.text(), HasSubstr("Error reading modbus input 100\n"));
    EXPECT_TRUE(driver.pollError(false));
    close(listener);
}

// Nothing listens on this loopback address, so connecting is refused instead of timing out. Stderr
// is captured around the constructor because the failure is printed there.
TEST(ModbusDriver, RefusedConnectionLeavesNoLink) {
    modbustest::LogCapture log;
    testing::internal::CaptureStderr();
    IBModBUSInterface driver("127.0.21.21", 9600, 100);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "connect: Connection refused\n");
    EXPECT_FALSE(driver.isReady());
    EXPECT_FALSE(driver.initialised);
    EXPECT_EQ(driver.link, nullptr);
    EXPECT_THAT(log.text(), testing::Not(HasSubstr("connected.")));
}

}  // namespace
