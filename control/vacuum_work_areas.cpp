// Vacuum zones and work areas.
//
// The zones are strips of the table, each with its output; a zone sucks while the head is within it
// widened by vacuumMargin on every side (bounds inclusive), and the pump runs while any zone is
// configured. A zone's output is written only when its state changes, and the pump only when it does
// not read back on, so the head's position can be fed in at any rate. Work areas are parts of the
// table loaded while the machine works elsewhere: a job selects those its extents overlap (touching
// edges do not count), waits on the clock until their ready inputs say they are loaded, and locks
// them while it runs. Lengths in mm, times in ms.
#include "control/controller.h"

namespace {

// The dwell after the zones go to their idle state, and between two rounds of the work-area wait.
constexpr double kZoneResetDwellMs = 20;
constexpr double kReadyPollMs = 20;

bool within(double v, double low, double high, double margin) {
    return v >= low - margin && v <= high + margin;
}

bool overlaps(const extents& job, const WorkArea& area) {
    return job.max.x > area.lowerLeft.x && area.upperRight.x > job.min.x && job.max.y > area.lowerLeft.y &&
           area.upperRight.y > job.min.y;
}

// A faulty bus must not report an area as locked, so nothing is written while the driver has a
// fault.
void writeLockOutputs(QorControl& controller, bool on) {
    for (const WorkArea& area : controller.workAreas) {
        if (area.selected && area.enabled && !controller.driver->pollError(false)) {
            controller.driver->writeOutput(unsigned(area.lockOutput), on);
        }
    }
}

}  // namespace

void QorControl::resetVacuumZones() {
    for (int i = 0; i < vacuumZoneCount; ++i) {
        VacuumZone& zone = vacuumZones[i];
        if (zone.enabled) {
            zone.on = vacuumIdleState;
            driver->writeOutput(unsigned(zone.output), zone.on);
        }
    }
    delay(kZoneResetDwellMs);
}

void QorControl::updateVacuumZones(const point3d& p) {
    const double m = vacuumMargin;
    for (int i = 0; i < vacuumZoneCount; ++i) {
        VacuumZone& zone = vacuumZones[i];
        if (!zone.enabled) {
            continue;
        }
        const bool inside = within(p.x, zone.lowerLeft.x, zone.upperRight.x, m) &&
                            within(p.y, zone.lowerLeft.y, zone.upperRight.y, m) &&
                            within(p.z, zone.lowerLeft.z, zone.upperRight.z, m);
        if (inside != zone.on) {
            zone.on = inside;
            driver->writeOutput(unsigned(zone.output), inside);
        }
    }
    if (vacuumZoneCount >= 1 && !driver->readOutput(unsigned(vacuumPumpOutput), true)) {
        driver->writeOutput(unsigned(vacuumPumpOutput), true);
    }
}

void QorControl::updateVacuumAtCurrentPosition() {
    const QorControlAxis& x = *axes[kAxisX];
    const QorControlAxis& y = *axes[kAxisY];
    const QorControlAxis& z = *axes[kAxisZ];
    updateVacuumZones({double(x.position) * x.stepDistance - toolOffset.x,
                       double(y.position) * y.stepDistance - toolOffset.y,
                       double(z.position) * z.stepDistance - toolOffset.z});
}

void QorControl::vacuumOff() {
    if (vacuumZoneCount >= 1) {
        driver->writeOutput(unsigned(vacuumPumpOutput), false);
    }
    for (int i = 0; i < vacuumZoneCount; ++i) {
        VacuumZone& zone = vacuumZones[i];
        if (zone.enabled) {
            zone.on = false;
            driver->writeOutput(unsigned(zone.output), false);
        }
    }
}

bool QorControl::waitWorkAreasReady(const extents& job, int timeoutMs) {
    for (WorkArea& area : workAreas) {
        area.selected = area.enabled && overlaps(job, area);
    }
    ticksNow = clock.now();
    const int64_t deadline = ticksNow + int64_t(double(timeoutMs) * g_tsc_ticks_per_second / 1000);
    bool waiting = false;
    while (!checkStop(true)) {
        if (waiting) {
            clock.sleep(kReadyPollMs);
        }
        waiting = false;
        for (const WorkArea& area : workAreas) {
            if (area.enabled && area.selected &&
                (driver->readInput(unsigned(area.readyInput), nullptr) != area.readyInputState ||
                 !driver->lastExchangeOk)) {
                waiting = true;
            }
        }
        if (!waiting) {
            return true;
        }
        ticksNow = clock.now();
        if (ticksNow > deadline) {
            return false;
        }
    }
    return false;
}

void QorControl::lockWorkAreas() {
    writeLockOutputs(*this, true);
}

void QorControl::unlockWorkAreas() {
    writeLockOutputs(*this, false);
}
