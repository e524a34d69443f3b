// Debugging aids of VPolyline: a PostScript page per call in "debug.ps", and a G-code-like listing
// on the standard error stream. Nothing in the converter calls them.
#include <cstdio>

#include "converter/polyline/vpolyline.h"

namespace {

// The file of every page of the process: created afresh by the first call that can open it and kept
// open, flushed after each page, until the process ends.
FILE* debugPostScriptFile() {
    static FILE* file = nullptr;
    if (file == nullptr) {
        file = fopen("debug.ps", "w");
        if (file != nullptr) {
            fprintf(file, "%%!PS-Adobe\n\n");
        }
    }
    return file;
}

unsigned layerNumber(uint32_t layer) {
    return layer & polyline_layer::number;
}

void printGcodePoint(const char* move, const point3d& p) {
    fprintf(stderr, "\t%sX%lg Y%lg Z%lg\n", move, p.x, p.y, p.z);
}

}  // namespace

// Drawn in millimetres (the scale turns points into them) with the origin 200 mm in from the
// corner of the page. A line without points gets an empty page.
int VPolyline::writePostScript() const {
    FILE* file = debugPostScriptFile();
    if (file == nullptr) {
        return -1;
    }
    fprintf(file, "gsave\n25.4 72 div dup scale\n200 200 translate\n");
    for (int i = 0; i < npts; ++i) {
        fprintf(file, i == 0 ? "%g %g moveto\n" : "%g %g lineto\n", points[i].x, points[i].y);
    }
    if (npts > 0 && hasFlag(polyline_flag::closed)) {
        fprintf(file, "closepath\n");
    }
    fprintf(file, "stroke\ngrestore\nshowpage\n\n");
    return fflush(file);
}

// A closed line returns to its first point at the end of the listing.
void VPolyline::dumpGcode() const {
    const bool closed = hasFlag(polyline_flag::closed);
    fprintf(stderr, "(%d points (%s), layer %d va=%lg t=%d out=%d)\n", npts, closed ? "closed" : "open",
            int(layerNumber(layer)), vert_angle, int(flags & polyline_flag::pen),
            hasFlag(polyline_flag::out) ? 1 : 0);
    for (int i = 0; i < npts; ++i) {
        printGcodePoint(i == 0 ? "G0" : "G1", points[i]);
    }
    if (npts > 0 && closed) {
        printGcodePoint("G1", points[0]);
    }
    fprintf(stderr, "\n");
}
