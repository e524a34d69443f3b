/*
 * Ranks cut lines by phase first, so a tool preference only reorders lines within a phase; a
 * negative answer puts a first. Keys are subtracted, so their differences must fit in an int.
 */
#include "jobs/polyline_order.h"

int comparePhaseToolAsc(const Polyline* a, const Polyline* b) {
    if (a->cut_phase != b->cut_phase) {
        return a->cut_phase - b->cut_phase;
    }
    if (a->tool != b->tool) {
        return a->tool - b->tool;
    }
    if (a->toolbox_tool != b->toolbox_tool) {
        return a->toolbox_tool - b->toolbox_tool;
    }
    return a->id - b->id;
}

int comparePhaseToolDesc(const Polyline* a, const Polyline* b) {
    if (a->cut_phase != b->cut_phase) {
        return a->cut_phase - b->cut_phase;
    }
    if (a->tool != b->tool) {
        // Swapped operands turn the order round: tools 2 and 5 give 3, so 5 goes first.
        return b->tool - a->tool;
    }
    if (a->toolbox_tool != b->toolbox_tool) {
        return b->toolbox_tool - a->toolbox_tool;
    }
    return a->id - b->id;
}

int comparePhase(const Polyline* a, const Polyline* b) {
    return a->cut_phase != b->cut_phase ? a->cut_phase - b->cut_phase : a->id - b->id;
}

int (*comparatorForToolOrder(int toolOrder))(const Polyline*, const Polyline*) {
    return toolOrder == 1 ? comparePhaseToolAsc : toolOrder == 2 ? comparePhaseToolDesc : comparePhase;
}
