/*
 * Keeps one logged-in connection to a master and makes its exchanges under lock_. They pass
 * through ready(), which reconnects when the link is gone, except the thickness query, which never
 * does. Areas are held in lower_ and upper_ without their margins: a request is widened before
 * sending and narrowed by the same amounts afterwards, while a plain fetch takes off the full
 * margins. A failed exchange comes back as false, null or zero, so callers can't tell it from a
 * plain no.
 */
#include "remote/remote_shared_area_client.h"

#include "jobs/polyline.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

RemoteSharedAreaClient* g_remote_shared_area_client = nullptr;

namespace {

constexpr size_t kSharedAreaLoginLength = 31;
constexpr size_t kSharedAreaHostLength = 1023;
constexpr int kSharedAreaBothHeads = 2;
constexpr double kSharedAreaRequestSlack = 0.001;  // mm each side, so a point on the border lies inside

using SharedAreaLock = std::lock_guard<std::recursive_mutex>;

// Whether the polyline reply holds as many points as its count promised.
bool remoteSharedAreaLineIsWhole(const std::string& reply, size_t count) {
    // Points are counted by their " X" in the reply text, the search resuming two characters past
    // each hit. With a promised count of 3 and only two hits, 2 >= 3 fails and the line is
    // refused.
    size_t found = 0;
    for (size_t at = reply.find(" X"); at != std::string::npos; at = reply.find(" X", at + 2)) {
        ++found;
    }
    return found >= count;
}

}  // namespace

// The preferences' margins around a granted area and the table they keep to.
struct RemoteSharedAreaClient::Margins {
    // Without preferences these zeros stand. keepTableWhole then finds 0 >= 0 on both axes and
    // sets the area to the origin, which storedAreaIsEmpty reports as empty, so nothing is
    // granted.
    double x_minus = 0, x_plus = 0, y_minus = 0, y_plus = 0;
    point3d table_min{0, 0, 0}, table_max{0, 0, 0};

    static Margins current() {
        Margins margins;
        if (std::shared_ptr<QorControlPrefs> prefs = currentPrefs()) {
            margins = {prefs->shared_wa_x_minus_ext,
                       prefs->shared_wa_x_plus_ext,
                       prefs->shared_wa_y_minus_ext,
                       prefs->shared_wa_y_plus_ext,
                       prefs->limit_min,
                       prefs->limit_max};
        }
        return margins;
    }
};

RemoteSharedAreaClient::RemoteSharedAreaClient(const RemoteSharedAreaSettings& settings)
    : head_id_(settings.head_id),
      host_(settings.host.substr(0, kSharedAreaHostLength)),
      port_(settings.port),
      user_(settings.user.substr(0, kSharedAreaLoginLength)),
      password_(settings.password.substr(0, kSharedAreaLoginLength)),
      timeouts_(settings.timeouts) {
    SharedAreaLock hold(lock_);
    connect();
    if (client_) {
        getSharedWorkingArea();
    }
}

RemoteSharedAreaClient::~RemoteSharedAreaClient() {
    CtrlClient::close(client_);
}

bool RemoteSharedAreaClient::connect() {
    SharedAreaLock hold(lock_);
    CtrlClient::close(client_);
    client_ = nullptr;
    logged_in_ = false;
    client_ = CtrlClient::connect(host_.c_str(), port_, timeouts_);
    if (CtrlClient::isConnected(client_) && !CtrlClient::hasError(client_)) {
        logged_in_ = CtrlClient::login(client_, user_.c_str(), password_.c_str());
    }
    if (logged_in_ && CtrlClient::isConnected(client_)) {
        return true;
    }
    CtrlClient::close(client_);
    client_ = nullptr;
    return false;
}

// Reconnects only when the link is gone. A refused login also leaves client_ null, so the next
// call tries again. The lock is recursive because connect() takes it under a caller that holds it.
bool RemoteSharedAreaClient::ready() {
    if (!CtrlClient::isConnected(client_)) {
        connect();
    }
    return client_ && logged_in_;
}

bool RemoteSharedAreaClient::checkConnection(bool reconnect) {
    SharedAreaLock hold(lock_);
    if (!logged_in_ && reconnect) {
        // The fetch reconnects through ready() and refreshes the stored area. Its result is
        // dropped: the answer here is the login state, even when no area came.
        getSharedWorkingArea();
    }
    return logged_in_;
}

// A margin at least as wide as the table would leave nothing of that axis, so both its ends are
// set to the table's: on a table from 0 to 1000, an x margin of 1000 gives 0 to 1000. The other
// axis is judged on its own.
void RemoteSharedAreaClient::keepTableWhole(const Margins& m) {
    if (m.x_minus >= m.table_max.x - m.table_min.x || m.x_plus >= m.table_max.x - m.table_min.x) {
        lower_.x = m.table_min.x;
        upper_.x = m.table_max.x;
    }
    if (m.y_minus >= m.table_max.y - m.table_min.y || m.y_plus >= m.table_max.y - m.table_min.y) {
        lower_.y = m.table_min.y;
        upper_.y = m.table_max.y;
    }
}

bool RemoteSharedAreaClient::storedAreaIsEmpty() const {
    // Strict comparisons make an area of zero width or height empty; the negated form also counts
    // a NaN corner as empty.
    return !(upper_.x > lower_.x && upper_.y > lower_.y);
}

bool RemoteSharedAreaClient::getSharedWorkingArea() {
    SharedAreaLock hold(lock_);
    if (!ready()) {
        return false;
    }
    tool_ = 0;
    point3d point{0, 0, 0}, from{0, 0, 0}, to{0, 0, 0};
    const bool answered = CtrlClient::getSharedWorkingArea(client_, head_id_, point, from, to, tool_);
    if (!answered) {
        // Zeros keep a half-read reply from being stored. keepTableWhole may still widen them to
        // the whole table, so the result below tests answered too.
        point = from = to = {0, 0, 0};
    }
    const Margins m = Margins::current();
    point_ = {point.x, point.y, 0};
    lower_ = {from.x + m.x_minus, from.y + m.y_minus, 0};
    upper_ = {to.x - m.x_plus, to.y - m.y_plus, 0};
    keepTableWhole(m);
    return answered && !storedAreaIsEmpty();
}

bool RemoteSharedAreaClient::requestArea(int tool, const point3d& head, point3d& minimum, point3d& maximum) {
    SharedAreaLock hold(lock_);
    point_ = head;
    tool_ = tool;
    // The corners may come in either order and the head is always taken in: x corners 300 and 100
    // with the head at 350 give 99.999 to 350.001.
    lower_ = {std::min({minimum.x, maximum.x, head.x}) - kSharedAreaRequestSlack,
              std::min({minimum.y, maximum.y, head.y}) - kSharedAreaRequestSlack, minimum.z};
    upper_ = {std::max({minimum.x, maximum.x, head.x}) + kSharedAreaRequestSlack,
              std::max({minimum.y, maximum.y, head.y}) + kSharedAreaRequestSlack, maximum.z};
    const bool granted = sendAreaRequest();
    minimum = lower_;
    maximum = upper_;
    return granted;
}

bool RemoteSharedAreaClient::sendAreaRequest() {
    SharedAreaLock hold(lock_);
    if (!ready()) {
        return false;
    }
    // Kept as the master's own heads assume: the table's lower x and y are 0.
    const Margins m = Margins::current();
    // Each margin is cut to the room left at the table's edge: lower x 15 with margin 20 gives 15
    // and asks from 0. The same 15 is added back to the reply, so a request granted as asked is
    // stored at 15 again, not at 20.
    const double dxm = std::min(lower_.x, m.x_minus), dym = std::min(lower_.y, m.y_minus);
    const double dxp = std::min(m.table_max.x - upper_.x, m.x_plus);
    const double dyp = std::min(m.table_max.y - upper_.y, m.y_plus);
    const point3d askedFrom{lower_.x - dxm, lower_.y - dym, 0}, askedTo{upper_.x + dxp, upper_.y + dyp, 0};
    point3d from = askedFrom, to = askedTo;
    const bool answered =
        CtrlClient::requestSharedWorkingArea(client_, head_id_, tool_, point_.x, point_.y, from, to);
    if (!answered) {  // a reply parsed in part must not move the area
        from = askedFrom;
        to = askedTo;
    }
    lower_ = {from.x + dxm, from.y + dym, 0};
    upper_ = {to.x - dxp, to.y - dyp, 0};
    keepTableWhole(m);
    return answered && !storedAreaIsEmpty();
}

void RemoteSharedAreaClient::getAreaCorners(point3d& minimum, point3d& maximum) {
    SharedAreaLock hold(lock_);
    minimum = lower_;
    maximum = upper_;
}

bool RemoteSharedAreaClient::getNRegisteredSharedWorkingAreas() {
    SharedAreaLock hold(lock_);
    int count = 0;
    return ready() && CtrlClient::getNRegisteredSharedWorkingAreas(client_, count) &&
           count == kSharedAreaBothHeads;
}

bool RemoteSharedAreaClient::checkPolylineDone(int id) {
    SharedAreaLock hold(lock_);
    int status = 0;
    return ready() && CtrlClient::checkPolylineDone(client_, id, status) && status != 0;
}

void RemoteSharedAreaClient::markPolylineDone(int id) {
    SharedAreaLock hold(lock_);
    if (ready()) {
        CtrlClient::markPolylineDone(client_, id);
    }
}

std::unique_ptr<MasterPolyline> RemoteSharedAreaClient::getNextSharedWorkingAreaPolyline(bool reset) {
    SharedAreaLock hold(lock_);
    if (!ready()) {
        return nullptr;
    }
    // The count check reads the reply from the client's buffer, so the lock must stay held from
    // the exchange to the check, or another exchange could come between.
    std::unique_ptr<MasterPolyline> line =
        CtrlClient::getNextSharedWorkingAreaPolyline(client_, head_id_, reset);
    // The reader pads a short point list with zeros, which would send the head to the origin.
    return line && remoteSharedAreaLineIsWhole(client_->buffer, line->points.size()) ? std::move(line)
                                                                                     : nullptr;
}

double RemoteSharedAreaClient::getJobMaterialThickness() {
    SharedAreaLock hold(lock_);
    double thickness = 0;
    // Tests the link instead of calling ready(), so this query never waits for a reconnect; no
    // link, no login and a failed exchange all give 0.
    if (!CtrlClient::isConnected(client_) || !logged_in_ ||
        !CtrlClient::getJobMaterialThickness(client_, thickness)) {
        return 0;
    }
    return thickness;
}

int RemoteSharedAreaClient::waitingSharedWorkingAreas() {
    SharedAreaLock hold(lock_);
    int waiting = 0;
    return ready() && CtrlClient::waitingSharedWorkingAreas(client_, waiting) ? waiting : 0;
}

bool RemoteSharedAreaClient::getEmergency() {
    SharedAreaLock hold(lock_);
    int emergency = 0;
    if (!ready() || !CtrlClient::getEmergency(client_, emergency)) {
        return false;
    }
    // lock_ stays held through the pause, so no exchange of another thread falls between the two
    // questions, and other callers wait it out.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return CtrlClient::getEmergency(client_, emergency) && emergency != 0;
}

bool RemoteSharedAreaClient::isExecutingJob(int& job) {
    SharedAreaLock hold(lock_);
    job = -1;
    return ready() && CtrlClient::isExecutingJob(client_, job) && job >= 0;
}

bool RemoteSharedAreaClient::isHoming() {
    SharedAreaLock hold(lock_);
    int homing = 0;
    return ready() && CtrlClient::isHoming(client_, homing) && homing == 1;
}

bool RemoteSharedAreaClient::requestJobShare(int percent, point3d& start, point3d& end) {
    SharedAreaLock hold(lock_);
    double startX = 0, startY = 0, endX = 0, endY = 0;
    if (!ready() || !CtrlClient::requestJobShare(client_, head_id_, percent, startX, startY, endX, endY)) {
        return false;
    }
    start = {startX, startY, 0};
    end = {endX, endY, 0};
    return std::fabs(endX - startX) + std::fabs(endY - startY) >= 1e-6;
}

bool RemoteSharedAreaClient::stopJob() {
    SharedAreaLock hold(lock_);
    return ready() && CtrlClient::stopJob(client_, false);
}

void RemoteSharedAreaClient::setSharedWorkingAreaBorder(const std::vector<const Polyline*>& contours) {
    if (contours.empty()) {
        return;
    }
    SharedAreaLock hold(lock_);
    if (!ready()) {
        return;
    }
    const Polyline* largest = contours.front();
    for (const Polyline* contour : contours) {
        // Signed areas are compared, so a contour of area -500 loses to one of 20.
        if (contour->signedArea() > largest->signedArea()) {
            largest = contour;
        }
    }
    CtrlClient::setSharedWorkingAreaBorder(client_, head_id_, largest->n_points, largest->points.data());
}

bool RemoteSharedAreaClient::requestSharedWorkingArea(int head, int& tool, point3d& point, point3d& lower,
                                                      point3d& upper) {
    SharedAreaLock hold(lock_);
    point3d from{0, 0, 0}, to{0, 0, 0};
    // The reply lands in locals and is dropped, so asking about another head leaves this head's
    // stored area unchanged.
    const bool answered = ready() && CtrlClient::requestSharedWorkingArea(client_, head, 0, 0, 0, from, to);
    tool = 0;
    point = {0, 0, 0};
    lower = lower_;
    upper = upper_;
    return answered;
}

std::unique_ptr<RemoteSharedAreaClient> makeRemoteSharedAreaClient(const QorControlPrefs& prefs) {
    if (!prefs.shared_wa_enabled) {
        return nullptr;
    }
    // Port and timeouts keep the struct's defaults. The constructor connects at once, so this call
    // can block while the master does not answer.
    RemoteSharedAreaSettings settings;
    settings.head_id = prefs.shared_wa_id;
    settings.host = prefs.shared_wa_server;
    settings.user = prefs.server_username_a[0];
    settings.password = prefs.server_password_a[0];
    return std::make_unique<RemoteSharedAreaClient>(settings);
}
