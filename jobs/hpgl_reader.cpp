// HPGL plots into the cut list: every pen-down run of points becomes a line of the pen's tool, or
// whatever the pen-to-tool table makes of it; page instructions split the plot into pages.
#include "jobs/job.h"

#include "config/qorcontrol_prefs.h"
#include "geometry/point_list.h"
#include "jobs/file_text.h"
#include "jobs/import_numbers.h"
#include "jobs/import_tool_paths.h"

#include <cctype>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace {

constexpr int kRunPoints = 65536;
constexpr size_t kInstructionLimit = 4000;
constexpr int kPens = 8;
constexpr char kEndOfText = 3;  // a label's terminator until DT names another
constexpr char kPolylineEncodingReason[] = "HPGL/2 polyline encoding (PE) is not read";

bool isBlank(char c) {
    return std::isspace(static_cast<unsigned char>(c));
}

bool startsWith(const char* text, const char* name) {
    return std::toupper(static_cast<unsigned char>(text[0])) == name[0] &&
           std::toupper(static_cast<unsigned char>(text[1])) == name[1];
}

// One separator character between numbers, as "%*c" takes it; false at the end of the text.
bool skipSeparator(const char*& text) {
    if (!*text) {
        return false;
    }
    ++text;
    return true;
}

bool readNumbers(const char*& text, double* values, int count) {
    for (int i = 0; i < count; ++i) {
        if ((i > 0 && !skipSeparator(text)) || !readFiniteNumber(text, values[i])) {
            return false;
        }
    }
    return true;
}

void moveToWorkOrigin(PolylineArray& polylines, const point3d& origin) {
    polylines.walk([&origin](Polyline* polyline) { polyline->translate(origin); });
}

// The lines so far, moved to the work origin, become a page of their own.
void startPage(Job& job, const point3d& origin) {
    if (!job.polylines.count) {
        return;
    }
    moveToWorkOrigin(job.polylines, origin);
    JobPage* page = new JobPage;
    page->polylines = job.polylines;
    job.pages.append(page);
    job.polylines.clear();
}

class HpglReader {
  public:
    // The whole load reads the one record it began with.
    HpglReader(Job& job, std::shared_ptr<const QorControlPrefs> prefs)
        : job_(job),
          appending_(job.polylines),
          prefs_(std::move(prefs)),
          table_(importToolTableInUse(*prefs_)),
          origin_(defaultWorkOrigin(*prefs_)),
          unit_(25.4 / prefs_->plt_file_resolution) {
        run_.points.resize(kRunPoints);
    }

    void read(const std::string& text);
    // Whether the plot holds polyline-encoded instructions, which the reader skips.
    bool metPolylineEncoding() const { return polylineEncoded_; }
    const point3d& workOrigin() const { return origin_; }

  private:
    size_t skipUnread(const std::string& text, size_t at);
    void instruction(const char* text);
    void flush();
    void penMove(const char* arguments, bool down);
    void coordinates(const char* text);
    void arc(const point3d& centre, double degrees);
    void circle(double radius);
    void append(const point3d& p);
    point3d position() const { return {x_ * unit_, y_ * unit_, 0}; }
    const point3d& lastPoint() const { return run_.points[run_.count - 1]; }

    Job& job_;
    BulkAppend appending_;
    std::shared_ptr<const QorControlPrefs> prefs_;
    std::optional<ImportToolTable> table_;
    point3d origin_;
    double unit_;  // millimetres per plotter unit
    PointList run_;
    int pen_ = 1;
    bool penDown_ = false;
    bool relative_ = false;
    double x_ = 0, y_ = 0;  // plotter units
    char labelTerminator_ = kEndOfText;
    bool polylineEncoded_ = false;
};

// A label runs to its terminator and polyline-encoded data to its semicolon, whatever semicolons or
// line feeds they hold: read as instructions, their text would swallow the instruction after them or
// pass for pen moves. Answers where reading goes on, or npos when the text there is neither.
size_t HpglReader::skipUnread(const std::string& text, size_t at) {
    const char* start = text.c_str() + at;
    size_t end = std::string::npos;
    if (startsWith(start, "LB")) {
        end = text.find(labelTerminator_, at + 2);
    } else if (startsWith(start, "PE")) {
        polylineEncoded_ = true;
        end = text.find(';', at + 2);
    } else {
        return std::string::npos;
    }
    return end == std::string::npos ? text.size() : end + 1;
}

// Instructions end at a semicolon or a line feed, which is skipped with them; an instruction longer
// than the limit loses the character after it instead.
void HpglReader::read(const std::string& text) {
    char instructionText[kInstructionLimit + 1];
    for (size_t at = 0; at < text.size();) {
        const size_t past = skipUnread(text, at);
        if (past != std::string::npos) {
            at = past;
            continue;
        }
        const size_t end = text.find_first_of(";\n", at);
        const size_t length =
            std::min(end == std::string::npos ? text.size() - at : end - at, kInstructionLimit);
        if (length > 0) {
            text.copy(instructionText, length, at);
            instructionText[length] = '\0';
            instruction(instructionText);
        }
        at += length + 1;
    }
    flush();
}

void HpglReader::instruction(const char* text) {
    if (!text[0] || !text[1]) {
        return;
    }
    const char* arguments = text + 2;
    if (startsWith(text, "IN")) {
        flush();
    } else if (startsWith(text, "SP")) {
        flush();
        int pen = 0;
        pen_ = readInt(arguments, pen) && pen >= 1 && pen <= kPens ? pen : 1;
    } else if (startsWith(text, "DT")) {
        labelTerminator_ = arguments[0] ? arguments[0] : kEndOfText;
    } else if (startsWith(text, "PG")) {
        flush();
        startPage(job_, origin_);
    } else if (startsWith(text, "PU")) {
        flush();
        penMove(arguments, false);
    } else if (startsWith(text, "PD")) {
        penMove(arguments, true);
    } else if (startsWith(text, "PA") || startsWith(text, "PR")) {
        relative_ = startsWith(text, "PR");
        coordinates(arguments);
    } else if (startsWith(text, "AA")) {
        double values[3];
        if (readNumbers(arguments, values, 3)) {
            arc({values[0] * unit_, values[1] * unit_, 0}, values[2]);
        }
    } else if (startsWith(text, "AR")) {
        double values[3];
        if (run_.count > 0 && readNumbers(arguments, values, 3)) {
            const point3d& last = lastPoint();
            arc({last.x + values[0] * unit_, last.y + values[1] * unit_, 0}, values[2]);
        }
    } else if (startsWith(text, "CI")) {
        double radius;
        if (readFiniteNumber(arguments, radius)) {
            circle(radius);
        }
    }
}

void HpglReader::penMove(const char* arguments, bool down) {
    penDown_ = down;
    if (*arguments == ',') {
        ++arguments;
    }
    if (startsWith(arguments, "PA") || startsWith(arguments, "PR")) {
        relative_ = startsWith(arguments, "PR");
        arguments += 2;
    }
    coordinates(arguments);
}

// Pairs up to the end of the instruction or the first that does not read. With the pen up a pair
// only moves: the run starts again there, after what it held was flushed.
void HpglReader::coordinates(const char* text) {
    double pair[2];
    while (readNumbers(text, pair, 2)) {
        x_ = relative_ ? x_ + pair[0] : pair[0];
        y_ = relative_ ? y_ + pair[1] : pair[1];
        if (!penDown_) {
            flush();
        }
        append(position());
        while (isBlank(*text)) {
            ++text;
        }
        if (*text == ',') {
            ++text;
        }
    }
}

void HpglReader::arc(const point3d& centre, double degrees) {
    run_.appendArc(centre, degrees * M_PI / 180, point3d{}, 0);
}

// The circle starts left of the current position; a run of one point at most gives way to it.
void HpglReader::circle(double radius) {
    if (run_.count <= 1) {
        run_.count = 0;
    }
    append({(x_ - radius) * unit_, y_ * unit_, 0});
    run_.appendArc(position(), 2 * M_PI, point3d{}, 0);
}

void HpglReader::append(const point3d& p) {
    if (run_.count < kRunPoints) {
        run_.points[run_.count++] = p;
    }
}

// A single point is a dot only when the pen went down on it.
void HpglReader::flush() {
    if (run_.count > 1 || (run_.count == 1 && penDown_)) {
        Polyline* line = new Polyline(run_.count, run_.points.data());
        if (table_) {
            PolylineArray& paths = toolPathsFor(*table_, pen_, *line);
            paths.walk([this](Polyline* path) {
                appending_.makeRoom();
                job_.polylines.append(path);
            });
            paths.clear();
            delete line;
        } else {
            appending_.makeRoom();
            job_.addPolyline(line, prefs_->hpgl_pens[pen_], 0, 0, prefs_->default_coordsys);
        }
    }
    run_.count = 0;
}

}  // namespace

void Job::readHpgl(const char* path) {
    std::string text;
    std::shared_ptr<const QorControlPrefs> prefs = currentPrefs();
    if (!prefs || !readFileText(path, text)) {
        return;
    }
    HpglReader reader(*this, std::move(prefs));
    reader.read(text);
    if (reader.metPolylineEncoding()) {
        unread_reason = kPolylineEncodingReason;
    }
    if (pages.count) {
        startPage(*this, reader.workOrigin());
    } else {
        moveToWorkOrigin(polylines, reader.workOrigin());
    }
    state = kJobReady;
    if (pages.count) {
        firstPage();
    }
}
