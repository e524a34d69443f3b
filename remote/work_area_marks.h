// Marks the command server sets for the GUI thread, which its status refresh consumes and clears.
#pragma once

#include <atomic>

// What the work area shows has changed (a shared area was granted or given a border).
extern std::atomic<bool> g_work_area_redraw;
