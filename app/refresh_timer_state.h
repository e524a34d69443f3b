// What the status refresh keeps from one tick to the next. GTK thread only. The marks the homing and
// drive commands reset too (the drives' home offsets, the failed drive-position reads, the paused
// state shown) are commands/drive_recovery_state.h's.
#pragma once

// Refresh calls so far; spreads the periodic work over ticks.
inline int g_refresh_ticks = 0;
// The run counter (g_worker_runs) as the refresh last handled a run's end: every end advances the
// counter, so an end is seen even when the next worker has cleared g_worker_finished by then.
inline unsigned g_refresh_seen_runs = 0;
// The roll-page key's input from QORCONTROL_ROLL_PAGE_INPUT: -2 until read, -1 for none.
inline int g_roll_page_input = -2;
// How long the machine has stood idle (ms), counted in refresh periods, for the drives' switch-off.
inline double g_idle_ms = 0;

// The controller state the status bar and the sliders last showed; -1: nothing shown yet.
inline bool g_shown_homing = false;
inline int g_shown_channel = 0;
inline double g_shown_intensity = -1;
inline double g_shown_intensity_raw = -1;
inline double g_shown_intensity2 = -1;
inline double g_shown_speed_override = 1;

// The refresh's period.
constexpr int kRefreshPeriodMs = 150;
