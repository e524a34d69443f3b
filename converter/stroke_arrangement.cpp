#include "converter/stroke_arrangement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>

#include "converter/disjoint_sets.h"
#include "converter/geometry/segments.h"
#include "converter/near_points.h"

namespace {

using point_math::planeDistance;

struct StrokeVertex {
    point3d at;
    int line = 0;
    int index = 0;  // among the line's points
    bool end = false;
};

std::vector<StrokeVertex> verticesOf(const std::vector<const VCnvPolyline*>& strokes) {
    std::vector<StrokeVertex> vertices;
    for (size_t line = 0; line < strokes.size(); ++line) {
        const VCnvPolyline& stroke = *strokes[line];
        for (int i = 0; i < stroke.npts; ++i) {
            vertices.push_back({stroke.points[i], int(line), i, i == 0 || i == stroke.npts - 1});
        }
    }
    return vertices;
}

// Vertices at one place (the same x and y): a stretch of the vertex numbers in order of place.
struct StrokeSite {
    point3d at;
    size_t begin = 0, end = 0;  // in that order; by number within the place
    bool oneGroup = false;      // all of them one point from the start
};

// The places of the vertices that can be filed, in the order of x and then y; placed gets their
// vertex numbers in that order.
std::vector<StrokeSite> sitesOf(const std::vector<StrokeVertex>& vertices, double reach,
                                std::vector<size_t>& placed) {
    placed.clear();
    for (size_t i = 0; i < vertices.size(); ++i) {
        if (CnvNearPoints::fileable(vertices[i].at, reach)) {
            placed.push_back(i);
        }
    }
    std::sort(placed.begin(), placed.end(), [&vertices](size_t a, size_t b) {
        const point3d& p = vertices[a].at;
        const point3d& q = vertices[b].at;
        return p.x != q.x ? p.x < q.x : (p.y != q.y ? p.y < q.y : a < b);
    });
    std::vector<StrokeSite> sites;
    for (size_t k = 0; k < placed.size(); ++k) {
        const point3d& at = vertices[placed[k]].at;
        if (sites.empty() || sites.back().at.x != at.x || sites.back().at.y != at.y) {
            sites.push_back({at, k, k});
        }
        sites.back().end = k + 1;
    }
    return sites;
}

// Which vertices become one point: vertices of different strokes, or the two ends of a stroke long
// enough to close on itself, that lie within reach, nearest first (of pairs as far apart, the one
// with the lower numbers). A group never grows wider than twice the reach, so copies of a finely
// drawn curve that run side by side do not melt into one point.
//
// Vertices at one place that two strokes have there are one point at once: no pair is nearer, and
// no group of them is wide. Once two groups have been weighed, any later pair between them changes
// nothing (they are one group, or still too wide, as groups only grow); so a vertex is weighed only
// with the first vertex it may meet of such a place, and N ends at one point cost N log N rather
// than the square of N.
class VertexGroups {
  public:
    VertexGroups(const std::vector<StrokeVertex>& vertices, const std::vector<const VCnvPolyline*>& strokes,
                 double reach)
        : vertices_(vertices),
          strokes_(strokes),
          reach_(reach),
          sets_(vertices.size()),
          low_(vertices.size()),
          high_(vertices.size()) {
        for (size_t i = 0; i < vertices.size(); ++i) {
            low_[i] = high_[i] = vertices[i].at;
        }
        std::vector<StrokeSite> sites = sitesOf(vertices, reach, placed_);
        for (StrokeSite& site : sites) {
            joinAtOnePlace(site);
        }
        std::vector<WeighedPair> pairs = pairsBetween(sites);
        std::sort(pairs.begin(), pairs.end());
        for (const WeighedPair& pair : pairs) {
            unite(pair.second.first, pair.second.second);
        }
    }

    size_t groupOf(size_t vertex) { return sets_.find(vertex); }

  private:
    using WeighedPair = std::pair<double, std::pair<size_t, size_t>>;  // apart, the lower number first
    static constexpr size_t kNoVertex = size_t(-1);

    bool mayMeet(size_t i, size_t j) const {
        const StrokeVertex& a = vertices_[i];
        const StrokeVertex& b = vertices_[j];
        if (a.line != b.line) {
            return true;
        }
        return a.end && b.end && strokes_[size_t(a.line)]->totalLength() > 4 * reach_;
    }

    // The vertex numbers of a place, in order.
    std::vector<size_t>::const_iterator first(const StrokeSite& site) const {
        return placed_.begin() + long(site.begin);
    }
    std::vector<size_t>::const_iterator past(const StrokeSite& site) const {
        return placed_.begin() + long(site.end);
    }

    void joinAtOnePlace(StrokeSite& site) {
        const size_t front = *first(site), back = *(past(site) - 1), count = site.end - site.begin;
        const bool twoStrokes = std::any_of(
            first(site), past(site), [&](size_t i) { return vertices_[i].line != vertices_[front].line; });
        if (twoStrokes) {
            std::for_each(first(site), past(site), [&](size_t i) { unite(front, i); });
        } else if (count > 1 && mayMeet(front, back)) {
            unite(front, back);
        }
        site.oneGroup = twoStrokes || count == 1 || (count == 2 && groupOf(front) == groupOf(back));
    }

    // The first vertex of the place after vertex i that i may meet, or none. A stroke's vertices
    // have consecutive numbers, so those of i's own stroke at the place stand together, and of them
    // only its last end may meet i.
    size_t firstPartner(size_t i, const StrokeSite& site) const {
        const auto end = past(site);
        const auto next = std::upper_bound(first(site), end, i);
        if (next == end || vertices_[*next].line != vertices_[i].line) {
            return next == end ? kNoVertex : *next;
        }
        const size_t lastOfStroke =
            i - size_t(vertices_[i].index) + size_t(strokes_[size_t(vertices_[i].line)]->npts) - 1;
        const auto afterStroke = std::upper_bound(next, end, lastOfStroke);
        if (*(afterStroke - 1) == lastOfStroke && mayMeet(i, lastOfStroke)) {
            return lastOfStroke;
        }
        return afterStroke == end ? kNoVertex : *afterStroke;
    }

    void addPairs(size_t i, const StrokeSite& site, double apart, std::vector<WeighedPair>& pairs) const {
        if (site.oneGroup) {
            const size_t j = firstPartner(i, site);
            if (j != kNoVertex) {
                pairs.push_back({apart, {i, j}});
            }
            return;
        }
        for (auto j = std::upper_bound(first(site), past(site), i); j != past(site); ++j) {
            if (mayMeet(i, *j)) {
                pairs.push_back({apart, {i, *j}});
            }
        }
    }

    // The pairs of vertices at different places within reach that may meet, each with the lower
    // number first.
    std::vector<WeighedPair> pairsBetween(const std::vector<StrokeSite>& sites) const {
        std::vector<point3d> places;
        places.reserve(sites.size());
        for (const StrokeSite& site : sites) {
            places.push_back(site.at);
        }
        const CnvNearPoints near(places, reach_);
        std::vector<WeighedPair> pairs;
        std::vector<int> found;
        for (size_t here = 0; here < sites.size(); ++here) {
            near.near(places[here], places[here], found);
            for (const int there : found) {
                const double apart = planeDistance(places[here], places[size_t(there)]);
                if (size_t(there) == here || !(apart <= reach_)) {
                    continue;
                }
                std::for_each(first(sites[here]), past(sites[here]),
                              [&](size_t i) { addPairs(i, sites[size_t(there)], apart, pairs); });
            }
        }
        return pairs;
    }

    void unite(size_t a, size_t b) {
        a = sets_.find(a);
        b = sets_.find(b);
        if (a == b) {
            return;
        }
        const point3d low{std::min(low_[a].x, low_[b].x), std::min(low_[a].y, low_[b].y), 0};
        const point3d high{std::max(high_[a].x, high_[b].x), std::max(high_[a].y, high_[b].y), 0};
        if (high.x - low.x > 2 * reach_ || high.y - low.y > 2 * reach_) {
            return;
        }
        sets_.unite(a, b);
        const size_t root = sets_.find(a);
        low_[root] = low;
        high_[root] = high;
    }

    const std::vector<StrokeVertex>& vertices_;
    const std::vector<const VCnvPolyline*>& strokes_;
    double reach_;
    std::vector<size_t> placed_;  // the vertex numbers of each place in turn (StrokeSite)
    CnvDisjointSets sets_;
    std::vector<point3d> low_, high_;  // each group's box, kept at its root
};

// Where the lines of the strokes through their ends meet best (least squares): the corner that ends
// stopping short of it or running past it came from; the mean of the ends where the lines run
// (nearly) one way, or meet farther than reach from the ends.
point3d meetingOfEnds(const std::vector<const StrokeVertex*>& ends,
                      const std::vector<const VCnvPolyline*>& strokes, double reach) {
    point3d mean{0, 0, ends[0]->at.z};
    double a11 = 0, a12 = 0, a22 = 0, b1 = 0, b2 = 0;
    for (const StrokeVertex* end : ends) {
        mean.x += end->at.x / double(ends.size());
        mean.y += end->at.y / double(ends.size());
        const VCnvPolyline& stroke = *strokes[size_t(end->line)];
        const point3d& inner = stroke.points[end->index == 0 ? 1 : end->index - 1];
        const double length = planeDistance(end->at, inner);
        if (length < kCnvTolerance) {
            continue;
        }
        const double dx = (inner.x - end->at.x) / length, dy = (inner.y - end->at.y) / length;
        const double m11 = 1 - dx * dx, m12 = -dx * dy, m22 = 1 - dy * dy;  // off the line through the end
        a11 += m11;
        a12 += m12;
        a22 += m22;
        b1 += m11 * end->at.x + m12 * end->at.y;
        b2 += m12 * end->at.x + m22 * end->at.y;
    }
    const double det = a11 * a22 - a12 * a12;
    if (det < 1e-3 * (a11 + a22) * (a11 + a22)) {
        return mean;
    }
    const point3d meeting{(a22 * b1 - a12 * b2) / det, (a11 * b2 - a12 * b1) / det, mean.z};
    return planeDistance(meeting, mean) <= reach ? meeting : mean;
}

// The point each group becomes: a corner drawn through it stays where it is drawn (the mean of such
// corners); a group of ends only becomes the corner they came from.
std::vector<point3d> groupPoints(const std::vector<StrokeVertex>& vertices, const std::vector<size_t>& nodeOf,
                                 size_t nodes, const std::vector<const VCnvPolyline*>& strokes,
                                 double reach) {
    std::vector<std::vector<const StrokeVertex*>> ends(nodes), corners(nodes);
    for (size_t i = 0; i < vertices.size(); ++i) {
        (vertices[i].end ? ends : corners)[nodeOf[i]].push_back(&vertices[i]);
    }
    std::vector<point3d> points(nodes);
    for (size_t node = 0; node < nodes; ++node) {
        if (corners[node].empty()) {
            points[node] = meetingOfEnds(ends[node], strokes, reach);
            continue;
        }
        point3d mean{0, 0, corners[node][0]->at.z};
        for (const StrokeVertex* corner : corners[node]) {
            mean.x += corner->at.x / double(corners[node].size());
            mean.y += corner->at.y / double(corners[node].size());
        }
        points[node] = mean;
    }
    return points;
}

// The graph: its points, and each stroke as the points it runs through.
struct StrokeGraph {
    std::vector<point3d> points;
    std::vector<std::vector<int>> runs;  // by stroke
    std::vector<int> pens;               // by stroke
};

StrokeGraph graphPoints(const std::vector<const VCnvPolyline*>& strokes, double reach) {
    const std::vector<StrokeVertex> vertices = verticesOf(strokes);
    VertexGroups groups(vertices, strokes, reach);
    std::vector<size_t> nodeOfGroup(vertices.size(), vertices.size());  // none yet: the count
    std::vector<size_t> nodeOf(vertices.size());
    size_t nodes = 0;
    for (size_t i = 0; i < vertices.size(); ++i) {
        size_t& node = nodeOfGroup[groups.groupOf(i)];
        if (node == vertices.size()) {
            node = nodes++;
        }
        nodeOf[i] = node;
    }
    StrokeGraph graph;
    graph.points = groupPoints(vertices, nodeOf, nodes, strokes, reach);
    graph.runs.resize(strokes.size());
    for (const VCnvPolyline* stroke : strokes) {
        graph.pens.push_back(stroke->pen());
    }
    for (size_t i = 0; i < vertices.size(); ++i) {
        std::vector<int>& run = graph.runs[size_t(vertices[i].line)];
        if (run.empty() || run.back() != int(nodeOf[i])) {
            run.push_back(int(nodeOf[i]));
        }
    }
    return graph;
}

// Every point that lies within reach of a side of a stroke, away from the side's own ends, splits
// that side: two strokes drawn along one side then run through the same points.
void splitSidesAtPoints(StrokeGraph& graph, double reach) {
    const CnvNearPoints near(graph.points, reach);
    std::vector<int> found;
    std::vector<std::pair<double, int>> splits;  // along the side, from 0 at its start to 1 at its end
    for (std::vector<int>& run : graph.runs) {
        std::vector<int> split;
        for (size_t k = 0; k + 1 < run.size(); ++k) {
            const int from = run[k], to = run[k + 1];
            near.near(graph.points[size_t(from)], graph.points[size_t(to)], found);
            splits.clear();
            for (const int point : found) {
                const point3d& at = graph.points[size_t(point)];
                double t = 0;
                const point3d foot =
                    cnvNearestPointOnSegment(at, graph.points[size_t(from)], graph.points[size_t(to)], &t);
                if (point != from && point != to && t > 0 && t < 1 && planeDistance(foot, at) <= reach) {
                    splits.push_back({t, point});
                }
            }
            std::sort(splits.begin(), splits.end());
            if (split.empty()) {
                split.push_back(from);
            }
            for (const auto& at : splits) {
                split.push_back(at.second);
            }
            split.push_back(to);
        }
        run = split;
    }
}

// The drawn lines between two points, each once, with the strokes that draw them.
struct DrawnEdge {
    int a, b;
    std::vector<int> strokes;
    bool pruned = false;  // a line with a loose end, or leading to one
    bool bounds = false;  // runs along a face kept
};

std::vector<DrawnEdge> edgesOf(const StrokeGraph& graph) {
    std::unordered_map<uint64_t, size_t> numbered;  // by the lower point number, then the higher
    std::vector<DrawnEdge> edges;
    for (size_t run = 0; run < graph.runs.size(); ++run) {
        for (size_t k = 0; k + 1 < graph.runs[run].size(); ++k) {
            const int a = graph.runs[run][k], b = graph.runs[run][k + 1];
            if (a == b) {
                continue;
            }
            const auto at = numbered.emplace(
                uint64_t(uint32_t(std::min(a, b))) << 32 | uint32_t(std::max(a, b)), edges.size());
            if (at.second) {
                edges.push_back({a, b, {}});
            }
            std::vector<int>& strokes = edges[at.first->second].strokes;
            if (strokes.empty() || strokes.back() != int(run)) {
                strokes.push_back(int(run));
            }
        }
    }
    return edges;
}

// Lines that lead to a loose end bound no face: they go, from the loose ends inwards.
void pruneLooseEnds(std::vector<DrawnEdge>& edges, size_t points) {
    std::vector<std::vector<int>> at(points);
    for (size_t e = 0; e < edges.size(); ++e) {
        at[size_t(edges[e].a)].push_back(int(e));
        at[size_t(edges[e].b)].push_back(int(e));
    }
    std::vector<int> degree(points), loose;
    for (size_t p = 0; p < points; ++p) {
        degree[p] = int(at[p].size());
        if (degree[p] == 1) {
            loose.push_back(int(p));
        }
    }
    while (!loose.empty()) {
        const int p = loose.back();
        loose.pop_back();
        for (const int e : at[size_t(p)]) {
            DrawnEdge& edge = edges[size_t(e)];
            if (edge.pruned) {
                continue;
            }
            edge.pruned = true;
            for (const int end : {edge.a, edge.b}) {
                if (--degree[size_t(end)] == 1) {
                    loose.push_back(end);
                }
            }
        }
    }
}

double signedArea(const std::vector<point3d>& ring) {
    double twice = 0;
    for (size_t i = 0; i + 1 < ring.size(); ++i) {
        twice += ring[i].x * ring[i + 1].y - ring[i + 1].x * ring[i].y;
    }
    return twice / 2;
}

double pathLength(const std::vector<point3d>& points) {
    double length = 0;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        length += planeDistance(points[i], points[i + 1]);
    }
    return length;
}

// The first stroke of the pen that draws the most of the edges: a part's own strokes draw all of its
// border, each neighbour only the sides it shares.
int drawingStroke(const std::vector<int>& edgeNumbers, const std::vector<DrawnEdge>& edges,
                  const StrokeGraph& graph) {
    std::map<int, double> drawn;  // by pen
    std::map<int, int> firstOfPen;
    for (const int e : edgeNumbers) {
        const DrawnEdge& edge = edges[size_t(e)];
        const double length = planeDistance(graph.points[size_t(edge.a)], graph.points[size_t(edge.b)]);
        std::map<int, bool> counted;
        for (const int stroke : edge.strokes) {
            const int pen = graph.pens[size_t(stroke)];
            if (!counted[pen]) {
                counted[pen] = true;
                drawn[pen] += length;
            }
            const auto first = firstOfPen.emplace(pen, stroke).first;
            first->second = std::min(first->second, stroke);
        }
    }
    int best = -1;
    for (const auto& [pen, length] : drawn) {
        if (best < 0 || length > drawn[best] ||
            (length == drawn[best] && firstOfPen[pen] < firstOfPen[best])) {
            best = pen;
        }
    }
    return firstOfPen[best];
}

// The faces, each found by walking its border with the face on the left: at each point the walk
// goes on along the line next clockwise from the one it came in by. Half-edge h runs along edge h/2,
// from a to b when h is even.
void readFaces(const StrokeGraph& graph, std::vector<DrawnEdge>& edges, double reach, CnvDrawing& drawing) {
    const auto from = [&edges](int h) {
        return h % 2 == 0 ? edges[size_t(h / 2)].a : edges[size_t(h / 2)].b;
    };
    const auto to = [&edges](int h) { return h % 2 == 0 ? edges[size_t(h / 2)].b : edges[size_t(h / 2)].a; };
    std::vector<std::vector<int>> leaving(graph.points.size());
    for (size_t e = 0; e < edges.size(); ++e) {
        if (!edges[e].pruned) {
            leaving[size_t(edges[e].a)].push_back(int(2 * e));
            leaving[size_t(edges[e].b)].push_back(int(2 * e + 1));
        }
    }
    std::vector<int> place(2 * edges.size());
    for (std::vector<int>& out : leaving) {
        const auto angle = [&](int h) {
            const point3d& p = graph.points[size_t(from(h))];
            const point3d& q = graph.points[size_t(to(h))];
            return std::atan2(q.y - p.y, q.x - p.x);
        };
        std::sort(out.begin(), out.end(), [&angle](int g, int h) { return angle(g) < angle(h); });
        for (size_t i = 0; i < out.size(); ++i) {
            place[size_t(out[i])] = int(i);
        }
    }
    std::vector<bool> walked(2 * edges.size(), false);
    for (size_t start = 0; start < 2 * edges.size(); ++start) {
        if (edges[start / 2].pruned || walked[start]) {
            continue;
        }
        std::vector<point3d> ring;
        std::vector<int> along;
        for (int h = int(start); !walked[size_t(h)];) {
            walked[size_t(h)] = true;
            ring.push_back(graph.points[size_t(from(h))]);
            along.push_back(h / 2);
            const std::vector<int>& out = leaving[size_t(to(h))];
            const int twin = h ^ 1;
            h = out[(size_t(place[size_t(twin)]) + out.size() - 1) % out.size()];
        }
        ring.push_back(ring.front());
        const double area = signedArea(ring);
        if (area > 0 && area >= pathLength(ring) * reach / 2) {
            for (const int e : along) {
                edges[size_t(e)].bounds = true;
            }
            drawing.faces.push_back({ring, drawingStroke(along, edges, graph)});
        }
    }
}

// The drawn lines that bound no face kept, as runs through the points where exactly two of them
// meet.
void readRest(const StrokeGraph& graph, std::vector<DrawnEdge>& edges, CnvDrawing& drawing) {
    std::vector<std::vector<int>> at(graph.points.size());
    for (size_t e = 0; e < edges.size(); ++e) {
        if (!edges[e].bounds) {
            at[size_t(edges[e].a)].push_back(int(e));
            at[size_t(edges[e].b)].push_back(int(e));
        }
    }
    std::vector<bool> used(edges.size(), false);
    const auto walkFrom = [&](int p, int e) {
        CnvDrawnRest rest;
        rest.points.push_back(graph.points[size_t(p)]);
        rest.line = edges[size_t(e)].strokes.front();
        while (e >= 0 && !used[size_t(e)]) {
            used[size_t(e)] = true;
            p = edges[size_t(e)].a == p ? edges[size_t(e)].b : edges[size_t(e)].a;
            rest.points.push_back(graph.points[size_t(p)]);
            const std::vector<int>& next = at[size_t(p)];
            e = next.size() == 2 ? (next[0] == e ? next[1] : next[0]) : -1;
        }
        drawing.rest.push_back(rest);
    };
    for (int pass = 0; pass < 2; ++pass) {  // runs with an end first, then closed runs
        for (size_t p = 0; p < at.size(); ++p) {
            for (const int e : at[p]) {
                if (!used[size_t(e)] && (pass == 1 || at[p].size() != 2)) {
                    walkFrom(int(p), e);
                }
            }
        }
    }
}

}  // namespace

CnvDrawing cnvDrawingOf(const std::vector<const VCnvPolyline*>& strokes, double reach) {
    StrokeGraph graph = graphPoints(strokes, reach);
    splitSidesAtPoints(graph, reach);
    std::vector<DrawnEdge> edges = edgesOf(graph);
    pruneLooseEnds(edges, graph.points.size());
    CnvDrawing drawing;
    readFaces(graph, edges, reach, drawing);
    readRest(graph, edges, drawing);
    return drawing;
}
