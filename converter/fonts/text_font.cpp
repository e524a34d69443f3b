/*
 * Opens a font face and draws text with it, one byte at a time. The text entry converts the
 * string, then hands each byte to the virtual per-glyph operation, which appends contours to the
 * caller's list and advances a pen that the loop carries from glyph to glyph. Kerning needs the
 * previous glyph, which is kept in a global shared by all fonts. A font marked failed draws
 * nothing.
 */
#include "converter/fonts/text_font.h"

#include <libxml/encoding.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "converter/fonts/outline_flattening.h"
#include "converter/fonts/text_font_list.h"

unsigned g_last_glyph_index = 0;

namespace {

constexpr int kMostConvertedBytes = 2047;

// Without USE_UTF_FONTS the first 2047 bytes as Latin-1, or null when they are no Latin-1 text.
bool convertToLatin1(const char* text, std::string& latin1) {
    int inLength = int(strnlen(text, kMostConvertedBytes));
    unsigned char out[kMostConvertedBytes + 1];
    int outLength = kMostConvertedBytes;
    if (UTF8Toisolat1(out, &outLength, reinterpret_cast<const unsigned char*>(text), &inLength) < 0) {
        return false;
    }
    latin1.assign(reinterpret_cast<const char*>(out), size_t(outLength));
    return true;
}

}  // namespace

VTextFont::VTextFont() = default;

VTextFont::VTextFont(const char* dir, const char* file) {
    const std::string path = dir && *dir ? std::string(dir) + "/" + file : std::string(file);
    load(path.c_str(), 0);
}

// The font list is taken as it stands, with no search of the folders here: before the first scan
// it is empty and the font fails.
VTextFont::VTextFont(const char* label) {
    const TextFontEntry* entry = findTextFontEntry(label);
    if (!entry) {
        failed = true;
        return;
    }
    load(entry->path.c_str(), entry->face_index);
}

VTextFont::~VTextFont() {
    if (face) {
        FT_Done_Face(face);
    }
}

void VTextFont::load(const char* path, int faceIndex) {
    FT_Library library = freetypeLibrary();
    if (!library) {
        failed = true;
        return;
    }
    file_name = path;
    if (FT_New_Face(library, file_name.c_str(), faceIndex, &face) != 0) {
        face = nullptr;
        fprintf(stderr, "Error: cannot load fonts from file: '%s' !\n", path);
        failed = true;
        return;
    }
    // Latin-2 is preferred over Unicode. When neither can be selected there is a message, but the
    // font does not count as failed.
    if (FT_Select_Charmap(face, FT_ENCODING_OLD_LATIN_2) != 0 &&
        FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        fprintf(stderr, "Error: Cannot select latin2/unicode encodings in font: '%s' !\n", path);
    }
    // A line distance of 2301 gives a height of 2301 / 2 = 1150 in whole units and a nominal size
    // of 11.5.
    nominal_size = getHeight() * 0.01;
}

void VTextFont::glyphToPolylines(unsigned code, col_list<CnvPointArray>& list, int& pen, bool kern) {
    if (!face) {
        return;
    }
    const FT_UInt glyph = FT_Get_Char_Index(face, code);
    // Index 0 means the face has no glyph for the code; the pen and the kerning partner stay as
    // they were.
    if (glyph == 0) {
        return;
    }
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0) {
        fprintf(stderr, "Error loading glyph %d on font '%s' !\n", int(code), file_name.c_str());
        return;
    }
    if (kern) {
        FT_Vector kerning{0, 0};
        // Unscaled kerning matches the glyph, which is loaded in font units.
        FT_Get_Kerning(face, g_last_glyph_index, glyph, FT_KERNING_UNSCALED, &kerning);
        pen += int(kerning.x);
    }
    FT_Outline* outline = &face->glyph->outline;
    FT_Outline_Translate(outline, pen, 0);
    if (FT_Outline_Decompose(outline, &kOutlineCallbacks, &list) != 0) {
        fprintf(stderr, "Error decomposing glyph %d on font '%s' !\n", int(code), file_name.c_str());
        return;
    }
    g_last_glyph_index = glyph;
    pen += int(face->glyph->advance.x);
}

bool VTextFont::hasKerning() {
    return face && FT_HAS_KERNING(face);
}

double VTextFont::getHeight() {
    if (!face || face->height == 0) {
        return 1;
    }
    return face->height / 2;
}

col_list<CnvPointArray>& VTextFont::textToPolylines(col_list<CnvPointArray>& list, const char* text) {
    if (!text || failed) {
        return list;
    }
    std::string latin1;
    // When the conversion fails, the bytes are drawn as they came, one character each. latin1 is
    // declared outside the condition because text points into it until the end.
    if (!getenv("USE_UTF_FONTS") && convertToLatin1(text, latin1)) {
        text = latin1.c_str();
    }
    if (*text == '\0') {
        return list;
    }
    int pen = 0;
    // The first character takes no kerning, because g_last_glyph_index may still hold a glyph of
    // an earlier text or another font.
    glyphToPolylines(static_cast<unsigned char>(*text), list, pen, false);
    const bool kern = hasKerning();
    for (const char* next = text + 1; *next; ++next) {
        glyphToPolylines(static_cast<unsigned char>(*next), list, pen, kern);
    }
    return list;
}

void freeTextPolylines(col_list<CnvPointArray>& list) {
    const col_list_node* node = list.first;
    for (int i = 0; i < list.count; ++i, node = node->next) {
        delete col_list<CnvPointArray>::data_of(node);
    }
    list.clear();
}
