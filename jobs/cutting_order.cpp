// The cutting order of a drawing job: a nearest-neighbour chain per tool, improved by uncrossing and
// pair swaps, each open line then turned the way that travels less.
#include "jobs/job.h"

#include "config/qorcontrol_prefs.h"
#include "geometry/point_math.h"
#include "geometry/polyline_geometry.h"
#include "jobs/polyline_order.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using Order = std::vector<Polyline*>;

constexpr int kImprovementRounds = 3;
constexpr int kMaxUncrossSweeps = 50;
constexpr int kMaxSwapPasses = 5;

point3d firstPoint(const Polyline* p) {
    return p->n_points ? p->points[0] : point3d{};
}

point3d lastPoint(const Polyline* p) {
    return p->n_points ? p->points[p->n_points - 1] : point3d{};
}

// Where the head stands after cutting the line.
point3d exitPoint(const Polyline* p) {
    return isClosedPolyline(*p) ? firstPoint(p) : lastPoint(p);
}

point3d flatFirst(const Polyline* p) {
    const point3d f = firstPoint(p);
    return {f.x, f.y, 0};
}

// Takes the lines out of the list nearest first, each time among those of the tools of the line in
// the first slot. Equal distances keep the earlier line of the scan and its first point.
Order chain(PolylineArray& list, point3d current) {
    Order result;
    while (list.count) {
        const Polyline* reference = list[0];
        const unsigned begin = list.cursorIndex();
        unsigned chosen = 0;
        bool reversed = false;
        double best = std::numeric_limits<double>::infinity();
        for (unsigned i = 0; i < list.count; ++i) {
            const unsigned slot = (begin + i) % list.count;
            const Polyline* p = list[slot];
            if (!p->n_points || p->tool != reference->tool || p->toolbox_tool != reference->toolbox_tool) {
                continue;
            }
            auto consider = [&](const point3d& entry, bool backwards) {
                const double d = point_math::distance(current, entry);
                if (d < best) {
                    best = d;
                    chosen = slot;
                    reversed = backwards;
                }
            };
            consider(firstPoint(p), false);
            if (!isClosedPolyline(*p)) {
                consider(lastPoint(p), true);
            }
        }
        Polyline* taken = list.remove_at(list.items + chosen);
        if (reversed) {
            taken->reverse();
        }
        if (taken->n_points) {
            current = exitPoint(taken);
        }
        result.push_back(taken);
    }
    return result;
}

// Reverses runs of one tool whose travel crosses itself; true when a run of more than two turned.
bool uncrossSweep(Order& order) {
    bool changed = false;
    const int n = int(order.size());
    std::vector<point3d> starts(order.size());
    for (int i = 0; i < n; ++i) {
        starts[i] = flatFirst(order[i]);
    }
    for (int a = 0; a + 3 <= n; ++a) {
        for (int j = a + 2; j + 1 < n && order[j + 1]->tool == order[a]->tool; ++j) {
            point3d crossing;
            if (intersectSegments(starts[a], starts[a + 1], starts[j + 1], starts[j], crossing)) {
                std::reverse(order.begin() + a + 1, order.begin() + j + 1);
                std::reverse(starts.begin() + a + 1, starts.begin() + j + 1);
                changed = changed || j - a > 2;
            }
        }
    }
    return changed;
}

// Exchanges two lines of one tool where that shortens the travel; the ends stay in place. The
// first points are read from a copy kept in step, as this pass dominates the time of large jobs.
bool swapPass(Order& order) {
    bool swapped = false;
    const int n = int(order.size());
    std::vector<point3d> starts(order.size());
    std::vector<int> tools(order.size());
    for (int i = 0; i < n; ++i) {
        starts[i] = firstPoint(order[i]);
        tools[i] = order[i]->tool;
    }
    auto d = [&](int x, int y) { return point_math::xyDistance(starts[x], starts[y]); };
    for (int a = n - 2; a >= 1; --a) {
        for (int c = n - 2; c >= 1; --c) {
            if ((c < a - 1 || c > a + 1) && tools[a] == tools[c] &&
                d(c, c - 1) + d(a, a - 1) + d(a + 1, a) + d(c + 1, c) >
                    d(c + 1, a) + d(a + 1, c) + d(c, a - 1) + d(a, c - 1)) {
                std::swap(order[a], order[c]);
                std::swap(starts[a], starts[c]);
                swapped = true;
            }
        }
    }
    return swapped;
}

void improve(Order& order) {
    const int sweeps = std::min<int>(int(order.size()), kMaxUncrossSweeps);
    for (int round = 0; round < kImprovementRounds; ++round) {
        for (int sweep = 0; sweep < sweeps && uncrossSweep(order); ++sweep) {
        }
        for (int pass = 0; pass < kMaxSwapPasses && swapPass(order); ++pass) {
        }
    }
}

// Turns each open line the way that makes the travel in and out of it shorter.
void chooseDirections(const Order& order, point3d current) {
    for (size_t i = 0; i < order.size(); ++i) {
        Polyline* p = order[i];
        if (!p->n_points) {
            continue;
        }
        if (!isClosedPolyline(*p)) {
            const point3d next = firstPoint(order[(i + 1) % order.size()]);
            if (point_math::distance(current, firstPoint(p)) + point_math::distance(lastPoint(p), next) >
                point_math::distance(current, lastPoint(p)) + point_math::distance(firstPoint(p), next)) {
                p->reverse();
            }
        }
        current = exitPoint(p);
    }
}

void putBack(PolylineArray& list, const Order& order) {
    list.clear();
    for (size_t i = 0; i < order.size(); ++i) {
        order[i]->id = int(i);
        list.append(order[i]);
    }
    list.setCursor(0);
}

}  // namespace

void Job::cuttingOrder(PolylineArray& list, const point3d& start) {
    if (list.count < 3) {
        return;
    }
    Order order = chain(list, start);
    if (currentPrefs() && currentPrefs()->optimize_nearest) {
        putBack(list, order);
        return;
    }
    improve(order);
    chooseDirections(order, currentPrefs() ? currentPrefs()->home_pos : point3d{});
    putBack(list, order);
    list.sort(comparePhase);
}

void Job::sortPolylines() {
    if (currentPrefs() && currentPrefs()->optimize_path) {
        cuttingOrder(polylines, currentPrefs()->home_pos);
    }
    polylines.sort(comparatorForToolOrder(currentPrefs() ? currentPrefs()->tool_order : 0));
    markChanged();
}
