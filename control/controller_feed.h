// QorControlFeed: the controller of bus-connected servo drives. Every tick of motion goes to the
// drives as one driver call carrying a step count per drive; the main driver is the Null Driver, a
// QorBUS driver or, in simulation, a Null Driver in simulated time.
#pragma once

#include "control/controller.h"

#include <atomic>
#include <memory>

class QorControlFeed : public QorControl {
  public:
    static constexpr int kDrives = 10;
    static constexpr int kRecordedSamples = 64000;

    // Builds the base, then replaces its placeholder head with the main driver: mainDriver when given
    // (tests), else the driver that simulation and the preference driver_type choose. An unknown
    // driver_type ends the program with status 1.
    QorControlFeed(const QorControlPrefs& prefs, bool simulation,
                   std::unique_ptr<IBDriver> mainDriver = nullptr);
    ~QorControlFeed() override;

    bool outputSample6D(const PathPoint& sample) override;
    bool outputSample3D(const point3d& target, double speed, bool continuing, int mode,
                        double value) override;
    // The distance of one driver tick at speed.
    double stepDistance(double speed) override;
    void configure(const QorControlPrefs& prefs) override;
    void homeAxis(QorControlAxis* axis, bool release) override;
    void recordFollowingError() override;
    void keepDrivesAlive() override;
    bool reenableDrives() override;
    void positionCAxis(double angle, const point3d* point) override;
    void moveWithOrientation(double angle, double liftZ, const point3d* point) override;
    void homeAll() override;
    int jog() override;
    bool manualMotion() override;
    bool driveMoveTo(const point3d* target, point3d* result, double speed, int input, int input2) override;
    bool driveMoveAxis(char axis, double target, double* result, double speed, int input, int input2,
                       bool fineTune) override;
    bool driveMoveAxes(const PathPoint* target, double speed, int input) override;
    bool readDrivePositions() override;
    bool isRecording() override { return recording; }
    int recordedCount() override { return recordIndex; }
    void clearRecording() override { recordIndex = 0; }
    const point3d* recordedPositions() override { return recordedSamples.get(); }
    bool checkGantryAlignment() override;
    bool drivesReferenced() override;

    // Homing's own steps. The drives' direction flags: the axes' own, or with homing set, each axis
    // turned to search toward the end of travel nearer its home.
    void setHomingDirections(bool homing);
    // Homes a gantry slave on its own switch and moves it by its align offset; false after a stop,
    // or when its switch is not found or left within 50 mm (then with an emergency stop).
    bool alignGantrySlave(QorControlAxis* slave);
    // Turns every drive onto its home rotor position; false on a stop or a correction above a quarter
    // turn.
    bool fineTuneHomePositions();
    // The rotor position of every drive (-1 unknown); true when all are known.
    bool readRotorPositions(int values[kDrives]);
    bool findRotorPositions(int values[kDrives]);
    // The set-up command: homes the machine and measures every drive's home rotor position; false on
    // a stop or when a rotor stays unknown.
    bool readHomeRotorPositions();
    // The home rotor position of the first enabled axis, or gantry slave, with this very letter; -1
    // when none has it.
    int getHomeRotorPosition(char letter) const;
    // The axis (or gantry slave) that a home rotor position of this letter belongs to; none.
    const QorControlAxis* homeRotorAxis(char letter) const;
    // The drives' positions at home taken as the encoder offsets of axis, or of all axes (none).
    void checkHomeEncoderOffsets(QorControlAxis* axis);
    // Writes the axes' home offsets into the preferences and has them saved at exit.
    void storeHomeEncoderOffsets();
    // Sends the tick built in driveSteps through movingDriver; true when a message went out.
    bool pushTick(bool flush);

    double tickRate = 0;  // ticks per second of the main driver
    int driveCount = 0;
    int driveSteps[kDrives] = {};     // per-drive step counts of the tick being built
    int homeRotorPositions[kDrives];  // per drive number, -1 unknown
    bool recording = false;
    std::atomic<int> recordIndex{0};
    std::unique_ptr<point3d[]> recordedSamples;

  private:
    // The gantry correction, ended by a stop or fault raised since the count since.
    bool alignGantryPairs(uint64_t since);
    // The re-enable's own work: the drives on, settled, read and their gantries realigned; false on
    // a fault, a failed check, or a stop raised since the count since (the drives left off when it
    // came before them).
    bool enableReferencedDrives(uint64_t since);

    // The tick output's steps: the drive values of the axes, one drive's entry, the intensity at the
    // current speed, the driver call with the axes' counters booked, and the housekeeping after it.
    void fillDriveSteps();
    void setDriveStep(int drive, int value);
    int speedIntensity(int m, double referenceSpeed) const;
    bool toolSelected() const { return currentTool > 0 && currentTool < kTools; }
    bool sendTick();
    void tickHousekeeping(bool sent, bool withVacuum);

    // The main driver of a machine (not a simulation) by driver_type.
    std::unique_ptr<IBDriver> makeMainDriver(const QorControlPrefs& prefs);
    void startRecordingWhenAsked(const QorControlPrefs& prefs);
    void limitDriveChannels();
    void storeHomeRotorPositions(const QorControlPrefs& prefs);
};
