// CtrlClient: a client of the text command protocol that CtrlServer speaks, for a program (or a head
// of a shared table) that drives another qorcontrol over TCP. Plain functions over a record: one
// command line out, one reply line back, parsed by the operation. A client belongs to one thread at
// a time.
//
// Any failed, cut or over-long read closes the connection (isConnected turns false), since the rest
// of such a reply would put every later reply out of step: the owner reconnects.
#pragma once

#include "jobs/shared_area_client.h"
#include "persistence/point3d.h"

#include <memory>
#include <optional>
#include <string>

using RemotePolyline = MasterPolyline;

// What getStatus reads from the status line.
struct RemoteStatus {
    int running = 0, homing = 0, must_home = 0, emergency = 0, paused = 0, tool_enabled = 0,
        spindle_enabled = 0, head_down = 0, simulation = 0, sel_tool = 0, job_status = -1, alarm = -1,
        last_done = -1, job_changed = 0, edit_mode = 0;
};

// Limits on waiting; 0 waits as long as it takes (moves, delays and job loads reply only when done).
struct CtrlClientTimeouts {
    int connect_ms = 0;
    int reply_ms = 0;
};

struct CtrlClient {
    static constexpr size_t kBufferSize = 2u << 20;  // longest line or reply, CR LF and zero included
    static constexpr int kMaxListEntries = 32;
    static constexpr int kMaxPoints = 16384;

    int socket = -1;
    bool connected = false;
    bool error = false;
    std::optional<std::string> error_text;
    std::string host_name;
    int port = 0;
    std::optional<std::string> user_name;
    std::string buffer;  // the reply last read, CR LF included
    CtrlClientTimeouts timeouts;

    // Core: connect gives none when the host is missing or cannot be reached, and a client that is not
    // connected ("Invalid server type.") when the peer is no command server; close frees either.
    static CtrlClient* connect(const char* host, int port, CtrlClientTimeouts timeouts = {});
    static bool close(CtrlClient* client);
    static bool login(CtrlClient* client, const char* user, const char* password);
    static bool sendCommand(CtrlClient* client, const char* format, ...)
        __attribute__((format(printf, 2, 3)));
    static bool readReply(CtrlClient* client);
    static bool hasError(const CtrlClient* client);
    static const char* errorText(const CtrlClient* client);
    static bool isConnected(const CtrlClient* client);

    // Commands that parse nothing from the reply; a speed of 0 or less means full speed.
    static bool arcTo(CtrlClient* c, point3d end, point3d centre, int direction, double speed);
    static bool continueJob(CtrlClient* c);
    static bool delay(CtrlClient* c, double seconds);
    static bool digitalOutput(CtrlClient* c, int output, int value);
    static bool digitalOutputs(CtrlClient* c, int count, const int* outputs, const int* values);
    static bool disable(CtrlClient* c);
    static bool disableTool(CtrlClient* c);
    static bool downloadServerJob(CtrlClient* c, int job);
    static bool emergencyStop(CtrlClient* c);
    static bool enable(CtrlClient* c);
    static bool enableTool(CtrlClient* c);
    static bool headDown(CtrlClient* c);
    static bool headUp(CtrlClient* c);
    static bool loadTool(CtrlClient* c, int tool);
    static bool lock(CtrlClient* c);
    static bool moveHome(CtrlClient* c);
    static bool moveTo(CtrlClient* c, double x, double y, double z, double speed);
    static bool moveTo6D(CtrlClient* c, const double axes[6], double speed, bool dontWait);
    static bool openJobFile(CtrlClient* c, const char* fileName);
    static bool pauseJob(CtrlClient* c);
    static bool polyline(CtrlClient* c, int count, const point3d* points, double speed);
    static bool polyline6D(CtrlClient* c, int count, const double (*points)[6], double speed);
    static bool reEnableDrives(CtrlClient* c);
    static bool reset(CtrlClient* c);
    static bool scanLine(CtrlClient* c, point3d start, point3d end, double speed, int count,
                         const double* values);
    static bool selectTool(CtrlClient* c, int tool);
    static bool setLogicVar(CtrlClient* c, int variable, int value);
    static bool setLogicVars(CtrlClient* c, int count, const int* variables, const int* values);
    static bool setNumericVar(CtrlClient* c, int variable, int value);
    static bool setNumericVars(CtrlClient* c, int count, const int* variables, const int* values);
    static bool setRelativeSpeed(CtrlClient* c, double factor);
    static bool setSharedWorkingAreaBorder(CtrlClient* c, int area, int count, const point3d* points);
    static bool setToolIntensity(CtrlClient* c, double intensity, std::optional<double> aux = std::nullopt);
    static bool setToolOrientation(CtrlClient* c, double angle);
    static bool startJob(CtrlClient* c);
    static bool stopJob(CtrlClient* c, bool soft);
    static bool unlock(CtrlClient* c);
    static bool waitDigitalInput(CtrlClient* c, int input, int value, double seconds);
    static bool waitKey(CtrlClient* c, int key, double seconds);

    // Commands whose reply is parsed into the places given.
    static bool checkDrivesEnabled(CtrlClient* c, int& enabled);
    static bool checkOutput(CtrlClient* c, int output, int& state);
    static bool checkPolylineDone(CtrlClient* c, int id, int& status);
    static bool getCoordsysOrigin(CtrlClient* c, int system, point3d& origin);
    static bool getEmergency(CtrlClient* c, int& emergency);
    static bool getInstantSpeed(CtrlClient* c, double& speed);
    static std::unique_ptr<RemotePolyline> getJobLine(CtrlClient* c, int line);
    static bool getJobMaterialThickness(CtrlClient* c, double& thickness);
    static bool getJobMaterialType(CtrlClient* c, char type[257]);
    static bool getJobNLines(CtrlClient* c, int* count);
    static bool getJobName(CtrlClient* c, char name[257]);
    static bool getJobProgress(CtrlClient* c, int& status, double& elapsed, double& curveLength,
                               double& perimeter, double& totalPerimeter);
    static bool getLimits(CtrlClient* c, double minimum[6], double maximum[6], double home[6]);
    static bool getLoadedTool(CtrlClient* c, int& tool);
    static bool getMaximumSpeed(CtrlClient* c, double& speed);
    static bool getNRegisteredSharedWorkingAreas(CtrlClient* c, int& count);
    static std::unique_ptr<RemotePolyline> getNextSharedWorkingAreaPolyline(CtrlClient* c, int area,
                                                                            bool reset);
    static bool getPageOffset(CtrlClient* c, double& x, double& y);
    static bool getPosition(CtrlClient* c, double& x, double& y, double& z, double* cAxis = nullptr);
    static bool getPosition6D(CtrlClient* c, double axes[6]);
    static bool getRelativeSpeed(CtrlClient* c, double& speed);
    static bool getSelectedTool(CtrlClient* c, int& tool);
    static bool getSharedWorkingArea(CtrlClient* c, int area, point3d& point, point3d& lower, point3d& upper,
                                     int& tool);
    static bool getStatus(CtrlClient* c, RemoteStatus* status);
    static bool getToolIntensity(CtrlClient* c, double& intensity, double& aux);
    static bool getToolOrientation(CtrlClient* c, double& angle);
    static bool headStatus(CtrlClient* c, bool& down);
    static bool isExecutingJob(CtrlClient* c, int& job);
    static bool isHoming(CtrlClient* c, int& homing);
    static bool locateSensor(CtrlClient* c, point3d target, double speed, int input1, int input2,
                             point3d& found);
    static bool locateSensorAlongAxis(CtrlClient* c, char axis, double position, double speed, int input1,
                                      int input2, bool fineTune, double& found);
    static bool markPolylineDone(CtrlClient* c, int id);
    static bool moveCoordsysOrigin(CtrlClient* c, int system, point3d origin);
    static bool readAlarms(CtrlClient* c, int poll, int& alarm, char text[81]);
    static bool readAnalogInput(CtrlClient* c, int input, double& value);
    static bool readAnalogInputs(CtrlClient* c, int count, const int* inputs, double* values);
    static bool readDigitalInput(CtrlClient* c, int input, int& value);
    static bool readDigitalInputs(CtrlClient* c, int count, const int* inputs, int* values);
    static bool readKeyboard(CtrlClient* c, int& key);
    static bool readLogicVar(CtrlClient* c, int variable, int& value);
    static bool readLogicVars(CtrlClient* c, int count, const int* variables, int* values);
    static bool readNumericVar(CtrlClient* c, int variable, int& value);
    static bool readNumericVars(CtrlClient* c, int count, const int* variables, int* values);
    static bool readSpindleCurrent(CtrlClient* c, double& current);
    static bool requestJobShare(CtrlClient* c, int area, int percent, double& startX, double& startY,
                                double& endX, double& endY);
    static bool requestSharedWorkingArea(CtrlClient* c, int area, int tool, double pointX, double pointY,
                                         point3d& lower, point3d& upper);
    static bool setCoordsysOrigin(CtrlClient* c, int system, point3d origin);
    static bool setWorkpieceWP(CtrlClient* c, point3d origin, point3d offset, point3d xVector,
                               point3d yVector, point3d zVector);
    static bool waitingSharedWorkingAreas(CtrlClient* c, int& waiting);

    // A text argument that can go on a command line: not empty, no line end, blank, comma or semicolon
    // that would add words or another command.
    static bool isPlainWord(const char* text);
    // The polyline reply in buffer, or none when its head is short or its count impossible.
    static std::unique_ptr<RemotePolyline> parsePolyline(const char* reply);

  private:
    void dropConnection();
};
