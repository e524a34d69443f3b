// The parts that part building has made so far, found by the box of their outline. A line can only
// hold a point of an outline, or have one of its points held by it, when the two boxes meet, so
// weighing only the parts whose outline box meets the line's box, in the order of the walk from the
// cursor, takes the same part as weighing every part, in time that grows with the parts rather than
// with their square. A line with a coordinate that is no number reaches everywhere: the even-odd test
// is not bounded by its box then.
#pragma once

#include <cstdint>
#include <vector>

#include "converter/cell_table.h"
#include "converter/vcnv_polyline.h"

struct CnvLineBox {
    double x0, y0, x1, y1;  // empty when x0 > x1

    static CnvLineBox of(const VCnvPolyline& line);
    bool meets(const CnvLineBox& other) const {
        return x0 <= other.x1 && other.x0 <= x1 && y0 <= other.y1 && other.y0 <= y1;
    }
};

class CnvPartIndex {
  public:
    // cell: the side of the grid's cells, about the size of a part (mm).
    explicit CnvPartIndex(double cell);

    // The part numbered part (parts are numbered in the order they were made, from 0) has this
    // outline, the first or a new one.
    void setOutline(int part, const VCnvPolyline& outline);
    // The parts whose outline box meets line's box into found, from the part numbered cursor round,
    // each once; none for a null line.
    void candidates(const VCnvPolyline* line, int cursor, std::vector<int>& found) const;

  private:
    bool cellRange(const CnvLineBox& box, int64_t& x0, int64_t& y0, int64_t& x1, int64_t& y1) const;

    double cell_;
    struct Link {
        int part;
        int next;  // the next link of the cell's chain, -1 at its end
    };

    std::vector<CnvLineBox> boxes_;  // by part
    CnvCellTable cells_;             // the first link of each cell's chain
    std::vector<Link> links_;
    std::vector<int> everywhere_;  // parts too large or too far out for cells
};
