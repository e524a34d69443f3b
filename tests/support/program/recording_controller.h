// RecordingController: a simulated controller for interpreter and job tests. Every operation a
// program action calls appends one line to the trace, its name and arguments printed with %g
// ("moveToPoint 10 20 5 0 0 0 10000", "selectTool 2", "delay 2500", "positionCAxis 1.5" with the
// X, Y it may move to when given; selectTool leaves out its
// flag, a path ends with its points as x,y,z); queries (position, stop check, spindle and head
// state, motion parameters) answer without a line. Moves finish at once and leave the machine at
// their last point, which getPosition answers; a path counts its length travelled, as the
// controller's own does. Outputs go through the driver chain to the RecordingDriver at its head.
//
// A test sets the answers: a stop after the trace reached n lines or the machine travelled a length
// (a path then ends where that length is reached), the simulation mark (the controller's own
// `simulation`), the tool, registers and flags (the controller's fields), and whether driveMoveTo
// can probe.
#pragma once

#include "control/controller.h"
#include "tests/support/drivers/recording_driver.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

class RecordingController : public QorControl {
  public:
    // Over the preferences in currentPrefs() (a ScopedPrefs in tests).
    RecordingController();

    RecordingDriver& recordingDriver() { return *recorder_; }
    const std::vector<std::string>& trace() const { return trace_; }
    void clearTrace() { trace_.clear(); }
    // The machine position moves leave, without head offsets. Set, it is published in the view too, as
    // the thread that moves the machine publishes where it stands.
    PathPoint machinePosition() const { return position_; }
    void setMachinePosition(const PathPoint& p) {
        position_ = p;
        publishView();
    }
    double travelled() const { return travelled_; }

    int stopAfterCalls = -1;        // checkStop answers true once the trace holds this many lines
    double stopAfterLength = -1;    // ... or once the moves travelled this far, mm
    bool driveMoveSucceeds = true;  // false: driveMoveTo answers that it cannot probe
    bool spindleRunning = false;
    bool secondHeadActive = false;
    // Called as each call is recorded, on the caller's thread (a command's thread too), before its line.
    std::function<void()> onCall;

    void moveTo(const point3d& target, double speed) override;
    void moveToPoint(const PathPoint& target, double speed) override;
    void positionCAxis(double angle, const point3d* point) override;
    void movePath(const PointList& path, double speed, double maxSpeed, bool noFilter) override;
    void movePath6D(int count, PathPoint* points, bool plan) override;
    void selectTool(int tool, bool flag) override;
    void enableTool(bool flag) override;
    void disableTool(bool flag) override;
    void spindleOn() override;
    void spindleOff(bool noWait) override;
    bool isSpindleOn() override { return spindleRunning; }
    void setSpindleSpeed(double fraction) override;
    void setToolIntensity(double fraction) override;
    void delay(double milliseconds) override;
    bool waitDigitalInput(int input, bool state, double timeoutMs) override;
    bool waitMotionQueue(int ticks) override;
    bool waitStartButton() override;
    void handlePause(bool drivesLeftOff) override;
    void homeAll() override;
    void homeAxisByNumber(int axis) override;
    bool driveMoveTo(const point3d* target, point3d* result, double speed, int input, int input2) override;
    PathPoint& getPosition(PathPoint& position) override;
    void setCurrentPosition(bool mustHomeAfter, const PathPoint& position) override;
    bool checkStop(bool poll) override;
    // The jog loop, until manualStopRequested (cleared when it starts, with the jog command, as the
    // controller's own does) or a stop: each new jog command is logged as "jog X Y Z A B C F S" and
    // its step (F, or 1 when held) offered to g_jog_correction from the machine position; the machine
    // stays where it is.
    int jog() override;
    // The jog commands logged so far (the jog runs on a worker thread).
    std::vector<std::string> jogCommands() const;
    // The seek loop, until manualStopRequested, a stop or a pause, or the running mark goes (the
    // requests are cleared as it starts and ends, as the controller's own does); logs "manualMotion"
    // as it ends. The machine stays where it is.
    bool manualMotion() override;
    // The running mark and the work holds as the last moveToPoint found them.
    bool runningAtLastMoveToPoint = false;
    bool workHeldAtLastMoveToPoint = false;
    void setMotionParams(double workingAcc, double rapidAcc, int edgePrecision, int curvePrecision,
                         double blendRadius) override;
    void setAdaptiveFeedLimit(double amperes) override;
    void headUp() override;
    void headDown() override;
    void swapHeads() override;
    bool isSecondHeadActive() override { return secondHeadActive; }
    // "rasterLine" with S, E, the run-out end, the speed and the bytes in hex ("... 250 80ff01"); the
    // answer is taken from the front of rasterResults (kDone when empty) and the lag from the front of
    // rasterLags (0 when empty). A done line travels to S, E and the run-out end; kStopped stops.
    RasterLineResult rasterLine(const point3d& start, const point3d& end, point3d& runOutEnd, double speed,
                                const std::vector<uint8_t>& pixels, double& firstPixelLag) override;
    std::vector<RasterLineResult> rasterResults;
    std::vector<double> rasterLags;

  private:
    // Appends "name a b c ..." with %g.
    void record(const char* name, std::initializer_list<double> args, const std::string& tail = "");
    // Moves straight to p unless a stop is pending; false when the stop length cut the move short.
    bool travelTo(const PathPoint& p);

    RecordingDriver* recorder_;
    std::vector<std::string> trace_;
    PathPoint position_;
    double travelled_ = 0;
    void logJogCommand(const PathPoint& command);
    mutable std::mutex jogMutex_;
    std::vector<std::string> jogCommands_;
};

}  // namespace testsupport
