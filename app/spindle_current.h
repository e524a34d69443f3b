// The 82 ms spindle-current sampler: while a job runs with the spindle on, reads the selected
// channel's current for the tool display, thinning its reads when one reading is slow. GTK thread.
#pragma once

#include <gtk/gtk.h>

// The spindle current last read (A); tool_entry shows it.
inline double g_spindle_current = 0;
// Sampler calls so far.
inline int g_sample_ticks = 0;

// The timer's callback. Always true.
gboolean onSampleTimer(gpointer data);

// Whether tick reads the current, given how long the last reading took (s): above 0.05 s every fourth
// tick, above 0.025 s every second, otherwise every tick.
bool spindleSampleDue(int tick, double readSeconds);
