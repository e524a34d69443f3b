// The polyline replies: one line of text per polyline, "OK: Polyline id/part T<tool> S<speed>
// N<count> " then "X%.3lf Y%.3lf Z%lg " for each point and " D<done> " with CR LF. A line may carry
// 16,384 points and more, so the reply is written into one buffer sized for the whole of it, with
// std::to_chars (the same digits printf gives), and that buffer is queued as it is.
#include "remote/ctrl_server.h"

#include "config/qorcontrol_prefs.h"
#include "geometry/polyline_reduction.h"
#include "jobs/polyline.h"
#include "program/preview_polyline.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr double kReplyMaxSpeed = 10000;                // mm/s, also what a line without speed reports
constexpr double kReplySquaredCosine20 = 0.8830222216;  // turns below 20 degrees may go
constexpr size_t kReplyHeadRoom = 128;                  // the head: four ints and a float's %.1lf
constexpr size_t kReplyTailRoom = 24;                   // " D%d \r\n"
constexpr size_t kReplyShortestRoom = 13;               // "-1.23457e+308", the longest %lg
constexpr int kReplyFixedDecimals = 3;

// The characters %.3lf may need for value: sign, integer digits, point, decimals; inf and nan fit.
size_t replyFixedRoom(double value) {
    const double magnitude = std::fabs(value);
    const bool small = !(magnitude >= 1e9) || std::isinf(magnitude);
    const size_t digits = small ? 9 : size_t(std::log10(magnitude)) + 2;
    return 1 + digits + 1 + kReplyFixedDecimals;
}

size_t replyPointsRoom(const point3d* points, int count) {
    size_t room = 0;
    for (int i = 0; i < count; ++i) {
        room += 6 + replyFixedRoom(points[i].x) + replyFixedRoom(points[i].y) + kReplyShortestRoom;
    }
    return room;
}

// Appends at end, within the room reserved for it.
char* replyAppend(char* end, char* limit, const char* text) {
    const size_t length = std::min(std::strlen(text), size_t(limit - end));
    std::memcpy(end, text, length);
    return end + length;
}

// A nan as printf writes it, with its sign.
char* replyNumber(char* end, char* limit, double value, std::chars_format format, int precision) {
    if (std::isnan(value)) {
        return replyAppend(end, limit, std::signbit(value) ? "-nan" : "nan");
    }
    return std::to_chars(end, limit, value, format, precision).ptr;
}

char* replyPoint(char* end, char* limit, const point3d& p) {
    *end++ = 'X';
    end = replyNumber(end, limit, p.x, std::chars_format::fixed, kReplyFixedDecimals);
    end = replyAppend(end, limit, " Y");
    end = replyNumber(end, limit, p.y, std::chars_format::fixed, kReplyFixedDecimals);
    end = replyAppend(end, limit, " Z");
    end = replyNumber(end, limit, p.z, std::chars_format::general, 6);
    *end++ = ' ';
    return end;
}

std::string polylineReplyText(int first, int second, int tool, double speed, const point3d* points, int count,
                              bool done) {
    std::string text(kReplyHeadRoom + replyPointsRoom(points, count) + kReplyTailRoom, '\0');
    char* const begin = text.data();
    char* const limit = begin + text.size();
    char* end = begin + snprintf(begin, kReplyHeadRoom, "OK: Polyline %d/%d T%d S%.1lf N%d ", first, second,
                                 tool, speed, count);
    for (int i = 0; i < count; ++i) {
        end = replyPoint(end, limit, points[i]);
    }
    end += snprintf(end, size_t(limit - end), " D%d \r\n", done ? 1 : 0);
    text.resize(size_t(end - begin));
    return text;
}

}  // namespace

void CtrlServer::sendPreviewPolyline(CtrlConnection& connection, const PreviewPolyline& polyline,
                                     int lineNumber) {
    sendRaw(connection, polylineReplyText(lineNumber, 0, polyline.tool, 0.0, polyline.points.data(),
                                          int(polyline.points.size()), polyline.done));
}

void CtrlServer::sendJobPolyline(CtrlConnection& connection, const Polyline& polyline) {
    const std::shared_ptr<QorControlPrefs> prefsHeld = currentPrefs();
    const QorControlPrefs& prefs = *prefsHeld;
    filter_points_.assign(polyline.points.begin(), polyline.points.begin() + polyline.n_points);
    int count = polyline.n_points;
    removeShortSegments(count, filter_points_.data(), false, prefs.filter_precision / 5);
    if (!polyline.nofilter) {
        simplifyPolyline(count, filter_points_.data(), prefs.filter_precision, kReplySquaredCosine20,
                         prefs.smooth_check_dist);
    }
    const int tool = polyline.toolbox_tool > 5 ? polyline.toolbox_tool : polyline.tool;
    // Clamped before the narrowing: a line without speed holds the largest double.
    const double speed = double(float(std::clamp(polyline.speed, double(-FLT_MAX), kReplyMaxSpeed)));
    sendRaw(connection, polylineReplyText(polyline.id, polyline.part_id, tool, speed, filter_points_.data(),
                                          count, polyline.done));
}

void CtrlServer::sendRaw(CtrlConnection& connection, std::string&& text) {
    if (connection.socket < 0) {
        return;
    }
    if (connection.output.empty()) {
        connection.output.swap(text);
        queue(connection, "", 0);  // sends what it can and applies the queue's bound
    } else {
        queue(connection, text.data(), text.size());
    }
}
