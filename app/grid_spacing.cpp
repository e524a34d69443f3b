/*
 * Finds the grid spacing by doubling a start value until neither direction has more than 50 lines.
 */
#include "app/grid_spacing.h"

#include <cmath>

namespace {

constexpr double kInchUnits = 25.4;
constexpr double kMetricStartSpacing = 50, kInchStartSpacing = 50.8;
constexpr int kMostGridLines = 50;

}  // namespace

GridSpacing gridSpacing(double width, double height, double lengthUnits) {
    GridSpacing grid;
    grid.spacing = lengthUnits == kInchUnits ? kInchStartSpacing : kMetricStartSpacing;
    // Doubling would never end on an infinite area.
    if (!std::isfinite(width) || !std::isfinite(height)) {
        grid.spacing *= 2;
        return grid;
    }
    double columns = 0, rows = 0;
    do {
        // Doubled before the first test, so 100 mm is the finest metric grid: 6000 mm gives 60
        // columns, then 30 at 200 mm.
        grid.spacing *= 2;
        columns = std::trunc(width / grid.spacing);
        rows = std::trunc(height / grid.spacing);
    } while (columns > kMostGridLines || rows > kMostGridLines);
    grid.columns = int(columns);
    grid.rows = int(rows);
    return grid;
}
