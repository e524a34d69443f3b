// The host's callbacks that a soft PLC finds in its record (C calling convention). They act on the
// controller of the last cycle (plcController()); without one, and for arguments out of range, they
// do nothing and answer 0, -1, false or none.
#pragma once

#include <cstdint>

extern "C" {
// Inputs and outputs 100..600 of the driver chain.
int plcReadInput(unsigned n, bool analog);
void plcWriteOutput(unsigned n, int value, bool analog);
// Count 1..32 coils/inputs or registers of the Modbus driver; -1 without one.
int plcModbusRead(bool registers, int slave, int address, unsigned count, unsigned* values);
int plcModbusWrite(bool registers, int slave, int address, unsigned count, int* values);
// Positions of drives 0..n-1 (n 1 or 2) of the chained driver; true when no stop is pending.
bool plcReadPositions(int n, int* values);
int plcReadDriveRegister(int axis, ...);
// The 16 inputs of the extra serial-bus I/O, all 0 when they cannot be read; always one buffer.
const uint8_t* plcReadExtraInputs();
// Records the axis request; param2, or 0 when refused.
int plcMoveAxis(char axis, unsigned index, double value, int param1, int param2);
bool plcGetSharedArea(int area, int* tool, double* x, double* y);
bool plcPointInMaterial(double x, double y);
bool plcPointInSharedAreaJob(int area, double x, double y);
// Shows a copy of text in the status bar.
void plcSetMessage(const char* text);
}
