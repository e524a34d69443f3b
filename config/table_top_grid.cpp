#include "config/table_top_grid.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "config/calibration_limit.h"
#include "platform/file_handle.h"

TableTopGrid* g_table_top_grid = nullptr;

namespace {

bool withinLimit(const point3d& p) {
    return withinCalibrationLimit(p.x) && withinCalibrationLimit(p.y) && withinCalibrationLimit(p.z);
}

// Where p lies in the cell from low to high: 0 at low, 1 at high, beyond them outside the cell. The
// border cells extend linearly, but no further than kCalibrationLimit cell widths: no machine reaches
// that far, and it keeps the bilinear products of any finite position finite.
double cellFraction(double p, double low, double high) {
    return std::clamp((p - low) / (high - low), -kCalibrationLimit, kCalibrationLimit);
}

}  // namespace

void TableTopGrid::load(const std::string& path) {
    nx = ny = cachedColumn = cachedRow = 0;
    points_.clear();
    platform::FileHandle file = platform::openFile(path.c_str(), "r");
    if (!file || !readHeader(file.get())) {
        return;
    }
    if (!readPoints(file.get()) || reportFlatCell()) {
        nx = 0;
        points_.clear();
    }
}

// Skips lines up to the first that is no comment and names a non-zero number of points per row.
bool TableTopGrid::readHeader(FILE* file) {
    char line[256];
    while (fgets(line, sizeof line, file)) {
        int columns = 0;
        int rows = 0;
        if (line[0] == '#' || sscanf(line, "%d %d", &columns, &rows) < 1 || columns == 0) {
            continue;
        }
        if (columns < 0 || rows < 0) {
            fprintf(stderr, "Error: table top calibration file has %d points in %d rows\n", columns, rows);
            return false;
        }
        nx = columns;
        ny = rows;
        return true;
    }
    return false;
}

// Points are stored as they come, so a header that promises more points than the file holds costs no
// more memory than the file.
bool TableTopGrid::readPoints(FILE* file) {
    size_t total = static_cast<size_t>(nx) * ny;
    char line[256];
    for (size_t k = 0; k < total; ++k) {
        point3d p;
        // A value that is no finite number within kCalibrationLimit is a bad line too: it would turn
        // the corrections near it into NaN or infinity.
        if (!fgets(line, sizeof line, file) || sscanf(line, "%lf %lf %lf", &p.x, &p.y, &p.z) != 3 ||
            !withinLimit(p)) {
            int column = static_cast<int>(k / ny);
            int row = static_cast<int>(k % ny);
            fprintf(stderr, "%d/%d Error reading table top calibration file\n", row, column);
            return false;
        }
        points_.push_back(p);
    }
    return true;
}

// A cell of no width would divide by zero and hand the controller a NaN height, and positions that
// go back would make the cell search settle on the wrong cell: X must increase along row 0 and Y
// down the first points of the rows. The first point that does not is reported like a bad line.
bool TableTopGrid::reportFlatCell() const {
    for (int i = 0; i + 1 < nx && ny > 0; ++i) {
        if (!(point(i + 1, 0).x > point(i, 0).x)) {
            fprintf(stderr, "%d/%d Error reading table top calibration file\n", 0, i + 1);
            return true;
        }
    }
    for (int j = 0; j + 1 < ny; ++j) {
        if (!(point(0, j + 1).y > point(0, j).y)) {
            fprintf(stderr, "%d/%d Error reading table top calibration file\n", j + 1, 0);
            return true;
        }
    }
    return false;
}

// The search starts in the cached cell, so points along a path cost a step or two. It settles on the
// cell that holds (x, y), or on a border cell for a point beyond the grid; u and v are then outside
// 0..1 and the border cell extends linearly. With every value of the grid within kCalibrationLimit and
// u and v too, each product is within its cube, so the height is finite for any finite position.
double TableTopGrid::zCorrection(double x, double y) {
    if (nx < 2 || ny < 2) {
        return 0;
    }
    int& i = cachedColumn;
    while (i > 0 && point(i, 0).x > x) {
        --i;
    }
    while (i < nx - 2 && x >= point(i + 1, 0).x) {
        ++i;
    }
    int& j = cachedRow;
    while (j > 0 && point(0, j).y > y) {
        --j;
    }
    while (j < ny - 2 && y >= point(0, j + 1).y) {
        ++j;
    }
    double u = cellFraction(x, point(i, 0).x, point(i + 1, 0).x);
    double v = cellFraction(y, point(0, j).y, point(0, j + 1).y);
    double low = u * point(i + 1, j).z + (1 - u) * point(i, j).z;
    double high = u * point(i + 1, j + 1).z + (1 - u) * point(i, j + 1).z;
    return low * (1 - v) + high * v - point(0, 0).z;
}
