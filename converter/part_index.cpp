/*
 * Each part has one box, entered in every grid cell it covers as a link in that cell's chain;
 * boxes that fit no reasonable cell range go to a separate list instead. A query gathers the
 * chains under its own box plus that list, filters them by the real boxes and puts them in walking
 * order. The grid only narrows the choice, so outdated or repeated entries drop out in the last
 * steps.
 */
#include "converter/part_index.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A box over more cells than this is weighed for every line instead.
constexpr int64_t kMostCells = 256;
constexpr double kFarthestCell = 1e15;

}  // namespace

// A line without points keeps the inverted infinite box, which meets no finite box.
CnvLineBox CnvLineBox::of(const VCnvPolyline& line) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    CnvLineBox box{kInfinity, kInfinity, -kInfinity, -kInfinity};
    for (int i = 0; i < line.npts; ++i) {
        const point3d& p = line.points[i];
        if (std::isnan(p.x) || std::isnan(p.y)) {
            return {-kInfinity, -kInfinity, kInfinity, kInfinity};
        }
        box.x0 = std::min(box.x0, p.x);
        box.y0 = std::min(box.y0, p.y);
        box.x1 = std::max(box.x1, p.x);
        box.y1 = std::max(box.y1, p.y);
    }
    return box;
}

CnvPartIndex::CnvPartIndex(double cell) : cell_(cell > 0 && std::isfinite(cell) ? cell : 1) {}

// With cells of 100, x from -50 to 250 covers columns -1 to 2; those 4 columns by 64 rows make 256
// cells and still fit, 65 rows do not.
bool CnvPartIndex::cellRange(const CnvLineBox& box, int64_t& x0, int64_t& y0, int64_t& x1,
                             int64_t& y1) const {
    const double cx0 = std::floor(box.x0 / cell_), cy0 = std::floor(box.y0 / cell_);
    const double cx1 = std::floor(box.x1 / cell_), cy1 = std::floor(box.y1 / cell_);
    for (const double c : {cx0, cy0, cx1, cy1}) {
        // Written negated so that NaN and infinity fail too; the casts to int64_t below need
        // finite values in range.
        if (!(std::fabs(c) < kFarthestCell)) {
            return false;
        }
    }
    if ((cx1 - cx0 + 1) * (cy1 - cy0 + 1) > double(kMostCells)) {
        return false;
    }
    x0 = int64_t(cx0);
    y0 = int64_t(cy0);
    x1 = int64_t(cx1);
    y1 = int64_t(cy1);
    return true;
}

// A part that takes a new outline keeps its old cells too: the box check of the query passes over it
// there.
void CnvPartIndex::setOutline(int part, const VCnvPolyline& outline) {
    if (size_t(part) >= boxes_.size()) {
        boxes_.resize(size_t(part) + 1, CnvLineBox{1, 1, 0, 0});
    }
    boxes_[size_t(part)] = CnvLineBox::of(outline);
    int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!cellRange(boxes_[size_t(part)], x0, y0, x1, y1)) {
        everywhere_.push_back(part);
        return;
    }
    for (int64_t x = x0; x <= x1; ++x) {
        for (int64_t y = y0; y <= y1; ++y) {
            int& head = cells_.head(x, y);
            // The new link points at the old head and then becomes the head. Links are indices, so
            // they stay valid when the vector reallocates.
            links_.push_back({part, head});
            head = int(links_.size()) - 1;
        }
    }
}

void CnvPartIndex::candidates(const VCnvPolyline* line, int cursor, std::vector<int>& found) const {
    found.clear();
    const int count = int(boxes_.size());
    if (!line || count == 0) {
        return;
    }
    const CnvLineBox box = CnvLineBox::of(*line);
    int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!cellRange(box, x0, y0, x1, y1)) {
        for (int part = 0; part < count; ++part) {
            found.push_back(part);
        }
    } else {
        found.insert(found.end(), everywhere_.begin(), everywhere_.end());
        for (int64_t x = x0; x <= x1; ++x) {
            for (int64_t y = y0; y <= y1; ++y) {
                for (int link = cells_.find(x, y); link >= 0; link = links_[size_t(link)].next) {
                    found.push_back(links_[size_t(link)].part);
                }
            }
        }
    }
    found.erase(std::remove_if(found.begin(), found.end(),
                               [this, &box](int part) { return !boxes_[size_t(part)].meets(box); }),
                found.end());
    // Steps from the cursor, wrapping round: with 5 parts and cursor 3, part 4 gives 1 and part 1
    // gives (1 - 3 + 5) % 5 = 3. Different parts never share a value, so the sort puts repeats
    // side by side, as unique needs.
    const auto walk = [cursor, count](int part) { return (part - cursor + count) % count; };
    std::sort(found.begin(), found.end(), [&walk](int a, int b) { return walk(a) < walk(b); });
    found.erase(std::unique(found.begin(), found.end()), found.end());
}
