/*
 * Defines the start flags: homing is wanted until an option clears it.
 */
#include "app/start_options.h"

std::atomic<bool> g_do_homing{true};
std::atomic<bool> g_autostart{false};
std::atomic<bool> g_exit_after_run{false};
std::atomic<bool> g_follow_head{false};
