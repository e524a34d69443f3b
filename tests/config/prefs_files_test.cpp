// The preferences in their files: the backup fall-back, the upgrade of old files, the calibration
// tables that go with a load, the save with its backup, and the values taken from the running record.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "config/axis_calibration.h"
#include "config/import_tool_table.h"
#include "config/qorcontrol_prefs.h"
#include "config/storable_file.h"
#include "config/table_top_grid.h"
#include "platform/program_log.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::readFile;
using testsupport::writeFile;

// The tests compare the whole log with these lines, so they must match the program's messages to
// the letter, odd spellings included. The %s takes the path of the backup.
const char kNotFoundLine[] = "Configuration file not found!\nTrying to open backup file: '%s'\n";
const char kErrorLine[] = "Error reading preferences file !\n";
const char kUpgradeLine[] = "Upgrading step-multiplier on old prefs file.\n";
// The death test also uses this line as a regular expression, which works as long as it contains
// no special characters.
const char kCTableLine[] = "Error: Can only apply C axis callibration with custom C axis limmits\n";

std::string format(const char* pattern, const std::string& value) {
    char text[1024];
    snprintf(text, sizeof text, pattern, value.c_str());
    return text;
}

// The tables are process-wide and outlive the test that loaded them. Resetting each pointer after
// the delete matters because SetUp and TearDown both come through here.
void deleteCalibrationTables() {
    for (AxisCalibration** table :
         {&g_axis_calibration_x, &g_axis_calibration_y, &g_axis_calibration_z, &g_axis_calibration_c}) {
        delete *table;
        *table = nullptr;
    }
    delete g_table_top_grid;
    g_table_top_grid = nullptr;
}

// A profile folder of its own and the program log in a file; the calibration globals are cleared
// before and after.
class PrefsFiles : public ::testing::Test {
  protected:
    // The log goes to a folder of its own, so folderEntries can list the profile folder without
    // having to leave it out.
    void SetUp() override {
        deleteCalibrationTables();
        log_ = fopen(logDir_.file("qorcontrol.log").c_str(), "w");
        ASSERT_NE(log_, nullptr);
        g_log_file = log_;
    }
    void TearDown() override {
        // The global is pointed back to stderr before the file is closed, so that a later message
        // does not go to a closed stream.
        g_log_file = stderr;
        fclose(log_);
        deleteCalibrationTables();
    }

    // The flush is needed because readFile opens the file anew and would miss buffered text. The
    // result is everything logged since SetUp, so a test with several loads has to expect the
    // earlier lines too.
    std::string log() {
        fflush(log_);
        return readFile(logDir_.file("qorcontrol.log"));
    }
    std::string file(const std::string& name) const { return dir_.file(name); }
    std::string defaultPath() const { return file("qorcontrol.rc"); }
    std::string backupPath() const { return file("qorcontrol.rc_back"); }

    // Writes a record, changed by edit, as the only object of the file at path. It starts as the
    // settings apply leaves it, so that a load has nothing to upgrade.
    static void writePrefs(const std::string& path, const std::function<void(QorControlPrefs&)>& edit) {
        // The edit runs after the multiplier is set and can therefore override it, as the test of
        // old files does by storing 0.
        QorControlPrefs prefs;
        prefs.microstep_multiplier = 32;
        edit(prefs);
        ASSERT_TRUE(saveObjectFile(&prefs, path.c_str(), 0600));
    }
    static void writeNamedPrefs(const std::string& path, const char* name) {
        writePrefs(path, [&](QorControlPrefs& prefs) { strcpy(prefs.machine_name, name); });
    }
    // The machine name of the record in the file at path; "" when none can be read.
    static std::string machineNameIn(const std::string& path) {
        // Reads the file directly, without the backup, upgrade or calibration steps of
        // QorControlPrefs::load, so it shows what is really stored. The name is copied into the
        // result before the object is destroyed.
        std::unique_ptr<storable> object(loadObjectFile(path.c_str(), "qorcontrol_prefs"));
        return object ? static_cast<QorControlPrefs&>(*object).machine_name : "";
    }
    // Two rows of C calibration without custom C limits.
    void writeRefusedCTable() const {
        // A limit of 360 does not count as custom, and two rows are the fewest for which that
        // matters; the pair makes a load fail.
        writePrefs(defaultPath(), [](QorControlPrefs& prefs) { prefs.c_rot_limit = 360; });
        ASSERT_TRUE(writeFile(file("qorcontrol_caxis.cal"), "0 0\n360 360\n"));
    }
    // A set makes the comparison independent of the order in which the folder is listed.
    std::set<std::string> folderEntries() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
            names.insert(entry.path().filename());
        }
        return names;
    }

    testsupport::TempDir dir_;
    testsupport::TempDir logDir_;
    // This must be declared after dir_, since members are initialized in order and it takes its
    // value from dir_.path(). It makes load(nullptr) and save(..., nullptr) work in the test's own
    // folder.
    testsupport::ScopedEnv profile_{"USERPROFILE", dir_.path()};
    FILE* log_ = nullptr;
};

TEST_F(PrefsFiles, MissingDefaultFileFallsBackToItsBackup) {
    writeNamedPrefs(backupPath(), "from backup");
    std::unique_ptr<QorControlPrefs> prefs(QorControlPrefs::load(nullptr));
    ASSERT_NE(prefs, nullptr);
    EXPECT_STREQ(prefs->machine_name, "from backup");
    EXPECT_EQ(prefs->stored, 0);
    EXPECT_EQ(log(), format(kNotFoundLine, backupPath()));

    ASSERT_EQ(remove(backupPath().c_str()), 0);
    EXPECT_EQ(QorControlPrefs::load(nullptr), nullptr);
    // The log still holds the line of the first load. The second load adds the same line again and
    // then the error, because the backup is gone as well.
    EXPECT_EQ(log(), format(kNotFoundLine, backupPath()) + format(kNotFoundLine, backupPath()) + kErrorLine);
}

TEST_F(PrefsFiles, ExplicitPathHasNoBackup) {
    // Both backups that could be picked by mistake are in place: the one next to the profile and
    // the one of the default file. Neither may be used, and the log must not mention a backup.
    writeNamedPrefs(file("profile.qcp_back"), "backup");
    writeNamedPrefs(backupPath(), "backup");
    EXPECT_EQ(QorControlPrefs::load(file("profile.qcp").c_str()), nullptr);
    EXPECT_EQ(log(), kErrorLine);

    writeNamedPrefs(file("profile.qcp"), "profile");
    std::unique_ptr<QorControlPrefs> prefs(QorControlPrefs::load(file("profile.qcp").c_str()));
    ASSERT_NE(prefs, nullptr);
    EXPECT_STREQ(prefs->machine_name, "profile");
}

TEST_F(PrefsFiles, FileOfAnotherClassIsRefusedWithoutTryingTheBackup) {
    // The file exists and can be read, but holds another class. The backup stands in only for a
    // missing file, so the good one here must be left alone.
    ImportToolTable foreign;
    ASSERT_TRUE(saveObjectFile(&foreign, defaultPath().c_str(), 0600));
    writeNamedPrefs(backupPath(), "backup");
    EXPECT_EQ(QorControlPrefs::load(nullptr), nullptr);
    EXPECT_EQ(log(), kErrorLine);
}

TEST_F(PrefsFiles, OldFilesGetTheirMicrostepMultiplier) {
    struct Case {
        int driverType;
        int multiplier;  // as stored; 0 in a file written before the key existed
        int microsteps;
        int expectedMicrosteps;
        int expectedMultiplier;
    };
    // Drivers 3 and 4 divide by 32 and drop the remainder, with 1 as the least result: 64 gives 2,
    // 100 gives 3, 16 gives 0 and so 1, and -64 also ends at 1. Drivers 0 and 7 keep their 64 and
    // get multiplier 1. A stored multiplier such as 8 leaves everything as it was.
    const Case cases[] = {
        {4, 0, 64, 2, 32}, {4, 0, 16, 1, 32}, {3, 0, 100, 3, 32}, {3, 0, -64, 1, 32},
        {0, 0, 64, 64, 1}, {7, 0, 64, 64, 1}, {4, 8, 64, 64, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "driver " << c.driverType << ", multiplier " << c.multiplier
                                          << ", microsteps " << c.microsteps);
        writePrefs(defaultPath(), [&](QorControlPrefs& prefs) {
            prefs.driver_type = c.driverType;
            prefs.microstep_multiplier = c.multiplier;
            prefs.x_microsteps = c.microsteps;
            prefs.c2_microsteps = c.microsteps;
        });
        // The log grows over all the cases, so each one is compared with its state just before the
        // load.
        const std::string logBefore = log();
        std::unique_ptr<QorControlPrefs> prefs(QorControlPrefs::load(nullptr));
        ASSERT_NE(prefs, nullptr);
        EXPECT_EQ(prefs->x_microsteps, c.expectedMicrosteps);
        EXPECT_EQ(prefs->c2_microsteps, c.expectedMicrosteps);
        EXPECT_EQ(prefs->microstep_multiplier, c.expectedMultiplier);
        // The message belongs to the division by 32; going from 0 to 1 happens without a word.
        const bool upgraded = c.multiplier == 0 && c.expectedMultiplier == 32;
        EXPECT_EQ(log(), logBefore + (upgraded ? kUpgradeLine : ""));
    }
}

TEST_F(PrefsFiles, LoadInstallsTheCalibrationTablesAndGrid) {
    writePrefs(defaultPath(), [](QorControlPrefs&) {});
    ASSERT_TRUE(writeFile(file("qorcontrol_xaxis.cal"), "0 0 0\n1500 1501 1502\n"));
    ASSERT_TRUE(writeFile(file("qorcontrol_caxis.cal"), "0 0\n"));
    ASSERT_TRUE(writeFile(file("qorcontrol_table_top.cal"), "2 2\n0 0 0\n0 100 0\n100 0 0\n100 100 0.5\n"));
    std::unique_ptr<QorControlPrefs> prefs(QorControlPrefs::load(nullptr));
    ASSERT_NE(prefs, nullptr);
    ASSERT_NE(g_axis_calibration_x, nullptr);
    EXPECT_EQ(g_axis_calibration_x->count, 2);
    EXPECT_EQ(g_axis_calibration_x->otherMax, 1000);  // blended along Y
    ASSERT_NE(g_axis_calibration_y, nullptr);
    // There is no file for Y, yet a table is installed: it has no points, so the pointer is set
    // and the count is 0.
    EXPECT_EQ(g_axis_calibration_y->count, 0);
    ASSERT_NE(g_axis_calibration_z, nullptr);
    ASSERT_NE(g_axis_calibration_c, nullptr);
    EXPECT_EQ(g_axis_calibration_c->count, 1);  // one row is never applied, so it is allowed
    // The range of the C table is one full turn in radians.
    EXPECT_DOUBLE_EQ(g_axis_calibration_c->max, M_PI * 2);
    ASSERT_NE(g_table_top_grid, nullptr);
    EXPECT_EQ(g_table_top_grid->nx, 2);

    // A grid of one row is no grid.
    ASSERT_TRUE(writeFile(file("qorcontrol_table_top.cal"), "2 1\n0 0 0\n100 0 0\n"));
    prefs.reset(QorControlPrefs::load(nullptr));
    ASSERT_NE(prefs, nullptr);
    // The grid of the first load must be removed and not merely kept, or the old table top would
    // still be applied.
    EXPECT_EQ(g_table_top_grid, nullptr);
}

TEST_F(PrefsFiles, ReloadWithUnusableCTableChangesNothing) {
    writePrefs(defaultPath(), [](QorControlPrefs&) {});
    ASSERT_TRUE(writeFile(file("qorcontrol_xaxis.cal"), "0 0\n1500 1500\n"));
    std::unique_ptr<QorControlPrefs> running(QorControlPrefs::load(nullptr));
    ASSERT_NE(running, nullptr);
    // The addresses are kept to show that the refused load neither replaces the tables nor, by the
    // counts checked below, refills them in place.
    AxisCalibration* const x = g_axis_calibration_x;
    AxisCalibration* const c = g_axis_calibration_c;

    writeRefusedCTable();
    // The X file is now empty, so if the load installed X before finding the C table unusable, its
    // count would drop from 2 to 0.
    ASSERT_TRUE(writeFile(file("qorcontrol_xaxis.cal"), ""));
    EXPECT_EQ(QorControlPrefs::load(nullptr), nullptr);
    EXPECT_EQ(log(), kCTableLine);
    EXPECT_EQ(g_axis_calibration_x, x);
    EXPECT_EQ(g_axis_calibration_x->count, 2);
    EXPECT_EQ(g_axis_calibration_c, c);
    EXPECT_EQ(g_axis_calibration_c->count, 0);
}

TEST_F(PrefsFiles, CTableNeedsCustomLimitsOnlyWithTwoRowsOrMore) {
    struct Case {
        double rotLimit;
        const char* table;
        int rows;
    };
    // One row passes with no custom limit and two rows pass with 720. Two rows with 360 are the
    // refused combination that writeRefusedCTable sets up.
    const Case cases[] = {{0, "0 0\n", 1}, {720, "0 0\n360 360\n", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotLimit);
        writePrefs(defaultPath(), [&](QorControlPrefs& prefs) { prefs.c_rot_limit = c.rotLimit; });
        ASSERT_TRUE(writeFile(file("qorcontrol_caxis.cal"), c.table));
        std::unique_ptr<QorControlPrefs> prefs(QorControlPrefs::loadAtStartup());
        ASSERT_NE(prefs, nullptr);
        EXPECT_EQ(g_axis_calibration_c->count, c.rows);
    }
    EXPECT_EQ(log(), "");
}

using PrefsFilesDeathTest = PrefsFiles;

TEST_F(PrefsFilesDeathTest, UnusableCTableEndsTheStartup) {
    // The files are prepared outside the statement under test. That statement runs in a child
    // process, where the log is sent to stderr because EXPECT_EXIT matches the message there; the
    // parent's log stays as it is.
    writeRefusedCTable();
    EXPECT_EXIT(
        {
            g_log_file = stderr;
            QorControlPrefs::loadAtStartup();
        },
        ::testing::ExitedWithCode(1), kCTableLine);
}

TEST_F(PrefsFiles, SaveKeepsThePreviousDefaultFileAsBackup) {
    QorControlPrefs prefs;
    strcpy(prefs.machine_name, "first");
    // The first save finds no earlier file, so it makes no backup and logs nothing. The second
    // turns that file into the backup, which is why "first" is found there.
    QorControlPrefs::save(&prefs, nullptr);
    strcpy(prefs.machine_name, "second");
    QorControlPrefs::save(&prefs, nullptr);
    EXPECT_EQ(machineNameIn(defaultPath()), "second");
    EXPECT_EQ(machineNameIn(backupPath()), "first");

    // A profile is replaced without a backup.
    QorControlPrefs::save(&prefs, file("profile.qcp").c_str());
    QorControlPrefs::save(&prefs, file("profile.qcp").c_str());
    EXPECT_EQ(folderEntries(), (std::set<std::string>{"qorcontrol.rc", "qorcontrol.rc_back", "profile.qcp"}));
    for (const std::string& path : {defaultPath(), backupPath(), file("profile.qcp")}) {
        struct stat info;
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << path;
    }
    EXPECT_EQ(log(), "");
}

// Tests run as root, which writes into any folder whatever its permission bits; a file size limit
// stops root's writes too, as a full disk would.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        // By default SIGXFSZ ends the process when a write passes the limit. When it is ignored,
        // the write fails with an error that the save can handle.
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the
        // soft one again even without special rights.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The limit is lifted before the old handler returns, so no write can meet the limit with
        // the default action in force.
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, oldHandler_);
    }

  private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST_F(PrefsFiles, FailedSaveLeavesFileAndBackupAndIsLogged) {
    QorControlPrefs prefs;
    strcpy(prefs.machine_name, "first");
    QorControlPrefs::save(&prefs, nullptr);
    strcpy(prefs.machine_name, "second");
    QorControlPrefs::save(&prefs, nullptr);
    // At this point the file holds "second" and the backup "first". Both are kept as raw bytes to
    // show later that the failed save touched neither.
    const std::string saved = readFile(defaultPath());
    const std::string backup = readFile(backupPath());

    strcpy(prefs.machine_name, "third");
    {
        // A full record is far longer than 512 bytes, so the save breaks off partway. The limit
        // applies to every file the process writes, hence the narrow scope around this one call.
        FileSizeLimit full(512);
        QorControlPrefs::save(&prefs, nullptr);
    }
    EXPECT_EQ(readFile(defaultPath()), saved);
    // The backup must still be "first": if the current file were moved aside before the new one
    // was complete, it would now be "second".
    EXPECT_EQ(readFile(backupPath()), backup);
    EXPECT_EQ(folderEntries(), (std::set<std::string>{"qorcontrol.rc", "qorcontrol.rc_back"}));
    EXPECT_EQ(log(), "Error: Cannot save preferences file '" + defaultPath() + "'\n");

    // A folder that is a plain file.
    ASSERT_TRUE(writeFile(file("plain"), "x"));
    // The path leads through a plain file, so nothing can be created there and the save fails at
    // once.
    const std::string profile = file("plain/profile.qcp");
    QorControlPrefs::save(&prefs, profile.c_str());
    EXPECT_EQ(log(), "Error: Cannot save preferences file '" + defaultPath() + "'\n" +
                         "Error: Cannot save preferences file '" + profile + "'\n");
}

TEST_F(PrefsFiles, HomeOffsetsAreTakenFromTheSameDrives) {
    using Member = int QorControlPrefs::*;
    struct Case {
        Member drive;
        Member offset;
        int ownDrive, currentDrive;
        int own, current;
        bool changed;
        int taken;
    };
    const int unset = QorControlPrefs::kEncoderOffsetUnset;
    const Member x = &QorControlPrefs::x_home_encoder_offset;
    const Member xDrive = &QorControlPrefs::x_drive;
    // A difference of up to 16 is ignored: from 1000, the values 1010 and 984 are not taken, but
    // 983 and 1020 are. An unset own offset takes any set one, while an unset current offset is
    // never taken. If the drive numbers differ, the offset belongs to another drive and is left
    // alone.
    const Case cases[] = {
        {xDrive, x, 0, 0, 1000, 1020, true, 1020},
        {xDrive, x, 0, 0, 1000, 1010, false, 1010},
        {xDrive, x, 0, 0, 1000, 984, false, 984},
        {xDrive, x, 0, 0, 1000, 983, true, 983},
        {xDrive, x, 0, 0, unset, 1000, true, 1000},
        {xDrive, x, 0, 0, 1000, unset, false, 1000},
        {xDrive, x, 0, 3, 1000, 5000, false, 1000},
        {&QorControlPrefs::a_gantry_ib_drive, &QorControlPrefs::ag_home_encoder_offset, 12, 12, 0, 100, true,
         100},
        {&QorControlPrefs::a_gantry_ib_drive, &QorControlPrefs::ag_home_encoder_offset, 12, 2, 0, 100, false,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "own " << c.own << " on " << c.ownDrive << ", current "
                                          << c.current << " on " << c.currentDrive);
        // Both records are new, so all axes other than the one under test are equal and cannot
        // influence the returned flag.
        QorControlPrefs own;
        QorControlPrefs current;
        own.*c.drive = c.ownDrive;
        current.*c.drive = c.currentDrive;
        own.*c.offset = c.own;
        current.*c.offset = c.current;
        EXPECT_EQ(own.takeHomeEncoderOffsets(&current), c.changed);
        EXPECT_EQ(own.*c.offset, c.taken);
    }
    QorControlPrefs own;
    EXPECT_FALSE(own.takeHomeEncoderOffsets(nullptr));
}

TEST_F(PrefsFiles, ServerPasswordKeepsAtMost511Characters) {
    QorControlPrefs prefs;
    const std::string longText(600, 'p');
    // A password that is too long is shortened and still reported as given. An empty one returns
    // false and clears both the flag and the earlier text.
    EXPECT_TRUE(prefs.setServerPassword(longText.c_str()));
    EXPECT_EQ(prefs.prod_server_password, longText.substr(0, 511));
    EXPECT_FALSE(prefs.setServerPassword(""));
    EXPECT_FALSE(prefs.prod_server_password_given);
    EXPECT_STREQ(prefs.prod_server_password, "");
}

}  // namespace
