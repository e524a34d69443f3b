// The master's side of a shared table, served on the command server's thread while the worker may
// be executing the same job: dividing the job between the heads, and handing out and marking the
// lines given to the other head. Every walk holds the cut-list lock, so execution never replaces
// the list under it; the marks themselves are atomic.
#include "jobs/job.h"
#include "jobs/shared_area.h"

#include "config/qorcontrol_prefs.h"

#include <algorithm>
#include <limits>
#include <unordered_set>
#include <vector>

namespace {

constexpr double kShareGrowth = 100;  // mm around the share's lines in X/Y

// Which lines the other head takes. The simulation run's cut times divide the job: the master keeps
// the stretch it cuts first from its home side, the other head takes the rest, reversed = the job
// runs towards the master's home, so the share comes first in time. Lines within the margin of the
// far table end always go to the other head, those within it of the job's home-side end never do.
struct ShareRule {
    bool home_low;
    bool reversed;
    double split_time;
    double margin;
    double job_low, job_high;  // the job's X range on the table

    bool givesAway(const Polyline& line) const {
        const std::shared_ptr<QorControlPrefs> prefsHeld = currentPrefs();
        const QorControlPrefs& prefs = *prefsHeld;
        const bool inShareTime = reversed == (split_time > line.cut_time);
        if (home_low) {
            if (line.box_max.x > prefs.limit_max.x - margin) {
                return true;
            }
            return line.box_min.x < job_low + margin ? false : inShareTime;
        }
        if (line.box_min.x < prefs.limit_min.x + margin) {
            return true;
        }
        return line.box_max.x > job_high - margin ? false : inShareTime;
    }
};

ShareRule shareRule(Job& job, double fraction) {
    const std::shared_ptr<QorControlPrefs> prefsHeld = currentPrefs();
    const QorControlPrefs& prefs = *prefsHeld;
    const Polyline& first = *job.polylines.first();
    const double end = job.polylines[job.polylines.count - 1]->cut_time;
    // The first line's own cut takes about an average line's time.
    const double start = std::max(0.0, first.cut_time - (end - first.cut_time) / job.polylines.count);
    point3d jobMin, jobMax;
    job.boundingBox(jobMin, jobMax);
    const double firstX = first.n_points ? first.points[0].x : first.box_min.x;
    ShareRule rule;
    rule.home_low = isHomeSideLow();
    rule.reversed = ((jobMin.x + jobMax.x) / 2 > firstX) != rule.home_low;
    rule.split_time = start + (end - start) * (rule.reversed ? fraction : 1 - fraction);
    rule.margin = 2.75 * (rule.home_low ? prefs.shared_wa_x_plus_ext : prefs.shared_wa_x_minus_ext);
    rule.job_low = std::clamp(jobMin.x, prefs.limit_min.x, prefs.limit_max.x);
    rule.job_high = std::clamp(jobMax.x, prefs.limit_min.x, prefs.limit_max.x);
    return rule;
}

bool liesWithin(const Polyline& line, const point3d& minimum, const point3d& maximum) {
    return line.box_min.x >= minimum.x && line.box_max.x <= maximum.x && line.box_min.y >= minimum.y &&
           line.box_max.y <= maximum.y;
}

}  // namespace

bool Job::splitForJobShare(double fraction, point3d& minimum, point3d& maximum) {
    std::lock_guard<std::mutex> lock(cut_list_mutex);
    minimum = maximum = point3d{};
    if (!polylines.count || state == kJobDone || polylines[polylines.count - 1]->cut_time == 0) {
        return false;
    }
    const ShareRule rule = shareRule(*this, fraction);
    std::vector<Polyline*> share;
    std::unordered_set<int> partsKept;
    for (unsigned i = 0; i < polylines.count; ++i) {
        Polyline& line = *polylines[i];
        line.shared = rule.givesAway(line);
        if (line.shared) {
            share.push_back(&line);
        } else if (line.part_id >= 0) {
            partsKept.insert(line.part_id);
        }
    }
    // A part is cut whole by one head.
    share.erase(std::remove_if(share.begin(), share.end(),
                               [&](Polyline* line) {
                                   const bool kept = partsKept.count(line->part_id) > 0;
                                   if (kept) {
                                       line->shared = false;
                                   }
                                   return kept;
                               }),
                share.end());
    shared_job = true;
    constexpr double kHuge = std::numeric_limits<double>::max();
    point3d low{kHuge, kHuge, kHuge}, high{-kHuge, -kHuge, -kHuge};
    for (const Polyline* line : share) {
        if (line->disabled && line->done) {
            continue;
        }
        low = {std::min(low.x, line->box_min.x), std::min(low.y, line->box_min.y),
               std::min(low.z, line->box_min.z)};
        high = {std::max(high.x, line->box_max.x), std::max(high.y, line->box_max.y),
                std::max(high.z, line->box_max.z)};
    }
    if (low.x <= high.x) {
        minimum = {low.x - kShareGrowth, low.y - kShareGrowth, low.z};
        maximum = {high.x + kShareGrowth, high.y + kShareGrowth, high.z};
    }
    return !share.empty();
}

Polyline* Job::nextPolylineInArea(const Polyline* after, const point3d& minimum, const point3d& maximum) {
    std::lock_guard<std::mutex> lock(cut_list_mutex);
    unsigned start = 0;
    for (unsigned i = 0; after && i < polylines.count; ++i) {
        if (polylines[i] == after) {
            start = i + 1;
            break;
        }
    }
    for (unsigned i = start; i < polylines.count; ++i) {
        Polyline* line = polylines[i];
        if (line->shared && !line->done && liesWithin(*line, minimum, maximum)) {
            return line;
        }
    }
    return nullptr;
}

bool Job::markPolylineDone(int id) {
    std::lock_guard<std::mutex> lock(cut_list_mutex);
    Polyline* line = findPolyline(id);
    if (!line) {
        return false;
    }
    if (!line->done.exchange(true)) {
        last_done_id = id;
        done_length += line->length();
    }
    return true;
}

int Job::countSharedPolylines() {
    std::lock_guard<std::mutex> lock(cut_list_mutex);
    int count = 0;
    for (unsigned i = 0; i < polylines.count; ++i) {
        count += polylines[i]->shared ? 1 : 0;
    }
    return count;
}
