// The polyline replies: one line of text per polyline, "OK: Polyline id/part T<tool> S<speed>
// N<count> " then "X%.3lf Y%.3lf Z%lg " for each point and " D<done> " with CR LF. A line may carry
// 16,384 points and more, so the reply is written into one buffer with std::to_chars (the same digits
// printf gives), and that buffer is queued as it is. The buffer is sized for points of usual
// coordinates; before each point it is grown, when needed, to the room the widest point can take, so
// a coordinate of any size (up to the largest double, whose %.3lf has 309 integer digits) is never
// written past its end.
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
constexpr size_t kReplyUsualPointRoom = 48;             // "X-12345.678 Y-12345.678 Z-1.23457e+308 "
// The widest %.3lf of a double: sign, 309 integer digits, point, decimals; and the widest %lg.
constexpr size_t kReplyWidestFixed = 1 + (DBL_MAX_10_EXP + 1) + 1 + 3;
constexpr size_t kReplyWidestShortest = 13;  // "-1.23457e+308"
constexpr size_t kReplyWidestPoint = 6 + 2 * kReplyWidestFixed + kReplyWidestShortest;
constexpr int kReplyFixedDecimals = 3;

// Appends at end, cut at limit.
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
    const std::to_chars_result written = std::to_chars(end, limit, value, format, precision);
    return written.ec == std::errc() ? written.ptr : end;
}

// Writes one point; the caller has made room for the widest point.
char* replyPoint(char* end, char* limit, const point3d& p) {
    end = replyAppend(end, limit, "X");
    end = replyNumber(end, limit, p.x, std::chars_format::fixed, kReplyFixedDecimals);
    end = replyAppend(end, limit, " Y");
    end = replyNumber(end, limit, p.y, std::chars_format::fixed, kReplyFixedDecimals);
    end = replyAppend(end, limit, " Z");
    end = replyNumber(end, limit, p.z, std::chars_format::general, 6);
    return replyAppend(end, limit, " ");
}

// Makes room for at least room more bytes behind used ones, doubling the text as it grows.
void replyReserve(std::string& text, size_t used, size_t room) {
    if (text.size() - used < room) {
        text.resize(std::max(text.size() * 2, used + room));
    }
}

std::string polylineReplyText(int first, int second, int tool, double speed, const point3d* points, int count,
                              bool done) {
    std::string text(kReplyHeadRoom + size_t(count) * kReplyUsualPointRoom + kReplyTailRoom, '\0');
    const int head = snprintf(text.data(), kReplyHeadRoom, "OK: Polyline %d/%d T%d S%.1lf N%d ", first,
                              second, tool, speed, count);
    size_t used = size_t(std::clamp(head, 0, int(kReplyHeadRoom) - 1));
    for (int i = 0; i < count; ++i) {
        replyReserve(text, used, kReplyWidestPoint);
        used = size_t(replyPoint(text.data() + used, text.data() + text.size(), points[i]) - text.data());
    }
    replyReserve(text, used, kReplyTailRoom);
    const int tail = snprintf(text.data() + used, kReplyTailRoom, " D%d \r\n", done ? 1 : 0);
    used += size_t(std::clamp(tail, 0, int(kReplyTailRoom) - 1));
    text.resize(used);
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
        queue(connection, "", 0);  // sent, and the queue's bound applied, as any reply
    } else {
        queue(connection, text.data(), text.size());
    }
}
