// The parts of the end-to-end runs: the outline boxes and line counts that a drawing script recorded,
// the parts of the cut job kelvane wrote, and the check that they are the same parts.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {

struct Box {
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    void widen(double x, double y) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    bool near(const Box& other, double tolerance) const {
        return std::fabs(x0 - other.x0) <= tolerance && std::fabs(y0 - other.y0) <= tolerance &&
               std::fabs(x1 - other.x1) <= tolerance && std::fabs(y1 - other.y1) <= tolerance;
    }
};

inline std::ostream& operator<<(std::ostream& out, const Box& box) {
    return out << "(" << box.x0 << ", " << box.y0 << ")-(" << box.x1 << ", " << box.y1 << ")";
}

struct DrawnPart {
    Box outline;
    int lines = -1;  // -1 where the script could not tell
};

// The script's record: one row per part, its outline box and, where recorded, its number of lines.
inline std::vector<DrawnPart> drawnParts(const std::string& path) {
    std::ifstream table(path);
    std::vector<DrawnPart> parts;
    std::string row;
    while (std::getline(table, row)) {
        DrawnPart part;
        if (sscanf(row.c_str(), "%lf %lf %lf %lf %d", &part.outline.x0, &part.outline.y0, &part.outline.x1,
                   &part.outline.y1, &part.lines) >= 4) {
            parts.push_back(part);
        }
    }
    return parts;
}

struct CutPoint {
    double x = 0, y = 0;
};

struct CutPolyline {
    bool out = false;
    bool closed = false;
    std::vector<CutPoint> points;
};

// The polylines of a cut job by part number, over all tools, in the order written.
inline std::map<int, std::vector<CutPolyline>> cutJobPolylines(const std::string& job) {
    std::map<int, std::vector<CutPolyline>> parts;
    std::istringstream lines(job);
    std::string line;
    int part = 0;
    CutPolyline* current = nullptr;
    while (std::getline(lines, line)) {
        CutPoint p;
        if (sscanf(line.c_str(), "<part id=\"%d\">", &part) == 1) {
            current = nullptr;
        } else if (line.rfind("    <polyline ", 0) == 0) {
            current = &parts[part].emplace_back();
            current->out = line.find(" out=\"true\"") != std::string::npos;
            current->closed = line.find(" closed=\"true\"") != std::string::npos;
        } else if (current && sscanf(line.c_str(), "      <point x=\"%lf\" y=\"%lf\"", &p.x, &p.y) == 2) {
            current->points.push_back(p);
        }
    }
    return parts;
}

// The parts of a cut job by number, over all tools: the box of the outline and the lines counted.
inline std::map<int, DrawnPart> cutJobParts(const std::string& job) {
    std::map<int, DrawnPart> parts;
    for (const auto& [number, polylines] : cutJobPolylines(job)) {
        DrawnPart& part = parts[number];
        part.lines = int(polylines.size());
        for (const CutPolyline& polyline : polylines) {
            for (const CutPoint& p : polyline.out ? polyline.points : std::vector<CutPoint>{}) {
                part.outline.widen(p.x, p.y);
            }
        }
    }
    return parts;
}

// Every drawn part is exactly one written part: its outline box within 0.05, and its number of lines
// where the script recorded one.
inline void expectPartsAsDrawn(const std::map<int, DrawnPart>& written, const std::vector<DrawnPart>& drawn) {
    ASSERT_EQ(written.size(), drawn.size());
    for (const DrawnPart& part : drawn) {
        int matches = 0;
        for (const auto& [number, found] : written) {
            if (found.outline.near(part.outline, 0.05)) {
                ++matches;
                if (part.lines >= 0) {
                    EXPECT_EQ(found.lines, part.lines) << "part " << number << " " << part.outline;
                }
            }
        }
        EXPECT_EQ(matches, 1) << part.outline;
    }
}

}  // namespace e2e
