// Bringing a job that a reader filled into machine coordinates and cutting order, and the queries
// of the pointer on the work area.
#include "jobs/job.h"

#include "config/qorcontrol_prefs.h"
#include "jobs/polyline_order.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kJoinableTools = 6;  // tools 0 to 5

void transformAll(PolylineArray& list, PolylineArray* contours, const Matrix4& matrix) {
    list.walk([&](Polyline* p) { p->transform(matrix); });
    if (contours) {
        contours->walk([&](Polyline* p) { p->transform(matrix); });
    }
}

// (x, y) to (-y, x), then over by the table's X extent.
Matrix4 quarterTurn(const QorControlPrefs& prefs) {
    // The translation sits in row 3, so a point is multiplied as a row vector: with an X extent of
    // 1000, (200, 50) becomes (950, 200).
    Matrix4 m = Matrix4::identity();
    m.m[0][0] = 0;
    m.m[0][1] = 1;
    m.m[1][0] = -1;
    m.m[1][1] = 0;
    m.m[3][0] = prefs.limit_max.x - prefs.limit_min.x;
    return m;
}

// Each mirrored axis negated and moved over by the table's extent in it.
Matrix4 mirrors(const QorControlPrefs& prefs) {
    Matrix4 m = Matrix4::identity();
    const bool mirrored[3] = {prefs.mirror_x, prefs.mirror_y, prefs.mirror_z};
    const double extent[3] = {prefs.limit_max.x - prefs.limit_min.x, prefs.limit_max.y - prefs.limit_min.y,
                              prefs.limit_max.z - prefs.limit_min.z};
    // A mirrored coordinate v becomes extent - v, so 200 on a 1000 wide axis lands on 800; an axis
    // not mirrored keeps its identity row.
    for (int axis = 0; axis < 3; ++axis) {
        if (mirrored[axis]) {
            m.m[axis][axis] = -1;
            m.m[3][axis] = extent[axis];
        }
    }
    return m;
}

// The lengths of the list's lines, each measured afresh; 1 for a list of no length, so that the
// share done never divides by 0.
double shareTotal(PolylineArray& list) {
    double total = 0;
    for (unsigned i = 0; i < list.count; ++i) {
        total += list[i]->length(true);
    }
    return total == 0 ? 1.0 : total;
}

void reverseOrder(PolylineArray& list) {
    // The pointers are gathered before clear() empties the list; this relies on clear() leaving
    // the lines themselves alive.
    std::vector<Polyline*> order;
    list.walk([&](Polyline* p) { order.push_back(p); });
    list.clear();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        list.append(*it);
    }
    list.setCursor(0);
}

}  // namespace

// Not repeatable on one list: a second call would calibrate, turn and shift the lines again. The
// contours belong to the whole job, so withContours may be true for just one of its lists.
void Job::normalizePolylines(PolylineArray& list, const point3d& start, bool withContours) {
    if (!currentPrefs()) {
        return;
    }
    // The held pointer keeps the reference below valid even if the current preferences are
    // replaced meanwhile.
    const std::shared_ptr<QorControlPrefs> prefsHeld = currentPrefs();
    const QorControlPrefs& prefs = *prefsHeld;
    PolylineArray* withThem = withContours ? &contours : nullptr;
    list.walk([](Polyline* p) { p->applyAxisCalibration(); });
    if (prefs.rotate_xy_90) {
        transformAll(list, withThem, quarterTurn(prefs));
    }
    if (prefs.mirror_x || prefs.mirror_y || prefs.mirror_z) {
        transformAll(list, withThem, mirrors(prefs));
    }
    for (unsigned i = 0; i < list.count; ++i) {
        // Ids number the lines before any sorting, so they keep the order the list came in. The
        // offset follows the turn and mirrors, and so is itself neither turned nor mirrored.
        list[i]->id = int(i);
        list[i]->translate(prefs.offset);
    }
    total_length = shareTotal(list);
    if (withThem) {
        contours.walk([&](Polyline* p) { p->translate(prefs.offset); });
    }
    const auto compare = comparatorForToolOrder(prefs.tool_order);
    list.sort(compare);
    if (prefs.optimize_path) {
        cuttingOrder(list, start);
        // The path optimisation may have mixed the tools, so the tool order is applied again.
        list.sort(compare);
    }
    if (prefs.reverse_line_order) {
        reverseOrder(list);
    }
    // Joining comes last because it has to work on the final sequence, reversal included.
    for (int tool = 0; tool < kJoinableTools; ++tool) {
        if (prefs.tool_join_laser_paths[tool]) {
            chainToolPolylines(tool, list);
        }
    }
}

void Job::recountTotalLength() {
    total_length = shareTotal(polylines);
}

void Job::normalizeAfterLoad() {
    if (currentPrefs() && currentPrefs()->enable_roll_control) {
        splitIntoPages();
    }
    const point3d home = currentPrefs() ? currentPrefs()->home_pos : point3d{};
    normalizePolylines(polylines, home, true);
    if (!pages.count) {
        return;
    }
    // The first page takes the list just normalised, before firstPage() makes it current; the loop
    // then starts at the second page, so the first is not transformed twice.
    JobPageList::data_of(pages.first)->polylines = polylines;
    firstPage();
    col_list_node* node = pages.first->next;
    for (int i = 1; i < pages.count; ++i, node = node->next) {
        point3d start = home;
        // Pages at odd indexes start from the far end of the axis across the feed, the others from
        // home: with roll_x_direction, pages 1 and 3 start at the Y maximum and page 2 at home.
        if (i % 2 && currentPrefs() && currentPrefs()->roll_x_direction) {
            start.y = currentPrefs()->limit_max.y;
        } else if (i % 2 && currentPrefs()) {
            start.x = currentPrefs()->limit_max.x;
        }
        normalizePolylines(JobPageList::data_of(node)->polylines, start, false);
    }
}

void Job::polylinesInRect(PolylineArray& result, const point3d& corner1, const point3d& corner2) const {
    // The drag direction picks the test: from (50, 10) to (20, 40) window is false, with low (20,
    // 10) and high (50, 40). Equal x counts as a window.
    const bool window = corner1.x <= corner2.x;
    const point3d low{std::min(corner1.x, corner2.x), std::min(corner1.y, corner2.y), 0};
    const point3d high{std::max(corner1.x, corner2.x), std::max(corner1.y, corner2.y), 0};
    for (unsigned i = 0; i < polylines.count; ++i) {
        if (polylines[i]->inRect(low, high, window)) {
            result.append(polylines[i]);
        }
    }
}

bool Job::isInsideMaterial(const point3d& p) {
    if (contours.count) {
        // Even-odd rule: a point within the outer contour and a hole counts 2 and is outside, one
        // within the outer contour alone counts 1 and is inside.
        int inside = 0;
        for (unsigned i = 0; i < contours.count; ++i) {
            inside += contours[i]->containsPoint(p) ? 1 : 0;
        }
        return inside % 2;
    }
    // Without contours the job's bounding box stands in for the material, its edges included.
    point3d low, high;
    boundingBox(low, high);
    return p.x >= low.x && p.x <= high.x && p.y >= low.y && p.y <= high.y;
}
