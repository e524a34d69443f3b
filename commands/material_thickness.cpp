/*
 * Boils probed points down to a mean thickness with its largest deviation, and to a one-line text
 * map.
 */
#include "commands/material_thickness.h"

#include "commands/measuring_routines.h"

#include <cmath>
#include <cstdio>

MaterialThicknessRoutine g_material_thickness_routine = measureMaterialThickness;

ThicknessFigures thicknessFigures(const point3d* points, int count) {
    ThicknessFigures figures;
    // The first point is read before count is looked at, so an empty array is not allowed.
    figures.thickness = points[0].z;
    if (count < 2) {
        return figures;
    }
    double sum = 0;
    for (int i = 0; i < count; ++i) {
        sum += points[i].z;
    }
    figures.thickness = sum / count;
    // Needs the finished mean, hence a second pass: 2.0, 2.2 and 2.4 give 2.2 and a spread of 0.2.
    for (int i = 0; i < count; ++i) {
        figures.spread = std::fmax(figures.spread, std::fabs(points[i].z - figures.thickness));
    }
    return figures;
}

std::string thicknessMapText(int jobId, const point3d* points, int count) {
    std::string text = "M" + std::to_string(jobId) + ":";
    for (int i = 0; i < count; ++i) {
        char entry[96];
        std::snprintf(entry, sizeof entry, "%d;%d;%.2f:", int(points[i].x), int(points[i].y), points[i].z);
        text += entry;
    }
    return text;
}
