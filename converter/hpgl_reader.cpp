#include "converter/hpgl_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "converter/cnv_globals.h"
#include "converter/geometry/point_math.h"
#include "converter/hpgl_arc.h"
#include "converter/hpgl_fields.h"
#include "converter/hpgl_numbers.h"
#include "geometry/angles.h"
#include "platform/file_handle.h"

namespace {

constexpr double kMillimetresPerUnit = 0.025;
constexpr double kCloseLength = 20;  // mm: only longer strokes are closed...
constexpr double kCloseGap = 5;      // mm: ...when their ends lie closer than this

// The pen, the pen state, the mode and the current position carry from field to field; the run
// collects the points of the stroke in progress. The budget bounds the points of the whole file.
struct ReaderState {
    CnvPointRun run;
    int pen = 1;
    bool penDown = false;
    bool relative = false;
    double x = 0;  // current position, plotter units
    double y = 0;
    long long pointsLeft = 0;
    bool overBudget = false;
};

point3d currentPoint(const ReaderState& state) {
    return {state.x * kMillimetresPerUnit, state.y * kMillimetresPerUnit, 0};
}

// A run becomes a line when it has more than one point, or a single point put down with the pen
// (a dot); a lone pen-up position is only a move. The stroke that runs past the budget keeps the
// points that fit and is the last one.
void endRun(ReaderState& state) {
    int count = state.run.count();
    if (count > 1 || (count == 1 && state.penDown)) {
        if (count > state.pointsLeft) {
            count = int(state.pointsLeft);
            state.overBudget = true;
        }
        state.pointsLeft -= count;
        if (count > 0) {
            cnvAddLoosePolyline(new VCnvPolyline(count, state.run.data()), state.pen, 0.0, 0);
        }
    }
    state.run.clear();
}

// Pairs of numbers, each pair joined by exactly one character of any kind; pairs apart by commas and
// white space. Every pair moves the current position and joins the run, whatever the pen state. The
// first pair that does not read ends the list, and a lone trailing number is ignored.
void readCoordinates(ReaderState& state, const char* text) {
    if (*text == ',') {
        ++text;
    }
    while (*text != '\0') {
        double pair[2];
        int used = 0;
        if (!hpglScanNumbers(text, 2, pair, &used)) {
            return;
        }
        state.x = state.relative ? state.x + pair[0] : pair[0];
        state.y = state.relative ? state.y + pair[1] : pair[1];
        state.run.add(currentPoint(state));
        text += used;
        while (*text == ',' || isspace(static_cast<unsigned char>(*text))) {
            ++text;
        }
    }
}

// Pens 1 to 8; anything else, or no number, is pen 1.
void selectPen(ReaderState& state, const char* text) {
    const long pen = strtol(text, nullptr, 10);
    state.pen = pen >= 1 && pen <= 8 ? int(pen) : 1;
}

// Arcs and circles neither end the run nor move the current position.
// The centre (absolute or relative) and the sweep in degrees.
bool readArc(const char* text, double arc[3]) {
    int used = 0;
    return hpglScanNumbers(text, 3, arc, &used);
}

void absoluteArc(ReaderState& state, const char* text) {
    double arc[3];
    if (!readArc(text, arc)) {
        return;
    }
    const point3d centre{arc[0] * kMillimetresPerUnit, arc[1] * kMillimetresPerUnit, 0};
    cnvAddArcPoints(state.run, centre, arc[2] * kRadiansPerDegree, point3d{}, CnvArcAxis::z);
}

void relativeArc(ReaderState& state, const char* text) {
    double arc[3];
    if (state.run.empty() || !readArc(text, arc)) {
        return;
    }
    const point3d& from = state.run.last();
    const point3d centre{from.x + arc[0] * kMillimetresPerUnit, from.y + arc[1] * kMillimetresPerUnit,
                         from.z};
    cnvAddArcPoints(state.run, centre, arc[2] * kRadiansPerDegree, point3d{}, CnvArcAxis::z);
}

// A full counter-clockwise turn round the current position from its leftmost point. A run of fewer
// than two points gives way to the circle's start.
void circle(ReaderState& state, const char* text) {
    double radius = 0;
    int used = 0;
    if (!hpglScanNumbers(text, 1, &radius, &used)) {
        return;
    }
    const point3d start{(state.x - radius) * kMillimetresPerUnit, state.y * kMillimetresPerUnit, 0};
    if (state.run.count() >= 2) {
        state.run.add(start);
    } else {
        state.run.restart(start);
    }
    cnvAddArcPoints(state.run, currentPoint(state), kFullTurn, point3d{}, CnvArcAxis::z);
}

struct Command {
    char mnemonic[3];
    bool endsRun;  // the stroke so far is finished before the command acts
    void (*apply)(ReaderState& state, const char* parameters);
};

const Command kCommands[] = {
    {"PU", true,
     [](ReaderState& state, const char* text) {
         state.penDown = false;
         readCoordinates(state, text);
     }},
    {"PD", false,
     [](ReaderState& state, const char* text) {
         state.penDown = true;
         readCoordinates(state, text);
     }},
    {"PA", false,
     [](ReaderState& state, const char* text) {
         state.relative = false;
         readCoordinates(state, text);
     }},
    {"PR", false,
     [](ReaderState& state, const char* text) {
         state.relative = true;
         readCoordinates(state, text);
     }},
    {"SP", true, selectPen},
    {"PG", true, nullptr},
    {"IN", true, nullptr},
    {"AA", false, absoluteArc},
    {"AR", false, relativeArc},
    {"CI", false, circle},
};

// Mnemonics are ASCII letters, so the C locale's case rule is all there is to it.
char upperCase(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// The field's first two characters name the command, in either case; leading blanks are not
// skipped, so a field that starts with one matches nothing. The parameters follow the mnemonic.
void runField(ReaderState& state, const char* field) {
    const char first = upperCase(field[0]);
    const char second = upperCase(field[1]);
    for (const Command& command : kCommands) {
        if (first == command.mnemonic[0] && second == command.mnemonic[1]) {
            if (command.endsRun) {
                endRun(state);
            }
            if (command.apply) {
                command.apply(state, field + 2);
            }
            return;
        }
    }
}

}  // namespace

long long cnvHpglPointBudget(long long fileBytes) {
    return std::clamp(fileBytes * kHpglPointsPerByte, kHpglMinPointBudget, kHpglMaxPointBudget);
}

void cnvReadHpglFile(const std::string& path) {
    platform::FileHandle file = platform::openFile(path.c_str(), "r");
    if (!file) {
        return;
    }
    struct stat status {};
    fstat(fileno(file.get()), &status);
    ReaderState state;
    state.pointsLeft = cnvHpglPointBudget(status.st_size);
    HpglFieldReader fields(file.get());
    for (const char* field; !state.overBudget && (field = fields.next());) {
        runField(state, field);
    }
    if (!state.overBudget) {
        endRun(state);
    }
    if (state.overBudget) {
        fprintf(stderr, "Warning: \"%s\" makes more than %lld points; the rest of the plot is not read\n",
                path.c_str(), cnvHpglPointBudget(status.st_size));
    }
}

void cnvAddLoosePolyline(VCnvPolyline* line, int pen, double maxSpeed, int toolComp) {
    line->id = ++g_polyline_counter;
    line->setPen(pen);
    line->tool_comp = toolComp;
    if (maxSpeed > 0) {
        line->max_speed = maxSpeed;
    }
    if (line->totalLength() > kCloseLength) {
        const point3d first = line->points[0];
        const double gap = point_math::planeDistance(line->points[line->npts - 1], first);
        if (gap < kCloseGap && gap > 0) {
            line->appendPoint(first);
        }
    }
    g_loose_polylines.append(line);
}
