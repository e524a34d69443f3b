// The joining pass. Each line is weighed against the lines kept before it, in walking order from the
// line that took the last partner; the first that accepts it wins, which is what decides the shape
// and start of every joined line, so the order must never change. A grid of the kept lines' open
// ends only narrows the walk to the lines that can accept: it picks the same partner as a walk over
// every kept line, in time that grows with the lines rather than with their square. A kept line
// that grows holds its points in a chain (point_chain.h) until the pass ends, so joining a line from
// many strokes costs time in proportion to its points.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "converter/cell_table.h"
#include "converter/cnv_globals.h"
#include "converter/geometry/tolerance.h"
#include "converter/line_cleanup.h"
#include "converter/line_junctions.h"
#include "converter/point_chain.h"
#include "converter/stroke_faces.h"

namespace {

// Cells 2.5 reaches wide: the ends in reach of a point lie in its own cell and the three beside the
// corner it is nearest to, or within reach of none of the others whatever rounding says. Each cell
// holds a chain of its ends, linked through one array, so that no cell costs an allocation.
class EndGrid {
  public:
    EndGrid(double reach, int lines) : cell_(2.5 * std::max(reach, kCnvTolerance)), heads_(size_t(lines)) {}

    // Registers a line under its two ends.
    void add(int index, const point3d& first, const point3d& last) {
        if (size_t(index) >= ends_.size()) {
            ends_.resize(size_t(index) + 1);
        }
        ends_[size_t(index)] = {true, first, last};
        for (const point3d* end : {&first, &last}) {
            int& head = chainOf(*end);
            links_.push_back({index, head});
            head = int(links_.size()) - 1;
        }
    }

    void remove(int index) {
        if (size_t(index) >= ends_.size() || !ends_[size_t(index)].registered) {
            return;
        }
        Ends& ends = ends_[size_t(index)];
        ends.registered = false;
        for (const point3d* end : {&ends.first, &ends.last}) {
            int* link = &chainOf(*end);
            while (links_[size_t(*link)].line != index) {
                link = &links_[size_t(*link)].next;
            }
            *link = links_[size_t(*link)].next;
        }
    }

    // Appends every line with an end in reach of point (and maybe a few more).
    void near(const point3d& point, std::vector<int>& out) const {
        for (int link = strays_; link >= 0; link = links_[size_t(link)].next) {
            out.push_back(links_[size_t(link)].line);
        }
        int64_t x = 0;
        int64_t y = 0;
        if (!cellOf(point, x, y)) {
            return;
        }
        const int64_t towardsX = point.x / cell_ - double(x) < 0.5 ? -1 : 1;
        const int64_t towardsY = point.y / cell_ - double(y) < 0.5 ? -1 : 1;
        for (const int64_t dx : {int64_t(0), towardsX}) {
            for (const int64_t dy : {int64_t(0), towardsY}) {
                for (int link = heads_.find(x + dx, y + dy); link >= 0; link = links_[size_t(link)].next) {
                    out.push_back(links_[size_t(link)].line);
                }
            }
        }
    }

  private:
    struct Ends {
        bool registered = false;
        point3d first;
        point3d last;
    };

    struct Link {
        int line;
        int next;  // the next link of the chain, -1 at its end
    };

    // Ends that are no number or lie too far out for a cell are kept apart and always weighed.
    bool cellOf(const point3d& point, int64_t& x, int64_t& y) const {
        constexpr double kFarthestCell = 1e15;
        const double cx = std::floor(point.x / cell_);
        const double cy = std::floor(point.y / cell_);
        if (!(std::fabs(cx) < kFarthestCell && std::fabs(cy) < kFarthestCell)) {
            return false;
        }
        x = int64_t(cx);
        y = int64_t(cy);
        return true;
    }

    // The head of the chain of the point's cell.
    int& chainOf(const point3d& point) {
        int64_t x = 0;
        int64_t y = 0;
        return cellOf(point, x, y) ? heads_.head(x, y) : strays_;
    }

    double cell_;
    CnvCellTable heads_;
    std::vector<Link> links_;
    int strays_ = -1;
    std::vector<Ends> ends_;
};

// The kept lines that may accept line into found, in walking order from the cursor, each once; none
// for a line that no line accepts.
void candidatesFor(const EndGrid& grid, const VCnvPolyline& line, int cursor, int kept,
                   std::vector<int>& found) {
    found.clear();
    if (line.npts < 2 || kept == 0 || line.isClosed()) {
        return;
    }
    grid.near(line.points[0], found);
    grid.near(line.points[line.npts - 1], found);
    const auto walk = [cursor, kept](int index) { return (index - cursor + kept) % kept; };
    std::sort(found.begin(), found.end(), [&walk](int a, int b) { return walk(a) < walk(b); });
    found.erase(std::unique(found.begin(), found.end()), found.end());
}

// A line kept by the pass, its points in a chain once it has grown.
class KeptLine {
  public:
    explicit KeptLine(VCnvPolyline* line) : line_(line) {}

    int count() const { return chain_ ? chain_->size() : line_->npts; }
    const point3d& first() const { return chain_ ? chain_->first() : line_->points[0]; }
    const point3d& last() const { return chain_ ? chain_->last() : line_->points[line_->npts - 1]; }
    bool closed() const { return chain_ ? chain_->isClosed() : line_->isClosed(); }
    // Only open lines of 2 or more points can accept another.
    bool canAccept() const { return count() >= 2 && !closed(); }

    // The pass's length test reads the cache, which a line fills at its first test, before it ever
    // grows, so the stale points of a grown line are never measured.
    bool absorb(VCnvPolyline& other, double tolerance) {
        if (line_->length(false) < kCnvTolerance) {
            return false;
        }
        CnvJoin join;
        if (count() < 2 || !cnvPlanJoin(*line_, count(), closed(), first(), last(), other, tolerance, join)) {
            return false;
        }
        if (!chain_) {
            chain_.emplace(line_->points, line_->npts);
        }
        cnvMakeJoin(*line_, *chain_, other, join);
        return true;
    }

    // The line takes its chain's points.
    VCnvPolyline* settle() {
        if (chain_) {
            chain_->moveInto(*line_);
            chain_.reset();
        }
        return line_;
    }

  private:
    VCnvPolyline* line_;
    std::optional<PointChain> chain_;  // only once the line has grown
};

void registerEnds(EndGrid& grid, int index, const KeptLine& kept) {
    if (kept.canAccept()) {
        grid.add(index, kept.first(), kept.last());
    }
}

// The pass reads the lines in list order and hands the kept ones back through the list's own nodes,
// so that a pass allocates and frees no node; the nodes are held in an array, so that writing them
// back does not wait on the walk from one to the next again.
struct LooseLines {
    std::vector<col_list_node*> nodes;
    std::vector<VCnvPolyline*> lines;

    LooseLines() : nodes(cnvNodesOf(g_loose_polylines)) {
        lines.reserve(nodes.size());
        for (const col_list_node* node : nodes) {
            lines.push_back(col_list<VCnvPolyline>::data_of(node));
        }
    }

    // The list takes lines, in their order, through its nodes as far as they go.
    void relist() {
        for (size_t i = 0; i < lines.size() && i < nodes.size(); ++i) {
            nodes[i]->data = lines[i];
        }
        for (size_t i = nodes.size(); i < lines.size(); ++i) {
            nodes.push_back(g_loose_polylines.append(lines[i]));
        }
        for (; nodes.size() > lines.size(); nodes.pop_back()) {
            g_loose_polylines.delete_node(nodes.back());
        }
    }

    // The kept lines become the list, its cursor on the one numbered cursor.
    void keep(std::vector<KeptLine>& kept, int cursor) {
        for (size_t i = 0; i < kept.size(); ++i) {
            nodes[i]->data = kept[i].settle();
        }
        for (size_t i = nodes.size(); i > kept.size(); --i) {
            g_loose_polylines.delete_node(nodes[i - 1]);
        }
        g_loose_polylines.current = kept.empty() ? nullptr : nodes[size_t(cursor)];
    }
};

// The junctions are read once, when the strokes first come to be joined; strokes that tangle there
// are redrawn as the faces they draw (stroke_faces.h).
void readJunctionsOnce(LooseLines& loose, double tolerance) {
    if (std::none_of(loose.lines.begin(), loose.lines.end(),
                     [](const VCnvPolyline* line) { return cnvJunctionsUnread(*line); })) {
        return;
    }
    const CnvJunctionReading reading = cnvReadJunctions(loose.lines, tolerance);
    if (reading.tangled.empty()) {
        return;
    }
    cnvRedrawTangledStrokes(loose.lines, reading, tolerance + kCnvTolerance);
    loose.relist();
}

}  // namespace

bool cnvJoinPolylines(double tolerance) {
    const bool keepEntryPoint = g_cnv_prefs ? g_cnv_prefs->keep_entry_point : CnvSettings{}.keep_entry_point;
    LooseLines loose;
    readJunctionsOnce(loose, tolerance);
    std::vector<KeptLine> kept;
    kept.reserve(loose.lines.size());
    EndGrid grid(tolerance + kCnvTolerance, int(loose.lines.size()));
    int cursor = 0;
    point3d entry;  // the first point of the last kept line, as it was kept
    bool joined = false;
    std::vector<int> candidates;
    for (VCnvPolyline* line : loose.lines) {
        bool taken = false;
        candidatesFor(grid, *line, cursor, int(kept.size()), candidates);
        for (int index : candidates) {
            KeptLine& partner = kept[size_t(index)];
            if (partner.absorb(*line, tolerance)) {
                grid.remove(index);
                registerEnds(grid, index, partner);
                cursor = index;
                taken = true;
                break;
            }
        }
        if (taken) {
            delete line;
            joined = true;
            continue;
        }
        if (keepEntryPoint && !kept.empty()) {
            kept.back().settle()->startNearest(entry);
        }
        kept.emplace_back(line);
        registerEnds(grid, int(kept.size()) - 1, kept.back());
        if (line->npts > 0) {
            entry = line->points[0];
        }
    }
    loose.keep(kept, cursor);
    return joined;
}
