// Touching parts drawn as loose strokes, each side of each part a stroke of its own (data/faces, made
// by make_faces.py), or each outline cut anywhere into strokes that overlap where they meet
// (make_overlaps.py): the parts kelvane builds, with their areas and holes, are the faces that an
// independent polygon library (shapely's polygonize) finds in the same strokes, read from HPGL and
// from DXF. The runs use the end-to-end cut-job configuration, common cut off, so every outline is
// written whole. And a DXF drawing's units come from $INSUNITS alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/converter/dxf_testing.h"
#include "tests/converter/e2e_parts.h"
#include "tests/converter/kelvane_runner.h"
#include "tests/support/temp_dir.h"

using e2e::CutPoint;
using e2e::CutPolyline;
using testsupport::readFile;
using testsupport::TempDir;

namespace {

const std::string kFacesData = CONVERTER_TEST_DIR "/data/faces/";

struct Face {
    double x = 0, y = 0, area = 0;  // the outline's centroid and area
    std::vector<double> holes;      // areas, smallest first
};

std::ostream& operator<<(std::ostream& out, const Face& face) {
    return out << "(" << face.x << ", " << face.y << ") area " << face.area << " holes " << face.holes.size();
}

// The polygon library's faces: one row a part.
std::vector<Face> drawnFaces(const std::string& path) {
    std::ifstream table(path);
    std::vector<Face> faces;
    std::string row;
    while (std::getline(table, row)) {
        std::istringstream fields(row);
        Face face;
        size_t holes = 0;
        if (row[0] != '#' && fields >> face.x >> face.y >> face.area >> holes) {
            face.holes.resize(holes);
            for (double& hole : face.holes) {
                fields >> hole;
            }
            faces.push_back(face);
        }
    }
    return faces;
}

// The area and centroid of a ring, however it runs.
Face ringFace(const std::vector<CutPoint>& ring) {
    double twiceArea = 0, x = 0, y = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const CutPoint& a = ring[i];
        const CutPoint& b = ring[(i + 1) % ring.size()];
        const double cross = a.x * b.y - b.x * a.y;
        twiceArea += cross;
        x += (a.x + b.x) * cross;
        y += (a.y + b.y) * cross;
    }
    Face face;
    face.area = std::fabs(twiceArea) / 2;
    if (twiceArea != 0) {
        face.x = x / (3 * twiceArea);
        face.y = y / (3 * twiceArea);
    }
    return face;
}

// The parts of a cut job as faces: the outline's, with the closed lines inside as holes.
std::vector<Face> writtenFaces(const std::string& job) {
    std::vector<Face> faces;
    for (const auto& [number, polylines] : e2e::cutJobPolylines(job)) {
        Face face;
        for (const CutPolyline& polyline : polylines) {
            if (polyline.out) {
                const std::vector<double> holes = face.holes;
                face = ringFace(polyline.points);
                face.holes = holes;
            } else if (polyline.closed) {
                face.holes.push_back(ringFace(polyline.points).area);
            }
        }
        std::sort(face.holes.begin(), face.holes.end());
        faces.push_back(face);
    }
    return faces;
}

// Gaps and overlaps at the corners move a part's area by a few hundredths of a square millimetre.
bool nearArea(double written, double drawn) {
    return std::fabs(written - drawn) <= 1 + 1e-3 * drawn;
}

// Each face drawn is exactly one written part, its centroid within 0.5 mm, its area and holes alike.
void expectFaces(const std::vector<Face>& written, const std::vector<Face>& drawn) {
    ASSERT_EQ(written.size(), drawn.size());
    for (const Face& face : drawn) {
        const auto at = [&face](const Face& part) {
            return std::hypot(part.x - face.x, part.y - face.y) < 0.5;
        };
        ASSERT_EQ(std::count_if(written.begin(), written.end(), at), 1) << face;
        const Face& part = *std::find_if(written.begin(), written.end(), at);
        EXPECT_TRUE(nearArea(part.area, face.area)) << part << " for " << face;
        ASSERT_EQ(part.holes.size(), face.holes.size()) << part << " for " << face;
        for (size_t i = 0; i < face.holes.size(); ++i) {
            EXPECT_TRUE(nearArea(part.holes[i], face.holes[i])) << part.holes[i] << " for " << face.holes[i];
        }
    }
}

// kelvane on a drawing, DXF when its name says so, with the settings given (none: the defaults).
struct FacesRun : FilteredRun {
    FacesRun(const std::string& drawing, const std::string& settings) {
        if (!settings.empty()) {
            configure(settings);
        }
        const bool dxf = drawing.size() > 4 && drawing.compare(drawing.size() - 4, 4, ".dxf") == 0;
        convert(dxf ? std::vector<std::string>{"-dxf", drawing} : std::vector<std::string>{drawing},
                "out.xml");
    }
};

const std::string kCutJobSettings = readFile(CONVERTER_TEST_DIR "/data/e2e/kelvane_xml.xml");

class KelvaneFaces : public testing::TestWithParam<std::tuple<std::string, const char*>> {};

TEST_P(KelvaneFaces, PartsAreTheFacesOfTheStrokes) {
    const std::string& name = std::get<0>(GetParam());
    const FacesRun run(kFacesData + name + std::get<1>(GetParam()), kCutJobSettings);
    EXPECT_EQ(run.status, 0) << run.messages;
    expectFaces(writtenFaces(run.written), drawnFaces(kFacesData + name + ".faces"));
}

std::vector<std::string> numberedNames(const std::string& prefix, int count) {
    std::vector<std::string> names;
    for (int number = 1; number <= count; ++number) {
        char name[32];
        snprintf(name, sizeof name, "%s%02d", prefix.c_str(), number);
        names.push_back(name);
    }
    return names;
}

std::string caseName(const testing::TestParamInfo<KelvaneFaces::ParamType>& info) {
    return std::get<0>(info.param) + (std::get<1>(info.param) + 1);
}

INSTANTIATE_TEST_SUITE_P(Drawings, KelvaneFaces,
                         testing::Combine(testing::ValuesIn(numberedNames("faces", 12)),
                                          testing::Values(".plt", ".dxf")),
                         caseName);

// Nests whose strokes overlap along the sides that neighbouring parts share and run on through their
// corners (make_overlaps.py), and the smallest drawing of that kind: a square of six strokes, one of
// which comes in along the bottom side and turns up the left side that another stroke already draws.
INSTANTIATE_TEST_SUITE_P(Overlaps, KelvaneFaces,
                         testing::Combine(testing::ValuesIn(numberedNames("overlaps", 24)),
                                          testing::Values(".plt", ".dxf")),
                         caseName);
INSTANTIATE_TEST_SUITE_P(Square, KelvaneFaces,
                         testing::Combine(testing::Values("square"), testing::Values(".plt", ".dxf")),
                         caseName);

// $LUNITS is how a drawing shows lengths (2: decimal), not their unit: a square of 100 drawn with it is
// 100 mm; only $INSUNITS scales.
TEST(KelvaneFacesUnits, OnlyInsunitsScalesADxfDrawing) {
    const std::vector<std::pair<int, std::string>> square = {
        {0, "SECTION"}, {2, "ENTITIES"}, {0, "LWPOLYLINE"}, {90, "4"},     {70, "1"},
        {10, "0"},      {20, "0"},       {10, "100"},       {20, "0"},     {10, "100"},
        {20, "100"},    {10, "0"},       {20, "100"},       {0, "ENDSEC"}, {0, "EOF"}};
    const struct {
        std::vector<std::pair<int, std::string>> header;
        double side;
    } cases[] = {
        {{{9, "$LUNITS"}, {70, "2"}}, 100},
        {{{9, "$LUNITS"}, {70, "2"}, {9, "$INSUNITS"}, {70, "4"}}, 100},
        {{{9, "$INSUNITS"}, {70, "1"}, {9, "$LUNITS"}, {70, "2"}}, 2540},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<int, std::string>> pairs{{0, "SECTION"}, {2, "HEADER"}};
        pairs.insert(pairs.end(), c.header.begin(), c.header.end());
        pairs.push_back({0, "ENDSEC"});
        pairs.insert(pairs.end(), square.begin(), square.end());
        TempDir drawings;
        testsupport::writeFile(drawings.file("square.dxf"), dxfDrawing(pairs));
        const FacesRun run(drawings.file("square.dxf"), "");
        EXPECT_EQ(run.status, 0);
        EXPECT_DOUBLE_EQ(run.width, c.side) << c.side;
        EXPECT_DOUBLE_EQ(run.height, c.side) << c.side;
    }
}

}  // namespace
