/*
 * Forwards colours, widths, sizes and point arrays to the one global canvas, and turns a head
 * tool's number into a colour. Each drawing call asks canvas() afresh, so switching drawing off
 * takes effect from the next call on, and a null answer drops the call silently.
 */
#include "program/draw_canvas.h"

#include "geometry/gl_canvas.h"

#include <iterator>

namespace {

const DrawColour kHeadToolColours[] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}};

// The canvas when drawing reaches it, else none.
GlCanvas* canvas() {
    return g_gl_canvas && g_gl_canvas->drawingEnabled() ? g_gl_canvas : nullptr;
}

}  // namespace

DrawColour headToolColour(int tool) {
    // The range is tested before the table is read: -1 and 6 both give entry 0, blue.
    return tool >= 0 && tool < int(std::size(kHeadToolColours)) ? kHeadToolColours[tool]
                                                                : kHeadToolColours[0];
}

namespace drawing {

void colour(const DrawColour& c) {
    if (GlCanvas* target = canvas()) {
        target->setColour(c.red, c.green, c.blue, 1.0);
    }
}

void lineWidth(double width) {
    if (GlCanvas* target = canvas()) {
        target->setLineWidth(width);
    }
}

void pointSize(double size) {
    if (GlCanvas* target = canvas()) {
        target->setPointSize(size);
    }
}

void lineStrip(int n, const point3d* points) {
    if (GlCanvas* target = canvas()) {
        target->lineStrip(n, points);
    }
}

void linePairs(int n, const point3d* points) {
    if (GlCanvas* target = canvas()) {
        target->linePairs(n, points);
    }
}

void points(int n, const point3d* points) {
    if (GlCanvas* target = canvas()) {
        target->drawPoints(n, points);
    }
}

}  // namespace drawing
