/*
 * Gives the PLC library its C entry points into the host. fillState has writePlcCallbacks put
 * their addresses in the host record each cycle, before callPlc copies that record and enters the
 * library. Machine calls look up the controller anew on each call, Modbus calls use the separate
 * g_modbus_driver, and area and material questions go to plcEnvironment(). I/O numbers, Modbus
 * counts and axis letters are checked before a driver or the controller is reached.
 */
#include "control/plc_callbacks.h"

#include "control/controller.h"
#include "control/plc_environment.h"
#include "control/plc_host.h"
#include "control/plc_host_state.h"
#include "control/status_message.h"
#include "drivers/modbus_driver.h"
#include "platform/program_log.h"

#include <cctype>
#include <cstring>

namespace {

constexpr unsigned kFirstIo = 100;
constexpr unsigned kLastIo = 600;
constexpr unsigned kMostModbusPoints = 32;
constexpr unsigned kLastAxisIndex = 301;
// Letters are compared after upper-casing; the digits 0 and 1 pass through toupper unchanged.
constexpr char kRequestAxes[] = "XYZABC01";
constexpr int kExtraInputs = 16;

// The driver chain of the last cycle's controller, or none.
IBDriver* plcDriver() {
    QorControl* c = plcController();
    return c ? c->driver.get() : nullptr;
}

// Both ends are included: 100 and 600 reach the driver, while 99 and 601 yield null, which the
// callers treat like a missing driver.
IBDriver* ioDriver(unsigned n) {
    return n >= kFirstIo && n <= kLastIo ? plcDriver() : nullptr;
}

// A null array or a count outside 1 to 32 gives null, so the callers' int(count) casts never meet
// a value too large for int.
IBModBUSInterface* modbusFor(unsigned count, const void* values) {
    return values && count >= 1 && count <= kMostModbusPoints ? g_modbus_driver.load() : nullptr;
}

}  // namespace

// Repeated every cycle because the host record takes over the PLC's whole record after a fast
// cycle; a pointer the PLC overwrote is restored before the next call.
void writePlcCallbacks(PlcSharedRecord& r) {
    r.point_in_material = plcPointInMaterial;
    r.read_input = plcReadInput;
    r.write_output = plcWriteOutput;
    r.point_in_shared_area_job = plcPointInSharedAreaJob;
    r.get_shared_area = plcGetSharedArea;
    r.move_axis = plcMoveAxis;
    r.set_message = plcSetMessage;
    r.read_positions = plcReadPositions;
    r.read_extra_inputs = plcReadExtraInputs;
    r.modbus_read = plcModbusRead;
    r.modbus_write = plcModbusWrite;
    r.read_drive_register = plcReadDriveRegister;
}

extern "C" {

int plcReadInput(unsigned n, bool analog) {
    IBDriver* driver = ioDriver(n);
    if (!driver) {
        return 0;
    }
    return analog ? driver->readAnalogInput(n) : int(driver->readInput(n, nullptr));
}

void plcWriteOutput(unsigned n, int value, bool analog) {
    if (IBDriver* driver = ioDriver(n)) {
        if (analog) {
            driver->writeAnalogOutput(n, value);
        } else {
            driver->writeOutput(n, value != 0);
        }
    }
}

int plcModbusRead(bool registers, int slave, int address, unsigned count, unsigned* values) {
    IBModBUSInterface* bus = modbusFor(count, values);
    if (!bus) {
        return -1;
    }
    return registers ? bus->readDirectMultipleRegisters(slave, address, int(count), values)
                     : bus->readDirectMultipleInputs(slave, address, int(count), values);
}

int plcModbusWrite(bool registers, int slave, int address, unsigned count, int* values) {
    IBModBUSInterface* bus = modbusFor(count, values);
    if (!bus) {
        return -1;
    }
    return registers ? bus->writeDirectMultipleRegisters(slave, address, int(count), values)
                     : bus->writeDirectMultipleCoils(slave, address, int(count), values);
}

bool plcReadPositions(int n, int* values) {
    QorControl* c = plcController();
    if (!c || !c->driver || !values || (n != 1 && n != 2)) {
        return false;
    }
    c->driver->readPositions(n, values, nullptr, true);
    // The stop is tested after the read, so false here does not mean that the read was skipped.
    return !c->checkStop(false);
}

// The PLC's declaration is variadic; the drivers read a register by its number alone.
int plcReadDriveRegister(int axis, ...) {
    IBDriver* driver = plcDriver();
    return driver && axis >= 0 ? driver->readDriveRegister(axis) : -1;
}

const uint8_t* plcReadExtraInputs() {
    // Static, so the returned pointer stays good after the call; the next call overwrites the same
    // 16 bytes.
    static uint8_t inputs[kExtraInputs];
    QorControl* c = plcController();
    if (!c || !c->readExtraInputs(kExtraInputs, inputs)) {
        // Without this the PLC would take the previous reading for a current one.
        memset(inputs, 0, sizeof inputs);
    }
    return inputs;
}

int plcMoveAxis(char axis, unsigned index, double value, int param1, int param2) {
    QorControl* c = plcController();
    // toupper is undefined for most negative values, hence the cast; 'x' becomes 'X'.
    const char letter = char(toupper(static_cast<unsigned char>(axis)));
    // strchr also finds the terminating zero, so a zero letter has to be refused before it.
    if (!c || index > kLastAxisIndex || value == 0 || !letter || !strchr(kRequestAxes, letter)) {
        return 0;
    }
    return c->setPlcAxisRequest(letter, int(index), value, param1, param2);
}

bool plcGetSharedArea(int area, int* tool, double* x, double* y) {
    return plcEnvironment().sharedArea(area, tool, x, y);
}

bool plcPointInMaterial(double x, double y) {
    return plcEnvironment().pointInMaterial(x, y);
}

bool plcPointInSharedAreaJob(int area, double x, double y) {
    return (area == 0 || area == 1) && plcEnvironment().pointInSharedAreaJob(area, x, y);
}

void plcSetMessage(const char* text) {
    // The %s below needs a string, so null becomes an empty text.
    const char* shown = text ? text : "";
    g_status_message.set(shown);
    fprintf(g_log_file, "SPM = '%s'\n", shown);
}

}  // extern "C"
