// The stroke font that DXF text is drawn with, written with the font tool's own code under a folder
// that stands for the drives.
#pragma once

#include <string>
#include <vector>

#include "converter/model/model_classes.h"
#include "platform/paths.h"
#include "tools/make_ssfont/stroke_font_file.h"

inline std::string dxfFontFile(const std::string& drives) {
    return drives + "/c/vantrel/data/ssfont.vmd";
}

inline bool writeDxfFont(const std::string& drives, const std::vector<StrokeGlyph>& glyphs) {
    cnvRegisterModelClasses();
    return platform::makeFolders(drives + "/c/vantrel/data") && writeStrokeFont(glyphs, dxfFontFile(drives));
}

// The glyphs of a jhf file as the font; false when the file cannot be read.
inline bool writeDxfFontFromJhf(const std::string& drives, const std::string& jhf) {
    std::vector<StrokeGlyph> glyphs;
    return readJhfGlyphs(jhf, glyphs) && writeDxfFont(drives, glyphs);
}
