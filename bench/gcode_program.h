// The program the reading benchmarks read: 1,000,000 lines of feed moves and clockwise arcs of 10
// degrees in runs of 1,000 lines, each run starting with a rapid move, the way cut programs look.
// bench_gcode_read reads it; gcode_bench_program writes it for the comparison script.
#pragma once

#include <cmath>
#include <cstdio>

namespace gcode_bench {

constexpr int kLines = 1000000;
constexpr int kRunLines = 1000;
constexpr double kArcRadius = 20;
constexpr double kArcDegrees = 10;

// One run: a rapid to the run's start, then feed lines with an arc on every tenth line.
inline void writeProgram(FILE* file) {
    const double arc = kArcDegrees * M_PI / 180;
    double x = 0, y = 0;
    for (int line = 0; line < kLines; ++line) {
        if (line % kRunLines == 0) {
            x = 10;
            y = 10 + (line / kRunLines) % 500;
            fprintf(file, "G0 X%.3f Y%.3f Z0\n", x, y);
        } else if (line % 10 == 5) {
            // From the top of a circle whose centre lies below the current point.
            const double endX = x + kArcRadius * sin(arc), endY = y - kArcRadius * (1 - cos(arc));
            fprintf(file, "G2 X%.3f Y%.3f I0 J%.3f\n", endX, endY, -kArcRadius);
            x = endX;
            y = endY;
        } else {
            x += 0.5;
            y += line % 2 ? 0.25 : -0.25;
            fprintf(file, "G1 X%.3f Y%.3f F3000\n", x, y);
        }
    }
}

}  // namespace gcode_bench
