// What the program and job drawings share: the head tools' colours, and calls that reach the work
// area's canvas only while there is one and its drawing is on. The preview pass switches drawing off
// and still walks every action, so nothing it computes may depend on a call reaching the canvas.
#pragma once

#include "persistence/point3d.h"

struct DrawColour {
    double red = 0, green = 0, blue = 0;

    DrawColour scaled(double factor) const { return {red * factor, green * factor, blue * factor}; }
};

// The colour of head tool 0 to 5; any other number takes tool 0's.
DrawColour headToolColour(int tool);

namespace drawing {

void colour(const DrawColour& c);
void lineWidth(double width);
void pointSize(double size);
void lineStrip(int n, const point3d* points);
void linePairs(int n, const point3d* points);
void points(int n, const point3d* points);

}  // namespace drawing
