#include "app/dpi_scaling.h"

#include "app/widget_lookup.h"

namespace {

// The resolution the window's sizes are written for.
constexpr float kBaseResolution = 96;
// A resolution at or below this counts as none (GDK answers -1 when the screen reports none).
constexpr float kLowestResolution = 1.4f;
constexpr int kRulerThickness = 16;

constexpr const char* kFixedSizeWidgets[] = {
    "file_entry",    "instant_speed_entry", "instant_intensity_entry", "elapsed_time_entry",
    "percent_entry", "coord_x_entry",       "coord_y_entry",           "coord_z_entry",
    "coord_a_entry", "coord_b_entry",       "coord_c_entry",           "tool_entry"};

// An unset dimension (-1) stays unset.
int scaled(int size, float factor) {
    return size > 0 ? int(size * factor) : size;
}

void scaleSizeRequest(GtkWidget* widget, float factor) {
    gint width, height;
    gtk_widget_get_size_request(widget, &width, &height);
    gtk_widget_set_size_request(widget, scaled(width, factor), scaled(height, factor));
}

void setRulerThickness(GtkWidget* window, const char* name, int thickness, bool horizontal) {
    if (GtkWidget* ruler = lookup_widget(window, name)) {
        gtk_widget_set_size_request(ruler, horizontal ? -1 : thickness, horizontal ? thickness : -1);
    }
}

}  // namespace

void scaleMainWindowForDpi(GtkWidget* window) {
    const float resolution = float(gdk_screen_get_resolution(gtk_widget_get_screen(window)));
    if (!(resolution > kLowestResolution)) {
        return;
    }
    const float factor = resolution / kBaseResolution;
    for (const char* name : kFixedSizeWidgets) {
        if (GtkWidget* widget = lookup_widget(window, name)) {
            scaleSizeRequest(widget, factor);
        }
    }
    const int thickness = int(kRulerThickness * factor);
    setRulerThickness(window, "main_hruler", thickness, true);
    setRulerThickness(window, "main_vruler", thickness, false);
}
