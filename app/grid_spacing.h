// The work-area grid: how far apart its lines lie, so that a view never holds more than 50 of them
// either way.
#pragma once

struct GridSpacing {
    double spacing = 0;  // mm
    int columns = 0;     // vertical lines
    int rows = 0;        // horizontal lines
};

// For an area width x height mm; inch units (length_units 25.4) put the lines on whole inches.
// An area of no finite size gets no lines.
GridSpacing gridSpacing(double width, double height, double lengthUnits);
