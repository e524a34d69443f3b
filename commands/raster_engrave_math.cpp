/*
 * Works out row positions, pixel counts, row bytes and lag corrections from plain numbers. The row
 * count comes first, since every row end is interpolated from it; pitch leads to pixels per row,
 * and that count to whole bytes. Apart from LaserLag, which carries its two values from row to
 * row, nothing here keeps state.
 */
#include "commands/raster_engrave_math.h"

#include <algorithm>
#include <cmath>

namespace {

// A row measured lags by its lag plus this, so that a lag of 0 still counts as measured.
constexpr double kLaserLagMargin = 1e-6;
constexpr double kLaserMinPitch = 1e-6;

point3d engraveRowPoint(const point3d& top, const point3d& bottom, int rows, int i) {
    // One row would make g zero and divide by it, hence at least two.
    const double g = rows - 1;
    return {((g - i) * top.x + i * bottom.x) / g, ((g - i) * top.y + i * bottom.y) / g,
            ((g - i) * top.z + i * bottom.z) / g};
}

}  // namespace

double engraveRowCount(double height, double step) {
    // Written as a negation so that a NaN step also gives 0.
    if (!(step > kEngraveMinStep)) {
        return 0;
    }
    // Height 10 at step 3 gives 4 rows, which engraveRowPoint then spreads 3.33 apart to fill the
    // frame.
    return std::floor(height / step + 1);
}

point3d engraveRowLeft(const EngraveFrame& frame, int rows, int i) {
    return engraveRowPoint(frame.corners[0], frame.corners[1], rows, i);
}

point3d engraveRowRight(const EngraveFrame& frame, int rows, int i) {
    return engraveRowPoint(frame.corners[3], frame.corners[2], rows, i);
}

double engraveGrey(uint8_t red, uint8_t green, uint8_t blue, double contrast, double brightness,
                   bool invert) {
    const double luminance = (0.3 * red + 0.59 * green + 0.11 * blue) / 256;
    // Contrast and brightness of 0.5 leave the luminance unchanged.
    const double g = std::clamp((luminance - 0.5) * (2 * contrast) + brightness, 0.0, 1.0);
    return invert ? 1 - g : g;
}

double laserPixelPitch(double speed, double tickRate) {
    return tickRate > 0 ? speed / (8 * tickRate) : 0;
}

double laserPixelsPerRow(double width, double pitch) {
    return std::floor(width / std::max(kLaserMinPitch, pitch) + 1);
}

long long roundLaserPixels(long long pixels) {
    // 19 pixels become 16, 20 become 24, and 3 or fewer become 0.
    const long long over = pixels % 8;
    return pixels - over + (over > 3 ? 8 : 0);
}

uint8_t reverseBits(uint8_t byte) {
    // Swaps nibbles, then pairs, then neighbours: 0x01 becomes 0x10, 0x40, 0x80.
    byte = uint8_t((byte & 0xF0) >> 4 | (byte & 0x0F) << 4);
    byte = uint8_t((byte & 0xCC) >> 2 | (byte & 0x33) << 2);
    return uint8_t((byte & 0xAA) >> 1 | (byte & 0x55) << 1);
}

void reverseRasterRow(const uint8_t* row, size_t bytes, uint8_t* out) {
    for (size_t i = 0; i < bytes; ++i) {
        out[bytes - 1 - i] = reverseBits(row[i]);
    }
}

void LaserLag::afterRow(int row, double lag) {
    if (row == 0) {
        even = odd = lag + kLaserLagMargin;
    } else if (row == 1) {
        // Lags of 0.2 and 0.05 leave even at 0.2 and odd at 0.25, margins aside.
        odd += lag + kLaserLagMargin;
    }
}

double laserRowShift(double speed, double delayMs, double correction, double length) {
    // At 100 mm/s, 20 ms and a correction of 0.5, a 100 mm row shifts by (1 + 0.5) / 100 = 0.015;
    // length must not be 0.
    return (speed * delayMs / 1000 * 0.5 + correction) / length;
}
