// What the work-area frame reads besides the view: the head and its tool as last read for display,
// the engraving image's frame, and the tool-centre-point display. All of it lives on the GTK thread.
#pragma once

#include "geometry/path_point.h"
#include "persistence/point3d.h"

#include <atomic>
#include <memory>

class DhChain;

// The next expose first sets up the GL state and reads the head position.
inline bool g_gl_state_pending = true;
// The machine position last read for display (angles in radians).
inline PathPoint g_head_position;

// The engraving image's frame on the table: four corners, and a copy of the first that closes it.
constexpr int kImageFrameCorners = 5;
inline point3d g_image_frame_corners[kImageFrameCorners];

// The current head tool: tangential, and for a tangential tool symmetric; the shape of the head mark.
inline bool g_head_tool_oriented = false;
inline bool g_head_tool_both_sides = false;
// The circle round the head mark; 0 without a head tool.
inline double g_head_tool_radius = 0;
// The tool's offset in the head's frame, X and Y.
inline double g_head_tool_offset[2] = {0, 0};

// The jog dialog's tool-centre-point jog: its chain (none while off) and tool length (mm). The jog
// worker reads both: the chain only through std::atomic_load, and the GTK thread replaces it only
// through std::atomic_store.
inline std::shared_ptr<DhChain> g_jog_tcp_chain;
inline std::atomic<double> g_jog_tcp_tool_length{0};
// tcpcoord_togglebutton is active: the coordinate displays show the tool point.
inline bool g_show_tcp_coords = false;
