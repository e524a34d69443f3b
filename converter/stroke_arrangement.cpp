#include "converter/stroke_arrangement.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "converter/disjoint_sets.h"
#include "converter/geometry/segments.h"
#include "converter/near_grid.h"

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

// Which vertices become one point: vertices of different strokes, or the two ends of a stroke long
// enough to close on itself, that lie within reach, nearest first. A group never grows wider than
// twice the reach, so copies of a finely drawn curve that run side by side do not melt into one
// point.
class VertexGroups {
  public:
    VertexGroups(const std::vector<StrokeVertex>& vertices, const std::vector<const VCnvPolyline*>& strokes,
                 double reach)
        : sets_(vertices.size()), low_(vertices.size()), high_(vertices.size()) {
        for (size_t i = 0; i < vertices.size(); ++i) {
            low_[i] = high_[i] = vertices[i].at;
        }
        std::vector<std::pair<double, std::pair<size_t, size_t>>> pairs;
        CnvNearGrid grid(2 * reach);
        for (size_t i = 0; i < vertices.size(); ++i) {
            grid.addPoint(int(i), vertices[i].at);
        }
        std::vector<int> found;
        for (size_t i = 0; i < vertices.size(); ++i) {
            grid.near(vertices[i].at, found);
            for (const int j : found) {
                const double apart = planeDistance(vertices[i].at, vertices[size_t(j)].at);
                if (size_t(j) > i && apart <= reach &&
                    mayMeet(vertices[i], vertices[size_t(j)], strokes, reach)) {
                    pairs.push_back({apart, {i, size_t(j)}});
                }
            }
        }
        std::sort(pairs.begin(), pairs.end());
        for (const auto& pair : pairs) {
            unite(pair.second.first, pair.second.second, reach);
        }
    }

    size_t groupOf(size_t vertex) { return sets_.find(vertex); }

  private:
    static bool mayMeet(const StrokeVertex& a, const StrokeVertex& b,
                        const std::vector<const VCnvPolyline*>& strokes, double reach) {
        if (a.line != b.line) {
            return true;
        }
        return a.end && b.end && strokes[size_t(a.line)]->totalLength() > 4 * reach;
    }

    void unite(size_t a, size_t b, double reach) {
        a = sets_.find(a);
        b = sets_.find(b);
        if (a == b) {
            return;
        }
        const point3d low{std::min(low_[a].x, low_[b].x), std::min(low_[a].y, low_[b].y), 0};
        const point3d high{std::max(high_[a].x, high_[b].x), std::max(high_[a].y, high_[b].y), 0};
        if (high.x - low.x > 2 * reach || high.y - low.y > 2 * reach) {
            return;
        }
        sets_.unite(a, b);
        const size_t root = sets_.find(a);
        low_[root] = low;
        high_[root] = high;
    }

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
    std::map<size_t, size_t> numbered;
    std::vector<size_t> nodeOf(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        nodeOf[i] = numbered.emplace(groups.groupOf(i), numbered.size()).first->second;
    }
    StrokeGraph graph;
    graph.points = groupPoints(vertices, nodeOf, numbered.size(), strokes, reach);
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
    struct Side {
        int run, from;  // the side from the run's point number from to the next
    };
    std::vector<Side> sides;
    CnvNearGrid grid(16 * reach);  // wide cells: fewer filings of each side, a few more sides weighed
    for (size_t run = 0; run < graph.runs.size(); ++run) {
        for (size_t k = 0; k + 1 < graph.runs[run].size(); ++k) {
            grid.addSegment(int(sides.size()), graph.points[size_t(graph.runs[run][k])],
                            graph.points[size_t(graph.runs[run][k + 1])]);
            sides.push_back({int(run), int(k)});
        }
    }
    std::vector<std::vector<std::pair<double, int>>> splits(sides.size());
    std::vector<int> found;
    for (size_t point = 0; point < graph.points.size(); ++point) {
        const point3d& at = graph.points[point];
        grid.near(at, found);
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        for (const int side : found) {
            const std::vector<int>& run = graph.runs[size_t(sides[size_t(side)].run)];
            const int from = run[size_t(sides[size_t(side)].from)];
            const int to = run[size_t(sides[size_t(side)].from) + 1];
            double t = 0;
            const point3d foot =
                cnvNearestPointOnSegment(at, graph.points[size_t(from)], graph.points[size_t(to)], &t);
            if (int(point) != from && int(point) != to && t > 0 && t < 1 &&
                planeDistance(foot, at) <= reach) {
                splits[size_t(side)].push_back({t, int(point)});
            }
        }
    }
    std::vector<std::vector<int>> runs(graph.runs.size());
    for (size_t side = 0; side < sides.size(); ++side) {
        std::vector<int>& run = runs[size_t(sides[side].run)];
        const std::vector<int>& old = graph.runs[size_t(sides[side].run)];
        if (run.empty()) {
            run.push_back(old[size_t(sides[side].from)]);
        }
        std::sort(splits[side].begin(), splits[side].end());
        for (const auto& split : splits[side]) {
            run.push_back(split.second);
        }
        run.push_back(old[size_t(sides[side].from) + 1]);
    }
    graph.runs = runs;
}

// The drawn lines between two points, each once, with the strokes that draw them.
struct DrawnEdge {
    int a, b;
    std::vector<int> strokes;
    bool pruned = false;  // a line with a loose end, or leading to one
    bool bounds = false;  // runs along a face kept
};

std::vector<DrawnEdge> edgesOf(const StrokeGraph& graph) {
    std::map<std::pair<int, int>, size_t> numbered;
    std::vector<DrawnEdge> edges;
    for (size_t run = 0; run < graph.runs.size(); ++run) {
        for (size_t k = 0; k + 1 < graph.runs[run].size(); ++k) {
            const int a = graph.runs[run][k], b = graph.runs[run][k + 1];
            if (a == b) {
                continue;
            }
            const auto at = numbered.emplace(std::make_pair(std::min(a, b), std::max(a, b)), edges.size());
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
