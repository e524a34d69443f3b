// Advancing roll-fed material to the current page, and by one page on the operator's command.
#include "jobs/roll_feed.h"

#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "geometry/angles.h"
#include "jobs/job.h"
#include "jobs/roll_axis.h"
#include "platform/program_log.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {}  // namespace

void shiftContoursBack(Job& job, double d, const QorControlPrefs& prefs) {
    const point3d shift = rollShift(-d, rollAlongY(prefs));
    job.contours.walk([&](Polyline* p) { p->translate(shift); });
}

void homeCAfterFeed(QorControl& controller, const QorControlPrefs& prefs) {
    if (!getenv("QORCONTROL_ROLL_HOME_C")) {
        return;
    }
    PathPoint p;
    controller.getPosition(p);
    p.c = prefs.c_home_angle * kRadiansPerDegree;
    controller.moveToPoint(p, kFastestFeed);
    controller.homeAxisByNumber(kAxisC + 1);
}

void pauseAfterFeed(QorControl& controller) {
    if (getenv("QORCONTROL_ROLL_PAUSE")) {
        controller.paused = true;
    }
}

bool Job::rollFeed(QorControl& controller, bool manual) {
    JobPage* page = pages.currentPage();
    if (!page || !currentPrefs()) {
        return false;
    }
    const std::shared_ptr<QorControlPrefs> prefsHeld = currentPrefs();
    const QorControlPrefs& prefs = *prefsHeld;
    // The drags would never add up to the feed.
    if (!prefs.roll_use_cnc_program && !(prefs.roll_limit_page > 0)) {
        fprintf(g_log_file, "Roll feed refused: roll_limit_page is %g, it must be above 0\n",
                prefs.roll_limit_page);
        return false;
    }
    changed = true;
    const bool alongY = rollAlongY(prefs);
    const double feed = rollCoordinate(page->origin, alongY) - rollCoordinate(page_origin, alongY);
    page_origin = page->origin;
    return prefs.roll_use_cnc_program ? runRollProgram(*this, controller, feed, manual)
                                      : dragRoll(*this, controller, feed, manual);
}

// The page stands one page further on while it is fed, and goes back afterwards: the material moves,
// the pages stay where the split put them.
void Job::feedNextPage(QorControl& controller, bool manual) {
    if (!currentPrefs()) {
        return;
    }
    const bool alongY = rollAlongY(*currentPrefs());
    const point3d keptOrigin = page_origin;
    JobPage* page = pages.currentPage();
    double length = rollTravel(*currentPrefs());
    if (page && !manual) {
        point3d minimum, maximum;
        page->boundingBox(minimum, maximum);
        length = rollCoordinate(maximum, alongY) - rollCoordinate(minimum, alongY);
    }
    // A job without pages is fed through a page of its own for this feed only: kept, it would take
    // over the cut list's lines, which only pages would then own.
    std::unique_ptr<JobPage> standIn;
    if (!page) {
        standIn = std::make_unique<JobPage>();
        standIn->origin = page_origin;
        page = standIn.get();
        pages.append(page);
    }
    first_feed = true;
    const point3d placed = page->origin;
    rollCoordinate(page->origin, alongY) += length;
    page->trim = false;
    rollFeed(controller, manual);
    page->origin = placed;
    page_origin = keptOrigin;
    if (standIn) {
        pages.remove(page);
    }
}
