#include "converter/cnv_modes.h"

#include "converter/cnv_globals.h"
#include "converter/corner_breaking.h"
#include "converter/hpgl_writer.h"
#include "converter/page_split.h"
#include "platform/file_handle.h"

namespace {

// Just under a half turn: every line ends up running at an angle from 0 to just below pi.
constexpr double kUpwardOrRight = 3.1415895119971395;

// A plot that cannot be opened gets nothing, without a word.
void writeBareList(const std::string& output, const col_list<VCnvPolyline>& lines) {
    platform::FileHandle file = platform::openFile(output.c_str(), "w");
    if (file) {
        cnvWriteHpglPolylines(file.get(), lines);
    }
}

void freeLines(col_list<VCnvPolyline>& lines) {
    cnvForEach(lines, [](VCnvPolyline& line) {
        delete line.shrunk;
        delete &line;
    });
    lines.clear();
}

}  // namespace

void cnvRunBreakMode(const std::string& output) {
    cnvBreakPolylines(g_loose_polylines);
    cnvForEach(g_loose_polylines, [](VCnvPolyline& line) { line.orientDirection(0, kUpwardOrRight, 0); });
    writeBareList(output, g_loose_polylines);
    freeLines(g_loose_polylines);
}

void cnvRunSplitMode(double pageSize, const std::string& output) {
    col_list<VCnvPolyline> drawn(g_loose_polylines);
    cnvSplitPages(pageSize, g_loose_polylines);
    writeBareList(output, g_loose_polylines);
    freeLines(g_loose_polylines);
    freeLines(drawn);
}
