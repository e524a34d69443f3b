/*
 * Engraves an image row by row with a laser. engraveRaster checks the sizes, dithers the image
 * into a bitmap of one bit a pixel and brackets the run; engraveLaserRows then takes each row
 * through its run-in, burn and run-out. Each row's measured value goes into a LaserLag, from which
 * later rows get their shift. A refusal before the run begins goes through refuseWorker, while
 * every exit after that goes through endEngraveRun.
 */
#include "commands/raster_engrave.h"

#include "app/worker_threads.h"
#include "commands/engrave_worker.h"
#include "commands/raster_engrave_math.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "control/status_message.h"
#include "jobs/raster_image.h"

#include <libintl.h>

#include <cmath>
#include <vector>

namespace {

// Nearer than this (mm, in X/Y) to a row's run-in start, the head is already there: a bidirectional
// row's run-out ends where the next row's run-in starts.
constexpr double kLaserAtRunIn = 0.5;
// In mm. Row lengths are divided by, so a row shorter than this ends the engraving first.
constexpr double kLaserShortestRow = 1e-6;
// Eight pixels fill one byte, the smallest unit a bitmap row is made of.
constexpr int kLaserFewestPixels = 8;

// What a refused or stopped row leaves in the status bar, by its answer.
const char* rasterResultText(RasterLineResult result) {
    // Indexed by the result's number, so the order must match RasterLineResult. The texts are
    // translation keys; the caller translates them.
    static const char* const kTexts[] = {
        "OK",
        "Raster Scanline extends Outside Working Area",
        "Scanline acceleration ramp extensions too short",
        "Acceleration ramp too short for desired speed and acceleration",
        "Emergency/Error during Raster Engraving",
        "Raster Engraving requires interpolated tool intensity",
    };
    return kTexts[int(result)];
}

// The run's fixed sizes and data.
struct LaserRun {
    // Row i of the bitmap starts at byte i * bytesPerRow, eight pixels to a byte.
    int rows;
    size_t bytesPerRow;
    double tickRate;
    std::vector<uint8_t> bitmap;
};

// One row's ends, in the order the head crosses it, and where the next row starts on that side.
struct LaserRowEnds {
    point3d start, end, next;
};

// next lies on the side where this row ends. For the last row it is computed for row number rows,
// one past the end, and serves only to place the run-out.
LaserRowEnds laserRowEnds(const EngraveFrame& frame, int rows, int i, bool rightToLeft) {
    if (rightToLeft) {
        return {engraveRowRight(frame, rows, i), engraveRowLeft(frame, rows, i),
                engraveRowLeft(frame, rows, i + 1)};
    }
    return {engraveRowLeft(frame, rows, i), engraveRowRight(frame, rows, i),
            engraveRowRight(frame, rows, i + 1)};
}

// k is a fraction of the row, not a length. Z moves in proportion, so a point beyond the row stays
// on its slope.
point3d laserAlong(const point3d& p, const point3d& delta, double k) {
    return {p.x + delta.x * k, p.y + delta.y * k, p.z + delta.z * k};
}

// To the row's run-in start with the laser off, unless the head is there; the first row switches the
// laser on either way.
void approachLaserRow(QorControl& c, const point3d& runIn, bool firstRow) {
    PathPoint here;
    c.getPosition(here);
    const bool toolInUse = c.currentTool > 0;
    if (std::hypot(here.x - runIn.x, here.y - runIn.y) > kLaserAtRunIn) {
        if (toolInUse) {
            c.disableTool(false);
        }
        c.moveTo(runIn, kEngraveFastSpeed);
        if (toolInUse) {
            c.enableTool(false);
        }
    } else if (firstRow && toolInUse) {
        c.enableTool(false);
    }
}

// Puts the bytes in the order the head meets them. out must already hold bytesPerRow bytes; it is
// not resized here.
void laserRowBytes(const LaserRun& run, int i, bool rightToLeft, bool invert, std::vector<uint8_t>& out) {
    const uint8_t* row = run.bitmap.data() + size_t(i) * run.bytesPerRow;
    if (rightToLeft) {
        reverseRasterRow(row, run.bytesPerRow, out.data());
    } else {
        std::copy(row, row + run.bytesPerRow, out.begin());
    }
    if (invert) {
        for (uint8_t& b : out) {
            b = uint8_t(~b);
        }
    }
}

RasterLineResult engraveLaserRows(QorControl& c, const EngraveRequest& r, const LaserRun& run) {
    const QorControlPrefs& p = *r.prefs;
    LaserLag lag;
    std::vector<uint8_t> bytes(run.bytesPerRow);
    RasterLineResult result = RasterLineResult::kDone;
    for (int i = 0; i < run.rows; ++i) {
        // Counted as the row starts: the first of four rows shows 0.25, and 1 is reached while the
        // last is still to be engraved.
        g_engrave_progress = double(i + 1) / run.rows;
        const bool rightToLeft = p.engrave_bidirectional && i % 2 == 1;
        LaserRowEnds ends = laserRowEnds(r.frame, run.rows, i, rightToLeft);
        const point3d delta = {ends.end.x - ends.start.x, ends.end.y - ends.start.y,
                               ends.end.z - ends.start.z};
        const double length = std::hypot(delta.x, delta.y);
        if (length < kLaserShortestRow) {
            break;
        }
        // The extension as a fraction of the row: 10 mm on a 200 mm row gives 0.05, so the run-in
        // starts 10 mm before the row.
        const double k = p.engrave_extension / length;
        const point3d runIn = laserAlong(ends.start, delta, -k);
        // On a bidirectional run the next row travels the opposite way, so this point is also its
        // run-in start and the head need not move between them.
        point3d runOut = laserAlong(ends.next, delta, k);
        // One byte goes out per tick. With a tick rate of 1000, a 200 mm row of 250 bytes gets
        // speed 800 and is crossed in 250 ticks.
        const double speed = run.tickRate * length / double(run.bytesPerRow);
        const double u = laserRowShift(speed, p.engrave_positioning_delay, lag.forRow(rightToLeft), length);
        // Both ends move back against the travel by the same fraction: 0.01 on a 200 mm row is 2
        // mm. The run-in and run-out were computed before and stay where they are, so a positive
        // shift shortens the first ramp and lengthens the last.
        ends.start = laserAlong(ends.start, delta, -u);
        ends.end = laserAlong(ends.end, delta, -u);
        approachLaserRow(c, runIn, i == 0);
        laserRowBytes(run, i, rightToLeft, p.engrave_invert, bytes);
        double measured = 0;
        result = c.rasterLine(ends.start, ends.end, runOut, speed, bytes, measured);
        lag.afterRow(i, measured);
        if (result != RasterLineResult::kDone || c.checkStop(true)) {
            break;
        }
    }
    return result;
}

}  // namespace

bool engraveRaster(QorControl& c, const EngraveRequest& r) {
    const QorControlPrefs& p = *r.prefs;
    const double tickRate = c.driver ? c.driver->getTickRate() : 0;
    const double pixels =
        laserPixelsPerRow(p.engrave_dimensions.x, laserPixelPitch(p.engrave_speed, tickRate));
    // Rows and pixels stay doubles until the limits below have passed, as converting a huge value
    // to int would overflow.
    const double rows = engraveRowCount(p.engrave_dimensions.y, p.engrave_step);
    // The dithering's grey levels (8 B bytes a row) and the bitmap (B bytes a row).
    if (!engraveRunFits(p.engrave_speed, rows * (pixels + 8) * 1.125)) {
        refuseWorker();
        return false;
    }
    setEngraveIntensity(c, p, p.engrave_intensity);
    if (pixels < kLaserFewestPixels || rows < 2 || r.image->width < kLaserFewestPixels || c.checkStop(true)) {
        refuseWorker();
        return false;
    }
    LaserRun run{int(rows), size_t(roundLaserPixels((long long)(pixels)) / 8), tickRate, {}};
    // A brightness of 0.5 becomes an offset of 0 and a contrast of 0.5 a factor of 1.
    run.bitmap = r.image->ditherToBitmap(unsigned(run.rows), unsigned(run.bytesPerRow),
                                         p.engrave_brightness * 256 - 128, p.engrave_contrast * 2);
    // laserRowBytes reads rows without a bounds check, so a short bitmap must stop here. It is
    // tested first, so that no run is begun that would then need ending.
    if (run.bitmap.size() < size_t(run.rows) * run.bytesPerRow || !beginEngraveRun(c)) {
        refuseWorker();
        return false;
    }
    c.resetJobTimer();
    c.headDown();
    c.selectTool(p.engrave_tool, true);
    if (c.checkStop(true)) {
        endEngraveRun(c);
        return false;
    }
    const RasterLineResult result = engraveLaserRows(c, r, run);
    // Reached after a finished, failed or stopped row alike, so the laser is off before the run is
    // closed.
    c.disableTool(false);
    if (result != RasterLineResult::kDone) {
        g_status_message.set(dgettext("qorcontrol", rasterResultText(result)));
    }
    endEngraveRun(c);
    // True even when a row failed: the run took place, and the status message tells how it ended.
    return true;
}
