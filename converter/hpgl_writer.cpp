#include "converter/hpgl_writer.h"

#include <climits>
#include <cmath>
#include <memory>

#include "platform/file_handle.h"

namespace {

// Millimetres to plotter units: v * 1000 / 25 + 0.5 truncated, so positive values round half up and
// negative ones are rounded toward zero after the shift (-0.03 mm gives 0, -0.05 mm gives -1).
// Values beyond the int range are clamped to it, and a value that is no number is written as 0.
int plotterUnits(double millimetres) {
    const double units = millimetres * 1000 / 25 + 0.5;
    if (std::isnan(units)) {
        return 0;
    }
    if (units >= -double(INT_MIN)) {
        return INT_MAX;
    }
    if (units <= double(INT_MIN) - 1) {
        return INT_MIN;
    }
    return int(units);
}

void writeCommand(FILE* stream, const char* command, const point3d& point) {
    fprintf(stream, "%s%d,%d;\r\n", command, plotterUnits(point.x), plotterUnits(point.y));
}

}  // namespace

void cnvWriteHpglPolylines(FILE* stream, const col_list<VCnvPolyline>& lines) {
    cnvForEach(lines, [stream](const VCnvPolyline& line) {
        if (line.pen() == 0 || !line.points || line.npts < 1) {
            return;
        }
        fprintf(stream, "SP%d;\r\n", line.pen());
        writeCommand(stream, "PU", line.points[0]);
        for (int i = 1; i < line.npts; ++i) {
            writeCommand(stream, "PD", line.points[i]);
        }
        if (line.isClosed()) {
            writeCommand(stream, "PD", line.points[0]);
        }
    });
}

void cnvWriteHpglFile(const std::string& path, const col_list<CnvPart>& parts) {
    platform::FileHandle file = platform::openFile(path.c_str(), "w");
    if (!file) {
        return;
    }
    fputs("IN;\r\n", file.get());
    cnvForEach(parts, [&file](const CnvPart& part) { cnvWriteHpglPolylines(file.get(), part.lines); });
    fputs("PU;\r\nSP;\r\n", file.get());
}
