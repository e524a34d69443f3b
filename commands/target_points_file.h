// The outline the vision program looks for (target_image.txt): a polyline's points, centred on its box
// and scaled, as plain text in the "C" numeric locale: "%d points", then "%lf %lf" for each point.
#pragma once

#include "persistence/point3d.h"

struct Polyline;

// Writes the file, replacing it only once written whole. offset is added to every point before
// scaling and comes back less the polyline's box centre (X, Y and Z), which tells the caller where the
// written outline's origin lies. False, with no file written and offset unchanged, for a polyline
// without points or a file that cannot be written.
bool writeTargetPointsFile(const char* path, const Polyline& polyline, point3d& offset, double scale);
