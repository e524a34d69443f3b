// The arithmetic of raster engraving, apart from the machine: the scan rows across the frame, the grey
// value of a pixel, the laser's pixel pitch and row size, the bytes of a row run right to left and the
// laser's lag corrections. Lengths mm, speeds mm/s, tick rates ticks/s, delays ms.
//
// Rows: R = floor(height / step + 1), row 0 along the frame's top edge (corners 0 to 3), row R - 1
// along its bottom (1 to 2); with G = R - 1, row i runs from L(i) = ((G - i) F0 + i F1) / G to
// Rt(i) = ((G - i) F3 + i F2) / G. Row R, past the last, is the same formula's extrapolation.
//
// Laser: one byte of 8 pixels goes out per output tick, so a pixel is p = speed / (8 t) long and a row
// of width w holds N = floor(w / p + 1) pixels, rounded to whole bytes (down when at most 3 pixels
// over, else up).
#pragma once

#include "commands/engrave_frame.h"

#include <cstddef>
#include <cstdint>

// A scan step at or below this is no step.
constexpr double kEngraveMinStep = 1e-6;
// The speed of every positioning move.
constexpr double kEngraveFastSpeed = 10000;
// The most bytes a run's raster buffers (laser: grey levels and bitmap; relief: the resampled pixels)
// may take: a relief of 4000 rows of a 4000-pixel-wide image (64 MB) and a laser run of half a metre
// square at the default speed and step (about 55 MB) stay well within it; a speed or step near 0 does
// not.
constexpr double kEngraveBufferBudget = 256.0 * 1024 * 1024;

// R, as a double so that a tiny step shows as a huge count; 0 for a step of kEngraveMinStep or less.
double engraveRowCount(double height, double step);
// L(i) and Rt(i) of a frame of rows rows (at least 2).
point3d engraveRowLeft(const EngraveFrame& frame, int rows, int i);
point3d engraveRowRight(const EngraveFrame& frame, int rows, int i);
// The relief's grey value of a pixel, 0 (black) .. 1 (white): the luminance about mid-grey, scaled by
// twice the contrast and offset by the brightness (fractions), then held to 0..1; 1 - g inverted.
double engraveGrey(uint8_t red, uint8_t green, uint8_t blue, double contrast, double brightness, bool invert);
// p; its divisor is never 0 (a rate of 0 or less gives 0).
double laserPixelPitch(double speed, double tickRate);
// N before rounding, as a double (a pitch below 1e-6 counts as 1e-6).
double laserPixelsPerRow(double width, double pitch);
// N to whole bytes.
long long roundLaserPixels(long long pixels);
// A row as the laser meets it running right to left: the bytes in reverse order, each byte's bits
// reversed. out holds bytes bytes and is not row.
void reverseRasterRow(const uint8_t* row, size_t bytes, uint8_t* out);
uint8_t reverseBits(uint8_t byte);

// The lag corrections (mm) of rows run left to right (even) and right to left (odd): row 0's measured
// lag sets both, row 1's adds to the odd one, later rows leave them.
struct LaserLag {
    double even = 0;
    double odd = 0;
    double forRow(bool rightToLeft) const { return rightToLeft ? odd : even; }
    void afterRow(int row, double lag);
};
// The fraction of a row of length D (mm) by which its scan starts early: half the distance the scan
// speed v covers in the positioning delay, plus the correction m.
double laserRowShift(double speed, double delayMs, double correction, double length);
