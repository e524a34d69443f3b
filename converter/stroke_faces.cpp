/*
 * Replaces a group of tangled strokes in a list of lines with the rings and open runs of the
 * drawing they make together. The group grows from the reading's tangled lines through ends that
 * meet. Its members go to cnvDrawingOf as one set, and the results enter the list as new lines
 * where the first member stood. The old strokes are deleted last, because the new lines copy their
 * attributes from them.
 */
#include "converter/stroke_faces.h"

#include <cmath>

#include "converter/stroke_arrangement.h"

namespace {

// Open lines of some length with finite coordinates can be part of a drawing; others stay as they are.
bool drawnStroke(const VCnvPolyline& line) {
    if (line.npts < 2 || line.isClosed() || line.totalLength() < kCnvTolerance) {
        return false;
    }
    // A NaN length does not compare as below the tolerance and so passes the test above; this loop
    // is what turns such points away. Only x and y count, as the drawing is plane.
    for (int i = 0; i < line.npts; ++i) {
        if (!std::isfinite(line.points[i].x) || !std::isfinite(line.points[i].y)) {
            return false;
        }
    }
    return true;
}

// The tangled lines and every drawn line whose end meets an end of theirs, directly or through
// others, by place.
std::vector<bool> tangledGroup(const std::vector<VCnvPolyline*>& lines, const CnvJunctionReading& reading) {
    std::vector<bool> in(lines.size(), false);
    std::vector<bool> walked(reading.nextMeeting.size(), false);  // each circle of ends once
    std::vector<int> waiting;
    const auto take = [&](int line) {
        if (!in[size_t(line)] && drawnStroke(*lines[size_t(line)])) {
            in[size_t(line)] = true;
            waiting.push_back(line);
        }
    };
    for (const int line : reading.tangled) {
        take(line);
    }
    while (!waiting.empty()) {
        const int line = waiting.back();
        waiting.pop_back();
        for (const int key : {2 * line, 2 * line + 1}) {
            for (int other = key; other >= 0 && !walked[size_t(other)];
                 other = reading.nextMeeting[size_t(other)]) {
                walked[size_t(other)] = true;
                take(other / 2);
            }
        }
    }
    return in;
}

VCnvPolyline* drawnLine(const std::vector<point3d>& points, const VCnvPolyline& source, int& key) {
    auto* line = new VCnvPolyline(int(points.size()), points.data());
    line->copyAttributes(source);
    // The length copied with the attributes belongs to the source's points; 0 makes length()
    // measure these.
    line->cached_length = 0;
    line->end_key[0] = key++;
    line->end_key[1] = key++;
    return line;
}

}  // namespace

void cnvRedrawTangledStrokes(std::vector<VCnvPolyline*>& lines, const CnvJunctionReading& reading,
                             double reach) {
    const std::vector<bool> in = tangledGroup(lines, reading);
    std::vector<const VCnvPolyline*> strokes;
    for (size_t line = 0; line < lines.size(); ++line) {
        if (in[line]) {
            strokes.push_back(lines[line]);
        }
    }
    if (strokes.empty()) {
        return;
    }
    const CnvDrawing drawing = cnvDrawingOf(strokes, reach);
    std::vector<VCnvPolyline*> redrawn;
    redrawn.reserve(lines.size());
    bool placed = false;
    // With 6 keys in the reading, the first new line gets 6 and 7, the next 8 and 9.
    int key = int(reading.nextMeeting.size());
    for (size_t line = 0; line < lines.size(); ++line) {
        if (!in[line]) {
            redrawn.push_back(lines[line]);
            continue;
        }
        if (!placed) {
            for (const CnvDrawnFace& face : drawing.faces) {
                // face.line is a place in strokes, not in lines.
                redrawn.push_back(drawnLine(face.ring, *strokes[size_t(face.line)], key));
            }
            for (const CnvDrawnRest& rest : drawing.rest) {
                redrawn.push_back(drawnLine(rest.points, *strokes[size_t(rest.line)], key));
            }
            placed = true;
        }
    }
    for (const VCnvPolyline* stroke : strokes) {
        delete stroke;
    }
    lines = redrawn;
}
