// The job in the work area: the material contours, the grey rapid path that links the cut lines
// from where the head waits and back, the cut lines (every n-th; the 3D view thins long jobs), a
// program job's program, and the measure points as diamonds at the home height.
#include "config/qorcontrol_prefs.h"
#include "jobs/job.h"
#include "program/cnc_program.h"
#include "program/draw_canvas.h"

#include <algorithm>
#include <vector>

namespace {

const DrawColour kRapidColour{0.25, 0.25, 0.25};
const DrawColour kMeasurePointColour{0.5, 0.5, 0.5};
constexpr double kDiamondSize = 10;  // mm from the centre to each corner

point3d rapidStart() {
    return currentPrefs()->auto_park ? currentPrefs()->park_pos : currentPrefs()->home_pos;
}

void drawMeasurePoints(const point3d* points, int count) {
    if (count <= 0) {
        return;
    }
    drawing::colour(kMeasurePointColour);
    const double z = currentPrefs()->home_pos.z;
    for (int i = 0; i < count; ++i) {
        const double x = points[i].x, y = points[i].y;
        const point3d diamond[5] = {{x - kDiamondSize, y, z},
                                    {x, y - kDiamondSize, z},
                                    {x + kDiamondSize, y, z},
                                    {x, y + kDiamondSize, z},
                                    {x - kDiamondSize, y, z}};
        drawing::lineStrip(5, diamond);
    }
}

// The rapid moves from start to each cut line in turn; answers where the last line ends. Lines
// without points are passed over.
point3d drawRapidPath(const PolylineArray& lines, const point3d& start) {
    std::vector<point3d> pairs;
    pairs.reserve(size_t(lines.count) * 2);
    point3d from = start;
    for (unsigned i = 0; i < lines.count; ++i) {
        const Polyline& line = *lines[i];
        if (line.n_points <= 0) {
            continue;
        }
        pairs.push_back(from);
        pairs.push_back(line.points[0]);
        from = line.points[size_t(line.n_points - 1)];
    }
    if (!pairs.empty()) {
        drawing::colour(kRapidColour);
        drawing::linePairs(int(pairs.size()), pairs.data());
    }
    return from;
}

}  // namespace

void Job::draw(int every) {
    // A run replacing the cut list holds the lock: the job is skipped for that moment.
    std::unique_lock<std::mutex> lock(cut_list_mutex, std::try_to_lock);
    if (busy || !lock.owns_lock()) {
        return;
    }
    const point3d start = rapidStart();
    point3d end = start;
    if (is_drawing) {
        for (unsigned i = 0; i < contours.count; ++i) {
            contours[i]->draw(false);
        }
        end = drawRapidPath(polylines, start);
        const unsigned step = unsigned(std::max(every, 1));
        for (unsigned i = 0; i < polylines.count; i += step) {
            polylines[i]->draw(false);
        }
        drawMeasurePoints(measure_points, std::min(n_measure_points, kMaxMeasurePoints));
    } else if (cnc_program) {
        cnc_program->draw(every);
        drawMeasurePoints(cnc_program->measure_points.data(), int(cnc_program->measure_points.size()));
    }
    const point3d back[2] = {end, start};
    drawing::colour(kRapidColour);
    drawing::lineStrip(2, back);
}
