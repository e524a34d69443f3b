// The preferences in their files: load with the backup fall-back, the upgrade of old files and the
// calibration tables that go with every load; save with the backup; the values taken over from the
// running record.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "config/axis_calibration.h"
#include "config/prefs_paths.h"
#include "config/qorcontrol_prefs.h"
#include "config/storable_file.h"
#include "config/table_top_grid.h"
#include "persistence/storable_libxml_file.h"
#include "platform/paths.h"
#include "platform/program_log.h"

namespace {

enum class LoadTime { startup, later };

using PrefsInt = int QorControlPrefs::*;

// The axes whose microsteps a file stores divided by microstep_multiplier.
const PrefsInt kMicrosteps[] = {&QorControlPrefs::x_microsteps,  &QorControlPrefs::y_microsteps,
                                &QorControlPrefs::z_microsteps,  &QorControlPrefs::c_microsteps,
                                &QorControlPrefs::a_microsteps,  &QorControlPrefs::b_microsteps,
                                &QorControlPrefs::x2_microsteps, &QorControlPrefs::y2_microsteps,
                                &QorControlPrefs::z2_microsteps, &QorControlPrefs::c2_microsteps};

// The QorBUS drives' encoder divisor, by which files written before microstep_multiplier existed
// already counted their microsteps.
constexpr int kQorBusMicrostepMultiplier = 32;

struct EncoderAxis {
    PrefsInt drive;
    PrefsInt offset;
};
const EncoderAxis kEncoderAxes[] = {
    {&QorControlPrefs::x_drive, &QorControlPrefs::x_home_encoder_offset},
    {&QorControlPrefs::y_drive, &QorControlPrefs::y_home_encoder_offset},
    {&QorControlPrefs::z_drive, &QorControlPrefs::z_home_encoder_offset},
    {&QorControlPrefs::c_drive, &QorControlPrefs::c_home_encoder_offset},
    {&QorControlPrefs::uv_drive, &QorControlPrefs::uv_home_encoder_offset},
    {&QorControlPrefs::a_drive, &QorControlPrefs::a_home_encoder_offset},
    {&QorControlPrefs::b_drive, &QorControlPrefs::b_home_encoder_offset},
    {&QorControlPrefs::w_drive, &QorControlPrefs::w_home_encoder_offset},
    {&QorControlPrefs::z2_drive, &QorControlPrefs::z2_home_encoder_offset},
    {&QorControlPrefs::c2_drive, &QorControlPrefs::c2_home_encoder_offset},
    {&QorControlPrefs::x2_drive, &QorControlPrefs::x2_home_encoder_offset},
    {&QorControlPrefs::y2_drive, &QorControlPrefs::y2_home_encoder_offset},
    {&QorControlPrefs::a_gantry_ib_drive, &QorControlPrefs::ag_home_encoder_offset}};

// An encoder offset that moves by no more than this is the same home.
constexpr long long kEncoderOffsetTolerance = 16;

// The tables that every load replaces, read in full before any is installed.
struct CalibrationTables {
    std::unique_ptr<AxisCalibration> x, y, z, c;
    std::unique_ptr<TableTopGrid> grid;  // null when the file holds no grid of 2 x 2 points or more
};

storable* readSingleObject(const std::string& path) {
    storable_libxml_file file(path.c_str());
    return file.read_single();
}

// The object of the file at path; the default file, and then its backup, without one.
storable* readPrefsObject(const char* path) {
    if (path) {
        return readSingleObject(path);
    }
    const std::string defaultPath = prefsFilePath();
    storable* object = readSingleObject(defaultPath);
    if (!object) {
        const std::string backup = prefsBackupPath(defaultPath);
        fprintf(g_log_file, "Configuration file not found!\nTrying to open backup file: '%s'\n",
                backup.c_str());
        object = readSingleObject(backup);
    }
    return object;
}

// The object as preferences; null, deleting it, when it is none or of another class.
std::unique_ptr<QorControlPrefs> asPrefs(storable* object) {
    if (object && strcmp(object->get_class().name, g_prefs_class.name) == 0) {
        return std::unique_ptr<QorControlPrefs>(static_cast<QorControlPrefs*>(object));
    }
    fprintf(g_log_file, "Error reading preferences file !\n");
    delete object;
    return nullptr;
}

// A file written before microstep_multiplier existed holds 0 there; its QorBUS microsteps still
// include the drives' divisor, which is now kept apart.
void upgradeMicrosteps(QorControlPrefs& prefs) {
    if (prefs.microstep_multiplier != 0) {
        return;
    }
    if (prefs.driver_type != 3 && prefs.driver_type != 4) {
        prefs.microstep_multiplier = 1;
        return;
    }
    fprintf(g_log_file, "Upgrading step-multiplier on old prefs file.\n");
    for (PrefsInt microsteps : kMicrosteps) {
        prefs.*microsteps = std::max(prefs.*microsteps / kQorBusMicrostepMultiplier, 1);
    }
    prefs.microstep_multiplier = kQorBusMicrostepMultiplier;
}

CalibrationTables readCalibrationTables(const QorControlPrefs& prefs) {
    const point3d& low = prefs.limit_min;
    const point3d& high = prefs.limit_max;
    CalibrationTables tables;
    // X is blended along Y and Y along X; Z and C do not blend. The C file is in degrees.
    tables.x = std::make_unique<AxisCalibration>(platform::profilePath("qorcontrol_xaxis.cal"), low.x, high.x,
                                                 low.y, high.y, 1.0);
    tables.y = std::make_unique<AxisCalibration>(platform::profilePath("qorcontrol_yaxis.cal"), low.y, high.y,
                                                 low.x, high.x, 1.0);
    tables.z = std::make_unique<AxisCalibration>(platform::profilePath("qorcontrol_zaxis.cal"), low.z, high.z,
                                                 0.0, 1.0, 1.0);
    tables.c =
        std::make_unique<AxisCalibration>(platform::profilePath("qorcontrol_caxis.cal"), prefs.c_min_angle,
                                          prefs.c_max_angle, 0.0, 1.0, M_PI / 180.0);
    tables.grid = std::make_unique<TableTopGrid>();
    tables.grid->load(platform::profilePath("qorcontrol_table_top.cal"));
    if (tables.grid->nx < 2 || tables.grid->ny < 2) {
        tables.grid.reset();
    }
    return tables;
}

// A C table maps angles within c_min_angle..c_max_angle, which only custom C limits (a rotation
// limit code above 360) make the range the axis really moves in.
bool cCalibrationApplies(const QorControlPrefs& prefs, const AxisCalibration& c) {
    return prefs.c_rot_limit > 360 || c.count < 2;
}

template <typename Table>
void install(Table*& global, std::unique_ptr<Table> table) {
    delete global;
    global = table.release();
}

void installCalibrationTables(CalibrationTables tables) {
    install(g_axis_calibration_x, std::move(tables.x));
    install(g_axis_calibration_y, std::move(tables.y));
    install(g_axis_calibration_z, std::move(tables.z));
    install(g_axis_calibration_c, std::move(tables.c));
    install(g_table_top_grid, std::move(tables.grid));
}

// The calibration globals change only when the whole load succeeds, so a refused reload leaves the
// running machine as it was.
QorControlPrefs* loadPrefs(const char* path, LoadTime when) {
    std::unique_ptr<QorControlPrefs> prefs = asPrefs(readPrefsObject(path));
    if (!prefs) {
        return nullptr;
    }
    prefs->stored = 0;
    upgradeMicrosteps(*prefs);
    CalibrationTables tables = readCalibrationTables(*prefs);
    if (!cCalibrationApplies(*prefs, *tables.c)) {
        fprintf(g_log_file, "Error: Can only apply C axis callibration with custom C axis limmits\n");
        if (when == LoadTime::startup) {
            exit(1);
        }
        return nullptr;
    }
    installCalibrationTables(std::move(tables));
    return prefs.release();
}

}  // namespace

QorControlPrefs* QorControlPrefs::load(const char* path) {
    return loadPrefs(path, LoadTime::later);
}

QorControlPrefs* QorControlPrefs::loadAtStartup() {
    return loadPrefs(nullptr, LoadTime::startup);
}

// The default file keeps its previous state as the backup; a profile is simply replaced. The file
// holds passwords, so only its owner may read it.
bool QorControlPrefs::save(QorControlPrefs* prefs, const char* path) {
    const std::string target = path ? path : prefsFilePath();
    const std::string backup = prefsBackupPath(target);
    if (saveObjectFile(prefs, target.c_str(), 0600, path ? nullptr : backup.c_str())) {
        return true;
    }
    const int cause = errno;
    fprintf(g_log_file, "Error: Cannot save preferences file '%s'\n", target.c_str());
    errno = cause;
    return false;
}

bool QorControlPrefs::takeHomeEncoderOffsets(const QorControlPrefs* current) {
    if (!current) {
        return false;
    }
    bool changed = false;
    for (const EncoderAxis& axis : kEncoderAxes) {
        const int taken = current->*axis.offset;
        if (this->*axis.drive != current->*axis.drive || taken == kEncoderOffsetUnset) {
            continue;
        }
        changed |= std::llabs(static_cast<long long>(taken) - this->*axis.offset) > kEncoderOffsetTolerance;
        this->*axis.offset = taken;
    }
    return changed;
}

bool QorControlPrefs::setServerPassword(const char* text) {
    snprintf(prod_server_password, sizeof prod_server_password, "%s", text ? text : "");
    prod_server_password_given = prod_server_password[0] != '\0';
    return prod_server_password_given;
}
