// The table-top grid: the measured height of the machine table at a grid of points, so that Z can
// follow an uneven table. Row j holds the points of one Y position in increasing X; the rows are in
// increasing Y. Cells are found by the X of row 0 and the Y of each row's first point.
//
// The file form: the header "points-per-row rows" (comment lines "#" may precede it), then one line
// "x y z" per point, column by column: point i of row 0, of row 1, ... of the last row, then point
// i + 1. Reading reports to the standard error stream.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "persistence/point3d.h"

class TableTopGrid {
  public:
    int nx = 0;            // points per row; 0: no grid
    int ny = 0;            // rows
    int cachedColumn = 0;  // the cell the last look-up found, where the next one starts
    int cachedRow = 0;

    // Replaces the grid with the one at path. No grid (nx 0) when the file cannot be opened, has no
    // header, a header with a negative count, a point line that is missing or holds fewer than three
    // finite numbers within kCalibrationLimit, or two neighbouring columns at one X or rows at one Y
    // (a cell of no width); all but the first two are reported.
    void load(const std::string& path);

    // The height of the table at (x, y) relative to the grid's first point, interpolated bilinearly in
    // its cell; beyond the border the border cell extends linearly (up to kCalibrationLimit cell
    // widths). 0 for a grid smaller than 2 x 2; a finite number for finite x and y.
    double zCorrection(double x, double y);

    // Point i of row j.
    const point3d& point(int i, int j) const { return points_[index(i, j)]; }

  private:
    size_t index(int i, int j) const { return static_cast<size_t>(i) * ny + j; }
    bool readHeader(FILE* file);
    bool readPoints(FILE* file);
    // Reports the first column of row 0 whose X does not increase, or the first row whose Y does not.
    bool reportFlatCell() const;

    std::vector<point3d> points_;  // in file order: column by column
};

// The grid in use, or null when there is none; replaced by each preferences load.
extern TableTopGrid* g_table_top_grid;
