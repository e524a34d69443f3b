// The containers of a job: the polyline ring and the page list. Neither owns what it holds.
#pragma once

#include "jobs/polyline.h"
#include "persistence/col_array.h"
#include "persistence/col_list.h"

// Polylines walked as a ring: a full walk of `count` steps with next() takes every item once and leaves
// the cursor where it started.
class PolylineArray : public col_array<Polyline> {
  public:
    // The item at the cursor; none when empty.
    Polyline* current() const { return count ? get_current() : nullptr; }
    // The item in the first slot; the item n slots after the cursor, wrapping. None when empty.
    Polyline* first() const { return count ? (*this)[0] : nullptr; }
    Polyline* at(unsigned n) const { return count ? (*this)[(cursorIndex() + n) % count] : nullptr; }
    // The item at the cursor, then the cursor moves on by one, from the last item to the first. An
    // unset cursor starts at the first item.
    Polyline* next();
    // The cursor is on the last slot; false when empty.
    bool isCursorAtLast() const { return count && col_array_base::current == last_slot(); }
    // The cursor's slot, 0 when unset; the cursor onto slot i (below count).
    unsigned cursorIndex() const {
        return col_array_base::current ? unsigned(col_array_base::current - items) : 0;
    }
    void setCursor(unsigned i) { col_array_base::current = items + i; }

    // f(polyline) for each item, one full walk round the ring.
    template <class F>
    void walk(F f) {
        for (unsigned i = 0; i < count; ++i) {
            f(next());
        }
    }
};

struct JobPage;

// The pages of a job; the cursor is the current page. Clearing and destroying leave the pages alone:
// the job deletes them.
class JobPageList : public col_list<JobPage> {
  public:
    // The page at the cursor; none when there are no pages.
    JobPage* currentPage() const { return current ? data_of(current) : nullptr; }
};

// One page of a paged or roll-fed job. The page owns its polylines; the job deletes them.
struct JobPage {
    point3d origin;  // where the page lies on the material
    PolylineArray polylines;
    bool trim = false;  // the material is trimmed before this page

    // The box over the page's lines; all zero for an empty page.
    void boundingBox(point3d& minimum, point3d& maximum) const;
};

// Appending many lines to a list: while it lives the list's block grows by doubling rather than by
// 16 slots at a time (which copies the whole block every 16 appends); afterwards the block follows the
// list's own rule again. Readers call makeRoom before each append.
class BulkAppend {
  public:
    explicit BulkAppend(PolylineArray& list) : list_(list), shrink_(list.shrink) { list.shrink = false; }
    ~BulkAppend();
    BulkAppend(const BulkAppend&) = delete;
    BulkAppend& operator=(const BulkAppend&) = delete;

    void makeRoom();

  private:
    PolylineArray& list_;
    bool shrink_;
};
