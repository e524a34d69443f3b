// RemoteSharedAreaClient: this head's connection to the master head's command server, which hands
// out the shared working areas and serves the master job's lines. It owns one CtrlClient, logs in,
// reconnects when the connection is gone, and keeps the point this head asked for and the area it
// was granted less the margins. The GUI thread and the job worker both call it: every exchange, with
// the reconnect before it, runs under one recursive lock, so exchanges never overlap and a reconnect
// never replaces the client another thread is using. The time limits keep a dead master from holding
// the GUI thread longer than one connect and one reply per call.
#pragma once

#include "config/qorcontrol_prefs.h"
#include "jobs/shared_area_client.h"
#include "remote/ctrl_client.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct Polyline;

struct RemoteSharedAreaSettings {
    int head_id = 0;
    std::string host;
    int port = 9999;
    std::string user, password;  // cut to 31 characters each
    CtrlClientTimeouts timeouts{5000, 10000};
};

class RemoteSharedAreaClient : public SharedAreaClient {
  public:
    explicit RemoteSharedAreaClient(const RemoteSharedAreaSettings& settings);
    ~RemoteSharedAreaClient() override;
    RemoteSharedAreaClient(const RemoteSharedAreaClient&) = delete;
    RemoteSharedAreaClient& operator=(const RemoteSharedAreaClient&) = delete;

    // Drops any connection, then connects and logs in; true when logged in and connected.
    bool connect();
    bool checkConnection(bool reconnect) override;
    // Fetches this head's own area from the master and stores it less the full margins; true when
    // it came and is not empty.
    bool getSharedWorkingArea();
    bool requestArea(int tool, const point3d& head, point3d& minimum, point3d& maximum) override;
    void getAreaCorners(point3d& minimum, point3d& maximum) override;
    // True when the master has both areas registered.
    bool getNRegisteredSharedWorkingAreas();
    bool checkPolylineDone(int id) override;
    void markPolylineDone(int id) override;
    std::unique_ptr<MasterPolyline> getNextSharedWorkingAreaPolyline(bool reset) override;
    double getJobMaterialThickness() override;
    int waitingSharedWorkingAreas() override;
    // Two questions 2 ms apart, so one stale answer does not stop this head; true when both came
    // and the second reports an emergency.
    bool getEmergency();
    // job: -1, then the master's job number; true when it runs one.
    bool isExecutingJob(int& job);
    bool isHoming();
    // This head's share of the master's job (z 0); false, outputs untouched, when it failed or the
    // two ends are the same point.
    bool requestJobShare(int percent, point3d& start, point3d& end);
    bool stopJob();
    // Sends the contour of the largest signed area (the first of equal ones) as this head's border.
    void setSharedWorkingAreaBorder(const std::vector<const Polyline*>& contours);
    // Asks for another head's area with a zero request; the outputs get tool 0, the zero point and
    // this client's stored corners. True when the master answered.
    bool requestSharedWorkingArea(int head, int& tool, point3d& point, point3d& lower, point3d& upper);

  private:
    struct Margins;
    bool ready();  // the reconnect step; lock held
    bool sendAreaRequest();
    void keepTableWhole(const Margins& margins);
    bool storedAreaIsEmpty() const;

    std::recursive_mutex lock_;
    int head_id_;
    bool logged_in_ = false;
    std::string host_;
    int port_;
    std::string user_, password_;
    CtrlClientTimeouts timeouts_;
    int tool_ = 0;
    point3d point_{0, 0, 0};
    point3d lower_{0, 0, 0}, upper_{0, 0, 0};
    CtrlClient* client_ = nullptr;
};

// The installed client with its further methods, or none; g_shared_area_client points at it.
extern RemoteSharedAreaClient* g_remote_shared_area_client;

// A client of the master the preferences name, with the first account of this program's own command
// server; none when shared working areas are off.
std::unique_ptr<RemoteSharedAreaClient> makeRemoteSharedAreaClient(const QorControlPrefs& prefs);
