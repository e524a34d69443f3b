/*
 * Builds a table of stroke glyphs indexed by Latin-1 code from a model file, then draws characters
 * by copying their strokes at a moving pen. Loading reads the file into model objects, moves each
 * usable part's drawing to the origin at its final scale, records strokes, widths and the tallest
 * height, and then destroys the objects, so drawing needs no model. The blank is filled in last,
 * because it may borrow a glyph that the loop over the parts makes. All stroke fonts share one gap
 * factor, held in a global.
 */
#include "converter/fonts/graph_text_font.h"

#include <libxml/encoding.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "converter/fonts/font_file_objects.h"
#include "converter/model/model_classes.h"
#include "converter/model/vbase_model.h"
#include "converter/model/vbase_part.h"
#include "converter/model/vbase_scaled_part.h"
#include "geometry/matrix4.h"
#include "persistence/storable_libxml_file.h"

double g_graph_font_space = 0;

namespace {

constexpr double kDefaultSpace = 0.1;
constexpr int kBlank = ' ';
constexpr int kNoBreakSpace = 0xA0;

double scaleFrom(const char* variable) {
    const char* value = getenv(variable);
    return value ? atof(value) : 1.0;
}

// p becomes ((p.x - min.x) xScale, (p.y - min.y) yScale, 0).
Matrix4 glyphPlacement(const point3d& min, double xScale, double yScale) {
    // Points are row vectors, so the translation sits in row 3 and shift comes before scale in the
    // product. With min.x = 10 and xScale = 2, x = 15 becomes (15 - 10) * 2 = 10; scaling first
    // would give 20.
    Matrix4 shift = Matrix4::identity();
    shift.m[3][0] = -min.x;
    shift.m[3][1] = -min.y;
    shift.m[3][2] = -min.z;
    Matrix4 scale = Matrix4::identity();
    scale.m[0][0] = xScale;
    scale.m[1][1] = yScale;
    scale.m[2][2] = 0;
    Matrix4 placement;
    shift.multiply(placement, scale);
    return placement;
}

}  // namespace

VModel* readFontModel(storable_libxml_file& reader) {
    const int read = reader.read(true);
    VModel* model = nullptr;
    if (read && reader.state != storable_io::state_error) {
        const col_list_node* node = reader.objects.first;
        // The loop does not stop at a match: every object's stored flag has to be cleared, and a
        // later model replaces an earlier one.
        for (int i = 0; i < reader.objects.count; ++i, node = node->next) {
            storable* object = col_list<storable>::data_of(node);
            object->stored = 0;
            if (!object->is_undefined() && strcmp(object->get_class().name, "model") == 0) {
                model = static_cast<VModel*>(object);
            }
        }
    }
    return model;
}

// The base's default constructor runs because its other constructors would open a FreeType face;
// the load called here is this class's own.
VGraphTextFont::VGraphTextFont(const char* path) {
    load(path, 0);
}

VGraphTextFont::~VGraphTextFont() {
    for (col_list<CnvPointArray>* glyph : glyphs) {
        if (glyph) {
            freeTextPolylines(*glyph);
            delete glyph;
        }
    }
}

void VGraphTextFont::load(const char* path, int) {
    cnvRegisterModelClasses();  // the file is read into the model classes
    storable_libxml_file reader(path);
    VModel* model = readFontModel(reader);
    if (!model) {
        // Whatever was read before the failure still has to be deleted.
        deleteFontFileObjects(reader.objects, nullptr);
        fprintf(stderr, "Error loading graph font '%s'\n", path);
        failed = true;
        return;
    }
    height = 0;
    const double xScale = scaleFrom("VANTREL_GRAPH_FONT_XSCALE");
    const double yScale = scaleFrom("VANTREL_GRAPH_FONT_YSCALE");
    col_list<VBasePart>& parts = model->getParts();
    const col_list_node* node = parts.first;
    for (int i = 0; i < parts.count; ++i, node = node->next) {
        const VBasePart* part = parts.data_of(node);
        const int code = part->name ? glyphCode(part->name) : -1;
        if (code < 0 || code >= kCodes) {
            continue;
        }
        // The first drawing of a code wins. A part without a scaled part leaves its slot null, so
        // a later part of the same code can still fill it.
        if (glyphs[code]) {
            fprintf(stderr, "Duplicate gliph %02d in font %s\n", code, path);
            continue;
        }
        if (part->scaled_parts.count > 0) {
            addGlyph(code, *part->scaled_parts.data_of(part->scaled_parts.first), xScale, yScale);
        }
    }
    // The model may go only now: parts refers into it, and the glyphs are built from its lines.
    deleteFontFileObjects(reader.objects, model);
    addBlank();
}

// A part's name loses its leading blanks, so no part can name the blank: a font file carries its word
// space as the no-break space, which then also stands for the blank when the font has none.
void VGraphTextFont::addBlank() {
    if (glyphs[kBlank] || !glyphs[kNoBreakSpace]) {
        return;
    }
    glyphs[kBlank] = new col_list<CnvPointArray>;
    const col_list_node* node = glyphs[kNoBreakSpace]->first;
    for (int i = 0; i < glyphs[kNoBreakSpace]->count; ++i, node = node->next) {
        const CnvPointArray* stroke = glyphs[kNoBreakSpace]->data_of(node);
        // The blank gets runs of its own, since the destructor destroys the runs of each glyph and
        // shared ones would be destroyed twice.
        glyphs[kBlank]->append(new CnvPointArray(stroke->count, stroke->points));
    }
    widths[kBlank] = widths[kNoBreakSpace];
}

void VGraphTextFont::addGlyph(int code, VBaseScaledPart& drawing, double xScale, double yScale) {
    point3d min{0, 0, 0};
    point3d max{0, 0, 0};
    drawing.getExtents(min, max, 0);
    const Matrix4 placement = glyphPlacement(min, xScale, yScale);
    widths[code] = (max.x - min.x) * xScale;
    const double glyphHeight = (max.y - min.y) * yScale;
    if (glyphHeight > height) {
        height = glyphHeight;
    }
    glyphs[code] = new col_list<CnvPointArray>;
    const col_list_node* node = drawing.lines.first;
    for (int i = 0; i < drawing.lines.count; ++i, node = node->next) {
        VPolyline* line = drawing.lines.data_of(node);
        // This changes the model's own line, which is possible because load discards the model
        // afterwards.
        line->transform(placement);
        if ((line->flags & polyline_flag::pen) != 0) {
            glyphs[code]->append(new CnvPointArray(line->npts, line->points));
        }
    }
}

int VGraphTextFont::glyphCode(const char* name) {
    if (!name) {
        return -1;
    }
    const auto first = static_cast<unsigned char>(name[0]);
    if (first < 128) {
        return first;
    }
    const int sequence = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    // Only the first character is converted, and strnlen stops at the terminator if the name ends
    // inside a sequence. For the bytes C3 A9 the first byte calls for 2 bytes, and the conversion
    // gives E9, code 233.
    int inLength = int(strnlen(name, size_t(sequence)));
    unsigned char out[4];
    int outLength = int(sizeof out);
    if (UTF8Toisolat1(out, &outLength, reinterpret_cast<const unsigned char*>(name), &inLength) < 0 ||
        outLength < 1) {
        return -1;
    }
    return out[0];
}

void VGraphTextFont::glyphToPolylines(unsigned code, col_list<CnvPointArray>& list, int& pen, bool) {
    if (code >= unsigned(kCodes) || !glyphs[code]) {
        return;
    }
    // 0 doubles as the mark for "not read yet", so a gap set to 0 is looked up again at each
    // character.
    if (g_graph_font_space == 0) {
        const char* space = getenv("VANTREL_GRAPH_FONT_SPACE");
        g_graph_font_space = space ? atof(space) : kDefaultSpace;
    }
    const col_list_node* node = glyphs[code]->first;
    for (int i = 0; i < glyphs[code]->count; ++i, node = node->next) {
        const CnvPointArray* stroke = glyphs[code]->data_of(node);
        auto* copy = new CnvPointArray(stroke->count, stroke->points);
        for (int p = 0; p < copy->count; ++p) {
            copy->points[p].x += pen;
        }
        list.append(copy);
    }
    // The pen is a whole number, so the fraction of each advance is cut off: factor 0.1, height 20
    // and width 12.5 give int(14.5) = 14.
    pen += int(g_graph_font_space * height + widths[code]);
}
