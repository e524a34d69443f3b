// Axis objects: one drive channel's step counter, direction and limits, and the conversion between
// millimetres (rotary axes: radians) and microsteps.
//
// The trajectory code asks an axis for the steps to its next target (setTarget), emits them (step on
// the pulse controller, drive values on bus drives) and reads positions back as position x
// stepDistance. An axis may carry a gantry slave on a second drive that receives the same steps; its
// own direction inversion applies to its line. Rotary axes add angle wrapping for endless and
// symmetric tools. Rounding to steps is to the nearest integer, halves away from zero.
#pragma once

#include <cstdint>

class IBDriver;

// The settings and state of an axis, apart from its slave; copySettings copies them whole.
struct AxisFields {
    static constexpr int kTorqueRows = 13;
    // The home encoder offset of an axis whose absolute-encoder home was never taken (0x80000001).
    static constexpr int kEncoderOffsetUnset = -2147483647;

    struct SpeedTorqueRow {
        double speed;   // mm/s
        double factor;  // torque factor
    };

    bool enabled = false;
    char letter = ' ';  // X, Y, Z, A, B, C; x, y, z, c on the second head; slaves U, V, W, A
    int drive = 0;
    int homeInput = 0;
    bool homeOnState = true;
    int turnSteps = 200;               // full steps per motor revolution
    int microsteps = 10;               // per full step, times the driver's encoder divisor
    double turnDistance = 1.0;         // per revolution: mm, rotary radians
    double stepDistance = 1.0 / 2000;  // per microstep
    int64_t minEdgeSteps = 0;          // rotary: half the minimum edge angle in steps
    bool invertDirection = false;
    bool directionChanged = false;
    int direction = 0;  // +1 or -1: direction of the pending steps
    int64_t homeSteps = 0;
    int64_t position = 0;  // the step counter
    int pendingSteps = 0;  // never negative
    int homeEncoderOffset = kEncoderOffsetUnset;
    int64_t stepPeriod = 0;    // clock ticks between steps of the pulse homing
    int64_t nextStepTime = 0;  // clock count of the next step of the pulse homing
    double minLimit = 0;
    double maxLimit = 0;
    double maxSpeed = 10000;  // mm/s, rotary rad/s
    double resonanceLow = 0;  // speed band to avoid, mm/s; 0 none
    double resonanceHigh = 0;
    double stepSpeed = 1.0;
    double ticksPerUnit = 1.0;  // clock ticks per second x stepDistance: step period = ticksPerUnit / speed
    double maxAcceleration = 4000;  // mm/s^2
    double maxDeceleration = 5000;
    // The last row holds the largest double and factor 0.
    SpeedTorqueRow speedTorqueTable[kTorqueRows] = {};
};

class QorControlAxis : public AxisFields {
  public:
    QorControlAxis() = default;
    QorControlAxis(const QorControlAxis&) = delete;
    QorControlAxis& operator=(const QorControlAxis&) = delete;

    // Leaves the gantry slave alone: the controller deletes slave and axis.
    virtual ~QorControlAxis() = default;
    // Emits n steps in the current direction on the pulse controller; the slave steps too when
    // withSlave is set.
    virtual void step(IBDriver& driver, int n, bool withSlave);
    virtual bool isHomeSensorActive(IBDriver& driver);
    // Sets pendingSteps and direction towards target; context and offset are handed on to the slave
    // (offset: the rotary axes' move offset). Returns the travel to go, never negative.
    virtual double setTarget(void* context, double target, double offset);
    virtual bool isLinear() const { return true; }

    // Sets the direction line for the negative or positive direction; the slave follows when asked.
    void setDirection(IBDriver& driver, bool negative, bool withSlave);
    int64_t toSteps(double value) const;
    // Copies every setting and state of other, apart from the gantry slave; rotary data only between
    // two rotary axes.
    void copySettings(const QorControlAxis& other);
    // Fills speedTorqueTable from a motor table of 12 rows: speeds in revolutions per minute and
    // torques, row 1 giving the base torque. A base torque of 0 or less is logged and leaves the table
    // as it was.
    void setupSpeedTorqueTable(const double* rpm, const double* torque);
    // The torque-weighted gain per step at axis speed u, from speedTorqueTable.
    double torqueFactor(double u) const;

    QorControlAxis* gantrySlave = nullptr;  // owned by the controller
};

// The rotary data of an axis, apart from the linear ones.
struct OrientationFields {
    bool symmetric = false;             // the tool is symmetric by half a turn
    double range = 0;                   // radians; 0 endless
    int feedbackEncoderResolution = 0;  // counts per revolution; 0 none
    bool fixedLimits = true;  // the limits come from the preferences' angles; setSymmetric keeps them
};

class QorControlOrientationAxis : public QorControlAxis, public OrientationFields {
  public:
    void step(IBDriver& driver, int n, bool withSlave) override;
    bool isHomeSensorActive(IBDriver& driver) override;
    double setTarget(void* context, double target, double offset) override;
    bool isLinear() const override { return false; }

    // Switches the tool's symmetry; true only when it has just set the full-turn limits of an
    // endless axis.
    bool setSymmetric(bool on);
    // Sets the step counter from the axis's feedback encoder (always with force, else only with a
    // configured resolution).
    void readFeedbackEncoder(IBDriver& driver, bool force);
    // The turn of angle nearest to current that a limited axis can reach (radians).
    double unwrapNear(double angle, double current) const;

  private:
    double linearSetTarget(void* context, double target);
};
