// Drawings that python3-ezdxf writes (the converter's peer script) go through the built dxf2xml and
// the job's import, and come out as ezdxf's own geometry: bulge arcs, arcs across 0 degrees, extrusion
// down the Z axis, inserts turned, mirrored, nested and in arrays. The expected points are the
// converter's checked-in table, whose arc steps are the import's too.
#include "platform/process.h"
#include "tests/jobs/dxf_import_testing.h"
#include "tests/jobs/import_testing.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using importtesting::Line;
using importtesting::linesOf;
using importtesting::sameLines;

// The drawings of the table whose header units the job's import does not weigh: those in millimetres.
const char* const kDrawings[] = {"bulges.dxf", "arcs.dxf", "inserts.dxf"};

// "drawing NAME", then per line "line PEN COUNT" and COUNT rows "x y z"; the pen is the tool here.
std::map<std::string, std::vector<Line>> readReference(const std::string& path) {
    std::map<std::string, std::vector<Line>> drawings;
    std::ifstream in(path);
    std::string word, name;
    while (in >> word) {
        if (word == "drawing") {
            in >> name;
        } else if (word == "line") {
            Line line;
            size_t count = 0;
            in >> line.tool >> count;
            line.points.resize(count);
            for (point3d& p : line.points) {
                in >> p.x >> p.y >> p.z;
            }
            drawings[name].push_back(line);
        }
    }
    return drawings;
}

class JobDxfPeer : public dxftesting::DxfImportTest {};

TEST_F(JobDxfPeer, EzdxfDrawingsGiveEzdxfsGeometry) {
    ASSERT_EQ(platform::runProgram(
                  {"/usr/bin/python3", CONVERTER_TEST_DIR "/dxf_ezdxf_peer.py", "write", dir_.path()}),
              0);
    std::snprintf(prefs_->dxf2xml_cmd, sizeof prefs_->dxf2xml_cmd, "%s", DXF2XML_PATH);
    const auto reference = readReference(CONVERTER_TEST_DIR "/dxf_ezdxf_reference.txt");
    for (const char* name : kDrawings) {
        ASSERT_EQ(reference.count(name), 1u) << name;
        const auto job = import(dir_.file(name));
        EXPECT_TRUE(sameLines(linesOf(job->polylines), reference.at(name), 1e-6)) << name << "\n"
                                                                                  << log_.text();
    }
    EXPECT_EQ(temporaryFiles(), 0);
}

}  // namespace
