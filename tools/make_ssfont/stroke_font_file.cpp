/*
 * Reads glyph records from jhf text and writes them as a model of named parts. readJhfGlyphs
 * gathers the lines of each record and lets parsePairs turn the letter pairs into edges and
 * strokes, with y turned to point up. writeStrokeFont first measures the common height of all
 * glyphs, then builds one part per printable glyph, and hands the model and its objects to the XML
 * writer as one flat list.
 */
#include "tools/make_ssfont/stroke_font_file.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "converter/model/vbase_model.h"
#include "converter/model/vbase_part.h"
#include "converter/model/vbase_scaled_part.h"
#include "converter/polyline/vpolyline.h"
#include "persistence/storable_libxml_file.h"

namespace {

constexpr int kFirstCode = ' ';
constexpr int kHeaderLength = 8;  // number and pair count
constexpr int kStrokePen = 1;

// 'R' is zero: 'M' gives -5 and 'W' gives 5.
double coordinate(char c) {
    return double(c - 'R');
}

// Parses one record's pairs; false when a pair is missing.
bool parsePairs(const std::string& pairs, int count, StrokeGlyph& glyph) {
    // The count includes the pair of edges, so it is at least 1, and exactly 1 for a glyph without
    // strokes such as the blank. With count 3, "MWRMRW" gives the edges -5 and 5 and one stroke
    // from (0, 5) to (0, -5).
    if (count < 1 || int(pairs.size()) < 2 * count) {
        return false;
    }
    glyph.left = coordinate(pairs[0]);
    glyph.right = coordinate(pairs[1]);
    std::vector<point3d> stroke;
    for (int i = 1; i < count; ++i) {
        const char x = pairs[size_t(2 * i)], y = pairs[size_t(2 * i + 1)];
        // Must be tested before the pair is taken as a point, since it would otherwise read as one
        // far to the left.
        if (x == ' ' && y == 'R') {
            glyph.strokes.push_back(stroke);
            stroke.clear();
        } else {
            stroke.push_back({coordinate(x), double('R' - y), 0});  // y up
        }
    }
    // No pen lift follows the last stroke, so it is added here. Strokes of fewer than two points,
    // which draw no line, are then removed, among them the empty one of a glyph without strokes.
    glyph.strokes.push_back(stroke);
    glyph.strokes.erase(std::remove_if(glyph.strokes.begin(), glyph.strokes.end(),
                                       [](const std::vector<point3d>& s) { return s.size() < 2; }),
                        glyph.strokes.end());
    return true;
}

VPolyline* newLine(const std::vector<point3d>& points, uint32_t flags) {
    auto* line = new VPolyline(points.data(), int(points.size()));
    line->flags = flags;
    return line;
}

// The lowest and highest y of every glyph's strokes.
void heightOf(const std::vector<StrokeGlyph>& glyphs, double& low, double& high) {
    // Starting from 0 keeps y = 0 within the range and gives a defined height even when no glyph
    // has a stroke.
    low = 0;
    high = 0;
    for (const StrokeGlyph& glyph : glyphs) {
        for (const auto& stroke : glyph.strokes) {
            for (const point3d& p : stroke) {
                low = std::min(low, p.y);
                high = std::max(high, p.y);
            }
        }
    }
}

// The part name of a glyph's code; empty for control codes, which no text draws. Names lose their
// leading blanks, so the blank is named as the no-break space.
std::string partName(int code) {
    if (code == ' ') {
        return "\xC2\xA0";
    }
    return code > ' ' && code < 127 ? std::string(1, char(code)) : std::string();
}

}  // namespace

bool readJhfGlyphs(const std::string& path, std::vector<StrokeGlyph>& glyphs) {
    std::ifstream in(path);
    if (!in) {
        fprintf(stderr, "Error: cannot read '%s'\n", path.c_str());
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) {
            continue;
        }
        // A line too short for the header, or a count that is no number, gives 0, which parsePairs
        // rejects, so the file is reported as malformed.
        const int count = line.size() >= kHeaderLength ? atoi(line.substr(5, 3).c_str()) : 0;
        std::string pairs = line.size() > kHeaderLength ? line.substr(kHeaderLength) : "";
        std::string more;
        // A long record goes on over further lines, which have no header of their own and are
        // joined as they are until the count is met.
        while (int(pairs.size()) < 2 * count && std::getline(in, more)) {
            pairs += more;
        }
        StrokeGlyph glyph;
        // The code comes from the position, not from the number in the record: the first record is
        // the blank (32), the 34th is 'A' (65).
        glyph.code = kFirstCode + int(glyphs.size());
        if (!parsePairs(pairs, count, glyph)) {
            fprintf(stderr, "Error: glyph %d of '%s' is malformed\n", int(glyphs.size()) + 1, path.c_str());
            return false;
        }
        glyphs.push_back(glyph);
    }
    return true;
}

bool writeStrokeFont(const std::vector<StrokeGlyph>& glyphs, const std::string& path) {
    double low = 0, high = 0;
    // Has to come before the loop, because every box uses the height of the whole set.
    heightOf(glyphs, low, high);
    auto* model = new VModel;
    col_list<storable> objects;
    objects.append(model);
    for (const StrokeGlyph& glyph : glyphs) {
        const std::string name = partName(glyph.code);
        if (name.empty()) {
            continue;
        }
        auto* part = new VPart(model);
        part->setName(name.c_str());
        auto* drawing = new VScaledPart;
        drawing->parent = part;
        part->scaled_parts.append(drawing);
        model->parts.append(part);
        objects.append(part);
        objects.append(drawing);
        // The box runs from the lower left corner round to the upper left, and the closed flag
        // joins its ends. Its width comes from the glyph's edges, not from its strokes, so the
        // blank has one too.
        const std::vector<point3d> box = {
            {glyph.left, low, 0}, {glyph.right, low, 0}, {glyph.right, high, 0}, {glyph.left, high, 0}};
        drawing->lines.append(newLine(box, polyline_flag::closed | polyline_flag::out));
        for (const auto& stroke : glyph.strokes) {
            drawing->lines.append(newLine(stroke, kStrokePen));
        }
        // The lines are also added to the flat list that is written, the box first and then the
        // strokes in drawing order.
        const col_list_node* node = drawing->lines.first;
        for (int i = 0; i < drawing->lines.count; ++i, node = node->next) {
            objects.append(drawing->lines.data_of(node));
        }
    }
    // The write comes before the model is deleted, as the list refers to the model; a result of 1
    // is taken as success.
    const bool written = storable_libxml_file(path.c_str()).write(objects) == 1;
    delete model;
    return written;
}
