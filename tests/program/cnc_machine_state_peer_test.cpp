// Bus outputs of a program on libmodbus's server (its own loopback address, 127.0.47.1).
#include "drivers/modbus_driver.h"
#include "program/machine_actions.h"
#include "tests/drivers/modbus_peers.h"
#include "tests/program/run_testing.h"

namespace {

// Creating the bus object sets g_modbus_driver, and the action writes through that global without
// being handed the bus. The server's own coil and register therefore show what really went over
// the wire.
TEST(CncMachineStateBusPeer, BusOutputsWriteTheCoilAndTheRegisterOutsideSimulation) {
    testsupport::ScopedPrefs prefs;
    testsupport::RecordingController controller;
    modbustest::LogCapture log;
    modbustest::ModbusServer server("127.0.47.1");
    IBModBUSInterface bus("127.0.47.1", 9600, 100);
    ASSERT_EQ(g_modbus_driver, &bus);
    // Drops what connecting may have logged, so the empty text expected at the end speaks for the
    // writes alone.
    log.forget();
    ActionContext context;

    controller.simulation = true;
    outputAction simulated(1, 7, true, -1, 1);
    EXPECT_FALSE(simulated.execute(&controller, &context));
    EXPECT_TRUE(simulated.done);
    EXPECT_TRUE(server.requests().empty()) << "nothing on the bus in simulation";

    controller.simulation = false;
    struct Case {
        bool state;
        int analog;
        bool coil;
        int reg;
    };
    // An analog value of -1 selects the coil, which takes the state; 1234 goes to holding register
    // 7 instead. The cases share one server, so the second has to clear the coil that the first
    // one set.
    for (const Case& c :
         {Case{true, -1, true, 0}, Case{false, -1, false, 0}, Case{false, 1234, false, 1234}}) {
        outputAction action(2, 7, c.state, c.analog, 1);
        EXPECT_FALSE(action.execute(&controller, &context));
        EXPECT_TRUE(action.done);
        EXPECT_EQ(server.coil(7), c.coil) << c.state << " " << c.analog;
        EXPECT_EQ(server.holdingRegister(7), c.reg) << c.state << " " << c.analog;
    }
    EXPECT_TRUE(controller.trace().empty());
    EXPECT_TRUE(context.output_states.empty()) << "bus outputs are not replayed";
    EXPECT_EQ(log.text(), "") << "every write succeeded";
}

}  // namespace
