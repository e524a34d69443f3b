#include "converter/polyline/vpolyline.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "converter/polyline/vproperty_table.h"
#include "geometry/polyline_geometry.h"

// The record sits beside the constructors and the class's first virtual function, so the vtable that
// every constructor needs pulls this file, and with it the registration of "polyline", into any
// program that makes a line, even from a static library.
storable_class VPolyline::record("polyline", &VPolyline::create);

namespace {

// A new block of the C allocator holding a copy of count points; none for no points.
point3d* copyOfPoints(const point3d* source, int count) {
    if (count <= 0) {
        return nullptr;
    }
    auto* block = static_cast<point3d*>(malloc(sizeof(point3d) * count));
    memcpy(block, source, sizeof(point3d) * count);
    return block;
}

}  // namespace

VPolyline::VPolyline(const point3d* source, int count) {
    if (count > 0) {
        points = copyOfPoints(source, count);
        npts = count;
    }
}

VPolyline::VPolyline(const VPolyline& source)
    : storable(source),
      points(copyOfPoints(source.points, source.npts)),
      npts(source.npts),
      layer(source.layer),
      flags(source.flags),
      direction(source.direction),
      centroid_cache(source.centroid_cache),
      area(source.area),
      user_data(source.user_data),
      vert_angle(source.vert_angle),
      tool_comp(source.tool_comp),
      densified(source.densified) {}

VPolyline::~VPolyline() {
    free(points);
    props.clear();
    user_data = nullptr;
}

storable* VPolyline::create() {
    return new VPolyline;
}

const storable_class& VPolyline::get_class() const {
    return record;
}

// A NaN counts as computed: only an exact 0 asks for the sum again.
double VPolyline::getArea() {
    if (!hasFlag(polyline_flag::closed)) {
        area = 0.0;
        return 0.0;
    }
    if (area == 0.0) {
        area = polygonArea(npts, points);
    }
    return area;
}

void VPolyline::reverse() {
    if (npts < 2) {
        return;
    }
    for (int i = hasFlag(polyline_flag::closed) ? 1 : 0, j = npts - 1; i < j; ++i, --j) {
        std::swap(points[i], points[j]);
    }
}

// A null name has no position; storing -1 would read back as the first name of the table.
void VPolyline::addProperty(VPropertyTable& table, const char* name) {
    const int position = table.findOrAdd(name);
    if (position >= 0) {
        props.append(polylinePropertyEntry(position));
    }
}

// The box may grow, so it is emptied; the area of an open line is 0 anyway.
void VPolyline::appendPoints(const VPolyline& other) {
    if (hasFlag(polyline_flag::closed) || other.hasFlag(polyline_flag::closed) || other.npts <= 0) {
        return;
    }
    const int total = npts + other.npts;
    auto* block = static_cast<point3d*>(calloc(total, sizeof(point3d)));
    if (npts > 0) {
        memcpy(block, points, sizeof(point3d) * npts);
    }
    memcpy(block + npts, other.points, sizeof(point3d) * other.npts);
    free(points);
    points = block;
    npts = total;
    resetExtents();
}

void VPolyline::adoptPoints(point3d* block, int count) {
    free(points);
    points = block;
    npts = count;
}

std::unique_ptr<VPolyline> VPolyline::derivedCopy(const point3d* source, int count) const {
    auto derived = std::make_unique<VPolyline>(source, count);
    derived->flags = flags;
    derived->layer = layer;
    derived->direction = direction;
    derived->user_data = user_data;
    derived->props = props;
    return derived;
}
