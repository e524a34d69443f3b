// Tool-centre-point jog: on a head that tilts, every rotary jog motion carries the X, Y, Z motion that
// keeps the tool tip where it is. TCP jog is on exactly while g_jog_tcp_chain (app/) is held. The GTK
// thread publishes the chain with std::atomic_store; the jog worker's hook takes its own reference per
// call, so a chain the GUI drops stays alive until the hook's call ends.
#pragma once

#include "geometry/path_point.h"

#include <gtk/gtk.h>

#include <memory>
#include <optional>

class DhChain;

// The tool tip rotary jog keeps fixed; only tcpJogCorrection (jog worker) changes it.
inline PathPoint g_jog_tcp_reference{0, 0, 0, 0, 0, 0, 10000, 5000, 0};

// The chain of the tool used for jogging (warehouse tool, else its holder; without the warehouse
// head tool 1), with its length in toolLength (mm); none when there is no chain or no tool in use.
std::unique_ptr<DhChain> jogToolParameters(double& toolLength);
// With TCP jog on, moves X, Y, Z of position to the tool tip for a tool of that length (mm; none:
// g_jog_tcp_tool_length). Nothing while TCP jog is off.
void addTcpOffset(PathPoint& position, std::optional<double> toolLength = std::nullopt);
// The jog loop's correction hook: pulls a rotary jog's target (and its increment) back so the tool
// tip stays at g_jog_tcp_reference; a linear jog passes through.
void tcpJogCorrection(PathPoint& target, PathPoint& increment);
// Sets the X, Y, Z of a rotary jog step (vector.f > 0) so the tip stays, shrinking the step until
// the compensation is at most 2 mm, then scales A, B, C to radians of the controller's rotary step.
// false when no step within 100 passes fits (the step is then to be dropped).
bool compensateTcpJogStep(PathPoint& vector);
// Entering jog mode: probes the jog tool's chain, labels and shows the toggle and leaves it inactive
// (which turns TCP jog off); without a chain TCP jog goes off and the toggle is hidden.
void resetTcpJogOnEntry();

// toggled of tcp_togglebutton.
void on_tcp_togglebutton_toggled(GtkToggleButton* toggle, gpointer data);
// pressed of tcp_adv_button and tcp_ret_button: one step along the tool axis, out of the tool for
// "_adv_" in the name, into it otherwise.
void on_tcp_ret_button_pressed(GtkButton* button, gpointer data);
