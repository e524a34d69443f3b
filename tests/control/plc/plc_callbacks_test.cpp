// The callbacks a PLC calls: their ranges and defaults, the axis request, the seam's answers, the
// status message, the extra inputs, and Modbus registers read from libmodbus's server on its own
// loopback address (127.0.36.1).
#include "control/plc_callbacks.h"
#include "control/status_message.h"
#include "drivers/modbus_driver.h"
#include "tests/control/plc/plc_fixture.h"
#include "tests/drivers/modbus_peers.h"

#include <cstring>

namespace {

using plctest::PlcTest;
using testsupport::DriverCall;
using testsupport::RecordedCall;
using testsupport::RecordingDriver;

// The extra serial-bus I/O: its inputs number from 300 and read from a refreshed cache.
class ExtraIo : public RecordingDriver {
  public:
    explicit ExtraIo(const char* name) : RecordingDriver(options(name)) {}
    void refreshInputs() override { valid_ = true; }
    void invalidateInputs() override { valid_ = false; }
    bool inputsValid() const override { return valid_; }

  private:
    // Static, because it runs while the base class is still waiting for its options and no object
    // exists yet.
    static testsupport::RecordingDriverOptions options(const char* name) {
        testsupport::RecordingDriverOptions o;
        o.name = name;
        // Sixteen inputs from 300, so the last one is 315.
        o.inputs = {300, 16};
        o.outputs = {300, 0};
        return o;
    }
    // Starts false, so the inputs count as valid only after a refresh.
    bool valid_ = false;
};

// Runs one slow cycle before each test, because the callbacks take no controller argument and work
// on the one the host has taken up from a cycle.
class PlcHostCallbacks : public PlcTest {
  protected:
    PlcHostCallbacks() { runPlcCycle(&c, false); }  // the callbacks' controller
};

TEST_F(PlcHostCallbacks, InputsAndOutputsOnlyFrom100To600) {
    h.machine()->setInput(100, true);
    h.machine()->setAnalogInput(600, 77);
    struct Case {
        unsigned n;
        bool analog;
        int read;
    };
    // The simulated machine has inputs on both sides of the range, so a 0 for 99 or 601 comes from
    // the callback's own check. Both ends, 100 and 600, are included.
    const Case cases[] = {{99, false, 0}, {100, false, 1}, {600, true, 77}, {601, true, 0}, {601, false, 0}};
    for (const Case& k : cases) {
        const size_t before = h.machine()->calls().size();
        EXPECT_EQ(plcReadInput(k.n, k.analog), k.read) << k.n;
        // A number in range costs one driver call; one outside must not reach the driver at all.
        EXPECT_EQ(h.machine()->calls().size(), before + (k.n >= 100 && k.n <= 600 ? 1 : 0)) << k.n;
    }
    const size_t before = h.machine()->calls().size();
    plcWriteOutput(99, 1, false);
    plcWriteOutput(601, 1, false);
    plcWriteOutput(100, 5, false);
    plcWriteOutput(600, 5, true);
    // The digital write of 5 arrives as 1, while the analog write keeps its 5. The writes to 99
    // and 601 leave no trace.
    const std::vector<RecordedCall> written = {{DriverCall::WriteOutput, 100, 1},
                                               {DriverCall::WriteAnalogOutput, 600, 5}};
    const std::vector<RecordedCall>& all = h.machine()->calls();
    EXPECT_EQ(std::vector<RecordedCall>(all.begin() + std::ptrdiff_t(before), all.end()), written);
}

TEST_F(PlcHostCallbacks, TheAxisRequest) {
    struct Case {
        char axis;
        unsigned index;
        double value;
        int answer;
        char stored;
    };
    // An accepted request answers with its last argument, 7, and stores the letter in upper case.
    // Index 301 is the last one taken here, as 302 is refused, and so are a value of 0 and an
    // unknown or empty axis.
    const Case cases[] = {
        {'x', 5, 1.0, 7, 'X'},   {'0', 301, 0.5, 7, '0'}, {'q', 5, 1.0, 0, '1'},
        {'x', 302, 1.0, 0, '1'}, {'x', 5, 0.0, 0, '1'},   {'\0', 5, 1.0, 0, '1'},
    };
    for (const Case& k : cases) {
        // Stored afresh for each row, so that a refused request shows up as the untouched '1'.
        c.plcAxisRequest.store({'1', -1, 0.001, -1, -1});
        EXPECT_EQ(plcMoveAxis(k.axis, k.index, k.value, 1, 7), k.answer) << k.axis << k.index;
        EXPECT_EQ(c.plcAxisRequest.load().axis, k.stored) << k.axis << k.index;
    }
    plcMoveAxis('x', 5, 1.0, 1, 7);
    const PlcAxisRequest request = c.plcAxisRequest.load();
    EXPECT_EQ(request.index, 5);
    EXPECT_EQ(request.value, 1.0);
    EXPECT_EQ(request.param1, 1);
    EXPECT_EQ(request.param2, 7);
}

TEST_F(PlcHostCallbacks, DrivePositionsAndRegisters) {
    int values[2] = {-5, -5};
    // The array holds two values, so a count of 3 has to be refused before anything is written to
    // it.
    EXPECT_FALSE(plcReadPositions(3, values));
    EXPECT_FALSE(plcReadPositions(1, nullptr));
    EXPECT_TRUE(plcReadPositions(2, values));
    h.machine()->scriptRegister(4, {1234});
    EXPECT_EQ(plcReadDriveRegister(4, 0), 1234);
    EXPECT_EQ(plcReadDriveRegister(-1), -1);
    // Asks for one position, fewer than the two just granted, so the pending stop alone explains
    // the refusal.
    c.stopRequested = true;
    EXPECT_FALSE(plcReadPositions(1, values)) << "a stop is pending";
}

TEST_F(PlcHostCallbacks, WithoutAControllerNothingHappens) {
    forgetPlcController(&c);
    // Counted after the controller is forgotten; the same count at the end proves that none of
    // these calls reached a driver.
    const size_t before = h.machine()->calls().size();
    int values[2];
    EXPECT_EQ(plcReadInput(100, false), 0);
    plcWriteOutput(100, 1, false);
    EXPECT_FALSE(plcReadPositions(1, values));
    EXPECT_EQ(plcReadDriveRegister(1), -1);
    EXPECT_EQ(plcMoveAxis('x', 5, 1.0, 1, 7), 0);
    // Even without a controller the pointer leads to 16 readable bytes, all 0.
    const uint8_t* extra = plcReadExtraInputs();
    EXPECT_TRUE(std::all_of(extra, extra + 16, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(h.machine()->calls().size(), before);
}

TEST_F(PlcHostCallbacks, ExtraInputsFromTheSerialBusIo) {
    struct Case {
        const char* driver;
        uint8_t expected;
    };
    // Both rows use the same driver with the same inputs set, so only the name decides whether its
    // inputs are shown.
    const Case cases[] = {{"QorBUS-Serial", 1}, {"Other I/O", 0}};
    for (const Case& k : cases) {
        testsupport::FeedHarness other(testsupport::HarnessMachine::Bus, nullptr, plctest::wideMachine());
        auto io = std::make_unique<ExtraIo>(k.driver);
        io->setInput(300, true);
        io->setInput(315, true);
        other.controller().appendDriver(std::move(io));
        // This cycle makes the second harness's controller the one the callbacks use.
        runPlcCycle(&other.controller(), false);
        const uint8_t* inputs = plcReadExtraInputs();
        EXPECT_EQ(inputs, plcReadExtraInputs()) << "always the same buffer";
        EXPECT_EQ(inputs[0], k.expected) << k.driver;
        // Byte n stands for input 300 + n: input 315 is byte 15, and the unset 301 leaves byte 1
        // at 0.
        EXPECT_EQ(inputs[15], k.expected) << k.driver;
        EXPECT_EQ(inputs[1], 0) << k.driver;
    }
}

TEST_F(PlcHostCallbacks, TheShellsAnswers) {
    environment.materialSize = 10;
    EXPECT_TRUE(plcPointInMaterial(5, 5));
    EXPECT_FALSE(plcPointInMaterial(11, 5));
    int tool = -1;
    double x = 0, y = 0;
    EXPECT_TRUE(plcGetSharedArea(1, &tool, &x, &y));
    EXPECT_EQ(tool, 2);
    EXPECT_EQ(y, 20);
    EXPECT_TRUE(plcPointInSharedAreaJob(1, 5.5, 0));
    EXPECT_FALSE(plcPointInSharedAreaJob(2, 0, 0)) << "only areas 0 and 1";

    installPlcEnvironment(nullptr);  // no shell: no job, no server
    // Without a shell every point counts as inside the material, however far out, while the shared
    // areas answer false.
    EXPECT_TRUE(plcPointInMaterial(1e9, 1e9));
    EXPECT_FALSE(plcGetSharedArea(0, &tool, &x, &y));
    EXPECT_FALSE(plcPointInSharedAreaJob(0, 0, 0));
    installPlcEnvironment(&environment);
}

TEST_F(PlcHostCallbacks, TheMessageIsCopied) {
    char text[] = "hi";
    plcSetMessage(text);
    // Changing the caller's buffer after the call shows whether the message still depends on it.
    text[0] = 'x';
    ASSERT_TRUE(g_status_message.get());
    EXPECT_EQ(*g_status_message.get(), "hi");
    EXPECT_EQ(count("SPM = 'hi'\n"), 1u);
    plcSetMessage(nullptr);
    EXPECT_EQ(count("SPM = ''\n"), 1u);
}

TEST_F(PlcHostCallbacks, ModbusCountsOutsideOneTo32) {
    // Both arrays hold 33 entries, so even the count of 33 stays within its buffer.
    unsigned read[33] = {};
    int write[33] = {};
    struct Case {
        unsigned count;
        bool values;
    };
    for (const Case& k : {Case{0, true}, Case{33, true}, Case{1, false}, Case{1, true}}) {
        // Without a Modbus driver even a good request answers -1.
        EXPECT_EQ(plcModbusRead(true, 1, 1, k.count, k.values ? read : nullptr), -1) << k.count;
        EXPECT_EQ(plcModbusWrite(false, 1, 1, k.count, k.values ? write : nullptr), -1) << k.count;
    }
}

// The same set-up under a suite name of its own, so a test filter can pick out the test that needs
// a server.
class PlcHostCallbacksPeer : public PlcHostCallbacks {};

TEST_F(PlcHostCallbacksPeer, ModbusRegistersFromTheServer) {
    modbustest::ModbusServer server("127.0.36.1");
    IBModBUSInterface bus("127.0.36.1", 9600, 100);
    // Building the interface is enough to make it the driver that the Modbus callbacks use.
    ASSERT_EQ(g_modbus_driver, &bus);
    server.setHoldingRegister(8, 1234);
    server.setHoldingRegister(9, 42);
    unsigned values[2] = {};
    EXPECT_GT(plcModbusRead(true, 1, 8, 2, values), 0);
    EXPECT_EQ(values[0], 1234u);
    EXPECT_EQ(values[1], 42u);
    // Refused although driver and server are both there. The array holds only two values, so the
    // count must be checked before anything is stored.
    EXPECT_EQ(plcModbusRead(true, 1, 8, 33, values), -1);
    int written[3] = {7, 8, 9};
    EXPECT_GT(plcModbusWrite(true, 1, 20, 3, written), 0);
    // The values 7, 8, 9 go to registers 20, 21 and 22, so the middle one proves the order.
    EXPECT_EQ(server.holdingRegister(21), 8);
}

}  // namespace
