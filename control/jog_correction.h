// The correction the jog applies to every tick, installed by the jog direction handler while the
// operator jogs about the tool centre point; none jogs the axes as they are. The GTK thread sets it
// while the jog worker reads it each tick, so it is an atomic value.
#pragma once

#include "control/path_point.h"

#include <atomic>

// Takes the new jog position and the tick's increment and may change both.
using JogCorrection = void (*)(PathPoint& position, PathPoint& increment);
extern std::atomic<JogCorrection> g_jog_correction;
