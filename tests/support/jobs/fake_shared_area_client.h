// FakeSharedAreaClient: the master head as a test scripts it. Installed as this head's shared-area
// client for one test, it answers area requests from a list of grants and refusals (afterwards it
// grants what is asked), reports the listed lines done, hands out the listed master lines, the
// material thickness and the waiting counts, and logs every request. Requests may come from several
// threads; each is served whole under one lock, as a real client serialises them.
#pragma once

#include "jobs/shared_area_client.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

class FakeSharedAreaClient : public SharedAreaClient {
  public:
    // One answer to an area request: a refusal, or the corners granted.
    struct Grant {
        bool granted;
        point3d minimum, maximum;
    };
    static Grant refusal() { return {false, {}, {}}; }
    static Grant area(const point3d& minimum, const point3d& maximum) { return {true, minimum, maximum}; }

    FakeSharedAreaClient() : previous_(g_shared_area_client) { g_shared_area_client = this; }
    ~FakeSharedAreaClient() override { g_shared_area_client = previous_; }
    FakeSharedAreaClient(const FakeSharedAreaClient&) = delete;
    FakeSharedAreaClient& operator=(const FakeSharedAreaClient&) = delete;

    // Logs "requestArea tool head | corners as given". The next scripted answer comes back and is
    // kept; without one the fallback, else the area asked for, sorted, widened by 0.001 and stretched
    // to hold the head, as the real client asks for it.
    bool requestArea(int tool, const point3d& head, point3d& minimum, point3d& maximum) override {
        std::lock_guard<std::mutex> lock(mutex_);
        hook("requestArea");
        point3d low{std::min({minimum.x, maximum.x, head.x}) - kWiden,
                    std::min({minimum.y, maximum.y, head.y}) - kWiden,
                    std::min({minimum.z, maximum.z, head.z}) - kWiden};
        point3d high{std::max({minimum.x, maximum.x, head.x}) + kWiden,
                     std::max({minimum.y, maximum.y, head.y}) + kWiden,
                     std::max({minimum.z, maximum.z, head.z}) + kWiden};
        Grant answer = fallback ? *fallback : area(low, high);
        if (!grants.empty()) {
            answer = grants.front();
            grants.pop_front();
        }
        log.push_back("requestArea " + numbers({double(tool), head.x, head.y, head.z}) + " | " +
                      numbers({minimum.x, minimum.y, maximum.x, maximum.y}) +
                      (answer.granted ? "" : " refused"));
        if (answer.granted) {
            minimum = stored_min_ = answer.minimum;
            maximum = stored_max_ = answer.maximum;
        }
        return answer.granted;
    }
    void getAreaCorners(point3d& minimum, point3d& maximum) override {
        std::lock_guard<std::mutex> lock(mutex_);
        hook("getAreaCorners");
        log.push_back("getAreaCorners");
        minimum = stored_min_;
        maximum = stored_max_;
    }
    void markPolylineDone(int id) override {
        std::lock_guard<std::mutex> lock(mutex_);
        hook("markPolylineDone");
        log.push_back("markPolylineDone " + std::to_string(id));
    }
    bool checkPolylineDone(int id) override {
        std::lock_guard<std::mutex> lock(mutex_);
        hook("checkPolylineDone");
        log.push_back("checkPolylineDone " + std::to_string(id));
        return done_ids.count(id) > 0;
    }
    std::unique_ptr<MasterPolyline> getNextSharedWorkingAreaPolyline(bool reset) override {
        std::lock_guard<std::mutex> lock(mutex_);
        hook("getNextSharedWorkingAreaPolyline");
        log.push_back(std::string("getNextSharedWorkingAreaPolyline ") + (reset ? "reset" : "next"));
        next_ = reset ? 0 : next_;
        if (next_ >= master_polylines.size()) {
            return nullptr;
        }
        return std::make_unique<MasterPolyline>(master_polylines[next_++]);
    }
    double getJobMaterialThickness() override {
        std::lock_guard<std::mutex> lock(mutex_);
        hook("getJobMaterialThickness");
        log.push_back("getJobMaterialThickness");
        return material_thickness;
    }
    // The next scripted count, then 0.
    int waitingSharedWorkingAreas() override {
        std::lock_guard<std::mutex> lock(mutex_);
        hook("waitingSharedWorkingAreas");
        log.push_back("waitingSharedWorkingAreas");
        if (waiting_counts.empty()) {
            return 0;
        }
        const int count = waiting_counts.front();
        waiting_counts.pop_front();
        return count;
    }
    // Logs "checkConnection" and its flag; answers connected.
    bool checkConnection(bool reconnect) override {
        std::lock_guard<std::mutex> lock(mutex_);
        hook("checkConnection");
        log.push_back(std::string("checkConnection ") + (reconnect ? "1" : "0"));
        return connected;
    }

    // The logged requests that begin with the name.
    std::vector<std::string> requestsOf(const std::string& name) const {
        std::vector<std::string> found;
        for (const auto& line : log) {
            if (line.compare(0, name.size(), name) == 0) {
                found.push_back(line);
            }
        }
        return found;
    }

    std::deque<Grant> grants;
    std::optional<Grant> fallback;
    std::set<int> done_ids;
    std::vector<MasterPolyline> master_polylines;
    double material_thickness = 0;
    std::deque<int> waiting_counts;
    bool connected = true;
    std::vector<std::string> log;
    // Called with the request's name as each request begins, before it is logged.
    std::function<void(const std::string&)> on_request;

  private:
    static constexpr double kWiden = 0.001;

    void hook(const std::string& name) {
        if (on_request) {
            on_request(name);
        }
    }

    // Each value with %g, separated by spaces.
    static std::string numbers(std::initializer_list<double> values) {
        std::string text;
        for (double v : values) {
            char number[32];
            std::snprintf(number, sizeof number, "%g", v);
            text += (text.empty() ? "" : " ") + std::string(number);
        }
        return text;
    }

    std::mutex mutex_;
    SharedAreaClient* previous_;
    point3d stored_min_, stored_max_;
    size_t next_ = 0;
};

}  // namespace testsupport
