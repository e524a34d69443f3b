// The status refresh's marks around the drives, which the homing and drive commands read or reset.
// GTK thread only.
#pragma once

#include "app/controller_not_ready.h"

#include <gtk/gtk.h>

#include <atomic>

// The drives keep their home offsets over a reset (absolute positions): re-enabling them may be
// enough where homing would otherwise be needed. The refresh sets it from hasDriveHomeOffsets.
inline bool g_drives_keep_home_offsets = false;
// The refresh reads the drive positions, and re-enables a bus-drive machine's drives by itself, while
// this is set, until kDriveRecoveryTries reads in a row failed. One mark with the readiness check's
// g_poll_drive_positions, which a drive's emergency stop sets.
inline std::atomic<bool>& g_drive_recovery_pending = g_poll_drive_positions;
inline int g_drive_recovery_tries = 0;
constexpr int kDriveRecoveryTries = 10;
// A readiness message is on screen that the refresh may hide.
inline bool g_ready_message_shown = false;
// The paused state the refresh last showed.
inline bool g_shown_pause_state = false;
// The main window's home_button, hidden by the refresh while the drives keep their home offsets.
inline GtkWidget* g_home_button = nullptr;
