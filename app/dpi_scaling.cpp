#include "app/dpi_scaling.h"

#include "app/widget_lookup.h"

namespace {

// The resolution the window's sizes are written for.
constexpr float kBaseResolution = 96;
// A resolution at or below this counts as none (GDK answers -1 when the screen reports none).
constexpr float kLowestResolution = 1.4f;
constexpr int kRulerThickness = 16;

// The fixed-size fields with the longest text each shows (none for the file name, which scrolls):
// a relative coordinate "(%+8.3lf)", an angle "%6.2lf", a time "%4d:%05.2lf", a share "%02d%%".
struct FixedSizeField {
    const char* name;
    const char* longestText;
};

constexpr FixedSizeField kFixedSizeWidgets[] = {
    {"file_entry", nullptr},
    {"instant_speed_entry", "999.999"},
    {"instant_intensity_entry", "9999.99"},
    {"elapsed_time_entry", "9999:59.99"},
    {"percent_entry", "100%"},
    {"coord_x_entry", "(-9999.999)"},
    {"coord_y_entry", "(-9999.999)"},
    {"coord_z_entry", "(-9999.999)"},
    {"coord_a_entry", "-360.00"},
    {"coord_b_entry", "-360.00"},
    {"coord_c_entry", "-360.00"},
    {"tool_entry", "05(100) Off 99.9A"},
};

// GTK 2's entries keep this much (pixels) between their frame and their text on each side, and one
// more for the cursor.
constexpr int kEntryInnerBorder = 2;
constexpr int kEntryCursorRoom = 1;

// An unset dimension (-1) stays unset.
int scaled(int size, float factor) {
    return size > 0 ? int(size * factor) : size;
}

void scaleSizeRequest(GtkWidget* widget, float factor) {
    gint width, height;
    gtk_widget_get_size_request(widget, &width, &height);
    gtk_widget_set_size_request(widget, scaled(width, factor), scaled(height, factor));
}

// A field narrower than its longest text in its own font grows to hold it.
void fitLongestText(GtkWidget* entry, const char* text) {
    gtk_widget_ensure_style(entry);
    PangoLayout* layout = gtk_widget_create_pango_layout(entry, text);
    int textWidth = 0, textHeight = 0;
    pango_layout_get_pixel_size(layout, &textWidth, &textHeight);
    g_object_unref(layout);
    const int needed = textWidth + 2 * (entry->style->xthickness + kEntryInnerBorder) + kEntryCursorRoom;
    gint width, height;
    gtk_widget_get_size_request(entry, &width, &height);
    if (width > 0 && width < needed) {
        gtk_widget_set_size_request(entry, needed, height);
    }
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
    for (const FixedSizeField& field : kFixedSizeWidgets) {
        if (GtkWidget* widget = lookup_widget(window, field.name)) {
            scaleSizeRequest(widget, factor);
        }
    }
    const int thickness = int(kRulerThickness * factor);
    setRulerThickness(window, "main_hruler", thickness, true);
    setRulerThickness(window, "main_vruler", thickness, false);
}

void fitFixedSizeFieldsToTheirTexts(GtkWidget* window) {
    for (const FixedSizeField& field : kFixedSizeWidgets) {
        GtkWidget* widget = field.longestText ? lookup_widget(window, field.name) : nullptr;
        if (widget) {
            fitLongestText(widget, field.longestText);
        }
    }
}
