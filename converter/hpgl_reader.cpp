#include "converter/hpgl_reader.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "converter/cnv_globals.h"
#include "converter/geometry/point_math.h"
#include "converter/hpgl_arc.h"
#include "platform/file_handle.h"

namespace {

constexpr double kMillimetresPerUnit = 0.025;
constexpr double kRadiansPerDegree = 3.141592653589793 / 180;
constexpr double kFullTurn = 6.283185307179586;
constexpr size_t kFieldLimit = 8000;    // characters of one command field
constexpr size_t kFieldBuffer = 65536;  // bytes kept for the field
constexpr double kCloseLength = 20;     // mm: only longer strokes are closed...
constexpr double kCloseGap = 5;         // mm: ...when their ends lie closer than this

// The pen, the pen state, the mode and the current position carry from field to field; the run
// collects the points of the stroke in progress.
struct ReaderState {
    CnvPointRun run;
    int pen = 1;
    bool penDown = false;
    bool relative = false;
    double x = 0;  // current position, plotter units
    double y = 0;
};

bool isTerminator(int c) {
    return c == ';' || c == '\n' || c == '\r';
}

// Reads the next command field: up to kFieldLimit characters that are neither ';' nor a line end.
// The character after them is skipped: normally the terminator, after an overlong field its next
// character, so the rest of that field reads as a field of its own. Empty fields are passed over.
// False once the file holds no further field.
bool nextField(FILE* file, std::string& field) {
    field.clear();
    int c = getc_unlocked(file);
    while (c != EOF && isTerminator(c)) {
        c = getc_unlocked(file);
    }
    while (c != EOF && !isTerminator(c) && field.size() < kFieldLimit) {
        field += char(c);
        c = getc_unlocked(file);
    }
    return !field.empty();
}

point3d currentPoint(const ReaderState& state) {
    return {state.x * kMillimetresPerUnit, state.y * kMillimetresPerUnit, 0};
}

// A run becomes a line when it has more than one point, or a single point put down with the pen
// (a dot); a lone pen-up position is only a move.
void endRun(ReaderState& state) {
    const int count = state.run.count();
    if (count > 1 || (count == 1 && state.penDown)) {
        cnvAddLoosePolyline(new VCnvPolyline(count, state.run.data()), state.pen, 0.0, 0);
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
        double a = 0;
        double b = 0;
        int used = 0;
        if (sscanf(text, "%lf%*c%lf%n", &a, &b, &used) != 2) {
            return;
        }
        state.x = state.relative ? state.x + a : a;
        state.y = state.relative ? state.y + b : b;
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
void absoluteArc(ReaderState& state, const char* text) {
    double x = 0;
    double y = 0;
    double degrees = 0;
    if (sscanf(text, "%lf%*c%lf%*c%lf", &x, &y, &degrees) != 3) {
        return;
    }
    const point3d centre{x * kMillimetresPerUnit, y * kMillimetresPerUnit, 0};
    cnvAddArcPoints(state.run, centre, degrees * kRadiansPerDegree, point3d{}, CnvArcAxis::z);
}

void relativeArc(ReaderState& state, const char* text) {
    double dx = 0;
    double dy = 0;
    double degrees = 0;
    if (state.run.empty() || sscanf(text, "%lf%*c%lf%*c%lf", &dx, &dy, &degrees) != 3) {
        return;
    }
    const point3d& from = state.run.last();
    const point3d centre{from.x + dx * kMillimetresPerUnit, from.y + dy * kMillimetresPerUnit, from.z};
    cnvAddArcPoints(state.run, centre, degrees * kRadiansPerDegree, point3d{}, CnvArcAxis::z);
}

// A full counter-clockwise turn round the current position from its leftmost point. A run of fewer
// than two points gives way to the circle's start.
void circle(ReaderState& state, const char* text) {
    double radius = 0;
    if (sscanf(text, "%lf", &radius) != 1) {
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

// The field's first two characters name the command, in either case; leading blanks are not
// skipped, so a field that starts with one matches nothing. The parameters follow the mnemonic.
void runField(ReaderState& state, const char* field) {
    const int first = toupper(static_cast<unsigned char>(field[0]));
    const int second = toupper(static_cast<unsigned char>(field[1]));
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

void cnvReadHpglFile(const std::string& path) {
    platform::FileHandle file = platform::openFile(path.c_str(), "r");
    if (!file) {
        return;
    }
    ReaderState state;
    std::string field;
    field.reserve(kFieldBuffer);
    // The field is read as a C string, so a NUL byte ends it there.
    while (nextField(file.get(), field)) {
        runField(state, field.c_str());
    }
    endRun(state);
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
