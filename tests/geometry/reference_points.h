// The checked-in reference tables of data/arc_spline_reference.py: rows of "case,index,x,y,z".
#pragma once

#include "persistence/point3d.h"

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace geometrytesting {

inline std::map<std::string, std::vector<point3d>> readReferencePoints(const std::string& file) {
    std::string folder = __FILE__;
    // The data folder is looked up beside this header. Without a slash in the path, npos + 1 wraps
    // to 0 and the folder is relative to the working directory.
    folder.erase(folder.find_last_of('/') + 1);
    std::ifstream in(folder + "data/" + file);
    std::map<std::string, std::vector<point3d>> cases;
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::stringstream fields(line);
        std::string name, index, x, y, z;
        std::getline(fields, name, ',');
        std::getline(fields, index, ',');
        std::getline(fields, x, ',');
        std::getline(fields, y, ',');
        std::getline(fields, z, ',');
        // Points are appended in file order and the index is ignored, so a case's rows must
        // already be sorted.
        cases[name].push_back({std::stod(x), std::stod(y), std::stod(z)});
    }
    return cases;
}

}  // namespace geometrytesting
