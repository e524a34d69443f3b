/*
 * Replaces the tick drawing of GTK's ruler classes, so drawTicks serves the rulers of both
 * directions. It paints the background into the ruler's backing store, has rulerTicks place the
 * ticks, fills the bars in one go and then writes the labels. One Pango layout both measures and
 * draws the text, so the spacing is worked out with the font that ends up on screen.
 */
#include "app/ruler_drawing.h"

#include "app/ruler_marks.h"

#include <gtk/gtk.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

RulerMetricSteps metricSteps(const GtkRulerMetric& metric) {
    return {std::vector<double>(std::begin(metric.ruler_scale), std::end(metric.ruler_scale)),
            std::vector<int>(std::begin(metric.subdivide), std::end(metric.subdivide))};
}

// The widget's font, made smaller where its text would not fit across the ruler.
PangoLayout* labelLayout(GtkWidget* widget, int across) {
    PangoLayout* layout = gtk_widget_create_pango_layout(widget, "0");
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    if (height > across && height > 0) {
        PangoFontDescription* font = pango_font_description_copy(widget->style->font_desc);
        // Multiplied before dividing, since across / height alone would be 0 in integers. A size
        // of 10240 with text 16 pixels high and 12 available becomes 7680.
        pango_font_description_set_size(font, pango_font_description_get_size(font) * across / height);
        pango_layout_set_font_description(layout, font);
        pango_font_description_free(font);
    }
    return layout;
}

// Leaves text set in the layout; drawLabel relies on this and shows the layout without setting the
// label again.
int textWidthOf(PangoLayout* layout, const std::string& text) {
    pango_layout_set_text(layout, text.c_str(), -1);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    return width;
}

// A label starting just past its tick, read along the ruler: the vertical ruler's from bottom to top.
void drawLabel(cairo_t* cr, PangoLayout* layout, const RulerTick& tick, bool vertical, int inset) {
    const int width = textWidthOf(layout, tick.label);
    cairo_save(cr);
    if (vertical) {
        // After the quarter turn the text runs upwards from its origin, so the origin lies a text
        // width further down: for a tick at 100 and a label 20 wide it starts at 122 and ends at
        // 102, just past the tick.
        cairo_translate(cr, inset, tick.position + 2 + width);
        cairo_rotate(cr, -M_PI / 2);
    } else {
        cairo_translate(cr, tick.position + 2, inset);
    }
    pango_cairo_update_layout(cr, layout);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
}

void drawTicks(GtkRuler* ruler) {
    GtkWidget* widget = GTK_WIDGET(ruler);
    if (!GTK_WIDGET_DRAWABLE(widget) || !ruler->backing_store || !ruler->metric) {
        return;
    }
    const bool vertical = GTK_IS_VRULER(ruler);
    const int xthickness = widget->style->xthickness, ythickness = widget->style->ythickness;
    const int width = widget->allocation.width, height = widget->allocation.height;
    const int length = vertical ? height : width;
    const int inset = vertical ? xthickness : ythickness;
    const int across = (vertical ? width : height) - 2 * inset;
    gtk_paint_box(widget->style, ruler->backing_store, GTK_STATE_NORMAL, GTK_SHADOW_OUT, nullptr, widget,
                  vertical ? "vruler" : "hruler", 0, 0, width, height);
    cairo_t* cr = gdk_cairo_create(ruler->backing_store);
    gdk_cairo_set_source_color(cr, &widget->style->fg[widget->state]);
    if (vertical) {
        // The one-pixel base line along the ruler's edge joins the current path and is painted
        // with the ticks by the cairo_fill below.
        cairo_rectangle(cr, width - xthickness - 1, ythickness, 1, height - 2 * ythickness);
    } else {
        cairo_rectangle(cr, xthickness, height - ythickness - 1, width - 2 * xthickness, 1);
    }
    PangoLayout* layout = labelLayout(widget, across);
    // Dividing the ruler's limits by this turns them into the metric's units: at 72 per unit, a
    // limit of 144 becomes 2.
    const double unit = ruler->metric->pixels_per_unit;
    const std::vector<RulerTick> ticks =
        rulerTicks(ruler->lower / unit, ruler->upper / unit, length, metricSteps(*ruler->metric),
                   [layout](const std::string& text) { return textWidthOf(layout, text); });
    for (const RulerTick& tick : ticks) {
        // Finer ticks are shorter, down to 2 pixels: with 20 pixels across, level 0 gets 19, level
        // 1 gets 9 and level 3 gets 4.
        const int tickLength = std::max(2, across / (tick.level + 1) - 1);
        if (vertical) {
            cairo_rectangle(cr, width - inset - tickLength, tick.position, tickLength, 1);
        } else {
            cairo_rectangle(cr, tick.position, height - inset - tickLength, 1, tickLength);
        }
    }
    cairo_fill(cr);
    for (const RulerTick& tick : ticks) {
        if (!tick.label.empty()) {
            drawLabel(cr, layout, tick, vertical, inset);
        }
    }
    g_object_unref(layout);
    cairo_destroy(cr);
}

void drawTicksOf(GType rulerType) {
    // g_type_class_ref creates the class if no ruler exists yet, and the reference is kept. Each
    // ruler type has its own copy of the handler pointer, so both types must be set.
    GTK_RULER_CLASS(g_type_class_ref(rulerType))->draw_ticks = drawTicks;
}

}  // namespace

void installRulerDrawing() {
    drawTicksOf(GTK_TYPE_HRULER);
    drawTicksOf(GTK_TYPE_VRULER);
}
