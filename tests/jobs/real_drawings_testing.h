// The real-drawing cases (tests/jobs/data/real_drawings, written by make_real_drawings.py there) and
// the figures an independent reading gave them: the length to cut and the lines, or the reason a
// drawing that holds nothing to cut is refused.
#pragma once

#include "persistence/point3d.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace realdrawings {

struct Drawing {
    std::string file;
    bool refused = false;
    double length = 0;  // mm
    int lines = 0;
    std::string reason;  // of a refused drawing
};

inline std::string pathOf(const std::string& file) {
    return std::string(REAL_DRAWINGS_DIR) + "/" + file;
}

inline std::vector<Drawing> drawings() {
    std::vector<Drawing> all;
    std::ifstream table(pathOf("reference.txt"));
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        Drawing drawing;
        std::string length;
        if (line.empty() || line[0] == '#' || !(fields >> drawing.file >> length)) {
            continue;
        }
        drawing.refused = length == "error";
        if (drawing.refused) {
            std::getline(fields >> std::ws, drawing.reason);
        } else {
            drawing.length = std::stod(length);
            fields >> drawing.lines;
        }
        all.push_back(drawing);
    }
    return all;
}

// The reference curves of a drawing's splines, in drawing order.
inline std::vector<std::vector<point3d>> referenceCurves(const std::string& file) {
    std::vector<std::vector<point3d>> curves(1);
    std::ifstream points(pathOf(file + ".points"));
    std::string line;
    while (std::getline(points, line)) {
        std::istringstream values(line);
        point3d p{};
        if (values >> p.x >> p.y) {
            curves.back().push_back(p);
        } else if (!curves.back().empty()) {
            curves.emplace_back();
        }
    }
    if (curves.back().empty()) {
        curves.pop_back();
    }
    return curves;
}

}  // namespace realdrawings
