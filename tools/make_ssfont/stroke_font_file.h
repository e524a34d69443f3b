// The stroke font file: one model with one part per character, named by it, whose first scaled part
// holds the character's strokes with pen 1 and its box as a closed pen-0 `out` line.
//
// The glyphs come from the jhf text format: one record per line (a long record may go on over
// further lines): a 5-character number, a 3-character count of coordinate pairs, then the pairs, each
// two characters whose codes less that of 'R' give x and y (y pointing down). The first pair holds
// the left and right edges; a pair " R" lifts the pen. Records stand for the characters from the
// blank on, in order.
#pragma once

#include <string>
#include <vector>

#include "persistence/point3d.h"

struct StrokeGlyph {
    int code = 0;
    double left = 0;
    double right = 0;
    std::vector<std::vector<point3d>> strokes;  // y pointing up
};

// The glyphs of a jhf file; false, with a message on stderr, when it cannot be read or is malformed.
bool readJhfGlyphs(const std::string& path, std::vector<StrokeGlyph>& glyphs);

// Writes the printable glyphs as the stroke font file; the blank, which no part name can start with,
// goes in as the no-break space (U+00A0), which the font draws for a blank, with the width that the
// glyph data gives it: the font's own word spacing. Every box spans the height of all glyphs
// together, so characters share one baseline. False when the file cannot be written.
bool writeStrokeFont(const std::vector<StrokeGlyph>& glyphs, const std::string& path);
