// The pages of the settings dialog, each adding its widget rows to the dialog's layout in the notebook's
// order. The dialog's frame (dialogs/settings_dialog.cpp) keeps the signal and link tables.
#pragma once

#include "dialogs/dialog_layout.h"

// Page 0: the machine's name, administration, working mode, user interface, server, import, G-code and
// PLC settings.
void addGeneralSetupPage(DialogLayout& layout);
// Page 1: the table's limits, home origin, park position, job transformation, tool working areas,
// camera window and material roll.
void addTableDimensionsPage(DialogLayout& layout);
// Page 2: the head's up/down control and the five tools, then (addToolControlFrames) the tools' intensity
// or spindle control, a second spindle and intensity, pause, tool loading and CNC scripts.
void addToolParametersPage(DialogLayout& layout);
void addToolControlFrames(DialogLayout& layout);
// Page 5: the inputs, logic inputs, idle drives, outputs, work areas and spindle currents, then
// (addInputOutputMeasuringFrames) the measuring frames, material detection, set-up script and vacuum areas.
void addInputOutputPage(DialogLayout& layout);
void addInputOutputMeasuringFrames(DialogLayout& layout);
// Page 6: the thirteen alarm sensors.
void addAlarmSensorsPage(DialogLayout& layout);
// Page 3: the speeds and accelerations of moves and axes, the motors' torque curves and resonances.
void addDynamicsPage(DialogLayout& layout);
// Page 4: the trajectory interpolator and its parameters.
void addInterpolationPage(DialogLayout& layout);
// Page 7: each axis's wiring and gearing, the gantry, rotary and second-head rows, and homing.
void addAxisParametersPage(DialogLayout& layout);
// Page 8: the interface board's driver, the QorBUS serial and network cards, the Modbus and MELSEC buses,
// and the parallel-port frames that are built but never shown.
void addInterfaceBoardPage(DialogLayout& layout);
