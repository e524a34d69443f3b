/*
 * Steps the ring cursor and makes room ahead of appends, giving the list its own shrink setting
 * back when the appending ends.
 */
#include "jobs/polyline_array.h"

Polyline* PolylineArray::next() {
    if (!count) {
        return nullptr;
    }
    void**& cursor = col_array_base::current;
    if (!cursor) {
        cursor = items;
    }
    Polyline* item = get_current();
    // With 3 items the slots go 0, 1, 2, 0.
    cursor = cursor + 1 == items + count ? items : cursor + 1;
    return item;
}

BulkAppend::~BulkAppend() {
    list_.shrink = shrink_;
    if (shrink_) {
        list_.resize(list_.count);
    }
}

void BulkAppend::makeRoom() {
    const unsigned count = list_.count;
    if (count + 1 < unsigned(list_.capacity)) {
        return;
    }
    list_.resize(2 * count + 16);
    list_.resize(count);
}
