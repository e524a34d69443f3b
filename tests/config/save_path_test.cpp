// Saves land in the file named, whatever its name holds: "%20" and other "%XX" in a profile name or in
// the profile folder are characters of the name, not escapes.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <set>
#include <string>

#include "config/qorcontrol_prefs.h"
#include "config/storable_file.h"
#include "config/toolbox_table.h"
#include "persistence/storable_libxml_file.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::ScopedEnv;
using testsupport::TempDir;

// Each test saves a record under a chosen name inside its own temporary folder, then checks the
// result from outside: the folder's full list of names, the file's permissions and first bytes,
// and what loading it gives back. Comparing the whole list catches a file under a decoded name as
// well as a leftover temporary. The password of account 3 serves as a mark, so a loaded record
// shows which save it came from. Both directions are covered, since a load that decoded names
// would open a different file.
std::set<std::string> entriesOf(const std::string& folder) {
    std::set<std::string> names;
    // A folder that cannot be opened gives an empty set, so the comparison in the test fails with
    // a readable difference.
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.insert(name);
            }
        }
        closedir(dir);
    }
    return names;
}

mode_t permissionsOf(const std::string& path) {
    // Only the nine permission bits are kept. A path that cannot be examined gives 0, which
    // matches no expected mode.
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_mode & 0777 : 0;
}

bool isGzip(const std::string& path) {
    // Every gzip stream starts with the bytes 1f 8b. A file shorter than two bytes compares
    // unequal, so an empty file counts as not compressed.
    return testsupport::readFile(path).compare(0, 2, "\x1f\x8b") == 0;
}

// The record of the file at path, with the password of account 3 as the mark it was saved with.
std::string accountPasswordIn(const std::string& path) {
    std::unique_ptr<storable> loaded(loadObjectFile(path.c_str(), "qorcontrol_prefs"));
    // The cast relies on the class name passed to the load. The returned string copies the
    // password before the loaded record is destroyed.
    return loaded ? static_cast<QorControlPrefs&>(*loaded).server_password_a[3] : "<not loaded>";
}

TEST(SavePath, ProfileNamesWithPercentEscapesAreSavedUnderThatName) {
    TempDir dir;
    // Decoded, the first name would be "my profile.qcp" and the second "A/b%zz.qcp", a path into a
    // folder that does not exist. "%zz" and the "%" before ".qcp" are not valid escapes at all.
    for (const char* name : {"my%20profile.qcp", "%41%2Fb%zz.qcp", "100%.qcp"}) {
        const std::string path = dir.file(name);
        QorControlPrefs prefs;
        snprintf(prefs.server_password_a[3], sizeof prefs.server_password_a[3], "secret");
        QorControlPrefs::save(&prefs, path.c_str());
        EXPECT_EQ(entriesOf(dir.path()), std::set<std::string>{name})
            << "nothing beside it, no temporary left";
        // The record carries passwords, so only the file's owner may read or write it.
        EXPECT_EQ(permissionsOf(path), 0600u) << name;
        EXPECT_TRUE(isGzip(path)) << name;
        EXPECT_EQ(accountPasswordIn(path), "secret") << name;
        // The folder must be empty again, because the next name is compared with the folder's
        // whole content.
        unlink(path.c_str());
    }
}

TEST(SavePath, ProfileFolderWithPercentEscapesKeepsFileAndBackup) {
    TempDir dir;
    // Read as an escape, the name is "." and the files would land in dir itself.
    const std::string folder = dir.file("%2E");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    // A save without a path goes to qorcontrol.rc in the folder this variable names, so it has to
    // be set before the first save.
    ScopedEnv profile("USERPROFILE", folder);
    QorControlPrefs prefs;
    // Two saves are needed: the second turns the first file into the backup, and the different
    // marks show which is which.
    for (const char* mark : {"first", "second"}) {
        snprintf(prefs.server_password_a[3], sizeof prefs.server_password_a[3], "%s", mark);
        QorControlPrefs::save(&prefs, nullptr);
    }
    EXPECT_EQ(entriesOf(dir.path()), std::set<std::string>{"%2E"});
    EXPECT_EQ(entriesOf(folder), (std::set<std::string>{"qorcontrol.rc", "qorcontrol.rc_back"}));
    EXPECT_EQ(accountPasswordIn(folder + "/qorcontrol.rc"), "second");
    EXPECT_EQ(accountPasswordIn(folder + "/qorcontrol.rc_back"), "first");
    EXPECT_EQ(permissionsOf(folder + "/qorcontrol.rc"), 0600u);
}

// The answer and the cause a caller shows the operator; a failed save leaves what is there.
TEST(SavePath, ASaveAnswersWhetherItWroteAndWhyNot) {
    TempDir dir;
    ASSERT_TRUE(testsupport::writeFile(dir.file("plain"), "kept"));
    ASSERT_EQ(mkdir(dir.file("folder").c_str(), 0700), 0);
    ASSERT_TRUE(testsupport::writeFile(dir.file("folder/inside"), "kept"));
    const struct {
        std::string path;
        bool saved;
        int cause;
    } cases[] = {
        {dir.file("written.qcp"), true, 0},
        {dir.file("plain/under.qcp"), false, ENOTDIR},
        {dir.file("folder"), false, EISDIR},
    };
    // "plain" is a regular file, so a path through it fails with ENOTDIR; "folder" is a directory
    // and cannot be replaced by a file, hence EISDIR.
    for (const auto& c : cases) {
        QorControlPrefs prefs;
        // Cleared for each case, so that a cause left by an earlier call cannot pass for this
        // one's.
        errno = 0;
        EXPECT_EQ(QorControlPrefs::save(&prefs, c.path.c_str()), c.saved) << c.path;
        if (!c.saved) {
            EXPECT_EQ(errno, c.cause) << c.path;
        }
    }
    EXPECT_EQ(testsupport::readFile(dir.file("plain")), "kept");
    EXPECT_EQ(entriesOf(dir.file("folder")), std::set<std::string>{"inside"});
    EXPECT_EQ(entriesOf(dir.path()), (std::set<std::string>{"written.qcp", "plain", "folder"}));
}

TEST(SavePath, TablesAndPlainSavesTakeTheNameAsItIs) {
    TempDir dir;
    ToolBoxTable table;
    snprintf(table.entries[2].descr, sizeof table.entries[2].descr, "Mill");
    ASSERT_TRUE(ToolBoxTable::saveFile(&table, dir.file("rack%201.qctb").c_str()));
    std::unique_ptr<ToolBoxTable> back(ToolBoxTable::loadFile(dir.file("rack%201.qctb").c_str()));
    ASSERT_TRUE(back);
    EXPECT_STREQ(back->entries[2].descr, "Mill");

    QorControlPrefs prefs;
    // This writes through the file class directly, without QorControlPrefs::save; 1 is its answer
    // for success, and the output is compressed here too.
    ASSERT_EQ(storable_libxml_file(dir.file("plain%41.xml").c_str()).write_object(&prefs), 1);
    EXPECT_EQ(entriesOf(dir.path()), (std::set<std::string>{"rack%201.qctb", "plain%41.xml"}));
    EXPECT_TRUE(isGzip(dir.file("plain%41.xml")));
}

TEST(SavePath, LoadsTakeTheNameAsItIsToo) {
    TempDir dir;
    QorControlPrefs prefs;
    QorControlPrefs::save(&prefs, dir.file("my profile.qcp").c_str());
    std::unique_ptr<storable> decoded(
        loadObjectFile(dir.file("my%20profile.qcp").c_str(), "qorcontrol_prefs"));
    EXPECT_EQ(decoded, nullptr) << "no file has that name; the one its escape decodes to is another";
    // Loading by the real name shows that the file is readable, so the null above came from the
    // name alone.
    std::unique_ptr<storable> named(loadObjectFile(dir.file("my profile.qcp").c_str(), "qorcontrol_prefs"));
    EXPECT_NE(named, nullptr);
}

}  // namespace
