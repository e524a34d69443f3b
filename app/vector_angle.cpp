/*
 * Works out the direction from one point to another in the XY plane, leaving Z out, and gives the
 * same text value to the clipboard, the log and the operator's message.
 */
#include "app/vector_angle.h"

#include "app/coordinate_display_units.h"
#include "app/message_window.h"
#include "dialogs/dialog_registry.h"
#include "persistence/point3d.h"
#include "platform/program_log.h"

#include <gtk/gtk.h>
#include <libintl.h>

#include <cmath>
#include <cstdio>

namespace {

// Closer taught points give too rough a direction to be worth pasting (mm).
constexpr double kShortestVector = 100;

}  // namespace

void copyVectorAngle(const point3d& p0, const point3d& p1) {
    const double dx = p1.x - p0.x, dy = p1.y - p0.y;
    if (std::sqrt(dx * dx + dy * dy) < kShortestVector) {
        return;
    }
    // atan2 keeps the quadrant and accepts dx = 0: dx = -100 and dy = 100 give three quarters of
    // pi, where dy / dx alone would point the opposite way.
    const double angle = displayDegrees(std::atan2(dy, dx));
    char text[64];
    std::snprintf(text, sizeof text, "%.3lf", angle);
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text, -1);
    char message[512];
    std::snprintf(message, sizeof message,
                  dgettext("qorcontrol", "Vector(%lg,%lg->%lg,%lg) XY Angle = %.3lf Deg."), p0.x, p0.y, p1.x,
                  p1.y, angle);
    std::fprintf(g_log_file, "%s\n", message);
    std::fflush(g_log_file);
    // Noted before the message is shown, since the dialog's state afterwards may differ.
    const bool jogShown = g_jog_dialog && GTK_WIDGET_VISIBLE(g_jog_dialog);
    showMessage(message, false, true, false);
    if (jogShown) {
        gtk_widget_show(g_jog_dialog);
    }
}
