#include "jobs/polyline_array.h"

Polyline* PolylineArray::next() {
    if (!count) {
        return nullptr;
    }
    if (!col_array_base::current) {
        col_array_base::current = items;
    }
    Polyline* item = get_current();
    col_array_base::current =
        col_array_base::current + 1 == items + count ? items : col_array_base::current + 1;
    return item;
}
