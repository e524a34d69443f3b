/*
 * Turns the parts into an XML cut job by walking the whole part list once for each tool from 0 to
 * 8. A part with lines of several pens therefore appears under several tools, under the same part
 * number each time. When pick information is on, the lines of the pick pen are reduced to the
 * centres of their boxes, written ahead of the tools, and that pen's own tool section is left out.
 * Polyline ids come from a counter shared by all sections, which runs on into a further document
 * unless it is reset.
 */
#include "converter/cutfile_writer.h"

#include <ctime>
#include <vector>

#include "converter/geometry/tolerance.h"
#include "persistence/col_array.h"
#include "platform/file_handle.h"

namespace {

constexpr int kLastTool = 8;

int g_cutfile_polyline_counter = 0;

struct PickSettings {
    bool on;
    int pen;
};

PickSettings pickSettings() {
    // Without loaded settings the defaults apply, and these leave pick information off.
    const CnvSettings settings = g_cnv_prefs ? static_cast<const CnvSettings&>(*g_cnv_prefs) : CnvSettings{};
    return {settings.output_pick_info && settings.pick_info_color >= 0, settings.pick_info_color};
}

// A closed line is written with exactly one copy of its first point at the end, however many
// copies it holds.
void writePolyline(FILE* stream, const VCnvPolyline& line) {
    const bool closed = line.isClosed();
    int count = line.npts;
    // Trailing copies of the first point are dropped, then one is written back after the loop: A B
    // C A A shrinks to A B C and comes out as A B C A. The limit of 1 keeps a point when all of
    // them coincide; that point is then written once, without a closing copy.
    while (closed && count > 1 && cnvPointsCoincide(line.points[count - 1], line.points[0])) {
        --count;
    }
    fprintf(stream, "    <polyline id=\"%ld\" tool=\"%d\" %s%s>\n", long(++g_cutfile_polyline_counter),
            line.pen(), closed ? " closed=\"true\"" : "", line.out ? " out=\"true\"" : "");
    for (int i = 0; i < count; ++i) {
        cnvWriteCutfilePoint(stream, line.points[i]);
    }
    if (closed && !cnvPointsCoincide(line.points[count - 1], line.points[0])) {
        cnvWriteCutfilePoint(stream, line.points[0]);
    }
    fputs("    </polyline>\n", stream);
}

int compareDifference(double d) {
    return d < -1 ? -1 : d > 1 ? 1 : 0;
}

}  // namespace

void cnvResetCutfileCounter() {
    g_cutfile_polyline_counter = 0;
}

void cnvWriteCutfile(const std::string& path, col_list<CnvPart>& parts) {
    platform::FileHandle file = platform::openFile(path.c_str(), "w");
    if (file) {
        cnvWriteCutfileXml(file.get(), parts);
    }
}

void cnvWriteCutfileXml(FILE* stream, col_list<CnvPart>& parts) {
    const time_t now = time(nullptr);
    fputs("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n\n", stream);
    fputs("<!--\n    qornest-4.2.22\n", stream);
    // The text from ctime ends with a newline of its own, so the comment's closing mark falls on
    // the next line.
    fprintf(stream, "    File generated on %s-->\n\n", ctime(&now));
    fputs("<cutfile material=\"0\">\n", stream);
    const PickSettings pick = pickSettings();
    if (pick.on) {
        double extents[6] = {0, 0, 0, 0, 0, 0};
        cnvPartsExtents(extents, parts);
        // Pick points count from the lowest x and y of all the lines, with z left at 0.
        cnvWriteNestedParts(stream, parts, point3d{extents[0], extents[1], 0});
    }
    for (int tool = 0; tool <= kLastTool; ++tool) {
        // With pick pen 3 the job holds tools 0 to 2 and 4 to 8.
        if (pick.on && tool == pick.pen) {
            continue;
        }
        fprintf(stream, "<tool id=\"%d\">\n", tool);
        int number = 0;
        // The number goes up for every part, also for one that writes nothing under this tool;
        // that keeps a part's id equal in all tool sections.
        cnvForEach(parts, [&](CnvPart& part) { cnvWriteCutfilePart(stream, ++number, part, tool); });
        fputs("</tool>\n", stream);
    }
    fputs("</cutfile>\n", stream);
}

void cnvWriteNestedParts(FILE* stream, col_list<CnvPart>& parts, const point3d& corner) {
    const int pen = pickSettings().pen;
    std::vector<point3d> centres;
    cnvForEach(parts, [&](CnvPart& part) {
        cnvForEach(part.lines, [&](VCnvPolyline& line) {
            if (line.pen() != pen || line.npts < 1) {
                return;
            }
            point3d low;
            point3d high;
            line.extents(low, high);
            // A box from x 100 to 300 with the corner at x 50 gives 200 - 50 = 150.
            centres.push_back({(low.x + high.x) * 0.5 - corner.x, (low.y + high.y) * 0.5 - corner.y,
                               (low.z + high.z) * 0.5 - corner.z});
        });
    });
    col_array<point3d> sorted(0);
    // Addresses are taken only now that the vector is complete, since a growing vector can move
    // its elements.
    for (point3d& centre : centres) {
        sorted.append(&centre);
    }
    sorted.sort(cnvComparePickPoints);
    fputs("<nestedparts>\n", stream);
    for (unsigned i = 0; i < sorted.count; ++i) {
        fprintf(stream, "  <nestedpart x=\"%.0lf\" y=\"%.0lf\"/>\n", sorted[i]->x, sorted[i]->y);
    }
    fputs("</nestedparts>\n", stream);
}

void cnvWriteCutfilePart(FILE* stream, int partNumber, CnvPart& part, int tool) {
    bool opened = false;
    cnvForEach(part.lines, [&](VCnvPolyline& line) {
        if (line.pen() != tool || !line.points || line.npts < 1) {
            return;
        }
        // The opening tag waits for the first line that qualifies, so a part without lines for
        // this tool leaves no empty element.
        if (!opened) {
            fprintf(stream, "<part id=\"%d\">\n", partNumber);
            opened = true;
        }
        writePolyline(stream, line);
    });
    if (opened) {
        fputs("</part>\n", stream);
    }
}

void cnvWriteCutfilePoint(FILE* stream, const point3d& point) {
    fprintf(stream, "      <point x=\"%.3lf\" y=\"%.3lf\" z=\"%.3lf\"/>\n", point.x, point.y, point.z);
}

int cnvComparePickPoints(const point3d* a, const point3d* b) {
    // For (10, 5) and (10.6, 2) the x difference of -0.6 counts as equal, so y decides: 3 is above
    // 1, and the second point comes first.
    const int byX = compareDifference(a->x - b->x);
    return byX != 0 ? byX : compareDifference(a->y - b->y);
}
