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
    cursor = cursor + 1 == items + count ? items : cursor + 1;
    return item;
}
