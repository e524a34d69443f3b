// G-code read as a drawing: the geometry of a program (planes, units, work offsets, lines and arcs,
// tool words) becomes cut lines, one for every cutting run between rapids and tool changes.
#include "jobs/job.h"

#include "config/qorcontrol_prefs.h"
#include "config/toolbox_current.h"
#include "geometry/point_list.h"
#include "jobs/file_text.h"
#include "jobs/import_numbers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace {

constexpr int kGcodeRunPoints = 65536;
constexpr size_t kLineLimit = 1023;
constexpr int kNoMotion = -1;

// The value of the first word of that letter at or after from; its position in at.
bool wordValue(const std::string& line, char letter, double& value, size_t from = 0, size_t* at = nullptr) {
    const size_t position = line.find(letter, from);
    if (position == std::string::npos) {
        return false;
    }
    const char* text = line.c_str() + position + 1;
    if (at) {
        *at = position;
    }
    return readFiniteNumber(text, value);
}

bool wordInt(const std::string& line, char letter, int& value) {
    const size_t position = line.find(letter);
    if (position == std::string::npos) {
        return false;
    }
    const char* text = line.c_str() + position + 1;
    return readInt(text, value);
}

class GcodeDrawingReader {
  public:
    explicit GcodeDrawingReader(Job& job) : job_(job), appending_(job.polylines) {
        run_.points.resize(kGcodeRunPoints);
    }

    void line(std::string text, int number);
    void finish();
    // M2 or M30 ended the program: nothing after it is drawn.
    bool ended() const { return ended_; }
    // The first line read as nothing, "" when there was none.
    const std::string& firstUnread() const { return firstUnread_; }
    // The first line that would move the head and could not be read: the drawing is not the
    // program's, so the reading stopped there. "" when there was none.
    const std::string& unreadMove() const { return unreadMove_; }

  private:
    bool modalWord(int code, const std::string& text);
    void toolWord(const std::string& text);
    void machineCode(const std::string& text);
    // The target of the axes on the line read from from on; false when none is there.
    bool readTarget(const std::string& text, size_t from, const point3d& before, point3d& target) const;
    double axisValue(const std::string& text, char axis, size_t from, double before, double origin) const;
    void rapidOrCut();
    void appendArc(const point3d& target);
    point3d radiusCentre(const point3d& start, const point3d& end) const;
    void appendPoints(const std::string& text, point3d target);
    void append(const point3d& p);
    void emit(int tool) { emit(run_.count, run_.points.data(), tool); }
    void emit(int count, const point3d* points, int tool);

    Job& job_;
    BulkAppend appending_;
    int headTool_ = 1;
    int warehouseTool_ = 0;
    int plane_ = 0;
    double unit_ = 1;
    int side_ = 0;
    int lineSide_ = 0;
    int workOffset_ = 0;
    point3d origin_;
    int motion_ = kNoMotion;
    bool incremental_ = false;
    double feed_ = 0;  // 0: not set
    double vSpeed_ = 0;
    point3d current_;
    PointList run_;
    bool lastRapid_ = false;
    int cutTool_ = 1;
    // The arc of the line being read: its centre from I, J, K, or its radius.
    point3d centre_;
    double radius_ = 0;
    bool ended_ = false;
    std::string firstUnread_;
    std::string unreadMove_;
};

// Parameters and bracketed expressions are the full interpreter's: read here, their words would
// give the wrong numbers or none.
bool needsInterpreter(const std::string& text) {
    return text.find_first_of("#[") != std::string::npos;
}

std::string upperCased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// The line's letters outside brackets, upper-cased: the words it gives, not the names of an
// expression's functions (EXP, SQRT).
std::string wordLetters(const std::string& text) {
    std::string letters;
    int depth = 0;
    for (const char c : text) {
        depth += c == '[' ? 1 : c == ']' ? -1 : 0;
        if (depth == 0 && std::isalpha(static_cast<unsigned char>(c))) {
            letters += c;
        }
    }
    return upperCased(letters);
}

// Axis or arc-centre words, or a feed on a move: left out, such a line would leave a cut between the
// moves around it that the program never makes, or cut at a speed it never asked for.
bool carriesMotion(const std::string& text) {
    const std::string letters = wordLetters(text);
    if (letters.find_first_of("XYZIJKR") != std::string::npos) {
        return true;
    }
    int code = -1;
    return letters.find('F') != std::string::npos && wordInt(upperCased(text), 'G', code) && code >= 0 &&
           code <= 3;
}

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    const size_t last = text.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

void GcodeDrawingReader::line(std::string text, int number) {
    if (text.empty() || text[0] == '\n' || text[0] == '\r' || text[0] == '%') {
        return;
    }
    text.resize(std::min({text.find('('), text.find(';'), text.find('\0'), text.size()}));
    if (needsInterpreter(text)) {
        const std::string named = "line " + std::to_string(number) + " '" + trimmed(text) + "'";
        if (carriesMotion(text)) {
            unreadMove_ = named;
            ended_ = true;
        } else if (firstUnread_.empty()) {
            firstUnread_ = named;
        }
        return;
    }
    text = upperCased(std::move(text));
    if (text.find_first_of("PLQ") != std::string::npos) {
        return;
    }
    machineCode(text);
    toolWord(text);
    int code = 0;
    if (wordInt(text, 'G', code) && !modalWord(code, text)) {
        return;
    }
    if (motion_ == 2 || motion_ == 3) {
        double offset[3] = {0, 0, 0};
        wordValue(text, 'I', offset[0]);
        wordValue(text, 'J', offset[1]);
        wordValue(text, 'K', offset[2]);
        centre_ = {current_.x + offset[0] * unit_, current_.y + offset[1] * unit_,
                   current_.z + offset[2] * unit_};
        radius_ = 0;
        if (std::hypot(offset[0], offset[1], offset[2]) * unit_ < 1e-6 && wordValue(text, 'R', radius_)) {
            radius_ *= unit_;
        }
    }
    double value = 0;
    if (wordValue(text, 'F', value) && value * unit_ / 60 > 0) {
        feed_ = value * unit_ / 60;
    }
    if (wordValue(text, 'V', value)) {
        vSpeed_ = value * unit_ / 60 > 1e-6 ? value * unit_ / 60 : 0;
    }
    point3d target;
    if (!readTarget(text, 0, current_, target)) {
        return;
    }
    if (motion_ != 0) {
        lineSide_ = side_;
    }
    rapidOrCut();
    if ((motion_ == 2 || motion_ == 3) && run_.count > 0) {
        appendArc(target);
        current_ = target;
    } else {
        appendPoints(text, target);
    }
}

// A code that sets a mode ends the line; motion codes go on with it. False when the line ends.
bool GcodeDrawingReader::modalWord(int code, const std::string& text) {
    if (code >= 0 && code <= 3) {
        motion_ = code;
        return true;
    }
    if (code >= 17 && code <= 19) {
        plane_ = code - 17;
    } else if (code >= 20 && code <= 22) {
        unit_ = code == 20 ? 25.4 : code == 21 ? 1.0 : 0.1;
    } else if (code >= 40 && code <= 42) {
        side_ = code == 40 ? 0 : code == 41 ? -1 : 1;
    } else if (code == 90 || code == 91) {
        incremental_ = code == 91;
    } else if (code >= 53 && code <= 59) {
        workOffset_ = code - 53;
        origin_ = currentPrefs()->cnc_coordsys[workOffset_];
    } else if (code == 92) {
        double value = 0;
        if (wordValue(text, 'X', value)) {
            origin_.x = current_.x - value * unit_;
        }
        if (wordValue(text, 'Y', value)) {
            origin_.y = current_.y - value * unit_;
        }
        if (wordValue(text, 'Z', value)) {
            origin_.z = current_.z - value * unit_;
        }
    }
    return false;
}

// The highest tool whose M code this is; the tool stays when none has it.
void GcodeDrawingReader::machineCode(const std::string& text) {
    int code = 0;
    if (!wordInt(text, 'M', code)) {
        return;
    }
    ended_ = ended_ || code == 2 || code == 30;
    for (int tool = QorControlPrefs::kTools - 1; tool >= 1; --tool) {
        if (currentPrefs()->tool_cnc_mcode[tool] == code) {
            headTool_ = tool;
            return;
        }
    }
}

void GcodeDrawingReader::toolWord(const std::string& text) {
    if (text.find('T') == std::string::npos) {
        return;
    }
    if (run_.count > 1) {
        emit(headTool_);
        run_.count = 0;
    }
    int tool = 0;
    if (!wordInt(text, 'T', tool)) {
        return;
    }
    if (tool == -1) {
        headTool_ = -1;
    } else if (tool >= 1 && tool <= 5) {
        headTool_ = tool;
        warehouseTool_ = 0;
    } else if (tool >= ToolBoxTable::kFirstToolNumber && tool <= 99 && currentPrefs()->use_toolbox &&
               currentToolbox()) {
        const int holder = currentToolbox()->entries[tool - ToolBoxTable::kFirstToolNumber].holder;
        warehouseTool_ = tool;
        headTool_ = ToolBoxTable::isHolder(holder) ? holder : 0;
    }
}

double GcodeDrawingReader::axisValue(const std::string& text, char axis, size_t from, double before,
                                     double origin) const {
    double value = 0;
    if (!wordValue(text, axis, value, from)) {
        return before;
    }
    return incremental_ ? before + value * unit_ : value * unit_ + origin;
}

bool GcodeDrawingReader::readTarget(const std::string& text, size_t from, const point3d& before,
                                    point3d& target) const {
    if (text.find_first_of("XYZ", from) == std::string::npos) {
        return false;
    }
    target = {axisValue(text, 'X', from, before.x, origin_.x),
              axisValue(text, 'Y', from, before.y, origin_.y),
              axisValue(text, 'Z', from, before.z, origin_.z)};
    return true;
}

// A rapid closes the run: a cut run becomes a line, and a rapid after a rapid leaves a point of its
// own unless rapids are compressed.
void GcodeDrawingReader::rapidOrCut() {
    if (motion_ != 0) {
        lastRapid_ = false;
        cutTool_ = headTool_;
        return;
    }
    if (run_.count >= 2) {
        emit(cutTool_);
    } else if (!currentPrefs()->compress_cnc_rapids && lastRapid_) {
        emit(1, &current_, -1);
    }
    run_.count = 0;
    lastRapid_ = true;
    cutTool_ = headTool_;
}

// The centre of an R arc in the plane's own coordinates: a positive radius takes the shorter arc.
point3d GcodeDrawingReader::radiusCentre(const point3d& start, const point3d& end) const {
    const ArcPlaneAxes& axes = kArcPlanes[plane_];
    const double hu = (start.*axes.u - end.*axes.u) / 2, hv = (start.*axes.v - end.*axes.v) / 2;
    const double half = std::hypot(hu, hv);
    const double r = std::fabs(radius_);
    const double chord = half >= 1e-6 && half <= r ? half : r;
    double k = std::sqrt(radius_ * radius_ - chord * chord) / chord;
    if ((radius_ > 0 && motion_ == 3) || (radius_ <= 0 && motion_ == 2)) {
        k = -k;
    }
    point3d centre;
    centre.*axes.u = (start.*axes.u + end.*axes.u) / 2 - k * hv;
    centre.*axes.v = (start.*axes.v + end.*axes.v) / 2 + k * hu;
    centre.*axes.normal = (start.*axes.normal + end.*axes.normal) / 2;
    return centre;
}

// The sweep turns about the plane's normal as the arc generator does, so the arc ends where it was
// programmed to; a clockwise arc turns negative and equal ends make a full circle.
void GcodeDrawingReader::appendArc(const point3d& target) {
    const point3d& start = run_.points[run_.count - 1];
    const point3d centre = radius_ != 0 ? radiusCentre(start, target) : centre_;
    const ArcPlaneAxes& axes = kArcPlanes[plane_];
    const double su = start.*axes.u - centre.*axes.u, sv = start.*axes.v - centre.*axes.v;
    const double eu = target.*axes.u - centre.*axes.u, ev = target.*axes.v - centre.*axes.v;
    if (std::hypot(su, sv) == 0 || std::hypot(eu, ev) == 0) {
        return;
    }
    double sweep = std::atan2(su * ev - sv * eu, su * eu + sv * ev);
    if (motion_ == 2 && sweep >= 0) {
        sweep -= 2 * M_PI;
    } else if (motion_ == 3 && sweep <= 0) {
        sweep += 2 * M_PI;
    }
    run_.appendArc(centre, sweep, target, plane_);
}

// The target, and on a G1 line every further X word with the first Y and Z after it.
void GcodeDrawingReader::appendPoints(const std::string& text, point3d target) {
    append(target);
    size_t at = text.find('X');
    while (motion_ == 1 && at != std::string::npos && (at = text.find('X', at + 1)) != std::string::npos) {
        point3d next;
        readTarget(text, at, target, next);
        target = next;
        append(target);
    }
    current_ = target;
}

void GcodeDrawingReader::append(const point3d& p) {
    if (run_.count < kGcodeRunPoints) {
        run_.points[run_.count++] = p;
    }
}

void GcodeDrawingReader::emit(int count, const point3d* points, int tool) {
    Polyline* polyline = new Polyline(count, points);
    if (vSpeed_ > 1e-6) {
        polyline->v_speed = vSpeed_;
    }
    if (warehouseTool_ > 0) {
        polyline->toolbox_tool = warehouseTool_;
    }
    appending_.makeRoom();
    job_.addPolyline(polyline, tool, feed_, lineSide_, workOffset_);
}

void GcodeDrawingReader::finish() {
    if (run_.count > 1) {
        emit(headTool_);
    } else if (run_.count == 1 && !currentPrefs()->compress_cnc_rapids) {
        emit(-1);
    }
}

}  // namespace

void Job::readGcodeDrawing(const char* path) {
    std::string text;
    if (!currentPrefs() || !readFileText(path, text)) {
        return;
    }
    std::string unreadMove;
    {
        GcodeDrawingReader reader(*this);
        // Lines are read as a line buffer of 1023 characters takes them: a longer one comes in pieces.
        int number = 1;
        for (size_t at = 0; at < text.size() && !reader.ended();) {
            const size_t newline = text.find('\n', at);
            const size_t end =
                std::min(newline == std::string::npos ? text.size() : newline + 1, at + kLineLimit);
            reader.line(text.substr(at, end - at), number);
            number += text[end - 1] == '\n' ? 1 : 0;
            at = end;
        }
        reader.finish();
        unreadMove = reader.unreadMove();
        if (!reader.firstUnread().empty()) {
            unread_reason = reader.firstUnread() + " needs the full G-code interpreter";
        }
    }
    if (!unreadMove.empty()) {
        // Nothing of the file is cut: the lines read are only part of the path the program makes.
        polylines.walk([](Polyline* polyline) { delete polyline; });
        polylines.clear();
        contours.walk([](Polyline* polyline) { delete polyline; });
        contours.clear();
        load_failure = unreadMove + " is a move that needs the full G-code interpreter";
        state = kJobEmpty;
        return;
    }
    state = kJobReady;
}
