// Numbered points and segments filed under the square cells of a grid over the plane, so that what
// lies within half a cell of a point is found among the items of the nine cells around it. A
// segment is filed under the cells of points every half cell along it: the point of it nearest the
// one asked about lies within a quarter cell of one of those.
#pragma once

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "converter/geometry/point_math.h"

class CnvNearGrid {
  public:
    explicit CnvNearGrid(double cell) : cell_(cell) {}

    void addPoint(int item, const point3d& at) {
        int64_t x = 0, y = 0;
        if (cellOf(at, x, y)) {
            cells_[key(x, y)].push_back(item);
        }
    }

    void addSegment(int item, const point3d& a, const point3d& b) {
        const int steps = int(std::ceil(point_math::planeDistance(a, b) / (cell_ / 2)));
        uint64_t filed = 0;
        for (int i = 0; i <= steps; ++i) {
            int64_t x = 0, y = 0;
            if (cellOf(point_math::along(a, b, steps > 0 ? double(i) / steps : 0), x, y) &&
                (i == 0 || key(x, y) != filed)) {
                filed = key(x, y);
                cells_[filed].push_back(item);
            }
        }
    }

    // The items of the nine cells around at, some maybe more than once.
    void near(const point3d& at, std::vector<int>& found) const {
        found.clear();
        int64_t x = 0, y = 0;
        if (!cellOf(at, x, y)) {
            return;
        }
        for (int64_t dx = -1; dx <= 1; ++dx) {
            for (int64_t dy = -1; dy <= 1; ++dy) {
                const auto cell = cells_.find(key(x + dx, y + dy));
                if (cell != cells_.end()) {
                    found.insert(found.end(), cell->second.begin(), cell->second.end());
                }
            }
        }
    }

  private:
    // Points that are no number, or too far out for a cell, are filed nowhere.
    bool cellOf(const point3d& at, int64_t& x, int64_t& y) const {
        const double cx = std::floor(at.x / cell_);
        const double cy = std::floor(at.y / cell_);
        if (!(std::fabs(cx) < 1e9 && std::fabs(cy) < 1e9)) {
            return false;
        }
        x = int64_t(cx);
        y = int64_t(cy);
        return true;
    }

    static uint64_t key(int64_t x, int64_t y) { return uint64_t(x) * 0x9E3779B97F4A7C15ull ^ uint64_t(y); }

    double cell_;
    std::unordered_map<uint64_t, std::vector<int>> cells_;
};
