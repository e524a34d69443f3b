// VGraphTextFont: a text font of single-stroke characters, read from a model file whose parts are the
// characters, each named by its character. A part's first scaled part holds the character's strokes
// (its lines of a pen other than 0) and its box (the box of its `out` lines). Every glyph is moved so
// that its box starts at the origin and scaled by VANTREL_GRAPH_FONT_XSCALE and _YSCALE; characters
// follow each other with a gap of VANTREL_GRAPH_FONT_SPACE (default 0.1) times the font's height.
// No part name can start with a blank, so the blank comes from the no-break space when the font has
// no blank of its own.
#pragma once

#include "converter/fonts/text_font.h"

class VModel;
class VBaseScaledPart;
class storable_libxml_file;

// The spacing factor, read at the first character drawn; 0 until then.
extern double g_graph_font_space;

class VGraphTextFont : public VTextFont {
  public:
    static constexpr int kCodes = 256;

    col_list<CnvPointArray>* glyphs[kCodes] = {};  // owned; null where the font has no character
    double widths[kCodes] = {};
    double height = 0;  // the tallest box

    explicit VGraphTextFont(const char* path);
    ~VGraphTextFont() override;

    void glyphToPolylines(unsigned code, col_list<CnvPointArray>& list, int& pen, bool kern) override;
    // Builds the glyph tables from the model file at path; failed, with a message, without a model.
    void load(const char* path, int faceIndex) override;
    bool hasKerning() override { return false; }
    double getHeight() override { return height; }

    // The Latin-1 code of a part name's first character; -1 for none or one beyond Latin-1.
    static int glyphCode(const char* name);

  private:
    // The glyph of code from the part's drawing, placed at the origin and scaled.
    void addGlyph(int code, VBaseScaledPart& drawing, double xScale, double yScale);
    // Without a blank of its own the font draws the blank as its no-break space.
    void addBlank();
};

// Reads the file and answers the last model in it; null when the read fails or holds none. Every
// object read stays in the reader's list, the stored flag cleared.
VModel* readFontModel(storable_libxml_file& reader);
