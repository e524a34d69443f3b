// make_ssfont: the stroke font file that kelvane draws the text of drawings with, made from glyph
// data in the jhf format.
#include <cstdio>
#include <vector>

#include "converter/model/model_classes.h"
#include "tools/make_ssfont/stroke_font_file.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "Usage: %s IN.jhf OUT.vmd\n", argv[0]);
        return 1;
    }
    cnvRegisterModelClasses();
    std::vector<StrokeGlyph> glyphs;
    if (!readJhfGlyphs(argv[1], glyphs)) {
        return 1;
    }
    if (!writeStrokeFont(glyphs, argv[2])) {
        fprintf(stderr, "Error: cannot write '%s'\n", argv[2]);
        return 1;
    }
    return 0;
}
