// Reading a filter document of 50,000 entities (items_per_second): lines, arcs, circles and bulged
// lightweight polylines on a table of 20 layers, half of them coloured BYLAYER, and inserts of a small
// block, the way drawings of cut parts look. The document is written once to a temporary file; each
// iteration parses, queries and makes the shapes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>

#include "converter/dxf_document.h"
#include "persistence/dxf_namespace.h"
#include "platform/process.h"

namespace {

constexpr int kEntities = 50000;
constexpr int kLayers = 20;

std::string makeDocument() {
    // The fixed seed gives the same coordinates on each run, so results can be compared between
    // runs.
    std::mt19937 engine(5);
    std::uniform_real_distribution<double> coordinate(0, 3000);
    std::string xml =
        std::string("<?xml version=\"1.0\"?>\n<dxf:file xmlns:dxf=\"") + kDxfNamespaceUri + "\">\n";
    xml += "<dxf:section name=\"header\"><dxf:variable name=\"$INSUNITS\" flags=\"4\"/></dxf:section>\n";
    xml += "<dxf:section name=\"tables\"><dxf:table name=\"layer\">";
    for (int i = 0; i < kLayers; ++i) {
        xml += "<dxf:layer name=\"L" + std::to_string(i) + "\" color=\"" + std::to_string(i % 8 + 1) + "\"/>";
    }
    xml +=
        "</dxf:table></dxf:section>\n<dxf:section name=\"blocks\"><dxf:block block-name=\"HOLE\">"
        "<dxf:circle radius=\"4\" color=\"3\"/><dxf:line x=\"-5\" x1=\"5\" color=\"2\"/></dxf:block>"
        "</dxf:section>\n<dxf:section name=\"entities\">\n";
    // Room for the longest entity, the polyline with about 260 characters; snprintf would cut a
    // longer one off and leave a broken tag in the document.
    char entity[512];
    for (int i = 0; i < kEntities; ++i) {
        const double x = coordinate(engine), y = coordinate(engine);
        char colour[48];
        // Odd entities take 256, BYLAYER; their format has no placeholder, so the extra argument
        // is ignored. Even ones take 1 to 7. As kLayers is even, a layer's number has the parity
        // of its entities: L3 gets only BYLAYER ones, L2 none.
        snprintf(colour, sizeof colour, i % 2 ? "color=\"256\"" : "color=\"%d\"", i % 7 + 1);
        const char* layer = "L";
        // Five kinds in turn, 10,000 of each. Since 5 divides kLayers, a layer holds a single
        // kind: lines go to L0, L5, L10 and L15.
        switch (i % 5) {
            case 0:
                snprintf(entity, sizeof entity,
                         "<dxf:line layer=\"%s%d\" %s x=\"%.4f\" y=\"%.4f\" x1=\"%.4f\" y1=\"%.4f\"/>\n",
                         layer, i % kLayers, colour, x, y, x + 40, y + 25);
                break;
            case 1:
                // The end angle may be below the start, so some arcs pass through 0: i = 56 runs
                // from 56 to 32 degrees. The two are never equal here, as that needs i to be a
                // multiple of 60 and i % 5 is 1.
                snprintf(entity, sizeof entity,
                         "<dxf:arc layer=\"%s%d\" %s center-x=\"%.4f\" center-y=\"%.4f\" radius=\"%d\" "
                         "start-angle=\"%d\" end-angle=\"%d\"/>\n",
                         layer, i % kLayers, colour, x, y, 5 + i % 300, i % 360, (i * 7) % 360);
                break;
            case 2:
                snprintf(
                    entity, sizeof entity,
                    "<dxf:circle layer=\"%s%d\" %s center-x=\"%.4f\" center-y=\"%.4f\" radius=\"%d\"/>\n",
                    layer, i % kLayers, colour, x, y, 2 + i % 50);
                break;
            case 3:
                // A closed 60 by 30 rectangle. A bulge belongs to the side that leaves its vertex,
                // so the bottom side and the top one become arcs, bending in opposite senses, and
                // the last side closes the outline straight.
                snprintf(
                    entity, sizeof entity,
                    "<dxf:lwpolyline layer=\"%s%d\" %s flags=\"1\"><dxf:vertex x=\"%.4f\" y=\"%.4f\" "
                    "bulge=\"0.4\"/>"
                    "<dxf:vertex x=\"%.4f\" y=\"%.4f\"/><dxf:vertex x=\"%.4f\" y=\"%.4f\" bulge=\"-0.2\"/>"
                    "<dxf:vertex x=\"%.4f\" y=\"%.4f\"/></dxf:lwpolyline>\n",
                    layer, i % kLayers, colour, x, y, x + 60, y, x + 60, y + 30, x, y + 30);
                break;
            default:
                // Inserts carry no colour of their own; the circle and the line inside HOLE have
                // fixed ones.
                snprintf(entity, sizeof entity,
                         "<dxf:insert layer=\"%s%d\" block-name=\"HOLE\" x=\"%.4f\" y=\"%.4f\" "
                         "rotation=\"%d\"/>\n",
                         layer, i % kLayers, x, y, i % 90);
        }
        xml += entity;
    }
    return xml + "</dxf:section>\n</dxf:file>\n";
}

void BM_ReadDxfDocument(benchmark::State& state) {
    const std::string path = platform::makeTempFile("bench_dxf_");
    FILE* file = fopen(path.c_str(), "w");
    const std::string document = makeDocument();
    fwrite(document.data(), 1, document.size(), file);
    fclose(file);
    size_t points = 0;
    for (auto _ : state) {
        const std::optional<CnvDxfShapes> shapes = cnvReadDxfXml(path, kCnvDxfEntityQuery, false, nullptr);
        // Starts again on each read, so the counter reports the points of one document and not a
        // sum over the iterations.
        points = 0;
        for (const CnvDxfShape& shape : *shapes) {
            points += size_t(shape->count);
        }
        benchmark::DoNotOptimize(points);
    }
    // Removed only after the loop, because each iteration opens the file again by its path.
    unlink(path.c_str());
    // An insert counts as one entity, although its block holds two.
    state.SetItemsProcessed(state.iterations() * kEntities);
    state.counters["points"] = double(points);
    state.counters["document_MB"] = double(document.size()) / (1 << 20);
}
BENCHMARK(BM_ReadDxfDocument)->Unit(benchmark::kMillisecond);

}  // namespace
