// The joining pass. Each line is weighed against the lines kept before it, in walking order from the
// line that took the last partner; the first that accepts it wins, which is what decides the shape
// and start of every joined line, so the order must never change. A grid of the kept lines' open
// ends only narrows the walk to the lines that can accept: it picks the same partner as a walk over
// every kept line, in time that grows with the lines rather than with their square.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "converter/cnv_globals.h"
#include "converter/geometry/tolerance.h"
#include "converter/line_cleanup.h"

namespace {

class EndGrid {
  public:
    explicit EndGrid(double reach) : cell_(std::max(reach, kCnvTolerance)) {}

    // Registers an open line of 2 or more points under its two ends; others can never accept.
    void add(int index, const VCnvPolyline& line) {
        if (line.npts < 2 || line.isClosed()) {
            return;
        }
        if (size_t(index) >= ends_.size()) {
            ends_.resize(size_t(index) + 1);
        }
        ends_[size_t(index)] = {true, line.points[0], line.points[line.npts - 1]};
        for (const point3d* end : {&line.points[0], &line.points[line.npts - 1]}) {
            slot(*end).push_back(index);
        }
    }

    void remove(int index) {
        if (size_t(index) >= ends_.size() || !ends_[size_t(index)].registered) {
            return;
        }
        Ends& ends = ends_[size_t(index)];
        ends.registered = false;
        for (const point3d* end : {&ends.first, &ends.last}) {
            std::vector<int>& slotted = slot(*end);
            slotted.erase(std::find(slotted.begin(), slotted.end(), index));
        }
    }

    // Appends every line with an end in reach of point (and maybe a few more).
    void near(const point3d& point, std::vector<int>& out) const {
        out.insert(out.end(), strays_.begin(), strays_.end());
        int64_t x = 0;
        int64_t y = 0;
        if (!cellOf(point, x, y)) {
            return;
        }
        for (int64_t dx = -1; dx <= 1; ++dx) {
            for (int64_t dy = -1; dy <= 1; ++dy) {
                const auto found = cells_.find(key(x + dx, y + dy));
                if (found != cells_.end()) {
                    out.insert(out.end(), found->second.begin(), found->second.end());
                }
            }
        }
    }

  private:
    struct Ends {
        bool registered = false;
        point3d first;
        point3d last;
    };

    // Ends that are no number or lie too far out for a cell are kept apart and always weighed.
    bool cellOf(const point3d& point, int64_t& x, int64_t& y) const {
        constexpr double kFarthestCell = 1e15;
        const double cx = std::floor(point.x / cell_);
        const double cy = std::floor(point.y / cell_);
        if (!(std::fabs(cx) < kFarthestCell && std::fabs(cy) < kFarthestCell)) {
            return false;
        }
        x = int64_t(cx);
        y = int64_t(cy);
        return true;
    }

    static uint64_t key(int64_t x, int64_t y) { return uint64_t(x) * 0x9E3779B97F4A7C15ull ^ uint64_t(y); }

    std::vector<int>& slot(const point3d& point) {
        int64_t x = 0;
        int64_t y = 0;
        return cellOf(point, x, y) ? cells_[key(x, y)] : strays_;
    }

    double cell_;
    std::unordered_map<uint64_t, std::vector<int>> cells_;
    std::vector<int> strays_;
    std::vector<Ends> ends_;
};

// The kept lines that may accept line, in walking order from the cursor, each once.
std::vector<int> candidatesFor(const EndGrid& grid, const VCnvPolyline& line, int cursor, int kept) {
    std::vector<int> found;
    if (line.npts < 2 || kept == 0) {
        return found;
    }
    grid.near(line.points[0], found);
    grid.near(line.points[line.npts - 1], found);
    const auto walk = [cursor, kept](int index) { return (index - cursor + kept) % kept; };
    std::sort(found.begin(), found.end(), [&walk](int a, int b) { return walk(a) < walk(b); });
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

}  // namespace

bool cnvJoinPolylines(double tolerance) {
    const bool keepEntryPoint = g_cnv_prefs ? g_cnv_prefs->keep_entry_point : CnvSettings{}.keep_entry_point;
    std::vector<VCnvPolyline*> kept;
    EndGrid grid(tolerance + kCnvTolerance);
    int cursor = 0;
    point3d entry;  // the first point of the last kept line, as it was kept
    bool joined = false;
    while (g_loose_polylines.count > 0) {
        VCnvPolyline* line = g_loose_polylines.remove_node(g_loose_polylines.first);
        bool taken = false;
        for (int index : candidatesFor(grid, *line, cursor, int(kept.size()))) {
            VCnvPolyline& partner = *kept[size_t(index)];
            if (partner.length(false) >= kCnvTolerance && partner.joinWith(*line, tolerance)) {
                grid.remove(index);
                grid.add(index, partner);
                cursor = index;
                taken = true;
                break;
            }
        }
        if (taken) {
            delete line;
            joined = true;
            continue;
        }
        if (keepEntryPoint && !kept.empty()) {
            kept.back()->startNearest(entry);
        }
        grid.add(int(kept.size()), *line);
        kept.push_back(line);
        if (line->npts > 0) {
            entry = line->points[0];
        }
    }
    for (VCnvPolyline* line : kept) {
        g_loose_polylines.append(line);
    }
    g_loose_polylines.current = g_loose_polylines.node_at(cursor);
    return joined;
}
