// Splitting a roll-fed job into pages. Lines longer than the table are halved first, until every line
// fits. A page then starts just before the nearest outer line (a part's outer contour, or a loose cut
// of head tool 1) and takes every outer line that fits on the table from there, with the holes and
// inner lines that belong to those parts. Lines left behind a page go to the page before it. Page
// coordinates are those of the drawing less the page's origin.
#include "config/qorcontrol_prefs.h"
#include "control/status_message.h"
#include "jobs/job.h"
#include "jobs/polyline_order.h"
#include "jobs/roll_axis.h"
#include "platform/program_log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct Box {
    point3d low, high;
};

Box boxOf(const Polyline& p, const point3d& origin) {
    Box b;
    p.boundingBox(b.low, b.high);
    b.low = {b.low.x - origin.x, b.low.y - origin.y, b.low.z - origin.z};
    b.high = {b.high.x - origin.x, b.high.y - origin.y, b.high.z - origin.z};
    return b;
}

point3d negated(const point3d& p) {
    return {-p.x, -p.y, -p.z};
}

class PageSplitter {
  public:
    PageSplitter(Job& job, const QorControlPrefs& prefs)
        : job_(job), prefs_(prefs), alongY_(rollAlongY(prefs)), margin_(prefs.tool_radius[1]) {}

    // Halves every line longer than the travel at the middle of its extent along the roll, round
    // after round; a line of no finite extent is left whole, its halving would never end. True when a
    // halved line was no part's own (every line then counts as outer).
    bool halveLongLines();
    void placeReaderPages();
    void buildPages(bool looseParts);
    // Lines that fit no page are dropped, and the operator is told how many.
    void dropLeftovers();

  private:
    bool isOuter(const Polyline& p) const;
    double pageStart() const;
    bool joinsPage(const Box& b) const;
    bool isInsideTable(const Box& b) const;
    bool isBeforeTable(const Box& b) const;
    bool belongsToPage(Polyline& candidate, const std::vector<Polyline*>& outer) const;
    void takeIntoPage(JobPage& page, Polyline* p);
    void alignToFarEnd(JobPage& page) const;

    double along(const point3d& p) const { return rollCoordinate(p, alongY_); }

    Job& job_;
    const QorControlPrefs& prefs_;
    bool alongY_;
    double margin_;
    bool loose_ = false;
    std::vector<Polyline*> left_;  // the cut list not yet on a page
};

bool PageSplitter::halveLongLines() {
    const double travel = rollTravel(prefs_);
    bool looseParts = false;
    for (bool halvedSome = true; halvedSome;) {
        halvedSome = false;
        std::vector<std::unique_ptr<Polyline>> pieces;
        for (unsigned i = 0; i < job_.polylines.count;) {
            Polyline* p = job_.polylines[i];
            const Box b = boxOf(*p, {});
            const double extent = along(b.high) - along(b.low);
            if (!(extent > travel) || !std::isfinite(extent)) {
                ++i;
                continue;
            }
            for (auto& piece : p->splitAt(alongY_, (along(b.low) + along(b.high)) / 2)) {
                pieces.push_back(std::move(piece));
            }
            looseParts = job_.isPartShared(p->part_id) || looseParts;
            delete job_.polylines.remove_at(job_.polylines.items + i);
            halvedSome = true;
        }
        for (auto& piece : pieces) {
            job_.polylines.append(piece.release());
        }
    }
    return looseParts;
}

void PageSplitter::placeReaderPages() {
    const double travel = rollTravel(prefs_);
    col_list_node* node = job_.pages.first;
    for (int i = 0; i < job_.pages.count; ++i, node = node->next) {
        JobPage* page = JobPageList::data_of(node);
        page->origin = rollShift(i * travel, alongY_);
        page->trim = true;
    }
}

bool PageSplitter::isOuter(const Polyline& p) const {
    return loose_ || (p.part_id >= 0 && p.out) || (p.part_id == -1 && p.tool == 1);
}

// Just before the nearest outer line that fits on the table, but not beyond roll_limit_max.
double PageSplitter::pageStart() const {
    const point3d table = {prefs_.limit_max.x - prefs_.limit_min.x, prefs_.limit_max.y - prefs_.limit_min.y,
                           0};
    double start = prefs_.roll_limit_max;
    for (Polyline* p : left_) {
        const Box b = boxOf(*p, {});
        if (isOuter(*p) && b.high.x - b.low.x <= table.x && b.high.y - b.low.y <= table.y) {
            start = std::min(start, along(b.low));
        }
    }
    return start - margin_;
}

bool PageSplitter::joinsPage(const Box& b) const {
    return along(b.high) <= along(prefs_.limit_max) - margin_ &&
           along(b.low) <= along(prefs_.limit_min) + prefs_.roll_edge_align;
}

bool PageSplitter::isInsideTable(const Box& b) const {
    return b.low.x >= prefs_.limit_min.x && b.low.y >= prefs_.limit_min.y && b.high.x <= prefs_.limit_max.x &&
           b.high.y <= prefs_.limit_max.y;
}

bool PageSplitter::isBeforeTable(const Box& b) const {
    return b.high.x < prefs_.limit_min.x || b.high.y < prefs_.limit_min.y;
}

// A hole or inner line goes with the part it belongs to: by the part id, or inside a loose outline.
bool PageSplitter::belongsToPage(Polyline& candidate, const std::vector<Polyline*>& outer) const {
    for (Polyline* o : outer) {
        if ((candidate.part_id >= 0 && o->part_id == candidate.part_id) ||
            (o->part_id == -1 && o->containsAnyPointOf(candidate))) {
            return true;
        }
    }
    return false;
}

void PageSplitter::takeIntoPage(JobPage& page, Polyline* p) {
    p->translate(negated(page.origin));
    page.polylines.append(p);
    left_.erase(std::find(left_.begin(), left_.end(), p));
}

void PageSplitter::alignToFarEnd(JobPage& page) const {
    point3d minimum, maximum;
    page.boundingBox(minimum, maximum);
    const point3d shift = rollShift(along(prefs_.limit_max) - along(maximum), alongY_);
    page.polylines.walk([&](Polyline* p) { p->translate(shift); });
}

void PageSplitter::buildPages(bool looseParts) {
    loose_ = looseParts;
    for (unsigned i = 0; i < job_.polylines.count; ++i) {
        job_.polylines[i]->id = int(i);
        left_.push_back(job_.polylines[i]);
    }
    JobPage* previous = nullptr;
    double previousStart = 0;
    double fedSinceTrim = 0;
    for (;;) {
        const double start = pageStart();
        const point3d origin = rollShift(start, alongY_);
        std::vector<Polyline*> outer, candidates;
        for (Polyline* p : std::vector<Polyline*>(left_)) {
            const Box b = boxOf(*p, origin);
            if (isOuter(*p)) {
                if (joinsPage(b)) {
                    outer.push_back(p);
                }
            } else if (previous && isBeforeTable(b)) {
                takeIntoPage(*previous, p);
            } else if (isInsideTable(b)) {
                candidates.push_back(p);
            }
        }
        if (outer.empty()) {
            return;
        }
        auto page = std::make_unique<JobPage>();
        page->origin = origin;
        for (Polyline* p : candidates) {
            if (belongsToPage(*p, outer)) {
                takeIntoPage(*page, p);
            }
        }
        for (Polyline* p : outer) {
            takeIntoPage(*page, p);
        }
        if (!previous) {
            job_.contours.walk([&](Polyline* p) { p->translate(negated(origin)); });
        }
        if (prefs_.roll_page_align) {
            alignToFarEnd(*page);
        }
        fedSinceTrim += previous ? start - previousStart : 0;
        point3d minimum, maximum;
        page->boundingBox(minimum, maximum);
        if (along(maximum) - along(prefs_.limit_min) + fedSinceTrim > prefs_.roll_trim_max_lenght) {
            page->trim = true;
            fedSinceTrim = 0;
        }
        previous = page.release();
        previousStart = start;
        job_.pages.append(previous);
    }
}

void PageSplitter::dropLeftovers() {
    if (!left_.empty()) {
        char text[64];
        snprintf(text, sizeof text, "Page Split Error: %d lines remaining.\n", int(left_.size()));
        fputs(text, g_log_file);
        text[strcspn(text, "\n")] = '\0';
        g_status_message.set(text);
    }
    for (Polyline* p : left_) {
        delete p;
    }
    left_.clear();
    job_.polylines.clear();
}

}  // namespace

void JobPage::boundingBox(point3d& minimum, point3d& maximum) const {
    minimum = maximum = {0, 0, 0};
    for (unsigned i = 0; i < polylines.count; ++i) {
        point3d low, high;
        polylines[i]->boundingBox(low, high);
        if (i == 0) {
            minimum = low;
            maximum = high;
            continue;
        }
        minimum = {std::min(minimum.x, low.x), std::min(minimum.y, low.y), std::min(minimum.z, low.z)};
        maximum = {std::max(maximum.x, high.x), std::max(maximum.y, high.y), std::max(maximum.z, high.z)};
    }
}

bool Job::isPartShared(int partId) const {
    if (partId < 0) {
        return true;
    }
    int carriers = 0;
    for (unsigned i = 0; i < polylines.count && carriers < 2; ++i) {
        carriers += polylines[i]->part_id == partId ? 1 : 0;
    }
    return carriers > 1;
}

void Job::splitIntoPages() {
    if (!currentPrefs()) {
        return;
    }
    const std::shared_ptr<QorControlPrefs> prefsHeld = currentPrefs();
    const QorControlPrefs& prefs = *prefsHeld;
    // Without travel no line would ever fit, and the halving would never end.
    if (!(rollTravel(prefs) > 0)) {
        fputs("Roll pages: the machine has no travel along the roll, the job is not split\n", g_log_file);
        return;
    }
    PageSplitter splitter(*this, prefs);
    const bool looseParts = splitter.halveLongLines();
    if (pages.count) {
        splitter.placeReaderPages();
        return;
    }
    splitter.buildPages(looseParts);
    splitter.dropLeftovers();
    col_list_node* node = pages.first;
    for (int i = 0; i < pages.count; ++i, node = node->next) {
        JobPageList::data_of(node)->polylines.sort(comparePhase);
    }
    firstPage();
    changed = true;
}
