// Construction and destruction of the controller, its driver chain and the clock calibration.
#include "control/controller.h"

#include "config/qorcontrol_prefs.h"
#include "config/tool_usage.h"
#include "control/controller_drivers.h"
#include "control/controller_use.h"
#include "control/plc_host.h"
#include "drivers/dummy_driver.h"
#include "platform/program_log.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

QorControl* g_controller = nullptr;
double g_tsc_ticks_per_second = -1;
bool g_circular_knife = std::getenv("CIRCULAR_KNIFE") != nullptr;

namespace {

// The calibration's sleep.
constexpr double kCalibrationMs = 2000;
// Device numbers up to this one time pulses in units of 2 us, larger ones in units of 1 us.
constexpr int kLastSlowDevice = 4095;
// Alarm inputs from here on are PLC flags (and numbers beyond them never fire): they always exist.
constexpr unsigned kFirstPlcFlagInput = 900;

// An extra I/O driver that the preferences may put behind the head.
struct ExtraDriver {
    bool QorControlPrefs::*enabled;
    BusDriverKind kind;
    const char* failure;     // the log line when it does not start
    bool appendedUnchecked;  // appended before its hardware check, and kept when that fails
    bool failureClearsHardwareOk;
};

const ExtraDriver kExtraDrivers[] = {
    {&QorControlPrefs::modbus_enabled, BusDriverKind::Modbus, "Error starting ModBUS driver\n", false, true},
    {&QorControlPrefs::melsecnet_enabled, BusDriverKind::MelsecNet, "Error starting MelSecNet driver\n", true,
     false},
    {&QorControlPrefs::enable_qorbus_extra_io_card, BusDriverKind::QorBusExtraIo,
     "Error starting extra IO QorBUS driver\n", false, false},
};

}  // namespace

QorControl::QorControl(const QorControlPrefs& prefs, bool simulation)
    : simulation(simulation), clock(platform::currentClock()) {
    std::fill(std::begin(pauseOffOutputs), std::end(pauseOffOutputs), -1);
    if (g_tsc_ticks_per_second <= 0) {
        calibrateTimestampCounter();
    }
    resetJobTimer();
    if (relativeSpeedEnabled) {
        relativeSpeed = 1.0;
    }
    for (int i = 0; i < kAxes; ++i) {
        const bool rotary = i == kAxisA || i == kAxisB || i == kAxisC || i == kAxisC2;
        axes[i] = rotary ? new QorControlOrientationAxis : new QorControlAxis;
    }
    if (simulation) {
        initialised = true;
        return;
    }
    deviceNumber = prefs.interface_base_port;
    lockDevice(deviceNumber);
    if (!initialised) {
        return;
    }
    // The placeholder head: the pulse controller's lines, and the anchor of the extra drivers until a
    // bus controller puts its main driver in front of them.
    auto head = std::make_unique<IBDummyDriver>(false);
    head->boardVersion = prefs.driver_board_version;
    head->activePulseEdge = prefs.active_pulse_edge;
    head->outputsPolarity = prefs.outputs_polarity;
    head->quadratureMode = prefs.quadrature_mode;
    driver = std::move(head);
    appendExtraDrivers(prefs);
    extraDriversStarted = hardwareOk;
    pauseOffOutputs[0] = -1;
    QorControl::configure(prefs);
    setupVirtualInputs(prefs);
    for (QorControlAxis* axis : axes) {
        if (axis->enabled) {
            axis->position = axis->homeSteps;
            axis->pendingSteps = 0;
        }
    }
    pulseTicksPerUnit = int(g_tsc_ticks_per_second / (deviceNumber <= kLastSlowDevice ? 500000 : 1000000));
    reset();
    resetJobTimer();
    resumePoint = restingPathPoint();
}

QorControl::~QorControl() {
    QorControl::outputFiltered(-2, restingPathPoint());
    for (QorControlAxis* axis : axes) {
        // In two-heads mode a slave is one of the ten axes, deleted in its own turn.
        QorControlAxis* slave = axis->gantrySlave;
        if (slave && std::find(std::begin(axes), std::end(axes), slave) == std::end(axes)) {
            delete slave;
        }
        delete axis;
    }
    if (driver) {
        driver->reset();
        if (disableDrivesOnDestroy) {
            driver->enableDrives(false);
        }
        driver.reset();
    }
    unlockDevice(deviceNumber);
    storeToolUsageTimes();
    forgetPlcController(this);
}

void QorControl::appendExtraDrivers(const QorControlPrefs& prefs) {
    for (const ExtraDriver& extra : kExtraDrivers) {
        if (!(prefs.*extra.enabled)) {
            continue;
        }
        std::unique_ptr<IBDriver> added = makeBusDriver(extra.kind, prefs);
        if (added && extra.appendedUnchecked) {
            IBDriver& kept = *added;
            appendDriver(std::move(added));
            if (!kept.checkHardware()) {
                fputs(extra.failure, g_log_file);
            }
        } else if (added && added->isReady()) {
            appendDriver(std::move(added));
        } else {
            fputs(extra.failure, g_log_file);
            if (extra.failureClearsHardwareOk) {
                hardwareOk = false;
            }
        }
    }
}

void QorControl::appendDriver(std::unique_ptr<IBDriver> added) {
    if (!driver) {
        driver = std::move(added);
        return;
    }
    IBDriver* last = driver.get();
    while (last->next) {
        last = last->next.get();
    }
    last->next = std::move(added);
}

IBDriver& QorControl::movingDriver() {
    requireWorkHold(*this);
    return *driver;
}

void QorControl::setupVirtualInputs(const QorControlPrefs& prefs) {
    std::vector<IBLogicInput> table;
    for (int k = 0; k < QorControlPrefs::kLogicInputs; ++k) {
        table.push_back({false, prefs.log_func_input_a[k], prefs.log_func_input_b[k],
                         prefs.log_func_input_f[k], prefs.log_func_input_i[k], false});
    }
    driver->setVirtualInputs(std::move(table));
    // Taken as unsigned, a negative input number counts as a PLC flag, so it exists.
    for (AlarmEntry& alarm : alarms) {
        const unsigned input = unsigned(alarm.input);
        alarm.inputExists = input >= kFirstPlcFlagInput || driver->isInputValid(input);
    }
}

void QorControl::calibrateTimestampCounter() {
    ticksMark = clock.now();
    clock.sleep(kCalibrationMs);
    ticksNow = clock.now();
    g_tsc_ticks_per_second = double(ticksNow - ticksMark) * 1000 / kCalibrationMs;
    ticksMark = ticksNow;
}

void QorControl::resetJobTimer() {
    pathCounter = 0;
    pathCounter3D = 0;
    travelLength = 0;
    pathLengthDone = 0;
    pathLengthShown.reset();
    motionTicks = 0;
    pausedTicks = 0;
    blockNumber = 0;
    jobStartTicks = clock.now();
}

void QorControl::applyInhibitionMode(bool on) {
    if (currentPrefs()) {
        applyInhibitionMode(*currentPrefs(), on);
    }
}

void QorControl::applyInhibitionMode(const QorControlPrefs& prefs, bool on) {
    pauseDisablesTool = prefs.on_pause_disable_tool;
    pauseStopsSpindle = prefs.on_pause_stop_spindle;
    pauseParksZ = on && prefs.on_pause_park_z;
}

void QorControl::storeToolUsageTimes() {
    for (int t = 0; t < kTools; ++t) {
        g_tool_usage_seconds[t] = std::max(g_tool_usage_seconds[t], tools[t].usageTime);
    }
}
