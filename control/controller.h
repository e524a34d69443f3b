// QorControl: the motion controller, the one object through which the program moves the machine,
// switches its tools and reads its state. This class drives step/direction (pulse) drives; its
// subclass QorControlFeed (controller_feed.h) drives bus-connected servo drives.
//
// A controller is built from the preferences over its driver chain, owns its axes and drivers, and
// is rebuilt whenever the settings change. It has no thread of its own: every operation runs in the
// caller's thread, paced by the driver's blocking exchanges and by waits on the clock (all timing is
// counted in clock ticks against g_tsc_ticks_per_second). The run-state flags are written by any
// thread and polled by the motion loops, so they are atomic.
//
// Units: lengths mm, angles of rotary axes radians, speeds mm/s (rad/s), accelerations mm/s^2, tool
// and output delays ms, motion timing in clock ticks.
#pragma once

#include "control/control_axis.h"
#include "control/controller_records.h"
#include "control/jog_step_queue.h"
#include "control/output_filter.h"
#include "control/path_geometry.h"
#include "control/path_point.h"
#include "control/published.h"
#include "control/raster_line.h"
#include "control/shown_path_length.h"
#include "control/work_mark.h"
#include "drivers/driver.h"
#include "geometry/point_list.h"
#include "persistence/point3d.h"
#include "platform/clock.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

class QorControlPrefs;
struct LinePlan;
struct PathRun3D;
class IntensityTicks;

// The order of the controller's ten axes.
enum ControlAxisIndex { kAxisX, kAxisY, kAxisZ, kAxisA, kAxisB, kAxisC, kAxisX2, kAxisY2, kAxisZ2, kAxisC2 };

// Sees every output sample's target before it is rounded to steps (tests and diagnostics).
class SampleObserver {
  public:
    virtual ~SampleObserver() = default;
    virtual void onSample(const PathPoint& target) = 0;
};

// What the command server reports while a move or wait runs on another thread: the thread that moves
// publishes it, so that a reader never touches the fields that thread writes.
struct ControllerView {
    PathPoint position;       // as getPosition answers it
    double cAngle = 0;        // as getAxisPosition('C') answers it
    double cOrientation = 0;  // C's step count less the tool's C offset
    int tool = 0;
    int intensityChannel = 0;
    double intensity = 0;  // the selected channel's share of its raw span, the scale taken out
    double auxiliary = 0;  // the second intensity channel's share
    double spindleCurrent = 0;
    double spindleReadTime = 0;  // seconds the selected channel's last current reading took
    bool spindleOn = false;
    double intensityScale = 1.0;
    double toolWorkingTime = 0;  // the current tool's usage time, s
};

// The soft-PLC program's axis request (handwheel and jog buttons).
struct PlcAxisRequest {
    char axis;     // '1': none
    int index;     // drive-register channel of a handwheel encoder
    double value;  // distance per handwheel count: mm, rotary axes degrees
    int param1;    // minus button input, -1 none
    int param2;    // plus button input, -1 none
};

class QorControl {
  public:
    static constexpr int kAxes = 10;
    static constexpr int kTools = 6;
    static constexpr int kAlarms = 13;
    static constexpr int kPauseOutputs = 16;
    static constexpr int kPlcFlags = 16;
    static constexpr int kNumericRegisters = 16;
    static constexpr int kFirstNumericRegister = 800;  // outputs 800..815 are the numeric registers
    static constexpr int kIntensityChannels = 3;
    static constexpr int kVacuumZones = 12;
    static constexpr int kWorkAreas = 2;
    static constexpr int kHomingSequenceSize = 11;
    static constexpr double kNoRequest = std::numeric_limits<double>::quiet_NaN();

    // Builds the controller from prefs. A simulation controller takes no device marker and builds no
    // driver here (QorControlFeed completes it). Usable only when initialised is true afterwards.
    QorControl(const QorControlPrefs& prefs, bool simulation);
    QorControl(const QorControl&) = delete;
    QorControl& operator=(const QorControl&) = delete;

    // The virtual operations, in slot order.
    // 0: step targets of X, Y, Z (and C) for one sample; returns the XYZ step length.
    virtual double setTargets(const point3d& p, bool withC, double cAngle);
    // 1: one filtered six-axis sample to the output.
    virtual bool outputSample6D(const PathPoint& sample);
    // 2: the moving-average output filter: command (-2, other negative, 0, 1, 2) or window in ms.
    virtual bool outputFiltered(double commandOrWindow, const PathPoint& sample);
    // 3: one three-axis sample (mode 1: C to value; modes 2 and 3: intensity from value).
    virtual bool outputSample3D(const point3d& target, double speed, bool continuing, int mode, double value);
    // 4: the path length one sample covers at speed.
    virtual double stepDistance(double speed);
    // 5: copies the preferences into the controller (once, from construction).
    virtual void configure(const QorControlPrefs& prefs);
    // 6: homes one axis object of this controller.
    virtual void homeAxis(QorControlAxis* axis, bool release);
    // 7: records the drives' positions while recording.
    virtual void recordFollowingError();
    // 8: keeps bus drives from disabling themselves during a long pause.
    virtual void keepDrivesAlive();
    // 9: enables the drives again after a drive reset without homing.
    virtual bool reenableDrives();
    // 10: frees axes and driver chain, releases the device marker, stores tool times.
    virtual ~QorControl();
    // 11: turns C alone to an angle; point: where X, Y may go meanwhile, or none.
    virtual void positionCAxis(double angle, const point3d* point);
    // 12: lifts the head to liftZ, turns C (X, Y may move to point), lowers again.
    virtual void moveWithOrientation(double angle, double liftZ, const point3d* point);
    // 13: homes every enabled axis.
    virtual void homeAll();
    // 14: the jog loop.
    virtual int jog();
    // 15: the manual-motion loop.
    virtual bool manualMotion();
    // 16-19: probing moves and drive positions of bus drives.
    virtual bool driveMoveTo(const point3d* target, point3d* result, double speed, int input, int input2);
    virtual bool driveMoveAxis(char axis, double target, double* result, double speed, int input, int input2,
                               bool fineTune);
    virtual bool driveMoveAxes(const PathPoint* target, double speed, int input);
    virtual bool readDrivePositions();
    // 20-23: the recording of drive positions.
    virtual bool isRecording();
    virtual int recordedCount();
    virtual void clearRecording();
    virtual const point3d* recordedPositions();
    // 24, 25: drive supervision.
    virtual bool checkGantryAlignment();
    virtual bool drivesReferenced();

    // Appends driver at the end of the chain behind the head (the head itself is never replaced).
    void appendDriver(std::unique_ptr<IBDriver> driver);
    // The device marker file of device n: taking it sets initialised, releasing it clears it.
    void lockDevice(int n);
    void unlockDevice(int n);
    // Measures g_tsc_ticks_per_second over a two-second sleep.
    void calibrateTimestampCounter();

    // Job timer and reset.
    void resetJobTimer();
    void reset();
    // The same within a work that began when stopsSoFar answered stopsBefore (a homing, a resume): a
    // stop asked since is not the one the work recovers from, and stays pending for its next stop test.
    void reset(uint64_t stopsBefore);
    // The driver's axis lines reset and every enabled axis's direction line set.
    void resetAxisOutputs();
    // Tool outputs off, intensity and spindle speed written again, the heads back (part of reset).
    void resetToolState();
    // The recovery after a stop: back through the kept position axis by axis, then home all.
    void resume();
    // Pause behaviour from the preferences in use; parking Z only when on.
    void applyInhibitionMode(bool on);
    // The view as the fields stand now; only the thread that may write them calls it.
    void publishView();
    // Takes the spindle-current reading another thread asked for, then publishes the view: for the
    // moves that hand nothing else over (the seek, a jog standing still), so that the current shown
    // follows while they last. The reading waits, still asked, while the card's queue runs low: a
    // current input behind a slow link would keep the ticks the queue needs from going out meanwhile.
    void publishViewWithReading();
    // A move that steps the axes on the clock, with no samples to hand over at, publishes as it goes:
    // the view when kViewPeriodSeconds passed since its last publication here (now: the clock's
    // count), so that the window follows it and sees where it stands while it holds still.
    static constexpr double kViewPeriodSeconds = 0.05;
    void publishViewWhenDue(int64_t now);
    // The view for a thread that moves nothing (the window's displays): taken afresh while no thread
    // works the machine, else as the working thread last published it (each sample, each stop test
    // that polls, and as it lets the machine go). Decided under handOverLock, under which a work hold
    // is taken and given back, so the axes are read only while no thread steps them.
    ControllerView currentView();
    // Applies the intensity and spindle speed that another thread asked for meanwhile, shows the path
    // length counted so far, then takes the reading asked for and publishes the view
    // (publishViewWithReading): the moving thread calls it once a sample (as the sample goes out), and
    // a waiting command when it ends.
    void handOver();
    // Asks the moving thread for an intensity or a spindle speed (NaN: none); the latest asked wins.
    void requestToolIntensity(double fraction, double spindleFraction);
    // From another thread: reads the spindle current at once while no thread works the machine, else
    // asks the working thread for one reading at its next hand-over (or, while the card's queue runs
    // low, at the first after it, see publishViewWithReading). Answers the view's current: the
    // reading just taken, or the working thread's last one. Decided under handOverLock, as
    // askToolIntensity.
    double askSpindleCurrent();
    // From another thread: sets the intensity and the spindle speed (NaN: none) at once while no
    // thread works the machine, else asks the working thread for them. Decided under handOverLock,
    // under which a working thread makes its last hand-over as it lets the machine go, so a request
    // is never left waiting on an idle machine.
    void askToolIntensity(double fraction, double spindleFraction);
    // A thread takes the machine for work, and lets it go (the emergency stop asked meanwhile performed,
    // the last hand-over made).
    void takeWorkHold();
    void releaseWorkHold();
    // Tool outputs.
    // Writes an output that a work switches: a tool's, the head's, a spindle's, a program's, one a feed
    // hold puts back. Asked on while a stop is flagged (stopFlagged), it is left as the stop left it: a
    // step after a descent, a delay or a wait that a stop cut short must not switch anything on again.
    // Off is always written.
    void writeWorkOutput(int output, bool on);
    // The off-writes alone of disableTool, headUp and a tool change's old tool, for a command that a stop
    // refused: no move, no delay, no script, since the stop ended the work they belong to.
    void currentToolOutputsOff();
    void headOutputOff();
    void currentSpindleStartOff();
    // What a stop leaves off: every active tool's outputs (tool 0's are the head's) and spindle start,
    // a script's spindle too (its start output is the one the script is given), and the spindles'
    // direction outputs; no tool or spindle is then marked on, and the current tool's next selection
    // switches it on again (stopSwitchedToolsOff).
    void switchToolsOff();
    virtual void setToolIntensity(double fraction);
    virtual void setSpindleSpeed(double fraction);
    void resendToolIntensity();
    // Clamped into [0.2, 2]; the current intensity is written again at the new scale.
    void setIntensityScale(double scale);
    // Spindle 1 (0) or 2 (1) for intensity and current; the spindle left is stopped.
    void selectIntensityChannel(int channel);
    void resendSpindleSpeed();
    void selectSpindleSpeedChannel(int channel);
    // The selected channel's spindle current (A); also its rate of change (A/ms).
    double readSpindleCurrent();
    // Stops, alarms, pauses and waits.
    // True when motion must stop; with poll the view is published and a pending stop is performed at
    // each call.
    virtual bool checkStop(bool poll);
    // The stop test's answer as the flags stand (a stop asked, not yet settled, or the drive fault its
    // last call saw), performing and polling nothing, so any thread may ask.
    bool stopFlagged() const { return stopRequested || emergencyRequested || driveFaultSeen; }
    // Requests a stop that forces homing, from any thread; homing is forced before it returns. The
    // resume point is the moving thread's to record: it settles the request at its next stop test or
    // when it lets the machine go; with nothing moving, the caller records it at once. True when a work
    // had the machine: its thread performs the stop, at its next stop test that polls or as it lets go.
    bool emergencyStop();
    // A stop raised by the thread that holds the machine once it has done what the stop would (the
    // served reset, whose own stop only forces homing): counted and flagged, homing forced, the resume
    // point recorded at once, and nothing left for the work's end to perform.
    void raiseSettledStop();
    // The stops, error alarms and drive faults raised so far: a flag that anybody may clear cannot
    // tell whether it was cleared for the stop a work saw.
    uint64_t stopsSoFar();
    // The count of the work in hand: stopsSoFar as it answered when the work was accepted (the first
    // of its work hold and its marks; see backdateWork), or the count now with no work in hand. A
    // homing, a resume or a re-enable compares it, so a stop asked at any instant after its work was
    // accepted ends it, while one asked before is the stop it recovers from.
    uint64_t stopsOfWork();
    // The work in hand was accepted before it took the machine, when stopsSoFar answered
    // acceptedStops (a remote command's acceptance, the window's hand-off): a stop since ends it too.
    void backdateWork(uint64_t acceptedStops);
    // Clears mustHome at the end of a work that began when stopsSoFar answered since; false, homing
    // left forced, when a stop or a drive fault came meanwhile.
    bool vouchForPosition(uint64_t since);
    // Clears stopRequested for a work that began when stopsSoFar answered since (a reset, a re-enable,
    // the interrupt of a paused job), unless a stop came meanwhile: that one is left for the work's next
    // stop test. False then.
    bool clearStopsBefore(uint64_t since);
    // Records the resume point of a pending emergencyStop (once) and forces homing again: only the
    // thread that moves calls it.
    void settleEmergencyStop();
    // A thread works the machine: a move, a homing, a jog, a dwell or work holding the controller.
    bool machineMoving() const;
    // A run, a homing, a jog or a dwell is marked.
    bool workMarked() const;
    // The one door of the work marks: marks the start and the end of a run, a homing, a jog or a dwell
    // (mark: running, homing, jogging, delaying). Under stopLock, as emergencyStop decides who records:
    // so a stop asked as a work ends is settled by the one thread that still counted as moving, and a
    // work starts only after an idle record.
    void beginWork(WorkMark& mark);
    void endWork(WorkMark& mark);
    // beginWork unless the mark is set already: false then, and nothing marked.
    bool tryBeginWork(WorkMark& mark);
    // Not running, or standing still while paused or jogging.
    bool isAtRest();
    // The current position with the tool offset added back; the resume kind (1 moving, 2 at rest) in n.
    void recordResumePoint();
    // The pause input, then the alarm table; answers alarmIndex, or -1 for none or not scanned.
    int pollAlarms(bool localOnly, bool runPlc);
    void clearAlarmTimers();
    virtual void handlePause(bool drivesLeftOff);
    // false: switches the listed outputs off, remembering which were on; true: switches those on again.
    void holdAuxOutputs(bool release);
    virtual void delay(double milliseconds);
    // Dwells ms while circling a square of half-side radius about centre at speed.
    void dwellOscillating(const point3d& centre, double radius, double speed, double ms);
    virtual bool waitMotionQueue(int ticks);
    // A key of the machine keyboard; true at once without one.
    bool waitKey(char key, double timeoutMs);
    // The hardware's readiness while idle (a pending driver reset is made, a stop forgotten).
    bool checkHardware();
    // The same check made by the work that holds the machine (a readiness check's reset on a worker).
    bool checkHardwareAtWork();
    // Tool 0's first output reads back on.
    bool checkHeadInput();
    // running, and the machine-running output.
    void setRunning(bool on);
    // Status: the enabled axis of that letter in machine terms (0 none); the X, Y, Z limits, and
    // those of the preferences put back.
    double getAxisPosition(char letter);
    void getLimits(point3d& min, point3d& max);
    void setLimits(const point3d& min, const point3d& max);
    void restoreLimits();
    // The drive-enable output or the driver's enable; either way homing must follow.
    void enableDrives(bool on);
    // Seconds since the job timer started; the job counters for the report.
    double getElapsedTime(bool lessPaused);
    void getJobTimes(int& paths, int& paths3D, double& travel, double& pausedSeconds, double& motionSeconds,
                     double& elapsedSeconds);
    // The Null Driver's simulated milliseconds (simulation controller); 0 on other drivers.
    double getSimulatedTime();
    // "Outside limits" or the driver chain's fault text; none without a fault.
    const char* getErrorText();
    // References A, B or C from its feedback encoder; other letters do nothing.
    void checkFeedbackEncoder(char letter);
    // Axis positions survive a reset: QorBUS-UDP drives with home offsets set.
    bool hasDriveHomeOffsets();
    // Tool scripts and tool times.
    // false when refused (busy, or a script already running) or the script failed.
    bool runToolScript(int mode, int value);
    // The current tool's offsets, when the tool switching takes them or force.
    void applyToolOffsets(bool force);
    // Both heads move together (the second head's axes as gantry slaves), or apart.
    void setTwoHeadsMode(bool on);
    bool isTwoHeadsMode();
    // Homes C, or turns it to its home angle.
    void referenceCAxis(bool home);

    // One cycle's share of the soft-PLC's pending position correction (all zero when none).
    PathPoint nextCorrectionStep();
    // The soft PLC's axis request, stored whole; answers param2.
    int setPlcAxisRequest(char axis, int index, double value, int param1, int param2);
    // count (at most the driver's) inputs of the extra QorBUS-Serial I/O from one fresh read; false
    // without that driver or when its read failed.
    bool readExtraInputs(int count, uint8_t* out);

    // Vacuum zones and work areas.
    void resetVacuumZones();
    void updateVacuumZones(const point3d& p);
    void updateVacuumAtCurrentPosition();
    void vacuumOff();
    // Selects the work areas the job overlaps and waits for their ready inputs; false on time-out or
    // stop.
    bool waitWorkAreasReady(const extents& job, int timeoutMs);
    void lockWorkAreas();
    void unlockWorkAreas();
    void storeToolUsageTimes();

    // The operations of the program's actions, virtual so that interpreter tests can record them.
    // Moves and paths: X, Y, Z to a point (A, B kept); all axes to a point; a 3-D path; a six-axis path.
    virtual void moveTo(const point3d& target, double speed);
    virtual void moveToPoint(const PathPoint& target, double speed);
    virtual void movePath(const PointList& path, double speed, double maxSpeed, bool noFilter);
    // points are clamped and offset in place.
    virtual void movePath6D(int count, PathPoint* points, bool working);
    // Tools, spindle and heads.
    virtual void selectTool(int tool, bool flag);
    virtual void enableTool(bool flag);
    virtual void disableTool(bool flag);
    virtual void spindleOn();
    virtual void spindleOff(bool noWait);
    virtual bool isSpindleOn();
    virtual void headUp();
    virtual void headDown();
    virtual void swapHeads();
    virtual bool isSecondHeadActive();
    // Waits: an input reaching a state (false on time-out or stop), the start button (false on stop).
    virtual bool waitDigitalInput(int input, bool state, double timeoutMs);
    virtual bool waitStartButton();
    // Homing one axis, 1 to 6.
    virtual void homeAxisByNumber(int axis);
    // The machine position less the head offsets, with the current block number.
    virtual PathPoint& getPosition(PathPoint& position);
    virtual void setCurrentPosition(bool mustHomeAfter, const PathPoint& position);
    // Motion parameters: acceleration times (ms), blend precisions (0-100), blend radius (mm).
    virtual void getMotionParams(double& workingAcc, double& rapidAcc, int& edgePrecision,
                                 int& curvePrecision, double& blendRadius);
    virtual void setMotionParams(double workingAcc, double rapidAcc, int edgePrecision, int curvePrecision,
                                 double blendRadius);
    virtual void setAdaptiveFeedLimit(double amperes);

    // The planners' path geometry (path_geometry.cpp, path_orientation.cpp, oriented_path.cpp), on
    // pathBuffers.
    // The densified, rounded path; count 0 for no points.
    const PointList& preparePath(int n, const point3d* points);
    // The path with its corners between very unequal segments eased; empty below 3 points.
    std::vector<point3d> presmoothCorners(int n, const point3d* points);
    // The spline of splineLevel (2 natural, else Hermite); a chained path keeps each segment's Z.
    bool fitSpline(int n, const point3d* points, const double* channel, SplineFit& fit);
    void extendPathEnds(PointList& path, double length, bool start, bool end);
    void trimPathEnds(PointList& path, double startLength, double endLength);
    // The last length of the path, reversed, or none.
    const PointList* pathTail(int n, const point3d* points, double length);
    point3d startTangent(int n, const point3d* points);
    // The head position that puts the current tool's tip on p when it cuts along tangent.
    point3d offsetAlongTangent(const point3d& p, const point3d& tangent);
    // The XY shift of an inclined tangential knife of tool k entering along tangent.
    point3d entryAngleOffset(const point3d& tangent, int tool);
    double currentCAngle();
    // The path as six-axis records, with the tool's orientation and corner turns.
    std::vector<PathPoint> buildOrientedPath(int n, const point3d* points, double f);
    double normalizeCAngle(double angle);
    double clampZ(double z);

    // The planners' speed limits per point and their look-ahead (speed_profile.cpp). curvatureSpeeds
    // answers in a buffer of its own that the next call overwrites.
    double* curvatureSpeeds(int n, const point3d* points, const SplineCubic* cx, const SplineCubic* cy,
                            const SplineCubic* cz, double v, bool work);
    void limitSpeedsForCAxis(int n, const point3d* points, const SplineCubic* cx, const SplineCubic* cy,
                             const SplineCubic* cz, double* speeds);
    // cvals: a C angle per point, or none; used only with C enabled.
    void applySpeedProfile(int n, const point3d* points, const double* cvals, double* speeds,
                           bool conservative);
    // The look-ahead's cap on the dominant axis's acceleration (mm/s^2): the path's, and for a
    // conservative move the current tool's; HUGE_VAL when neither holds.
    double accelerationCap(bool conservative) const;
    // An axis's acceleration limit under such a cap, as the walks take it: a cap of 0 or below holds
    // nothing there.
    static double underCap(double limit, double cap) { return cap > 0 ? std::min(limit, cap) : limit; }
    void smoothSpeeds(int n, const point3d* points, double* speeds);
    // Lowers each bend's F by the radius it suggests.
    void limitCornerSpeeds(int n, PathPoint* points);
    // The selected channel's spindle current when the samples now planned run.
    double forecastSpindleCurrent();
    // The adaptive feed's change per tick, in units of 4e-5 x maxAxisSpeed, from that forecast.
    double feedAdaptionStep();

    // The straight move of X, Y, Z to target at speed, C turning to angle on the way when orient is
    // set (line_planner.cpp); a non-finite target or speed, or a speed of 0 or less, is refused.
    void moveLine3D(const point3d& target, double speed, bool orient, double angle);
    // The same to p's X and Y at the current Z.
    void moveLineXY(const point3d& p, double speed, bool orient, double angle);
    // The spline path through n points at speed v (path_planner_3d.cpp): work for a cutting move, tool
    // to switch the tool and turn it along the path. A non-finite point or speed is refused.
    void movePath3D(int n, const point3d* points, double v, bool work, bool tool);
    // One line of a raster image (raster_line.cpp): the run-in from here to start, one pixel byte a tick
    // from start towards end as the intensity channel's raw value, the run-out to runOutEnd (its X, Y
    // clamped into the limits); the answers are in raster_line.h. firstPixelLag: the first pixel
    // tick's step less its distance beyond the point before. Virtual, so that the engraving's tests
    // can script its answers.
    virtual RasterLineResult rasterLine(const point3d& start, const point3d& end, point3d& runOutEnd,
                                        double speed, const std::vector<uint8_t>& pixels,
                                        double& firstPixelLag);
    // The line to end (scan_line.cpp) with the intensity factor following values spread evenly along
    // it; fewer than two values or no length: nothing.
    void scanLine(const point3d& end, double speed, const std::vector<double>& values);

    // Run state.
    WorkMark running;
    std::atomic<bool> paused{false};
    std::atomic<bool> interruptRequested{false};  // interrupt the job after the pause
    std::atomic<bool> toolSwitching{false};
    std::atomic<bool> toolOffRequested{false};  // tool off asked for while paused
    WorkMark delaying;
    std::atomic<bool> mustHome{true};
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> emergencyRequested{false};   // an emergencyStop the moving thread has not settled
    std::atomic<int> workHolds{0};                 // threads holding the controller for machine work
    std::mutex handOverLock;                       // see askToolIntensity
    std::mutex stopLock;                           // see beginWork; taken after handOverLock
    std::atomic<bool> manualStopRequested{false};  // ends a jog or manual-motion loop
    WorkMark homing;
    std::atomic<bool> initialised{false};  // the device marker was taken and the driver chain built
    std::atomic<bool> positionChanged{true};
    bool plcEnabled = false;
    WorkMark jogging;
    std::atomic<bool> slowJog{false};
    std::atomic<bool> driveMoveActive{false};
    std::atomic<int> alarmIndex{-1};
    std::atomic<bool> outsideLimits{false};
    // Whether the last stop test that asked the driver found a fault: beside machine work the bus is the
    // working thread's, so other threads read this instead of polling it.
    std::atomic<bool> driveFaultSeen{false};
    // Cleared by the shell when it quits after a job named on the command line: the drives stay on.
    std::atomic<bool> disableDrivesOnDestroy{true};
    bool autoToolZ = true;  // switching the tool also lowers and lifts Z
    bool autoToolOffsets = true;
    bool toolWorkAreaAllowZOut = false;
    std::atomic<bool> scriptRunning{false};
    bool shortToolDelays = false;  // shortens the next tool-on's activation delays once
    std::atomic<bool> hardwareOk{true};
    bool pauseDisablesTool = false;
    bool pauseParksZ = false;
    bool pauseStopsSpindle = false;
    int pauseOffOutputs[kPauseOutputs];  // -1: none
    bool pauseOffStates[kPauseOutputs] = {};
    std::atomic<bool> pauseDrivesOff{false};
    std::atomic<int> cyclesSinceAlarmPoll{0};
    std::atomic<bool> plcFlags[kPlcFlags] = {};
    std::atomic<double> numericRegisters[kNumericRegisters] = {};  // registers 800..815, written remotely too

    // Motion parameters.
    double cornerDelay = 0;
    bool splineInterpolator = true;
    int splineLevel = 1;
    int curvatureMode = 0;
    double minDiameter = 0;
    double maxDiameter = 0;
    double minDiameterSpeed = 0;
    double maxDiameterSpeed = 0;
    double smoothTolerance = 0;
    double filterPrecision = 0;
    double smoothCheckDist = 0;
    int smoothLevel = 0;
    double interpBase = 0;
    double interpFactor = 0;
    double cosBlendAngle = 0;
    double cosMinEdgeAngle = 0;
    double minEdgeAngle = 0;  // radians
    double roundCorners = 0;
    double workingAccTime = 0;  // ms
    double rapidsAccTime = 0;   // ms
    int edgeBlendPrecision = 0;
    int curveBlendPrecision = 0;
    double curveBlendMaxRadius = 0;
    bool preadjustSpeed = false;
    bool dynamicWorkingAccTime = false;
    // Modes a program switches: paths switch the tool on and off themselves; speed and intensity follow
    // the program's dynamic settings.
    bool toolPerPathMode = false;
    bool dynamicVelocityMode = false;
    bool dynamicIntensityMode = false;
    double vecBlendAccel = 0;
    double maxAxisSpeed = 0;
    double maxManualSpeed = 0;
    std::atomic<double> relativeSpeed{1.0};  // the operator's speed override
    std::atomic<bool> relativeSpeedEnabled{true};
    bool relativeSpeedRapids = false;
    double homeSpeed = 0;
    double startSpeed = 0;
    double stopSpeed = 0;
    double rapidsStartSpeed = 0;
    double rapidsStopSpeed = 0;
    double minSpeed = 0;
    double homeRotRelSpeed = 0;
    std::atomic<double> currentSpeed{0};  // speed of the last output tick
    double pathAccLimit = 0;              // 0: none

    // Planner working state.
    // The position correction (the soft PLC's, or the operator's live Z offset) and what of it the
    // motion applied so far. Writers store the target first, then set the pending flag with release;
    // the motion reads the flag (acquire) before the target.
    PathPoint correctionTarget = restingPathPoint();
    PathPoint correctionApplied = restingPathPoint();
    std::atomic<bool> correctionPending{false};
    bool chainedPath = false;
    bool cornerSide = false;
    bool previousCornerSide = false;
    point3d entryCorrection;
    double radialAdjustment = 0;
    double blendSegmentLength = 0;
    PathGeometryBuffers pathBuffers;
    std::vector<double> curvatureSpeedBuffer;  // curvatureSpeeds' answer
    std::vector<double> pathSpeedSquares;      // movePath3D's speed channel
    OutputFilter filter;                       // the moving average of outputFiltered
    // The jog command, and the seek target manual motion follows. The pointer sets the target on the
    // GTK thread while manual motion runs on its own: both go through seekTargetMutex, held only while
    // the point is copied, so a reader never sees half of one and a tick never waits on the GUI.
    PathPoint lastCommandedPoint = restingPathPoint();
    mutable std::mutex seekTargetMutex;
    // Replaces the command whole: the steps waiting are forgotten.
    void setSeekTarget(const PathPoint& target);
    PathPoint seekTarget() const;
    // The command back at the origin, its block-number mark kept: the reset's, on the working thread,
    // while the jog dialog may still send a command.
    void resetSeekTarget();
    // The operator's jog command. A step (F above 0 and some direction) joins the steps waiting, with
    // its own directions and length, and they run in the order pressed, so no press is lost or sent
    // another press's way; any other command forgets those waiting.
    void commandJog(const PathPoint& command);
    // The jog loop ran a step to its end: the next step waiting becomes the command, else the
    // command's directions are cleared.
    void endJogStep();
    JogStepQueue jogSteps;  // under seekTargetMutex: steps asked for and not yet run to their end
    // Keeps the target's X and Y within the two axes' limits and gives the target as it then is:
    // manual motion's one copy a turn.
    PathPoint clampedSeekTarget(const QorControlAxis& x, const QorControlAxis& y);
    Published<ControllerView> view{ControllerView{}};
    int64_t viewDueTicks = 0;  // the clock's count from which publishViewWhenDue publishes again
    std::atomic<double> intensityRequest{kNoRequest};
    std::atomic<double> spindleSpeedRequest{kNoRequest};
    std::atomic<bool> spindleCurrentRequest{false};
    Published<PlcAxisRequest> plcAxisRequest{PlcAxisRequest{'1', -1, 0.001, -1, -1}};  // the PLC writes it
    double jogRotationStep = 1.0;                                                      // degrees

    // Inputs, outputs and offsets.
    int readyForHomeInput = -1;
    int startInput = -1;
    int pauseInput = -1;
    bool startInputState = true;
    bool pauseInputState = true;
    int runningOutput = 0;
    bool runningOutputEnabled = false;
    double runningOutputDelay = 0;
    int drivesEnableOutput = 0;
    bool drivesEnableOutputEnabled = false;
    double drivesEnableOutputDelay = 0;
    int gantryAlignOutput = -1;
    double gantryAlignOffset = 0;
    int wzAlignOutput = -1;
    double wzAlignOffset = 0;
    double jogSignX = 1.0;
    double jogSignY = 1.0;
    point3d toolOffset;  // of the current tool or head
    double cOffset = 0;  // C offset of the current tool

    // Driver and device.
    std::unique_ptr<IBDriver> driver;  // head of the chain
    // The driver, for a step or tick that moves the machine: every one (the run's, the homing's, the
    // jog's, the C turn's, the gantry alignment's, the keep-alive's) reaches it through here, where
    // the test builds check that the sending thread holds the work guard (requireWorkHold).
    IBDriver& movingDriver();
    int deviceNumber = 0;
    bool simulation;
    int pulseTicksPerUnit = 0;  // clock ticks per pulse time unit
    platform::Clock& clock;     // every read of time and every wait
    SampleObserver* sampleObserver = nullptr;

    // Tools and channels.
    int currentTool = 0;
    bool tangentialTool = false;
    double toolTangentialOffset = 0;
    double toolNormalOffset = 0;
    double zPressureRange = 0;
    int lastScriptWarehouseTool = -1;
    std::atomic<bool> toolEnabled{false};
    // A stop switched the tools off and left the current one selected (the referenced drives' stop, an
    // Emergency at rest): selecting that tool again takes it as from the bare head, so it comes back on.
    std::atomic<bool> stopSwitchedToolsOff{false};
    std::atomic<bool> toolOnPhase{false};  // read by the window's soft-PLC cycle beside the work
    std::atomic<bool> toolOffPhase{false};
    bool toolOutputsInhibited = false;
    int64_t toolOnTicks = 0;
    ToolRecord tools[kTools];
    int intensityChannel = 0;  // 0: spindle 1, 1: spindle 2
    IntensityChannel intensityChannels[kIntensityChannels];
    int intensity2Channel = 0;
    SecondIntensityChannel intensity2Channels[kIntensityChannels];
    double intensityScale = 1.0;
    bool intensityOutputActive = true;
    double depthFactor = 1.0;
    bool pauseOnToolChange = false;
    bool cResetHomeOnToolChange = false;
    char homingSequence[kHomingSequenceSize] = {};  // upper case

    // Tables.
    AlarmEntry alarms[kAlarms];
    QorControlAxis* axes[kAxes] = {};  // owned, each with its gantry slave
    int vacuumZoneCount = 0;
    double vacuumMargin = 0;
    bool vacuumIdleState = false;
    int vacuumPumpOutput = 0;
    VacuumZone vacuumZones[kVacuumZones];
    WorkArea workAreas[kWorkAreas];

    // Resume and job time.
    PathPoint resumePoint = restingPathPoint();  // n: the resume kind
    // Written by the moving thread alone, read beside it by the window and the command server.
    std::atomic<int> blockNumber{0};
    std::atomic<int64_t> jobStartTicks{0};  // the job's timer is read by the window beside the run
    std::atomic<int64_t> pausedTicks{0};
    int64_t ticksMark = 0;
    int64_t ticksNow = 0;
    int pathCounter = 0;
    int pathCounter3D = 0;
    double travelLength = 0;
    std::atomic<double> pathLengthDone{0};  // as blockNumber; an addition is a load and a store
    // What readers beside a run see of pathLengthDone (the command server's progress, the window's
    // share done): raised at each hand-over, cleared as the run adds the path to its done length.
    ShownPathLength pathLengthShown;
    double passProgress = 0;  // of the job line being cut: the share of its passes begun, 0 to 1
    int64_t motionTicks = 0;

  protected:
    // The last instant of a work that still counts as moving, after its last stop test: a stop asked
    // here is the working thread's to settle. Tests ask one here.
    virtual void workEnding() {}

    // Shows an output sample to the sample observer: a six-axis one, or a three-axis one whose mode
    // 1 carries the C angle in value. Each sample also hands over (handOver).
    void reportSample(const PathPoint& sample);
    void reportSample(const point3d& target, double speed, int mode, double value);

    // The drive channels a configuration may use: the driver's, at most driveChannelLimit.
    int driveChannels() const;
    int driveChannelLimit = INT_MAX;

    // The extra I/O drivers started (hardwareOk as it stood before the first configuration).
    bool extraDriversStarted = true;

    // Installs the virtual-input table on the head driver and decides which alarm inputs exist there.
    void setupVirtualInputs(const QorControlPrefs& prefs);

  private:
    // The side effects of a pending stop; poll asks for the reset (or the drives off).
    void performStop(bool poll);
    // Under stopLock: settles a pending emergencyStop.
    void settleLocked();
    // Forces homing; the resume point is recorded when this forced it, under stopLock, so that a stop
    // asked meanwhile records no second one.
    void forceHoming();
    // An error alarm's stop: raised and counted as any stop, homing forced; the resume point is left
    // as it is.
    void raiseErrorStop();
    // Under stopLock: a stop counted and flagged, homing forced; true when this forced it.
    bool raiseStopLocked();
    // Under stopLock, as a work hold or mark is taken: with no work in hand yet, this one dates it.
    void acceptWorkLocked();
    // Under stopLock: stopsSoFar as it answered when the work in hand was accepted.
    uint64_t workAccepted = 0;
    // Under stopLock: whether the pending emergencyStop found homing not yet forced.
    bool resumePointDue = false;
    // Under stopLock: an emergencyStop asked while a work had the machine that no stop test that polls
    // has performed yet; the work's end performs it.
    bool performDue = false;
    // Clears flag under stopLock unless a stop or fault was raised since the count answered since.
    bool clearUnlessStoppedSince(uint64_t since, std::atomic<bool>& flag);
    // Under stopLock: see stopsSoFar.
    uint64_t stopsRaised = 0;
    // Clears the mark under stopLock, settling the pending emergencyStop first.
    void letGo(WorkMark& mark);
    // As a run, a homing, a jog, a dwell or a work hold ends (letMachineGo): an emergencyStop asked
    // meanwhile that no stop test of the work performed (a short dwell makes none, a hold's command may
    // end after its last, a test without poll only looks) is performed, so what the work switched on
    // goes off.
    void performMissedStop();
    // The end of a work: a missed stop performed, the pending one settled, then letGoStep under
    // stopLock (a mark cleared, a hold counted off); handingOver: a run's or a hold's end, whose last
    // hand-over is made under handOverLock.
    using LetGoStep = std::function<void(const std::unique_lock<std::mutex>& stopHeld)>;
    void letMachineGo(bool handingOver, const LetGoStep& letGoStep);
    bool performingMissedStop = false;  // the moving thread's: the stop's own dwells end works too
    // The speed reachable at the end of the segment p, q (C angles cvals[i], cvals[i + 1]) from v.
    double reachableSpeed(const point3d& p, const point3d& q, const double* cvals, int i, double v,
                          bool braking, bool conservative) const;
    // The line's samples from its points and profile; false when a stop ended them.
    bool outputLineSamples(const LinePlan& plan);
    // The line's points, speeds and angles; false for a move too short to make.
    bool planLine(const point3d& target, double speed, bool orient, double angle, LinePlan& plan);
    void setLineGuard(double speed, LinePlan& plan);
    // The guard of a line of several segments, from each axis's largest share of any of them, and the
    // walk of raster and scan lines with their tick values (intensity_walk.cpp); false after a stop.
    void setWalkGuard(double speed, LinePlan& plan);
    bool walkIntensityLine(const LinePlan& plan, int mode, IntensityTicks& values);
    // The move handed to the six-axis planner as a path of two points.
    void moveLineAsPath(const point3d& target, double speed, bool orient, double angle);
    // The steps of movePath3D (path_planner_3d.cpp, path_walk_3d.cpp); false when a stop ended it.
    void setPathEnds3D(PathRun3D& run);
    void planPathSpeeds3D(PathRun3D& run);
    void enterPath3D(PathRun3D& run);
    bool walkPath3D(PathRun3D& run);
    bool turnInPlace3D(double angle, const point3d& head);
    bool leavePath3D(PathRun3D& run);

    // The pulse output's steps: the leading axis of a sample, the time of one step, the wait for it
    // and the axis that steps next.
    QorControlAxis* leadingAxis() const;
    int64_t stepPeriodAt(const QorControlAxis& axis, double speed) const;
    void waitForStep(QorControlAxis& axis);
    QorControlAxis* nextAxisToStep(const QorControlAxis& lead) const;
    void rescaleStepTimes(QorControlAxis& lead, double speed);
    // Pushes count standstill samples through the filter; false when an output failed.
    bool pushStandstill(int count);

    // The steps of configure.
    void configureMotion(const QorControlPrefs& prefs);
    // True when some tool forces A/B.
    bool configureTools(const QorControlPrefs& prefs);
    void configureAlarmsAndWorkAreas(const QorControlPrefs& prefs);
    void configureAxes(const QorControlPrefs& prefs, bool abAllowed, bool secondHeadTool);
    void configureGantrySlaves(const QorControlPrefs& prefs, const std::vector<bool>& usedDrives);
    void configureSpeeds(const QorControlPrefs& prefs);
    void configureInputsAndOutputs(const QorControlPrefs& prefs);
    void configureVacuumZones(const QorControlPrefs& prefs);
    void configureChannels(const QorControlPrefs& prefs);
    void readPauseOutputs(const char* text);
    // True when the driver's analog output was written.
    bool writeRawIntensity(int output, int raw, int previous);
    void applyInhibitionMode(const QorControlPrefs& prefs, bool on);
    // The extra I/O drivers that the preferences enable, appended behind the head.
    void appendExtraDrivers(const QorControlPrefs& prefs);
};

// The end of the waits of one thread: while a scope is open on a thread, the delays and waits that
// thread runs (delay, waitDigitalInput, waitKey) end at once when its flag reads true, the machine left
// as it stands (the caller has gone or is shutting down). Another thread's dwell never reads it.
class WaitEndScope {
  public:
    explicit WaitEndScope(const std::atomic<bool>& ended);
    ~WaitEndScope();
    WaitEndScope(const WaitEndScope&) = delete;
    WaitEndScope& operator=(const WaitEndScope&) = delete;

  private:
    const std::atomic<bool>* previous_;
};
// The calling thread's wait end has come.
bool waitEnded();

// The current controller.
extern QorControl* g_controller;
// The clock's rate in ticks per second; -1 until measured or preset.
extern double g_tsc_ticks_per_second;
// The environment variable CIRCULAR_KNIFE was set when the program started.
extern bool g_circular_knife;
// The shell stores the controller state and saves the preferences when the program ends.
extern std::atomic<bool> g_save_on_exit;
// A feed hold is running; it is never entered twice.
extern std::atomic<bool> g_pause_active;
// The clock count of the last alarm scan that found nothing; 0 at start (tests zero it again).
extern std::atomic<int64_t> g_last_alarm_scan;
// A spindleOff is under way: another one meanwhile returns at once.
extern std::atomic<bool> g_spindle_off_busy;
// The previous spindle-current reading of either channel and its clock count, for the rate.
extern double g_last_current;
extern int64_t g_last_current_ticks;
