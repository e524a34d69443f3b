// The stored form of VPolyline, the upgrades of older files applied on reading, and the tidying
// after a load.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "converter/geometry/point_math.h"
#include "converter/geometry/polygon_ops.h"
#include "converter/polyline/stored_records.h"
#include "converter/polyline/vpolyline.h"

namespace {

// An attribute that no reader reads, kept so that files stay as they always were: a function of the
// area plus a term from the C library's generator, which the converter never seeds. The formula
// takes draws from 0 to 32767, so the draw is reduced to that range.
double chaosFactor(double area) {
    const int draw = rand() % 32768;
    return std::log(area * area + 3.141592653589793) + (draw / 32767.0) * 0.25;
}

// Older files marked an outer contour without marking it a border, and a line that keeps its loops
// without closing it.
uint32_t upgradeFlags(uint32_t flags) {
    if (flags & polyline_flag::out) {
        flags |= polyline_flag::border;
    }
    if (flags & polyline_flag::keep_loops) {
        flags |= polyline_flag::closed;
    }
    return flags;
}

// Older files numbered the sublayers of layer 0 as layers 32 and up. Entry k of the table stands for
// layer 31 + k (entry 0 for none); its value's low four bits give the sublayer, so the last entry (16)
// wraps to 0. Layers past the table (47, 48 and up) are kept as they are.
struct LayerUpgrade {
    uint32_t value;
    uint32_t number;
};
constexpr LayerUpgrade kLayerUpgrades[] = {{1, 0},  {2, 0},  {3, 0},  {4, 0},  {5, 0},  {6, 0},
                                           {7, 0},  {8, 0},  {9, 0},  {10, 0}, {11, 0}, {12, 0},
                                           {13, 0}, {14, 0}, {15, 0}, {16, 0}};
constexpr uint32_t kFirstUpgradedLayer = 32;
constexpr uint32_t kUpgradeTableSize = sizeof kLayerUpgrades / sizeof kLayerUpgrades[0];
constexpr uint32_t kRetiredLayer = 5;
constexpr uint32_t kReplacementLayer = 6;

uint32_t upgradeLayer(uint32_t word) {
    const uint32_t number = word & polyline_layer::number;
    if (number == kRetiredLayer) {
        return (word & ~polyline_layer::number) | kReplacementLayer;
    }
    const uint32_t entry = number - (kFirstUpgradedLayer - 1);
    if (number < kFirstUpgradedLayer || entry >= kUpgradeTableSize) {
        return word;
    }
    const LayerUpgrade& upgrade = kLayerUpgrades[entry];
    const uint32_t kept = word & ~(polyline_layer::number | polyline_layer::sublayer);
    return kept | ((upgrade.value << polyline_layer::sublayer_shift) & polyline_layer::sublayer) |
           upgrade.number;
}

// Closing points nearer than this to the first point repeat it.
constexpr double kClosingGap = 0.05;
// Points nearer than this to the previous one add nothing.
constexpr double kNearPoint = 0.01;
// Thinning of every line: only points on a straight run go.
constexpr double kStraightSquaredCosine = 0.999999;
// Thinning of closed lines: points on a nearly straight run, within kClosingGap of it.
constexpr double kClosedSquaredCosine = 0.999;
constexpr double kAnySegmentLength = 1e12;

}  // namespace

std::unique_ptr<storable_attr_list> VPolyline::write_attributes() const {
    auto attributes = std::make_unique<storable_attr_list>();
    attributes->add_int("npts", npts);
    attributes->add_int("layer", static_cast<int>(layer));
    attributes->add_point3d("direction", direction);
    attributes->add_int("flags", static_cast<int>(flags));
    attributes->add_double("area", area);
    attributes->add_double("chaos_fact", chaosFactor(area));
    attributes->add_double("vert_angle", vert_angle);
    if (tool_comp != 0) {
        attributes->add_int("tool_comp", tool_comp);
    }
    for (int i = 0; i < npts; ++i) {
        attributes->add_point3d("ctl", points[i], i);
    }
    attributes->add_int("nprops", props.count);
    const col_list_node* node = props.first;
    for (int i = 0; i < props.count; ++i, node = node->next) {
        attributes->add_int("prop", polylinePropertyPosition(node->data), i);
    }
    return attributes;
}

// The point count is trusted only as far as the file backs it with "ctl" records, so a damaged count
// can neither go negative nor make a block larger than the file describes. Within the count a missing
// "ctl" leaves its point at the origin, and a missing "prop" adds nothing. Only the records the file
// holds are visited, each once, and a count they fall short of is reported once.
void VPolyline::read_attributes(storable_attr_list& attributes) {
    int count = npts;
    int layer_word = static_cast<int>(layer);
    int flags_word = static_cast<int>(flags);
    attributes.get_int("npts", &count);
    attributes.get_int("layer", &layer_word);
    attributes.get_point3d("direction", &direction);
    attributes.get_int("flags", &flags_word);
    flags = upgradeFlags(static_cast<uint32_t>(flags_word));
    layer = upgradeLayer(static_cast<uint32_t>(layer_word));

    free(points);
    points = nullptr;
    npts = std::max(0, std::min(count, cnvCountRecords(attributes, "ctl")));
    if (npts < count) {
        fprintf(stderr, "Warning: polyline %d holds %d of its %d points\n", id, npts, count);
    }
    if (npts > 0) {
        points = static_cast<point3d*>(calloc(npts, sizeof(point3d)));
    }
    cnvReadStoredElements(attributes, "ctl", npts,
                          [&](int i) { attributes.get_point3d("ctl", &points[i], i); });

    int stored_props = 0;
    attributes.get_int("nprops", &stored_props);
    int found_props = 0;
    cnvReadStoredElements(attributes, "prop", stored_props, [&](int i) {
        int position = 0;
        attributes.get_int("prop", &position, i);
        props.append(polylinePropertyEntry(position));
        ++found_props;
    });
    if (found_props < stored_props) {
        fprintf(stderr, "Warning: polyline %d holds %d of its %d properties\n", id, found_props,
                stored_props);
    }
    attributes.get_double("vert_angle", &vert_angle);
    attributes.get_int("tool_comp", &tool_comp);
}

void VPolyline::after_load() {
    if (npts <= 2) {
        return;
    }
    const bool closed = hasFlag(polyline_flag::closed);
    while (closed && npts > 2 && point_math::distance(points[0], points[npts - 1]) < kClosingGap) {
        --npts;
    }
    cnvRemoveNearPoints(npts, points, closed, kNearPoint);
    cnvSimplifyPoints(npts, points, 0.0, kStraightSquaredCosine, kAnySegmentLength);
    if (closed) {
        cnvSimplifyPoints(npts, points, kClosingGap, kClosedSquaredCosine, kAnySegmentLength);
    }
    if (getArea() < 0.0) {
        reverse();
        area = -area;
    }
}
