// The roll program: a CNC program of the machine builder's that advances the material itself. It is
// handed the page data as the variables #3000 to #3030 and runs nested, from where the machine stands.
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "jobs/job.h"
#include "jobs/roll_feed.h"
#include "platform/paths.h"
#include "platform/program_log.h"
#include "program/cnc_program.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int kFirstRollVariable = 3000;
// A program named so was written for the plain interpolator: the feed-change rule of the spline
// interpolator is left out of its reading, and the spline interpolation is off while it runs.
constexpr const char* kPlainInterpolatorMark = "vb_";

// Counts from 1 by walking the list up to the current node: with the third page current, two steps
// give 3.
int pageNumber(const JobPageList& pages) {
    int number = 1;
    for (col_list_node* node = pages.first; node != pages.current; node = node->next) {
        ++number;
    }
    return number;
}

// The page before the current one; none on the first page.
const JobPage* previousPage(const JobPageList& pages) {
    return pages.current == pages.first ? nullptr : JobPageList::data_of(pages.current->prev);
}

// Needs a current page, which Job::rollFeed checks before it gets here. That caller has also
// already moved job.page_origin to this page's origin, so the values show the new origin, while
// feed holds the distance from the old one.
CncVariableList rollVariables(const Job& job, double feed, bool manual, const QorControlPrefs& prefs) {
    const JobPage& page = *job.pages.currentPage();
    point3d low, high, previousLow, previousHigh;
    page.boundingBox(low, high);
    // On a first feed, or on the first page, there is no previous page and its box corners keep
    // their default values.
    const JobPage* previous = job.first_feed ? nullptr : previousPage(job.pages);
    if (previous) {
        previous->boundingBox(previousLow, previousHigh);
    }
    // A value's position is its variable number: index 0 becomes #3000, feed at index 2 #3002, and
    // the last, index 30, #3030. Inserting or reordering an entry renumbers what existing roll
    // programs read.
    const double values[] = {double(job.pages.count),
                             double(pageNumber(job.pages)),
                             feed,
                             low.x,
                             low.y,
                             low.z,
                             high.x,
                             high.y,
                             high.z,
                             job.page_origin.x,
                             job.page_origin.y,
                             job.page_origin.z,
                             double(page.trim),
                             prefs.roll_limit_max,
                             prefs.roll_limit_page,
                             prefs.roll_slip_comp,
                             prefs.roll_speed * 60,
                             double(prefs.roll_gripper_output),
                             prefs.roll_enable_gripper_delay,
                             prefs.roll_release_gripper_delay,
                             double(prefs.roll_x_direction),
                             previousLow.x,
                             previousLow.y,
                             previousLow.z,
                             previousHigh.x,
                             previousHigh.y,
                             previousHigh.z,
                             double(job.first_feed),
                             double(manual),
                             double(prefs.job_repeat_max),
                             double(prefs.job_repeat_n)};
    CncVariableList variables;
    for (size_t i = 0; i < sizeof values / sizeof values[0]; ++i) {
        variables.push_back({kFirstRollVariable + int(i), values[i]});
    }
    return variables;
}

}  // namespace

// Collects the presets, reads the program, shifts the contours and runs it, in that order. A
// program that cannot be read leaves the contours unshifted, whereas one that stops midway leaves
// them shifted by the full feed.
bool runRollProgram(Job& job, QorControl& controller, double feed, bool manual) {
    // Holding the shared pointer keeps the prefs reference valid for the whole run.
    const std::shared_ptr<QorControlPrefs> prefsHeld = currentPrefs();
    const QorControlPrefs& prefs = *prefsHeld;
    controller.selectTool(0, false);
    // Taken before first_feed is cleared below, since the presets pass that flag on as #3027.
    const CncVariableList presets = rollVariables(job, feed, manual, prefs);
    PathPoint start;
    controller.getPosition(start);
    // The mark counts anywhere in the configured path, folder names included.
    const bool plain = strstr(prefs.roll_cnc_program, kPlainInterpolatorMark) != nullptr;
    const std::string path = platform::mapPath(prefs.roll_cnc_program);
    auto program = std::make_unique<CncProgram>(path.c_str(), &presets, true, &start, plain);
    job.first_feed = false;
    // A reading flag still set after construction means that the program could not be read.
    if (program->reading) {
        fprintf(g_log_file, "Error executing cnc program: %s\n", prefs.roll_cnc_program);
        return false;
    }
    if (!manual) {
        shiftContoursBack(job, feed, prefs);
    }
    const bool keptSpline = controller.splineInterpolator;
    if (plain) {
        controller.splineInterpolator = false;
    }
    const bool ran = program->run(&controller);
    // Put back whether or not the run succeeded, so a plain program does not change later motion.
    controller.splineInterpolator = keptSpline;
    if (ran && !manual) {
        homeCAfterFeed(controller, prefs);
        pauseAfterFeed(controller);
    }
    return ran;
}
