// The readiness check every machine command, the command server and the refresh timer make before
// anything moves: the controller's faults are looked at in a fixed order, and the first one found is
// told to the operator in the message window.
#pragma once

#include <atomic>

// The last readiness check with the hardware test did not find the interface board.
extern std::atomic<bool> g_board_missing;
// A drive reported an emergency stop: the refresh timer keeps reading the drive positions.
extern std::atomic<bool> g_poll_drive_positions;

// True when the controller can NOT be used now, after showing why (stop icon, never remembered);
// false when it is ready. checkHardware adds the interface-board test; wait makes the messages that
// may wait modal (some always wait for OK). The controller is looked at under a ControllerUse, which
// is let go before the message is shown, so a command run from inside the message's wait may replace
// the controller.
bool controllerNotReady(bool checkHardware, bool wait);
