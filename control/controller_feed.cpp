// Construction of the bus-drive controller: its main driver in front of the extra drivers, the
// recording of drive positions and the home rotor positions per drive.
#include "control/controller_feed.h"

#include "config/qorcontrol_prefs.h"
#include "control/controller_drivers.h"
#include "drivers/dummy_driver.h"
#include "drivers/qorbus_control.h"
#include "platform/program_log.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace {

constexpr int kNullDriverType = 0;
constexpr int kQorBusSerialType = 3;
constexpr int kQorBusUdpType = 4;
// Motion-message length of every card while the drives' positions are recorded, in ticks.
constexpr int kRecordingMessageTicks = 8;

// The home rotor position of the axis (or gantry slave) with a letter.
struct RotorPositionKey {
    char letter;
    int QorControlPrefs::*value;
};

const RotorPositionKey kRotorPositionKeys[] = {
    {'X', &QorControlPrefs::x_home_rotor_pos},  {'Y', &QorControlPrefs::y_home_rotor_pos},
    {'Z', &QorControlPrefs::z_home_rotor_pos},  {'A', &QorControlPrefs::a_home_rotor_pos},
    {'B', &QorControlPrefs::b_home_rotor_pos},  {'C', &QorControlPrefs::c_home_rotor_pos},
    {'U', &QorControlPrefs::uv_home_rotor_pos}, {'V', &QorControlPrefs::uv_home_rotor_pos},
    {'W', &QorControlPrefs::w_home_rotor_pos},
};

// A driver of a kind this build cannot make: a head that never started, so the controller exists
// but reports its hardware as not ready.
std::unique_ptr<IBDriver> driverThatDidNotStart() {
    auto stand_in = std::make_unique<IBDummyDriver>(false);
    stand_in->initialised = false;
    return stand_in;
}

}  // namespace

QorControlFeed::QorControlFeed(const QorControlPrefs& prefs, bool simulation,
                               std::unique_ptr<IBDriver> mainDriver)
    : QorControl(prefs, simulation) {
    std::fill(std::begin(homeRotorPositions), std::end(homeRotorPositions), -1);
    if (!initialised) {
        return;
    }
    clearRecording();
    // A simulation base has no placeholder head, and so no extra drivers to keep.
    std::unique_ptr<IBDriver> extraDrivers;
    if (driver) {
        extraDrivers = std::move(driver->next);
        driver.reset();
    }
    if (mainDriver) {
        driver = std::move(mainDriver);
    } else if (simulation) {
        driver = std::make_unique<IBDummyDriver>(true);
    } else {
        driver = makeMainDriver(prefs);
    }
    IBDriver* firstExtra = extraDrivers.get();
    if (extraDrivers) {
        appendDriver(std::move(extraDrivers));
    }
    tickRate = driver->getTickRate();
    driver->boardVersion = prefs.driver_board_version;
    // The base checked the axes' drives against its placeholder, which has fewer drives than a bus;
    // only the checks against the main driver, below, count.
    hardwareOk = extraDriversStarted;
    if (hardwareOk) {
        hardwareOk = driver->initialised.load();
        if (hardwareOk && firstExtra) {
            hardwareOk = firstExtra->initialised.load();
        }
    }
    limitDriveChannels();
    configure(prefs);
    std::fill(std::begin(driveSteps), std::end(driveSteps), 0);
    setupVirtualInputs(prefs);
    reset();
    startRecordingWhenAsked(prefs);
    storeHomeRotorPositions(prefs);
}

QorControlFeed::~QorControlFeed() = default;

// A tick carries at most kDrives drive values: the drives beyond are left out, and configuration
// disables the axes placed on them.
void QorControlFeed::limitDriveChannels() {
    const int channels = driver->getNumAxes();
    driveChannelLimit = kDrives;
    driveCount = std::clamp(channels, 0, int(kDrives));
    if (channels > kDrives) {
        fprintf(g_log_file, "Driver has %d drive channels, only the first %d are used\n", channels, kDrives);
    }
}

std::unique_ptr<IBDriver> QorControlFeed::makeMainDriver(const QorControlPrefs& prefs) {
    std::unique_ptr<IBDriver> made;
    switch (prefs.driver_type) {
        case kNullDriverType:
            return std::make_unique<IBDummyDriver>(false);
        case kQorBusSerialType:
            made = makeBusDriver(BusDriverKind::QorBusSerial, prefs);
            break;
        case kQorBusUdpType:
            made = makeBusDriver(BusDriverKind::QorBusUdp, prefs);
            break;
        default:
            fputs("QorBUS Physical Layer not implemented.\n", g_log_file);
            std::exit(1);
    }
    return made ? std::move(made) : driverThatDidNotStart();
}

void QorControlFeed::startRecordingWhenAsked(const QorControlPrefs& prefs) {
    recording = false;
    recordedSamples.reset();
    recordIndex = 0;
    if (simulation || prefs.driver_type != kQorBusUdpType ||
        !std::getenv("QORCONTROL_RECORD_DRIVE_POSITIONS")) {
        return;
    }
    fputs("Recording drive following errors\n", g_log_file);
    recording = true;
    recordedSamples.reset(new point3d[kRecordedSamples]);
    if (auto* bus = dynamic_cast<QorBusControl*>(driver.get())) {
        bus->limitMessageTicks(kRecordingMessageTicks);
    }
}

// The table is indexed by drive number; an axis on a drive beyond it has no rotor position.
void QorControlFeed::storeHomeRotorPositions(const QorControlPrefs& prefs) {
    for (const RotorPositionKey& key : kRotorPositionKeys) {
        const QorControlAxis* holder = homeRotorAxis(key.letter);
        if (holder && unsigned(holder->drive) < unsigned(kDrives)) {
            homeRotorPositions[holder->drive] = prefs.*key.value;
        }
    }
}

void QorControlFeed::configure(const QorControlPrefs& prefs) {
    QorControl::configure(prefs);
}

double QorControlFeed::stepDistance(double speed) {
    return speed / tickRate;
}
