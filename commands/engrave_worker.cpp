/*
 * Engraves an image into its frame on a worker thread. The entry copies the request, holds the
 * controller for the whole run and sends mode 0 to engraveRaster and other modes to engraveRelief.
 * The relief resamples the image to its row count, turns each row into a path or a list of grey
 * values, and runs it between two lifts to the back Z. Refusals come before beginEngraveRun marks
 * the controller running; once it has, the relief reaches endEngraveRun even after a stop, so the
 * marks are released.
 */
#include "commands/engrave_worker.h"

#include "app/thread_hooks.h"
#include "app/worker_threads.h"
#include "commands/raster_engrave.h"
#include "commands/raster_engrave_math.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "control/controller_use.h"
#include "jobs/raster_image.h"
#include "platform/program_log.h"

#include <algorithm>
#include <cstdio>
#include <vector>

std::atomic<double> g_engrave_progress{0};

namespace {

constexpr int kEngraveIntensitySettleMs = 500;
constexpr int kReliefMode = 1;

// One row of the relief: its points (mode 1) or its grey values (any other mode), run from first to
// last.
struct ReliefRow {
    PointList points;
    std::vector<double> values;
};

void fillReliefRow(const QorControlPrefs& p, const uint8_t* pixels, int width, const point3d& a,
                   const point3d& b, ReliefRow& row) {
    const double depth = p.engrave_dimensions.z;
    // The top of the relief, where a grey of 0 lies; a grey of 1 lies a full depth lower. With the
    // centre at Z 0 and a depth of 4, grey 0 gives 2, grey 0.25 gives 1 and grey 1 gives -2, the
    // frame's own Z.
    const double zHigh = p.engrave_center.z + depth / 2;
    for (int j = 0; j < width; ++j) {
        const uint8_t* rgba = pixels + size_t(j) * 4;
        const double g = engraveGrey(rgba[0], rgba[1], rgba[2], p.engrave_contrast, p.engrave_brightness,
                                     p.engrave_invert);
        if (p.engrave_mode == kReliefMode) {
            // Dividing by width - 1 puts the first pixel exactly on a and the last on b: five
            // pixels from X 0 to X 8 stand 2 apart. engraveRelief refuses widths below 2, which
            // keeps this from being zero.
            const double w = width - 1;
            row.points.points[size_t(j)] = {((w - j) * a.x + j * b.x) / w, ((w - j) * a.y + j * b.y) / w,
                                            zHigh - depth * g};
        } else {
            row.values[size_t(j)] = g;
        }
    }
}

// At a row's start this also makes the traverse from the previous row's end, since X and Y change
// while Z stays at the back height. Nothing is sent when the point already lies at that height.
void moveToBackZ(QorControl& c, double backZ, const point3d& p) {
    if (backZ != p.z) {
        c.moveTo({p.x, p.y, backZ}, kEngraveFastSpeed);
    }
}

// One row from p to q, lifted to the back Z before and after.
void runReliefRow(QorControl& c, const QorControlPrefs& p, const ReliefRow& row, const point3d& from,
                  const point3d& to) {
    const bool milled = p.engrave_mode == kReliefMode;
    // A milled row starts and ends at the height of its own outer pixels; a scanned row uses the
    // frame's ends as they are.
    const point3d start = milled ? row.points.points.front() : from;
    const point3d end = milled ? row.points.points.back() : to;
    moveToBackZ(c, p.engrave_back_z, start);
    if (milled) {
        c.movePath(row.points, p.engrave_speed, kEngraveFastSpeed, false);
    } else {
        c.moveTo(start, kEngraveFastSpeed);
        c.scanLine(end, p.engrave_speed, row.values);
    }
    moveToBackZ(c, p.engrave_back_z, end);
}

// The rows; false when the controller stopped.
bool millReliefRows(QorControl& c, const EngraveRequest& r, const std::vector<uint8_t>& pixels, int rows,
                    int width) {
    const QorControlPrefs& p = *r.prefs;
    ReliefRow row;
    // Both lists get the full width whatever the mode, so the reversal below can treat them alike
    // although only one is filled.
    row.points = PointList(width);
    row.values.resize(size_t(width));
    for (int n = 0; n < rows; ++n) {
        // Counts the row being started: with four rows it reads 0.25 during the first and 1 during
        // the last.
        g_engrave_progress = double(n + 1) / rows;
        const point3d a = engraveRowLeft(r.frame, rows, n), b = engraveRowRight(r.frame, rows, n);
        // Four bytes per pixel: at a width of 100, row 2 starts at byte 800.
        fillReliefRow(p, pixels.data() + size_t(n) * width * 4, width, a, b, row);
        // Every second row runs from b to a. The data is reversed and the ends are swapped
        // together; doing only one would mirror these rows against their neighbours.
        const bool backwards = p.engrave_bidirectional && n % 2 == 1;
        if (backwards) {
            std::reverse(row.points.points.begin(), row.points.points.end());
            std::reverse(row.values.begin(), row.values.end());
        }
        runReliefRow(c, p, row, backwards ? b : a, backwards ? a : b);
        if (c.checkStop(true)) {
            return false;
        }
    }
    return true;
}

void engraveRelief(QorControl& c, const EngraveRequest& r) {
    const QorControlPrefs& p = *r.prefs;
    // Both counts stay doubles until the budget check has passed, so their product cannot wrap as
    // an integer would: 500 rows of 1000 pixels ask for 2000000 bytes.
    const double rows = engraveRowCount(p.engrave_dimensions.y, p.engrave_step);
    const double width = r.image->width;
    if (width < 2 || rows < 2 || !engraveRunFits(p.engrave_speed, rows * width * 4)) {
        refuseWorker();
        return;
    }
    const std::vector<uint8_t> pixels = r.image->resample(unsigned(rows), unsigned(width), true);
    // The order matters: an empty resample returns before the controller is marked running, so
    // there is nothing to undo.
    if (pixels.empty() || !beginEngraveRun(c)) {
        refuseWorker();
        return;
    }
    setEngraveIntensity(c, p, p.engrave_spindle_speed);
    c.headDown();
    c.selectTool(p.engrave_tool, true);
    // After a stop the tool change, head lift and move home are skipped, but the run is still
    // ended below.
    if (millReliefRows(c, r, pixels, int(rows), int(width))) {
        c.selectTool(0, true);
        c.headUp();
        c.moveTo(p.home_pos, kEngraveFastSpeed);
    }
    endEngraveRun(c);
}

}  // namespace

void setEngraveIntensity(QorControl& c, const QorControlPrefs& p, double value) {
    // The range follows the active channel. A value of 6000 in a range of 24000 gives 0.25, and a
    // range of 0 gives 0 instead of a division by zero.
    const int range = c.intensityChannel == 1 ? p.sp2_intensity_range : p.intensity_range;
    const double fraction = range > 0 ? value / range : 0;
    c.setToolIntensity(fraction);
    c.delay(kEngraveIntensitySettleMs);
    c.setToolIntensity(fraction);
}

bool engraveRunFits(double speed, double bufferBytes) {
    // Both tests are written negated so that a NaN speed or size is refused too.
    if (!(speed > 0)) {
        std::fprintf(g_log_file, "Engraving refused: speed %g mm/s\n", speed);
    } else if (!(bufferBytes <= kEngraveBufferBudget)) {
        std::fprintf(g_log_file, "Engraving refused: %.0f bytes of raster data exceed the budget of %.0f\n",
                     bufferBytes, kEngraveBufferBudget);
    } else {
        return true;
    }
    std::fflush(g_log_file);
    return false;
}

bool beginEngraveRun(QorControl& c) {
    if (c.running) {
        return false;
    }
    c.setRunning(true);
    g_worker_started.store(true, std::memory_order_release);
    return true;
}

void endEngraveRun(QorControl& c) {
    if (c.driver) {
        // Queued motion has to run out before the running mark falls, or another command could
        // start while the machine still moves.
        c.driver->waitQueueLevel(0);
    }
    c.setRunning(false);
    g_engrave_progress = 0;
    endWorkerRun();
}

void* engraveImageThread(void* argument) {
    const EngraveRequest request = *static_cast<const EngraveRequest*>(argument);
    g_worker_finished.store(false, std::memory_order_release);
    // The work guard for the whole run: no remote wait or move takes the machine between its rows.
    ControllerUse use(ControllerHold::kWork);
    backdateToWindowPost(use);
    if (!use || use->running) {
        refuseBusyWorker();
        return nullptr;
    }
    // The negated comparison also refuses a NaN step and one exactly at the minimum. The mode test
    // below relies on the preferences having been checked here.
    if (!request.image || !request.prefs || !(request.prefs->engrave_step > kEngraveMinStep)) {
        refuseWorker();
        return nullptr;
    }
    g_machine_work_result.store(machineWorkHook(true), std::memory_order_release);
    if (request.prefs->engrave_mode == 0) {
        engraveRaster(*use.get(), request);
    } else {
        engraveRelief(*use.get(), request);
    }
    return nullptr;
}
