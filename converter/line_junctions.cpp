#include "converter/line_junctions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "converter/disjoint_sets.h"
#include "converter/geometry/point_math.h"
#include "converter/geometry/tolerance.h"
#include "converter/near_points.h"
#include "geometry/angles.h"

namespace {

// Ends whose lines leave the junction within this angle of each other (radians, 3 degrees) run the
// same way: copies of one side.
constexpr double kSameWay = 0.05235987755982988;
// A line's direction at an end is taken towards its first point at least this far away (mm), so a
// short first segment does not swing it.
constexpr double kDirectionReach = 1.0;
// A line with both ends at one junction is a ring closing there when it is at least this many
// reaches long; a shorter one leaves the junction unclear.
constexpr double kShortestRing = 8;
// More ends than this in the cells around an end make a crowd (a clear junction has a dozen or so).
constexpr long kCrowd = 64;

struct StrokeEnd {
    int line = 0;
    int end = 0;  // 0 the first point, 1 the last
    point3d at;
    double angle = 0;   // of the line leaving the junction, counter-clockwise from +x
    int far = -1;       // the other end of the line, by its place among the ends
    int junction = -1;  // the junction it belongs to
    int key() const { return 2 * line + end; }
};

using Ends = std::vector<StrokeEnd>;
using Junction = std::vector<int>;  // places among the ends

// The angle of the line as it leaves the end; false for a line without plane length.
bool leavingAngle(const VCnvPolyline& line, int end, double& angle) {
    const int step = end == 0 ? 1 : -1;
    const point3d& from = line.points[end == 0 ? 0 : line.npts - 1];
    point3d towards = from;
    for (int i = end == 0 ? 1 : line.npts - 2; i >= 0 && i < line.npts; i += step) {
        towards = line.points[i];
        if (point_math::planeDistance(from, towards) >= kDirectionReach) {
            break;
        }
    }
    if (point_math::planeDistance(from, towards) < kCnvTolerance) {
        return false;
    }
    angle = std::atan2(towards.y - from.y, towards.x - from.x);
    return true;
}

// Both ends of every line that can join; the length test is joining's own, which fills the cache.
Ends joinableEnds(const std::vector<VCnvPolyline*>& lines) {
    Ends ends;
    ends.reserve(2 * lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        VCnvPolyline& line = *lines[i];
        StrokeEnd first{int(i), 0, line.points[0]};
        StrokeEnd last{int(i), 1, line.points[line.npts > 0 ? line.npts - 1 : 0]};
        if (line.npts < 2 || line.isClosed() || line.length(false) < kCnvTolerance ||
            !leavingAngle(line, 0, first.angle) || !leavingAngle(line, 1, last.angle)) {
            continue;
        }
        first.far = int(ends.size()) + 1;
        last.far = int(ends.size());
        ends.push_back(first);
        ends.push_back(last);
    }
    return ends;
}

// Groups of more than two ends that lie within reach of one another, directly or through others;
// each end learns its group. An end with crowds of ends around it is in no group: such a place reads
// clearly as no junction, and weighing every pair there would take time in the square of the crowd. The ends
// are sorted by the cell of a grid of reach-sized cells they lie in, so the three cells of a neighbouring
// column lie together, and walking the ends in that order only ever moves their bounds forward.
std::vector<Junction> endGroups(Ends& ends, double reach, std::vector<size_t>& groupOf) {
    struct Celled {
        int64_t x, y;
        size_t end;
        bool operator<(const Celled& other) const { return x != other.x ? x < other.x : y < other.y; }
    };
    std::vector<Celled> celled;
    celled.reserve(ends.size());
    for (size_t i = 0; i < ends.size(); ++i) {
        const double x = std::floor(ends[i].at.x / reach);
        const double y = std::floor(ends[i].at.y / reach);
        if (std::fabs(x) < kCnvFarthestCell &&
            std::fabs(y) < kCnvFarthestCell) {  // else no number or too far out
            celled.push_back({int64_t(x), int64_t(y), i});
        }
    }
    std::sort(celled.begin(), celled.end());
    CnvDisjointSets sets(ends.size());
    std::vector<bool> crowded(ends.size(), false);
    size_t from[3] = {0, 0, 0};  // by column: the first end at or after the row below
    size_t to[3] = {0, 0, 0};    // and the first end after the row above
    for (const Celled& end : celled) {
        for (int64_t dx = -1; dx <= 1 && !crowded[end.end]; ++dx) {
            size_t& first = from[dx + 1];
            size_t& past = to[dx + 1];
            while (first < celled.size() && celled[first] < Celled{end.x + dx, end.y - 1, 0}) {
                ++first;
            }
            past = std::max(past, first);
            while (past < celled.size() && !(Celled{end.x + dx, end.y + 1, 0} < celled[past])) {
                ++past;
            }
            crowded[end.end] = past - first > size_t(kCrowd);
            for (size_t other = first; other < past && !crowded[end.end]; ++other) {
                const size_t near = celled[other].end;
                if (near > end.end && point_math::planeDistance(ends[end.end].at, ends[near].at) <= reach) {
                    sets.unite(end.end, near);
                }
            }
        }
    }
    std::vector<int> members(ends.size(), 0);
    std::vector<bool> crowdedGroup(ends.size(), false);
    groupOf.resize(ends.size());
    for (size_t i = 0; i < ends.size(); ++i) {
        groupOf[i] = sets.find(i);
        ++members[sets.find(i)];
        if (crowded[i]) {
            crowdedGroup[sets.find(i)] = true;
        }
    }
    std::vector<Junction> junctions;
    std::vector<int> junctionOf(ends.size(), -1);
    for (size_t i = 0; i < ends.size(); ++i) {
        const size_t root = sets.find(i);
        if (members[root] > 2 && !crowdedGroup[root]) {
            if (junctionOf[root] < 0) {
                junctionOf[root] = int(junctions.size());
                junctions.emplace_back();
            }
            ends[i].junction = junctionOf[root];
            junctions[size_t(junctionOf[root])].push_back(int(i));
        }
    }
    return junctions;
}

// A junction's ends lie around one point: each within reach of their mean.
bool compact(const Ends& ends, const Junction& junction, double reach) {
    point3d mean{0, 0, 0};
    for (int i : junction) {
        mean.x += ends[size_t(i)].at.x / double(junction.size());
        mean.y += ends[size_t(i)].at.y / double(junction.size());
    }
    for (int i : junction) {
        if (!(point_math::planeDistance(ends[size_t(i)].at, mean) <= reach)) {
            return false;
        }
    }
    return true;
}

bool sameWay(const StrokeEnd& a, const StrokeEnd& b) {
    const double apart = std::fabs(a.angle - b.angle);
    return std::min(apart, kFullTurn - apart) < kSameWay;
}

// The junction's ends counter-clockwise, starting where no run of same-way ends is cut in two;
// false when they all run one way.
bool sortAround(const Ends& ends, Junction& junction) {
    std::sort(junction.begin(), junction.end(),
              [&ends](int a, int b) { return ends[size_t(a)].angle < ends[size_t(b)].angle; });
    const size_t n = junction.size();
    for (size_t i = 0; i < n; ++i) {
        if (!sameWay(ends[size_t(junction[(i + n - 1) % n])], ends[size_t(junction[i])])) {
            std::rotate(junction.begin(), junction.begin() + long(i), junction.end());
            return true;
        }
    }
    return false;
}

// One past the run of same-way ends that starts at i.
size_t runEnd(const Ends& ends, const Junction& junction, size_t i) {
    size_t j = i + 1;
    while (j < junction.size() && sameWay(ends[size_t(junction[j - 1])], ends[size_t(junction[j])])) {
        ++j;
    }
    return j;
}

// Neighbours pair up starting at the first end or at the second: the one start that never pairs two
// same-way ends, or -1 when neither or both do.
int pairingStart(const Ends& ends, const Junction& junction) {
    const size_t n = junction.size();
    bool fits[2] = {true, true};
    for (size_t i = 0; i < n; ++i) {
        if (sameWay(ends[size_t(junction[i])], ends[size_t(junction[(i + 1) % n])])) {
            fits[i % 2] = false;
        }
    }
    return fits[0] == fits[1] ? -1 : (fits[0] ? 0 : 1);
}

// Puts each pair of same-way ends (copies of a shared side) in the order in which they pair with
// their neighbours: the copy read first bounds the face on the right of its own direction, which
// lies counter-clockwise of it at its last point and clockwise of it at its first; the clockwise
// one of the two stands first. False for a run of more than two, or copies that do not meet again
// at their other ends, as copies of one side do.
bool orderCopies(const Ends& ends, Junction& junction) {
    for (size_t i = 0; i < junction.size();) {
        const size_t end = runEnd(ends, junction, i);
        if (end - i > 2) {
            return false;
        }
        if (end - i == 2) {
            const StrokeEnd& a = ends[size_t(junction[i])];
            const StrokeEnd& b = ends[size_t(junction[i + 1])];
            if (ends[size_t(a.far)].junction < 0 ||
                ends[size_t(a.far)].junction != ends[size_t(b.far)].junction) {
                return false;
            }
            const StrokeEnd& firstRead = a.line < b.line ? a : b;
            const bool firstReadCounterClockwise = firstRead.end == 1;
            if (firstReadCounterClockwise == (&firstRead == &a)) {
                std::swap(junction[i], junction[i + 1]);
            }
        }
        i = end;
    }
    return true;
}

void promise(const StrokeEnd& a, const StrokeEnd& b, const std::vector<VCnvPolyline*>& lines) {
    lines[size_t(a.line)]->end_mate[a.end] = b.key();
    lines[size_t(b.line)]->end_mate[b.end] = a.key();
}

// A line with both ends at the junction that is too short to be a ring closing there.
bool shortStrokeWithin(const StrokeEnd& end, const Ends& ends, double reach,
                       const std::vector<VCnvPolyline*>& lines) {
    return ends[size_t(end.far)].junction == end.junction &&
           lines[size_t(end.line)]->totalLength() < kShortestRing * reach;
}

bool holdsShortStroke(const Ends& ends, const Junction& junction, double reach,
                      const std::vector<VCnvPolyline*>& lines) {
    return std::any_of(junction.begin(), junction.end(),
                       [&](int i) { return shortStrokeWithin(ends[size_t(i)], ends, reach, lines); });
}

// A line with both ends at the junction is a ring that closes there, when it is long enough to be
// one: its ends are promised to each other, and the others pair without them. False when a short
// line has both ends there: the junction does not read clearly then.
bool setRingsApart(const Ends& ends, Junction& junction, double reach,
                   const std::vector<VCnvPolyline*>& lines) {
    Junction others;
    for (int i : junction) {
        const StrokeEnd& end = ends[size_t(i)];
        const StrokeEnd& far = ends[size_t(end.far)];
        if (far.junction != end.junction) {
            others.push_back(i);
        } else if (shortStrokeWithin(end, ends, reach, lines)) {
            return false;
        } else if (end.end == 0) {
            promise(end, far, lines);
        }
    }
    junction = others;
    return true;
}

// Promises every end of a junction that reads clearly to its neighbour. True when its strokes tangle:
// it does not read clearly, and no stroke short enough to lie within it is the reason (such a place
// is left to joining's first fit).
bool promiseMates(const Ends& ends, Junction& junction, double reach,
                  const std::vector<VCnvPolyline*>& lines) {
    if (!compact(ends, junction, reach)) {
        return !holdsShortStroke(ends, junction, reach, lines);
    }
    if (!setRingsApart(ends, junction, reach, lines)) {
        return false;
    }
    if (junction.size() < 3) {
        return false;  // what the rings leave joins as two strokes do
    }
    if (junction.size() % 2 != 0 || !sortAround(ends, junction) || !orderCopies(ends, junction)) {
        return true;
    }
    const int start = pairingStart(ends, junction);
    if (start < 0) {
        return true;
    }
    const size_t n = junction.size();
    for (size_t k = size_t(start); k < n + size_t(start); k += 2) {
        if (!(point_math::planeDistance(ends[size_t(junction[k % n])].at,
                                        ends[size_t(junction[(k + 1) % n])].at) <= reach)) {
            return true;
        }
    }
    for (size_t k = size_t(start); k < n + size_t(start); k += 2) {
        promise(ends[size_t(junction[k % n])], ends[size_t(junction[(k + 1) % n])], lines);
    }
    return false;
}

}  // namespace

CnvJunctionReading cnvReadJunctions(const std::vector<VCnvPolyline*>& lines, double tolerance) {
    for (size_t i = 0; i < lines.size(); ++i) {
        for (int end = 0; end < 2; ++end) {
            lines[i]->end_key[end] = int(2 * i) + end;
            lines[i]->end_mate[end] = -1;
        }
    }
    const double reach = tolerance + kCnvTolerance;
    Ends ends = joinableEnds(lines);
    CnvJunctionReading reading;
    std::vector<size_t> groupOf;
    for (Junction& junction : endGroups(ends, reach, groupOf)) {
        const Junction all = junction;
        if (promiseMates(ends, junction, reach, lines)) {
            for (int i : all) {
                reading.tangled.push_back(ends[size_t(i)].line);
            }
        }
    }
    reading.nextMeeting.assign(2 * lines.size(), -1);
    std::vector<int> first(ends.size(), -1), last(ends.size(), -1);
    for (size_t i = 0; i < ends.size(); ++i) {
        const size_t group = groupOf[i];
        if (first[group] < 0) {
            first[group] = ends[i].key();
        } else {
            reading.nextMeeting[size_t(last[group])] = ends[i].key();
        }
        last[group] = ends[i].key();
    }
    for (size_t group = 0; group < ends.size(); ++group) {
        if (last[group] >= 0) {
            reading.nextMeeting[size_t(last[group])] = first[group];
        }
    }
    return reading;
}
