/*
 * Cuts shared borders in two steps: every part with an outline first gets a pen-0 copy of it, then
 * each pen from 1 to 15 makes one pass over the parts. A pass starts with an empty reference list
 * and hands it from part to part, so the order of g_cnv_parts decides which outline stays whole
 * and which later one loses the stretch. The copies must exist before the first pass, since a pass
 * deletes the lines it cuts; having pen 0, the copies are never examined themselves.
 */
#include "converter/common_cut.h"

#include <cstdio>

#include "converter/geometry/tolerance.h"

namespace {

// The line's points; a closed line that stops short of its first point gets it once more, so the
// walk covers the closing edge.
BoxedPointList* examinedRun(const VCnvPolyline& line) {
    const point3d& first = line.points[0];
    const point3d& last = line.points[line.npts - 1];
    const bool addFirst = line.isClosed() && !cnvPointsCoincide(first, last);
    auto* run = new BoxedPointList(line.npts + (addFirst ? 1 : 0), line.points);
    if (addFirst) {
        run->points[line.npts] = first;
    }
    return run;
}

// Two points are the least that make an edge, and examinedRun reads the first and last point
// without a test of its own.
bool examined(const VCnvPolyline* line, int pen) {
    return line && line->pen() == pen && line->npts >= 2 && line->out;
}

// A tolerance far below a drawing's precision would make the walk take length / tol samples.
double usableTolerance(double tol) {
    // A setting of 0.005 is raised to 0.01 with a warning, while 0.1 passes unchanged.
    if (tol < kCommonCutLeastTolerance) {
        fprintf(stderr, "Warning: common_cut_tol %g is too small, %g is used\n", tol,
                kCommonCutLeastTolerance);
        return kCommonCutLeastTolerance;
    }
    return tol;
}

void appendPieceLines(CnvPart& part, const col_list<BoxedPointList>& pieces, int pen) {
    // The pieces are only read here: the pass's reference list holds them too, and they are freed
    // through it.
    cnvForEach(pieces, [&part, pen](BoxedPointList& piece) {
        auto* line = new VCnvPolyline(piece.count, piece.points);
        line->setPen(pen);
        part.lines.append(line);
    });
}

int isNull(const VCnvPolyline* line, void*) {
    return line == nullptr;
}

}  // namespace

bool cnvCommonCutParts() {
    const double configured = g_cnv_prefs->common_cut_tol;
    // Written as a negated comparison so that a NaN setting also ends here, as do 0 and negative
    // values.
    if (!(configured > 0)) {
        return false;
    }
    const double tol = usableTolerance(configured);
    const col_list_node* node = g_cnv_parts.current;
    for (int i = 0; i < g_cnv_parts.count; ++i, node = node->next) {
        cnvPrepareCommonCut(*g_cnv_parts.data_of(node));
    }
    bool cut = false;
    for (int pen = kCommonCutFirstPen; pen <= kCommonCutLastPen; ++pen) {
        // The call stands before the || so that every pen gets its pass even after an earlier one
        // has cut something.
        cut = cnvCommonCutPass(pen, tol, kCommonCutMinLength) || cut;
    }
    return cut;
}

void cnvPrepareCommonCut(CnvPart& part) {
    if (!part.outline) {
        return;
    }
    auto* copy = new VCnvPolyline(part.outline->npts, part.outline->points);
    copy->setPen(0);
    copy->out = true;
    part.lines.append(copy);
    part.outline = copy;
}

bool cnvCommonCutPass(int pen, double tol, double minLength) {
    col_list<BoxedPointList> references;
    bool cut = false;
    cnvForEach(g_cnv_parts,
               [&](CnvPart& part) { cut = cnvCommonCutPart(part, pen, tol, minLength, references) || cut; });
    // References live for one pen only, so outlines of different pens are never compared. They are
    // freed after the last part, because each part is compared with those before it.
    cnvFreeBoxedPointLists(references);
    return cut;
}

bool cnvCommonCutPart(CnvPart& part, int pen, double tol, double minLength,
                      col_list<BoxedPointList>& references) {
    col_list<BoxedPointList> newPieces;
    int cutLines = 0;
    col_list_node* node = part.lines.current;
    for (int i = 0; i < part.lines.count; ++i, node = node->next) {
        VCnvPolyline* line = part.lines.data_of(node);
        if (!examined(line, pen)) {
            continue;
        }
        BoxedPointList* run = examinedRun(*line);
        col_list<BoxedPointList> pieces;
        if (run->removeSharedStretches(references, pieces, tol, minLength)) {
            // Both lists now refer to the same pieces: later lines are compared with them, and new
            // lines are built from them after the walk.
            references.append_list(pieces);
            newPieces.append_list(pieces);
            // The node is only emptied here, so the walk can go on to its successor with the count
            // unchanged; remove_if takes the empty nodes out afterwards.
            node->data = nullptr;
            delete line->shrunk;
            delete line;
            ++cutLines;
        } else {
            // An uncut line becomes a reference as a copy of its run, including an added closing
            // point, because the run itself is deleted below.
            references.append(new BoxedPointList(run->count, run->points));
            cnvFreeBoxedPointLists(pieces);
        }
        delete run;
    }
    part.lines.remove_if(nullptr, isNull);
    appendPieceLines(part, newPieces, pen);
    return cutLines > 0;
}

void cnvOrphanLinesToParts() {
    cnvForEach(g_orphan_lines, [](VCnvPolyline& line) {
        // The outline stays null until markOutlines picks the part's first line, which here is the
        // orphan itself.
        auto* part = new CnvPart;
        part->lines.append(&line);
        part->box_min = part->box_max = point3d{0, 0, 0};
        g_cnv_parts.append(part);
    });
}
