// The tool warehouse's check of the tool-sensor input after a job run or homing: a holder that reads
// empty twice has lost its tool, whatever the warehouse's table still says.
#pragma once

// With the warehouse and automatic tool changing on and a tool-sensor input configured: when that
// input reads off twice in a row, the warehouse holds no tool in use. One reading on is enough.
void checkToolSensorInput();
