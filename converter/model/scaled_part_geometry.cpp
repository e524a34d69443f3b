// The geometry of a scaled part as a whole: measures, box, moves, offsets, filters and overlaps.
#include <cmath>
#include <vector>

#include "converter/geometry/point_math.h"
#include "converter/model/list_walk.h"
#include "converter/model/vbase_scaled_part.h"
#include "geometry/angles.h"

namespace {

// Filtering of the working copies, and the gap below which their closing point repeats the first.
constexpr double kWorkingFilter = 0.1;
constexpr double kClosingRepeat = 0.05;

// An inner contour is a border line with a non-zero pen that is not flagged out; applyOffset gives
// such lines the opposite sign of distance.
bool isInnerContour(const VPolyline& line) {
    return line.hasFlag(polyline_flag::border) && (line.flags & polyline_flag::pen) != 0 &&
           !line.hasFlag(polyline_flag::out);
}

// Turns counter-clockwise about the origin and drops z: (1, 0) with cosine 0 and sine 1 becomes
// (0, 1).
point3d turned(const point3d& p, double cosine, double sine) {
    return {p.x * cosine - p.y * sine, p.y * cosine + p.x * sine, 0};
}

int layerNumber(const VPolyline& line) {
    return static_cast<int>(line.layer & polyline_layer::number);
}

}  // namespace

// A negative area means not yet measured. Line areas carry a sign for their direction, so borders
// of -12 and 5 give 12. Without a border line the result is 0, which is cached as well.
double VBaseScaledPart::getArea() const {
    if (area >= 0) {
        return area;
    }
    double largest = 0;
    forEachFromCursor(lines, [&](VPolyline* line) {
        if (line->hasFlag(polyline_flag::border)) {
            largest = std::max(largest, std::fabs(line->getArea()));
        }
    });
    area = largest;
    return area;
}

// Considers lines of every kind, not just borders, and caches the winner. Of two equal areas the
// first one met from the cursor wins. Lines of zero area never win, so a part with no others
// yields null and is searched again at the next call.
VPolyline* VBaseScaledPart::getOutline() const {
    if (outline) {
        return outline;
    }
    double largest = 0;
    forEachFromCursor(lines, [&](VPolyline* line) {
        const double size = std::fabs(line->getArea());
        if (size > largest) {
            largest = size;
            outline = line;
        }
    });
    return outline;
}

// Only lines flagged out count towards the box. A call with angle 0 also stores the result in
// box_min and box_max; other angles measure turned copies and leave both the part and its stored
// box unchanged. Without lines, x and y become 0 and z keeps what the caller had.
void VBaseScaledPart::getExtents(point3d& min, point3d& max, double angle) {
    if (lines.count == 0) {
        min.x = min.y = max.x = max.y = 0;
        return;
    }
    std::vector<VPolyline*> outer;
    forEachFromCursor(lines, [&](VPolyline* line) {
        if (line->hasFlag(polyline_flag::out)) {
            outer.push_back(line);
        }
    });
    if (angle == 0) {
        VPolyline::arrayExtents(outer.data(), static_cast<int>(outer.size()), min, max);
        box_min = min;
        box_max = max;
        return;
    }
    // Owns the copies while turnedLines points into them, so it has to live until arrayExtents has
    // run.
    std::vector<std::unique_ptr<VPolyline>> turnedCopies;
    std::vector<VPolyline*> turnedLines;
    for (VPolyline* line : outer) {
        turnedCopies.push_back(std::make_unique<VPolyline>(*line));
        turnedCopies.back()->rotate(*line, g_origin_point, angle);
        turnedLines.push_back(turnedCopies.back().get());
    }
    VPolyline::arrayExtents(turnedLines.data(), static_cast<int>(turnedLines.size()), min, max);
}

// Moves the middle of the out lines' box to the origin: a box from (2, 0) to (6, 10) shifts
// everything by (-4, -5).
void VBaseScaledPart::center() {
    point3d min, max;
    getExtents(min, max, 0);
    translate({-(min.x + max.x) * 0.5, -(min.y + max.y) * 0.5, 0});
}

// The two anchor axes stay as they are under a shift, while rotate and scale change them along
// with the anchor point.
void VBaseScaledPart::translate(const point3d& delta) {
    forEachFromCursor(lines, [&](VPolyline* line) { line->translate(delta); });
    anchor_point = point_math::sum(anchor_point, delta);
}

// Turning keeps areas and their order, so the cached area and outline stay valid.
void VBaseScaledPart::rotate(double degrees) {
    if (degrees == 0) {
        return;
    }
    forEachFromCursor(lines, [&](VPolyline* line) { line->rotate(*line, g_origin_point, degrees); });
    const double cosine = std::cos(degrees * kRadiansPerDegree);
    const double sine = std::sin(degrees * kRadiansPerDegree);
    anchor_point = turned(anchor_point, cosine, sine);
    anchor_axis1 = turned(anchor_axis1, cosine, sine);
    anchor_axis2 = turned(anchor_axis2, cosine, sine);
}

void VBaseScaledPart::scale(double factor) {
    if (factor == 1) {
        return;
    }
    // The area grows with the square of the factor, so it must be measured again. The cached
    // outline may stay, because scaling all lines alike keeps the largest one largest.
    area = -1.0;
    forEachFromCursor(lines, [&](VPolyline* line) { line->scale(factor); });
    anchor_point = point_math::scaled(anchor_point, factor);
    anchor_axis1 = point_math::scaled(anchor_axis1, factor);
    anchor_axis2 = point_math::scaled(anchor_axis2, factor);
    center();
}

// The replaced lines are deleted, and with them goes any cached outline, which may name one of them
// (an inner contour as much as an outer one).
void VBaseScaledPart::applyOffset(double distance, bool squareCorners) {
    if (distance == 0) {
        return;
    }
    col_list<VPolyline> replaced;
    // Drains the list from the front and appends to the other, so the lines keep their order. Open
    // lines move over unchanged; closed ones are replaced by an offset copy.
    while (lines.first) {
        VPolyline* line = lines.remove_node(lines.first);
        if (!line->hasFlag(polyline_flag::closed)) {
            replaced.append(line);
            continue;
        }
        // With a distance of 2, an inner contour is offset by -2 and other closed lines by 2.
        const double side = isInnerContour(*line) ? -distance : distance;
        replaced.append(line->offsetCopy(side, squareCorners).release());
        delete line;
        outline = nullptr;
    }
    // The list was emptied by the loop, so after the swap replaced holds nothing.
    lines.swap(replaced);
    lines.current = lines.first;
    center();
}

void VBaseScaledPart::filterLines(double spikeTolerance, double minLength) {
    forEachFromCursor(lines, [&](VPolyline* line) { line->filter(spikeTolerance, minLength); });
}

bool VBaseScaledPart::overlapsLine(VPolyline& line) {
    VPolyline* own = getOutline();
    return own && own->overlaps(line);
}

// Compares the two outlines only, so other lines never decide the result. If either part has no
// outline the answer is false.
bool VBaseScaledPart::overlaps(VBaseScaledPart& other) {
    VPolyline* own = getOutline();
    return own && other.overlapsLine(*own);
}

// Rebuilds the working copies from scratch. The originals are changed too: closed lines are
// reversed where needed before they are copied, so both sets run the same way. The result is the
// outline among the original lines, not a filtered copy.
VPolyline* VBaseScaledPart::buildFilteredLines() {
    while (filtered_lines.first) {
        delete filtered_lines.remove_node(filtered_lines.first);
    }
    // Starting at the first line gives the copies the same order as the originals.
    lines.current = lines.first;
    forEachFromCursor(lines, [&](VPolyline* line) {
        if (line->hasFlag(polyline_flag::closed)) {
            const double signedArea = line->getArea();
            // Afterwards out lines have a positive area and other closed lines a negative one: an
            // out line of -20 is reversed and gets 20. A line that is not out is also reversed at
            // exactly 0.
            if (line->hasFlag(polyline_flag::out) ? signedArea < 0 : signedArea >= 0) {
                line->reverse();
                line->area = -signedArea;
            }
        }
        auto* copy = new VPolyline(*line);
        filtered_lines.append(copy);
        copy->filter(kWorkingFilter, kWorkingFilter);
        if (copy->npts > 2 && copy->hasFlag(polyline_flag::closed)) {
            // Only the count is lowered, and at least two points stay. Four points whose last lies
            // 0.01 from the first become three.
            while (copy->npts > 2 &&
                   point_math::distance(copy->points[0], copy->points[copy->npts - 1]) < kClosingRepeat) {
                --copy->npts;
            }
        }
    });
    return getOutline();
}

// Adds absolute areas, so an inner border on the layer adds to the sum: 100 and 10 give 110.
double VBaseScaledPart::areaOfLayer(int layer) const {
    double sum = 0;
    forEachFromCursor(lines, [&](VPolyline* line) {
        if (line->hasFlag(polyline_flag::border) && layerNumber(*line) == layer) {
            sum += std::fabs(line->getArea());
        }
    });
    return sum;
}

// Pen 0 totals the lines that have no pen bits set.
double VBaseScaledPart::perimeterOfPen(int pen) const {
    double sum = 0;
    forEachFromCursor(lines, [&](VPolyline* line) {
        if (static_cast<int>(line->flags & polyline_flag::pen) == pen) {
            sum += line->getLength();
        }
    });
    return sum;
}

// Sorts the largest absolute area first, whatever direction the lines run. The casts are there
// because getArea cannot be called on a const line.
int compareLinesByArea(const VPolyline* a, const VPolyline* b) {
    const double areaA = std::fabs(const_cast<VPolyline*>(a)->getArea());
    const double areaB = std::fabs(const_cast<VPolyline*>(b)->getArea());
    return areaA > areaB ? -1 : areaA < areaB ? 1 : 0;
}
