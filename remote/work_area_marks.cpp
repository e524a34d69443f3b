/*
 * Defines the redraw mark, clear at program start and shared atomically.
 */
#include "remote/work_area_marks.h"

std::atomic<bool> g_work_area_redraw{false};
