/*
 * Turns a B-spline or a cubic through fit points into a list of chord end points. Each public
 * function checks its input first and answers an empty list when it cannot be used, because the
 * evaluators divide by knot spans, weights and chord lengths without testing them. An accepted
 * curve becomes a callable from parameter to point, and ChordLayer samples it between its breaks
 * without knowing which kind it is. The evaluators and the layer live only for one call, which
 * allows them to hold references to each other's data.
 */
#include "geometry/spline_curves.h"

#include "geometry/point_math.h"
#include "geometry/tolerance.h"

#include <algorithm>
#include <cmath>

using namespace point_math;

namespace {

constexpr int kHighestDegree = 32;
constexpr int kPiecesPerSpan = 4;          // a span's first pieces, so no S-bend hides behind one chord
// Up to 2^16 = 65536 chords can come from one first piece.
constexpr int kDeepestSplit = 16;          // halvings of a piece at most
constexpr double kFinestTolerance = 1e-6;  // mm

bool allSplinePointsFinite(const std::vector<point3d>& points) {
    return std::all_of(points.begin(), points.end(), isFinitePoint);
}

// The foot is held between a and b, so a curve that runs past the chord's ends counts as
// deviating. When both ends coincide, t is 0 and the distance to a is measured, which makes a
// small loop split too.
double distanceToChord(const point3d& p, const point3d& a, const point3d& b) {
    const point3d chord = difference(b, a);
    const double squared = squaredLength(chord);
    const double t = squared > 0 ? std::clamp(dot(difference(p, a), chord) / squared, 0.0, 1.0) : 0;
    return distance(p, along(a, b, t));
}

// Lays a curve given by its parameter out in chords: every span between breaks is cut into a few
// pieces, and a piece is halved until its quarter points lie within the tolerance of its chord.
template <class Curve>
class ChordLayer {
  public:
    ChordLayer(const Curve& curve, double tolerance)
        : curve_(curve), tolerance_(std::max(tolerance, kFinestTolerance)) {}

    std::vector<point3d> along(const std::vector<double>& breaks) {
        points_ = {curve_(breaks.front())};
        for (size_t i = 0; i + 1 < breaks.size(); ++i) {
            const double step = (breaks[i + 1] - breaks[i]) / kPiecesPerSpan;
            for (int k = 0; k < kPiecesPerSpan; ++k) {
                const double a = breaks[i] + k * step;
                // The last piece ends on the break itself, not on a rounded sum, so the curve is
                // evaluated at its exact end.
                const double b = k + 1 == kPiecesPerSpan ? breaks[i + 1] : a + step;
                piece(a, b, points_.back(), curve_(b), 0);
            }
        }
        return std::move(points_);
    }

  private:
    // Only the end is appended, since the start is already in the list. The start may refer to
    // points_.back(), whose storage push_back can move, so it must not be read after the first
    // push: the left half goes first and the right half starts from the local quarters[1].
    void piece(double a, double b, const point3d& start, const point3d& end, int depth) {
        point3d quarters[3];
        bool within = true;
        for (int i = 0; i < 3; ++i) {
            quarters[i] = curve_(a + (b - a) * (i + 1) / 4);
            within = within && distanceToChord(quarters[i], start, end) <= tolerance_;
        }
        // At the depth limit the chord is accepted whatever its deviation, which bounds the
        // recursion.
        if (within || depth >= kDeepestSplit) {
            points_.push_back(end);
            return;
        }
        const double middle = (a + b) / 2;
        piece(a, middle, start, quarters[1], depth + 1);
        piece(middle, b, quarters[1], end, depth + 1);
    }

    // Not owned; the curve must outlive the layer.
    const Curve& curve_;
    double tolerance_;
    std::vector<point3d> points_;
};

template <class Curve>
std::vector<point3d> chordsAlong(const Curve& curve, const std::vector<double>& breaks, double tolerance) {
    return ChordLayer<Curve>(curve, tolerance).along(breaks);
}

// Equal steps between p + 1 zeros and p + 1 ones, as a curve without knots is taken.
std::vector<double> clampedUniformKnots(int count, int degree) {
    std::vector<double> knots(degree + 1, 0.0);
    // Needs count > degree. Five points of degree 3 give inner = 1 and the knots 0 0 0 0 0.5 1 1 1
    // 1, nine = 5 + 3 + 1; four points give no inner knot.
    const int inner = count - degree - 1;
    for (int i = 1; i <= inner; ++i) {
        knots.push_back(double(i) / (inner + 1));
    }
    knots.insert(knots.end(), degree + 1, 1.0);
    return knots;
}

// A B-spline whose every value was checked, evaluated by de Boor's algorithm in homogeneous
// coordinates.
class BSplineEvaluator {
  public:
    BSplineEvaluator(const BSplineCurve& curve, std::vector<double> knots)
        : curve_(curve), knots_(std::move(knots)), work_(curve.degree + 1) {}

    double domainStart() const { return knots_[curve_.degree]; }
    double domainEnd() const { return knots_[curve_.controls.size()]; }

    point3d operator()(double u) const {
        const int p = curve_.degree;
        const int span = spanOf(u);
        for (int j = 0; j <= p; ++j) {
            const int index = span - p + j;
            const double w = curve_.weights.empty() ? 1.0 : curve_.weights[index];
            const point3d& c = curve_.controls[index];
            // Multiplying by the weight lets the rounds below mix all four coordinates linearly;
            // the division by w comes once, at the end.
            work_[j] = {c.x * w, c.y * w, c.z * w, w};
        }
        for (int r = 1; r <= p; ++r) {
            // j runs downwards because each entry needs its left neighbour from the previous
            // round.
            for (int j = p; j >= r; --j) {
                // The left index is at most span and the right at least span + 1, so the divisor
                // covers the non-empty span from spanOf and is never 0.
                const double left = knots_[span - p + j], right = knots_[span + 1 + j - r];
                const double alpha = (u - left) / (right - left);
                work_[j] = mix(work_[j - 1], work_[j], alpha);
            }
        }
        const Homogeneous& h = work_[p];
        return {h.x / h.w, h.y / h.w, h.z / h.w};
    }

    // The distinct knots of the domain.
    std::vector<double> breaks() const {
        std::vector<double> values;
        for (size_t i = curve_.degree; i <= curve_.controls.size(); ++i) {
            // Repeated knots give one break, so no empty span is cut into pieces, and a corner at
            // a knot falls on a chord's end.
            if (values.empty() || knots_[i] > values.back()) {
                values.push_back(knots_[i]);
            }
        }
        return values;
    }

  private:
    struct Homogeneous {
        double x, y, z, w;
    };

    static Homogeneous mix(const Homogeneous& a, const Homogeneous& b, double t) {
        return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z), a.w + t * (b.w - a.w)};
    }

    // The span [knot k, knot k + 1) of the domain that holds u; the last span that is not empty for
    // the domain's end.
    int spanOf(double u) const {
        const int p = curve_.degree, n = int(curve_.controls.size());
        // With the knots 0 0 0 0 0.5 1 1 1 1 and p = 3, n = 5, u = 0.5 gives k = 4. u = 1 finds no
        // greater knot and gives 5, which the clamp brings back to 4.
        int k = int(std::upper_bound(knots_.begin() + p, knots_.begin() + n + 1, u) - knots_.begin()) - 1;
        k = std::clamp(k, p, n - 1);
        while (k > p && knots_[k] == knots_[k + 1]) {
            --k;
        }
        return k;
    }

    const BSplineCurve& curve_;
    std::vector<double> knots_;
    // Overwritten by every evaluation, even though the operator is const, so one evaluator must
    // not serve two threads at once.
    mutable std::vector<Homogeneous> work_;
};

bool wellDefined(const BSplineCurve& curve, const std::vector<double>& knots) {
    const int p = curve.degree, n = int(curve.controls.size());
    // The counts are settled first, as the later checks index knots by p and n.
    if (p < 1 || p > kHighestDegree || n < p + 1 || int(knots.size()) != n + p + 1 ||
        !allSplinePointsFinite(curve.controls)) {
        return false;
    }
    if (!curve.weights.empty() && (int(curve.weights.size()) != n ||
                                   !std::all_of(curve.weights.begin(), curve.weights.end(),
                                                [](double w) { return std::isfinite(w) && w > 0; }))) {
        return false;
    }
    for (size_t i = 0; i < knots.size(); ++i) {
        if (!std::isfinite(knots[i]) || (i > 0 && knots[i] < knots[i - 1])) {
            return false;
        }
    }
    // A domain of some length guarantees spanOf a non-empty span to find.
    return knots[p] < knots[n];
}

// The direction in which the curve leaves p0 towards p1 and p2: a blend of the first chord and the
// one before it as the chords continue, weighted by how much each pair of them turns.
point3d estimatedStartTangent(const point3d& p0, const point3d& p1, const point3d& p2) {
    const point3d q1 = difference(p1, p0), q2 = difference(p2, p1);
    // Chords (2, 0, 0) and (2, 1, 0) continue backwards as q0 = (2, -1, 0) and before = (2, -2,
    // 0). Both turns are 2, so alpha is 0.5 and the result (2, -0.5, 0). Points in line turn
    // nowhere, and the fixed 0.5 avoids 0 / 0.
    const point3d q0 = difference(scaled(q1, 2), q2);
    const point3d before = difference(scaled(q0, 2), q1);
    auto turn = [](const point3d& a, const point3d& b) {
        return length({a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x});
    };
    const double v1 = turn(before, q0), v2 = turn(q1, q2);
    const double alpha = v1 + v2 > 0 ? v1 / (v1 + v2) : 0.5;
    return sum(scaled(q0, 1 - alpha), scaled(q1, alpha));
}

// Only the direction of a given tangent counts: the slope is per unit of chord length, so it is
// brought to length 1.
point3d unitOr(const point3d* given, const point3d& estimate) {
    const point3d& v = given && isFinitePoint(*given) && length(*given) > 0 ? *given : estimate;
    const double l = length(v);
    return l > 0 ? scaled(v, 1 / l) : point3d{};
}

// The cubic through points at the chord parameters s with the end slopes given: each inner point's
// slope from the tridiagonal system of second-derivative continuity, then Hermite pieces.
class FitSpline {
  public:
    FitSpline(std::vector<point3d> points, const point3d& startSlope, const point3d& endSlope)
        : points_(std::move(points)), s_(points_.size(), 0.0), slopes_(points_.size()) {
        const size_t n = points_.size();
        for (size_t k = 1; k < n; ++k) {
            // Neighbouring points must differ, because every chord length becomes a divisor.
            s_[k] = s_[k - 1] + distance(points_[k - 1], points_[k]);
        }
        // Both end slopes must be in place before the solve, which reads them as known values.
        slopes_.front() = startSlope;
        slopes_.back() = endSlope;
        solveInnerSlopes();
    }

    const std::vector<double>& breaks() const { return s_; }

    point3d operator()(double s) const {
        // For s_ = 0, 3, 7, s = 3 starts the second piece with t = 0; s = 7 finds index 3, is held
        // to 2, and ends that piece with t = 1.
        const size_t k =
            std::min(size_t(std::upper_bound(s_.begin(), s_.end(), s) - s_.begin()), s_.size() - 1);
        const size_t i = k == 0 ? 0 : k - 1;
        const double h = s_[i + 1] - s_[i], t = (s - s_[i]) / h;
        const double t2 = t * t, t3 = t2 * t;
        const double h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
        // The slopes are per unit of s and the basis runs over t, hence the factor h.
        return sum(sum(scaled(points_[i], h00), scaled(slopes_[i], h10 * h)),
                   sum(scaled(points_[i + 1], h01), scaled(slopes_[i + 1], h11 * h)));
    }

  private:
    // h(k) m(k-1) + 2 (h(k-1) + h(k)) m(k) + h(k-1) m(k+1) = 3 (h(k) d(k-1) + h(k-1) d(k)), with
    // h(k) the chord from k to k + 1 and d(k) its slope, solved by elimination (the system is
    // diagonally dominant).
    void solveInnerSlopes() {
        const size_t n = points_.size();
        std::vector<double> upper(n, 0.0);
        std::vector<point3d> right(n);
        auto chord = [&](size_t k) { return s_[k + 1] - s_[k]; };
        auto slope = [&](size_t k) { return scaled(difference(points_[k + 1], points_[k]), 1 / chord(k)); };
        for (size_t k = 1; k + 1 < n; ++k) {
            const bool first = k == 1, last = k + 2 == n;
            const double a = chord(k), b = 2 * (chord(k - 1) + chord(k)), c = chord(k - 1);
            point3d r = scaled(sum(scaled(slope(k - 1), chord(k)), scaled(slope(k), chord(k - 1))), 3);
            // The first row moves the known start slope to the right side; later rows eliminate
            // the slope before them by the same formula. With three points the single row is both
            // first and last.
            r = difference(r, scaled(first ? slopes_.front() : right[k - 1], a));
            if (last) {
                r = difference(r, scaled(slopes_.back(), c));
            }
            // upper stays below 1/2, so the pivot stays above 1.5 a + 2 c and cannot reach 0.
            const double pivot = first ? b : b - a * upper[k - 1];
            // The end slope was already subtracted in the last row; 0 keeps the back substitution
            // from taking it off twice.
            upper[k] = last ? 0 : c / pivot;
            right[k] = scaled(r, 1 / pivot);
        }
        for (size_t k = n - 2; k >= 1; --k) {
            slopes_[k] = difference(right[k], scaled(slopes_[k + 1], upper[k]));
        }
    }

    // Declared first because the constructor sizes s_ and slopes_ from it.
    std::vector<point3d> points_;
    std::vector<double> s_;
    std::vector<point3d> slopes_;
};

}  // namespace

std::vector<point3d> bsplineChords(const BSplineCurve& curve, double tolerance) {
    // Default knots are built only for a usable degree and count; otherwise the empty list goes on
    // and wellDefined refuses it by its size.
    const std::vector<double> knots = curve.knots.empty() && curve.degree >= 1 &&
                                              curve.degree <= kHighestDegree &&
                                              int(curve.controls.size()) > curve.degree
                                          ? clampedUniformKnots(int(curve.controls.size()), curve.degree)
                                          : curve.knots;
    if (!wellDefined(curve, knots)) {
        return {};
    }
    const BSplineEvaluator evaluator(curve, knots);
    return chordsAlong(evaluator, evaluator.breaks(), tolerance);
}

std::vector<point3d> fitSplineChords(const std::vector<point3d>& fits, const point3d* startTangent,
                                     const point3d* endTangent, double tolerance) {
    if (!allSplinePointsFinite(fits)) {
        return {};
    }
    std::vector<point3d> points;
    for (const point3d& p : fits) {
        // Only successive repeats go, so a closed path keeps its last point equal to its first.
        if (points.empty() || distance(points.back(), p) > 0) {
            points.push_back(p);
        }
    }
    if (points.size() < 2) {
        return {};
    }
    // The tangent estimate needs three points; with two, given tangents are ignored.
    if (points.size() == 2) {
        return points;
    }
    const size_t n = points.size();
    const point3d start = unitOr(startTangent, estimatedStartTangent(points[0], points[1], points[2]));
    // Read from the end backwards, the estimate points back into the curve, so it is negated to
    // face along the travel. A given end tangent is taken as it stands.
    const point3d end =
        unitOr(endTangent, scaled(estimatedStartTangent(points[n - 1], points[n - 2], points[n - 3]), -1));
    // The tangents must be computed before this line, which moves the points away.
    const FitSpline spline(std::move(points), start, end);
    return chordsAlong(spline, spline.breaks(), tolerance);
}
