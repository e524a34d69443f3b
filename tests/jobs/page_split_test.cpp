/*
 * Checks how a polyline is cut at a border and how a job's lines are dealt out to the pages of a
 * roll-fed table. The first tests call splitAt on single lines; later ones fill a Job, run
 * splitIntoPages, directly or through normalizeAfterLoad, and read the result back from job.pages.
 * Unless pages are aligned, a split line's coordinates on its page are those in the job less the
 * page's origin, and job.polylines then shows the first page. Preferences steer the split, so they
 * are changed before the call. Leftover lines are reported through the log and the global status
 * message.
 */
#include "control/status_message.h"
#include "jobs/job.h"
#include "tests/jobs/import_testing.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/control/scoped_prefs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

using testsupport::ScopedLog;
using testsupport::ScopedPrefs;

using Points = std::vector<point3d>;
using importtesting::pointsOf;
using Pieces = std::vector<std::unique_ptr<Polyline>>;

// Gives five points, the last repeating the first, which is what makes the line closed. The order
// is anticlockwise from (x0, y0) when x0 < x1 and y0 < y1.
Points square(double x0, double y0, double x1, double y1) {
    return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}};
}

// The line comes from new and its caller must take charge of it: the splitAt tests hold it in a
// unique_ptr, the page tests append it to a job or page. A part of -1 stands for a line that
// belongs to no part.
Polyline* splitLine(const Points& points, int tool, int part = -1, bool out = false) {
    Polyline* p = new Polyline(int(points.size()), points.data());
    p->tool = tool;
    p->part_id = part;
    p->out = out;
    return p;
}

void expectPoints(const Polyline& p, const Points& expected) {
    const Points got = pointsOf(p);
    // The sizes must agree before the loop, which indexes both lists by the same i. A failure
    // leaves this helper but not the test that called it.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, expected[i].x, 1e-12) << "point " << i;
        EXPECT_NEAR(got[i].y, expected[i].y, 1e-12) << "point " << i;
        EXPECT_NEAR(got[i].z, expected[i].z, 1e-12) << "point " << i;
    }
}

// Walks the linked list by its count, not by looking for a null end. The pointers returned still
// belong to the job's list, so they must not be deleted or used after the job is gone.
std::vector<JobPage*> pagesOf(const Job& job) {
    std::vector<JobPage*> pages;
    col_list_node* node = job.pages.first;
    for (int i = 0; i < job.pages.count; ++i, node = node->next) {
        pages.push_back(JobPageList::data_of(node));
    }
    return pages;
}

double pageMaxY(const JobPage& page) {
    point3d low, high;
    page.boundingBox(low, high);
    return high.y;
}

TEST(JobPageSplit, OpenLineMeetsAtTheCrossing) {
    std::unique_ptr<Polyline> whole(splitLine({{0, 0, 1}, {10, 10, 3}}, 2));
    // False cuts at x = 4, true at y = 4. The crossing is 0.4 of the way along, so z there is 1 +
    // 0.4 * 2 = 1.8, and both pieces receive that point. The whole line is left as it was, which
    // lets the second cut below start from it again.
    const Pieces pieces = whole->splitAt(false, 4);
    ASSERT_EQ(pieces.size(), 2u);
    expectPoints(*pieces[0], {{0, 0, 1}, {4, 4, 1.8}});
    expectPoints(*pieces[1], {{4, 4, 1.8}, {10, 10, 3}});
    const Pieces alongY = whole->splitAt(true, 4);
    ASSERT_EQ(alongY.size(), 2u);
    expectPoints(*alongY[0], {{0, 0, 1}, {4, 4, 1.8}});
}

TEST(JobPageSplit, ClosedSquareGivesTwoPiecesFromCrossingToCrossing) {
    std::unique_ptr<Polyline> whole(splitLine(square(0, 0, 10, 10), 1));
    const Pieces pieces = whole->splitAt(false, 5);
    ASSERT_EQ(pieces.size(), 2u);
    // The square starts at (0, 0), in the middle of the left piece. Its last and first stretches
    // are therefore joined, and the piece runs from the upper crossing through that corner to the
    // lower one instead of falling apart there.
    expectPoints(*pieces[0], {{5, 10, 0}, {0, 10, 0}, {0, 0, 0}, {5, 0, 0}});
    expectPoints(*pieces[1], {{5, 0, 0}, {10, 0, 0}, {10, 10, 0}, {5, 10, 0}});
}

// Lines that meet the border nowhere, and lines too short to cut, stay whole or give nothing.
TEST(JobPageSplit, PieceCounts) {
    // The zigzag passes x = 5 on each of its three segments, which makes 3 + 1 = 4 pieces. A
    // single point has no segment and gives none.
    const struct {
        Points points;
        double c;
        size_t pieces;
    } cases[] = {
        {{{0, 0, 0}}, 5, 0},
        {{{0, 0, 0}, {3, 0, 0}}, 5, 1},
        {{{0, 0, 0}, {10, 0, 0}, {0, 1, 0}, {10, 2, 0}}, 5, 4},
        {square(0, 0, 3, 3), 5, 1},
        {square(0, 0, 10, 10), 20, 1},
    };
    for (const auto& c : cases) {
        std::unique_ptr<Polyline> whole(splitLine(c.points, 1));
        EXPECT_EQ(whole->splitAt(false, c.c).size(), c.pieces) << c.points.size() << " points at " << c.c;
    }
    std::unique_ptr<Polyline> closed(splitLine(square(0, 0, 3, 3), 1));
    const Pieces one = closed->splitAt(false, 5);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_TRUE(isClosedPolyline(*one[0])) << "a closed line on one side stays closed";
    // Four sides of 3 make 12, so the closing side has not been lost.
    EXPECT_NEAR(one[0]->length(), 12, 1e-12);
}

TEST(JobPageSplit, PiecesKeepTheSettingsAndTheLength) {
    // The x values 0, 7, 2, 11, -4, 0 pass the border at 4.5 four times, so several pieces are
    // there to compare.
    std::unique_ptr<Polyline> whole(
        splitLine({{0, 0, 0}, {7, 3, 1}, {2, 9, 0}, {11, 13, 2}, {-4, 20, 0}, {0, 0, 0}}, 3, 17, true));
    // The id and the done mark belong to the whole line alone: pieces must come out with -1 and
    // false, while the settings below carry over.
    whole->id = 5;
    whole->done = true;
    whole->toolbox_tool = 12;
    whole->speed = 33;
    whole->comp_side = -1;
    whole->work_offset = 2;
    whole->n_pass = 4;
    whole->v_speed = 6;
    whole->joined = true;
    whole->nofilter = true;
    whole->cut_phase = 3;
    const Pieces pieces = whole->splitAt(false, 4.5);
    ASSERT_GE(pieces.size(), 3u);
    double sum = 0;
    for (const auto& p : pieces) {
        EXPECT_EQ(p->id, -1);
        EXPECT_FALSE(p->done);
        EXPECT_EQ(p->tool, 3);
        EXPECT_EQ(p->toolbox_tool, 12);
        EXPECT_EQ(p->speed, 33);
        EXPECT_EQ(p->comp_side, -1);
        EXPECT_EQ(p->work_offset, 2);
        EXPECT_EQ(p->n_pass, 4);
        EXPECT_EQ(p->part_id, 17);
        EXPECT_TRUE(p->out);
        EXPECT_EQ(p->v_speed, 6);
        EXPECT_TRUE(p->joined);
        EXPECT_TRUE(p->nofilter);
        EXPECT_EQ(p->cut_phase, 3);
        sum += p->length(true);
    }
    // Cutting adds points on existing segments and nothing else, so the pieces' lengths must add
    // up to that of the whole.
    EXPECT_NEAR(sum, whole->length(true), 1e-9);
}

TEST(JobPageSplit, PageBoxOverItsLines) {
    JobPage page;
    // The corners start at 1 so that the zeros expected next prove that an empty page writes them,
    // rather than leaving them untouched.
    point3d low{1, 1, 1}, high{1, 1, 1};
    page.boundingBox(low, high);
    EXPECT_TRUE(low.x == 0 && low.y == 0 && low.z == 0 && high.x == 0 && high.y == 0 && high.z == 0);
    std::unique_ptr<Polyline> a(splitLine({{5, 7, 1}, {9, 8, 2}}, 1)),
        b(splitLine({{-1, 20, 0}, {3, 4, 5}}, 1));
    page.polylines.append(a.get());
    page.polylines.append(b.get());
    page.boundingBox(low, high);
    // Each bound is taken over both lines separately: x from -1 of b to 9 of a, y from 4 to 20 and
    // z from 0 to 5, both of b.
    EXPECT_TRUE(low.x == -1 && low.y == 4 && low.z == 0 && high.x == 9 && high.y == 20 && high.z == 5);
}

TEST(JobPageSplit, PartSharedByNegativeIdOrSeveralLines) {
    Job job;
    job.polylines.append(splitLine({{0, 0, 0}, {1, 0, 0}}, 1, 3));
    job.polylines.append(splitLine({{0, 0, 0}, {1, 0, 0}}, 1, 3));
    job.polylines.append(splitLine({{0, 0, 0}, {1, 0, 0}}, 1, 4));
    EXPECT_TRUE(job.isPartShared(3));
    EXPECT_FALSE(job.isPartShared(4));
    EXPECT_FALSE(job.isPartShared(5));
    // No line here has the part id -1; a negative id counts as shared by itself, whereas the
    // unused id 5 does not.
    EXPECT_TRUE(job.isPartShared(-1));
}

// Rolled along Y over a table 1500 x 1000, no margin: two parts with holes, a third part beside the
// second, a loose outline with a line inside it, a part's label behind its part, over 2.5 travels.
class JobPageSplitPages : public ::testing::Test {
  protected:
    JobPageSplitPages() {
        add(square(100, 100, 400, 400), 2, 0, true);
        add(square(200, 200, 300, 300), 2, 0);
        add(square(100, 900, 400, 1300), 2, 1, true);
        add(square(200, 1000, 300, 1100), 2, 1);
        add(square(600, 1200, 900, 1500), 2, 2, true);
        add(square(100, 2100, 400, 2400), 1);
        add({{200, 2200, 0}, {300, 2300, 0}}, 2);
        add({{1000, 50, 0}, {1100, 80, 0}}, 3, 0);  // behind page 1: no page before it yet
        job.contours.append(splitLine(square(0, 100, 1000, 2500), -1));
    }

    void add(const Points& points, int tool, int part = -1, bool out = false) {
        Polyline* p = splitLine(points, tool, part, out);
        // Outer lines get phase 2 and the others 1. The page order expected in the tests rests on
        // this, because the outlines are added before their holes.
        p->cut_phase = 1 + int(out);  // holes and inner lines first
        job.polylines.append(p);
    }

    // The Y extents of each page's lines, in page order.
    std::vector<std::vector<std::pair<double, double>>> yExtents() {
        std::vector<std::vector<std::pair<double, double>>> result;
        for (JobPage* page : pagesOf(job)) {
            result.emplace_back();
            for (unsigned i = 0; i < page->polylines.count; ++i) {
                point3d low, high;
                page->polylines[i]->boundingBox(low, high);
                result.back().push_back({low.y, high.y});
            }
        }
        return result;
    }

    // Members are built in this order and destroyed in reverse, so the preferences and the log are
    // in place before the job exists and outlast it.
    ScopedPrefs prefs;
    ScopedLog log;
    Job job;
};

TEST_F(JobPageSplitPages, PagesStartAtTheNearestOuterLineAndTakeTheirParts) {
    job.splitIntoPages();
    const std::vector<JobPage*> pages = pagesOf(job);
    ASSERT_EQ(pages.size(), 3u);
    // The first page covers y 100 to 1100. Part 1 ends at 1300 and does not fit, so the next page
    // starts at that part's 900 and holds part 2 as well, up to 1500.
    EXPECT_EQ(pages[0]->origin.y, 100);
    EXPECT_EQ(pages[1]->origin.y, 900);
    EXPECT_EQ(pages[2]->origin.y, 2100);
    for (JobPage* page : pages) {
        EXPECT_EQ(page->origin.x, 0);
        EXPECT_FALSE(page->trim);
    }
    using Extents = std::vector<std::pair<double, double>>;
    const auto extents = yExtents();
    // With the origin 100 taken off, the hole at 200 to 300 becomes 100 to 200 and the label at 50
    // to 80 becomes -50 to -20. A negative extent is therefore valid on a page.
    EXPECT_EQ(extents[0], (Extents{{100, 200}, {-50, -20}, {0, 300}}))
        << "the label left behind page 2 went back to page 1; inner lines first";
    EXPECT_EQ(extents[1], (Extents{{100, 200}, {0, 400}, {300, 600}})) << "part 1's hole by its id";
    // Neither line was added as an outer one, so both have phase 1 and the outline stays ahead of
    // the line inside it, as added.
    EXPECT_EQ(extents[2], (Extents{{0, 300}, {100, 200}})) << "the loose line inside the loose outline";
    EXPECT_EQ(job.polylines.count, 3u) << "the first page's lines";
    // The job's list holds the very same line objects as the first page, not copies, so a change
    // through one is seen through the other.
    EXPECT_EQ(job.polylines[0], pages[0]->polylines[0]);
    point3d low, high;
    job.contours[0]->boundingBox(low, high);
    EXPECT_EQ(low.y, 0) << "the contours follow the first page";
    EXPECT_EQ(log.text().find("Page Split Error"), std::string::npos);
}

TEST_F(JobPageSplitPages, ShortPagesPushedToTheFarEnd) {
    prefs->roll_page_align = true;
    job.splitIntoPages();
    const std::vector<JobPage*> pages = pagesOf(job);
    ASSERT_EQ(pages.size(), 3u);
    for (JobPage* page : pages) {
        // The tops at 300, 600 and 300 all end at the table's far edge of 1000, which moves the
        // lines by 700, 400 and 700.
        EXPECT_EQ(pageMaxY(*page), 1000);
    }
    EXPECT_EQ(pages[2]->origin.y, 2100) << "the origins stay";
}

TEST_F(JobPageSplitPages, TrimAfterTheLongestUntrimmedLength) {
    prefs->roll_trim_max_lenght = 1450;  // page 2 ends 800 + 600 after the last trim, page 3 2000 + 300
    job.splitIntoPages();
    const std::vector<JobPage*> pages = pagesOf(job);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_FALSE(pages[0]->trim);
    // 1400 is still under the limit of 1450, while the 2300 of the last page is over it.
    EXPECT_FALSE(pages[1]->trim);
    EXPECT_TRUE(pages[2]->trim);
}

void expectSplitError(const ScopedLog& log, const char* text) {
    // The added newline ties the text to the end of a log line, so a longer message that merely
    // begins with it does not pass.
    EXPECT_NE(log.text().find(std::string(text) + "\n"), std::string::npos);
    const auto status = g_status_message.get();
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, text);
    // The status message is global and outlives the test, so it is cleared here to keep it from
    // being found by a later one.
    g_status_message.set(nullptr);
}

// An outer line that no page start can reach: pages start at most at roll_limit_max.
TEST_F(JobPageSplitPages, LinesThatFitNoPageAreReported) {
    add(square(100, 12000, 200, 12100), 1);
    job.splitIntoPages();
    // The fixture's three pages are still made; the line that fits nowhere is counted in the
    // message and does not stop the split.
    EXPECT_EQ(job.pages.count, 3);
    expectSplitError(log, "Page Split Error: 1 lines remaining.");
}

TEST(JobPageSplit, LineWiderThanTheTableFitsNoPage) {
    ScopedPrefs prefs;
    ScopedLog log;
    Job job;
    // The line is 1700 wide on a table of 1500. It lies across the feed, so no page start could
    // make it fit.
    job.polylines.append(splitLine({{-100, 150, 0}, {1600, 150, 0}}, 2));
    job.splitIntoPages();
    EXPECT_EQ(job.pages.count, 0);
    // The line leaves the job's list although no page took it.
    EXPECT_EQ(job.polylines.count, 0u);
    expectSplitError(log, "Page Split Error: 1 lines remaining.");
}

TEST_F(JobPageSplitPages, ReaderPagesAreOnlyPlaced) {
    std::vector<Polyline*> kept;
    for (int i = 0; i < 3; ++i) {
        auto* page = new JobPage;
        page->polylines.append(splitLine({{0, 10, 0}, {5, 20, 0}}, 1));
        job.pages.append(page);
    }
    // The list holds plain pointers, so the fixture's lines are deleted while it can still reach
    // them and the list is emptied afterwards. The other way round they would leak.
    job.polylines.walk([](Polyline* p) { delete p; });
    job.polylines.clear();
    job.firstPage();
    job.splitIntoPages();
    const std::vector<JobPage*> pages = pagesOf(job);
    for (size_t i = 0; i < pages.size(); ++i) {
        // Pages already in the job are not split again: they are set one travel of 1000 apart, at
        // 0, 1000 and 2000, and each is marked for trimming.
        EXPECT_EQ(pages[i]->origin.y, 1000.0 * double(i));
        EXPECT_TRUE(pages[i]->trim);
        EXPECT_EQ(pageMaxY(*pages[i]), 20) << "the lines stay";
    }
}

TEST(JobPageSplit, LineThreeTravelsLongEndsAsFourPieces) {
    ScopedPrefs prefs;
    Job job;
    Polyline* whole = splitLine({{10, 0, 0}, {10, 3000, 0}}, 2, 4, true);
    job.polylines.append(whole);
    job.polylines.append(splitLine(square(500, 100, 600, 200), 2, 4));  // part 4 is shared: every line leads
    job.splitIntoPages();
    const std::vector<JobPage*> pages = pagesOf(job);
    ASSERT_EQ(pages.size(), 4u);
    const double origins[] = {0, 750, 1500, 2250};
    for (size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i]->origin.y, origins[i]);
        ASSERT_EQ(pages[i]->polylines.count, i == 0 ? 2u : 1u);
        // The first page also holds the square, whose length is 400. The piece comes last there,
        // as on the pages where it is alone, so the last index finds it on each page.
        Polyline* piece = pages[i]->polylines[pages[i]->polylines.count - 1];
        EXPECT_NEAR(piece->length(true), 750, 1e-9);
    }
}

TEST(JobPageSplit, NoTravelLeavesTheJobUnsplit) {
    ScopedPrefs prefs;
    ScopedLog log;
    // Without travel along Y a page would have no length, so the split must give up before it
    // touches the job; the line is still in the list afterwards.
    prefs->limit_max.y = 0;
    Job job;
    job.polylines.append(splitLine({{10, 0, 0}, {10, 3000, 0}}, 1));
    job.splitIntoPages();
    EXPECT_EQ(job.pages.count, 0);
    EXPECT_EQ(job.polylines.count, 1u);
    EXPECT_NE(log.text().find("no travel"), std::string::npos);
}

TEST(JobPageSplit, LoadingSplitsRollFedJobsFirst) {
    ScopedPrefs prefs;
    prefs->enable_roll_control = true;
    prefs->roll_x_direction = true;
    Job job;
    job.polylines.append(splitLine(square(100, 10, 300, 20), 1));
    job.polylines.append(splitLine(square(1700, 10, 1900, 20), 1));
    // Nothing here calls splitIntoPages: loading does it, given the two preferences above. Fed
    // along X, a page from 100 reaches 1600, so the square at 1700 needs a second page.
    job.normalizeAfterLoad();
    const std::vector<JobPage*> pages = pagesOf(job);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[1]->origin.x, 1700);
    EXPECT_EQ(job.polylines.count, 1u);
    EXPECT_EQ(job.polylines[0], pages[0]->polylines[0]);
}

}  // namespace
