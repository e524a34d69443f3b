// VTextFont: turns a line of text into point runs, one for every contour of every glyph, placed one
// after the other along the baseline y = 0 from x = 0. The glyphs come from a font file that FreeType
// opens, loaded unscaled, so coordinates are font units. The stroke font (graph_text_font.h) derives
// from it and replaces the per-glyph operations.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

#include "converter/geometry/cnv_point_array.h"
#include "persistence/col_list.h"

// The glyph index of the last glyph any font drew: the left side of the next kerning look-up.
extern unsigned g_last_glyph_index;

class VTextFont {
  public:
    std::string file_name;  // the path load kept; empty until then
    FT_Face face = nullptr;
    bool failed = false;  // the text entry then gives nothing
    double nominal_size = 1.0;

    // An empty font, for the stroke font to fill.
    VTextFont();
    // The first face of file in dir (the file alone when dir is null or empty).
    VTextFont(const char* dir, const char* file);
    // The font of this label in the font list (text_font_list.h); failed when it holds none.
    explicit VTextFont(const char* label);
    virtual ~VTextFont();
    VTextFont(const VTextFont&) = delete;
    VTextFont& operator=(const VTextFont&) = delete;

    // Appends the contours of one character at pen and moves pen on by its advance; kern adds the
    // kerning against the last glyph drawn first. A character the face lacks adds nothing.
    virtual void glyphToPolylines(unsigned code, col_list<CnvPointArray>& list, int& pen, bool kern);
    // Opens the face; sets failed, with a message, when it cannot.
    virtual void load(const char* path, int faceIndex);
    virtual bool hasKerning();
    // Half the face's line distance (whole units), 1 without a face or distance.
    virtual double getHeight();

    // Appends the runs of text to list (which the caller owns, with every run) and answers it. The
    // text is UTF-8 and drawn as Latin-1, at most 2047 bytes of it, unless USE_UTF_FONTS is set:
    // then every byte is a character.
    col_list<CnvPointArray>& textToPolylines(col_list<CnvPointArray>& list, const char* text);
};

// Destroys every run of the list and empties it.
void freeTextPolylines(col_list<CnvPointArray>& list);
