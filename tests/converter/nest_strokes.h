// Generated nests as a drawing would deliver them: rectangles and circles, some with a hole and a
// slot, each ring broken into strokes that are shuffled, some reversed, with gaps of 0.1 to 0.45 mm
// where they should meet. The generator records what it built, so a test can compare the parts found
// with the parts made. Plain C++, shared by the tests and the benchmarks.
#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "persistence/point3d.h"

struct NestPart {
    point3d box_min;
    point3d box_max;
    int lines = 1;  // outline, hole and slot
};

struct NestStroke {
    std::vector<point3d> points;
    int pen = 1;
};

struct Nest {
    std::vector<NestPart> parts;
    std::vector<NestStroke> strokes;  // in drawing order
};

class NestGenerator {
  public:
    explicit NestGenerator(unsigned seed) : engine_(seed) {}

    // count parts on a grid of 60 mm cells.
    Nest make(int count) {
        Nest nest;
        const int columns = int(std::ceil(std::sqrt(double(count))));
        for (int i = 0; i < count; ++i) {
            addPart(nest, 60.0 * (i % columns), 60.0 * (i / columns));
        }
        std::shuffle(nest.strokes.begin(), nest.strokes.end(), engine_);
        return nest;
    }

  private:
    double uniform(double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(engine_);
    }
    bool chance(double p) { return uniform(0, 1) < p; }

    static std::vector<point3d> rectangle(double x0, double y0, double x1, double y1) {
        return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    }

    static std::vector<point3d> circle(double cx, double cy, double r) {
        std::vector<point3d> ring;
        for (int i = 0; i < 48; ++i) {
            const double a = 2 * M_PI * i / 48;
            ring.push_back({cx + r * std::cos(a), cy + r * std::sin(a), 0});
        }
        return ring;
    }

    void addPart(Nest& nest, double x, double y) {
        NestPart part;
        std::vector<point3d> outline;
        std::vector<point3d> hole;
        std::vector<point3d> slot;
        if (chance(0.5)) {
            const double w = uniform(30, 50), h = uniform(30, 50);
            outline = rectangle(x, y, x + w, y + h);
            hole = rectangle(x + 0.3 * w, y + 0.3 * h, x + 0.7 * w, y + 0.7 * h);
            slot = {{x + 5, y + 5, 0}, {x + w / 2, y + 5, 0}};
            part.box_min = {x, y, 0};
            part.box_max = {x + w, y + h, 0};
        } else {
            const double r = uniform(15, 25), cx = x + 25, cy = y + 25;
            outline = circle(cx, cy, r);
            hole = circle(cx, cy, 0.4 * r);
            slot = {{cx - 0.3 * r, cy - 0.7 * r, 0}, {cx + 0.3 * r, cy - 0.7 * r, 0}};
            part.box_min = {cx - r, cy - r, 0};  // 48 vertices: the four extremes are among them
            part.box_max = {cx + r, cy + r, 0};
        }
        const int pen = 1 + int(uniform(0, 8));
        addRing(nest, outline, pen);
        if (chance(0.5)) {
            addRing(nest, hole, pen);
            ++part.lines;
        }
        if (chance(0.5)) {
            addStroke(nest, slot, pen);
            ++part.lines;
        }
        nest.parts.push_back(part);
    }

    // The ring as strokes between random vertices; each stroke starts a gap after the last one ends.
    void addRing(Nest& nest, std::vector<point3d> ring, int pen) {
        const int n = int(ring.size());
        std::rotate(ring.begin(), ring.begin() + int(uniform(0, n)), ring.end());
        ring.push_back(ring.front());
        std::vector<int> cuts{0, n};
        for (int k = int(uniform(0, 4)); k > 0; --k) {
            cuts.push_back(1 + int(uniform(0, n - 1)));
        }
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        for (size_t i = 0; i + 1 < cuts.size(); ++i) {
            std::vector<point3d> stroke(ring.begin() + cuts[i], ring.begin() + cuts[i + 1] + 1);
            openGap(stroke);
            addStroke(nest, stroke, pen);
        }
    }

    // Moves the first point towards the second by 0.1 to 0.45.
    void openGap(std::vector<point3d>& stroke) {
        const point3d a = stroke[0], b = stroke[1];
        const double t = uniform(0.1, 0.45) / std::hypot(b.x - a.x, b.y - a.y);
        stroke[0] = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), 0};
    }

    void addStroke(Nest& nest, std::vector<point3d> points, int pen) {
        if (chance(0.5)) {
            std::reverse(points.begin(), points.end());
        }
        nest.strokes.push_back({points, pen});
    }

    std::mt19937 engine_;
};
