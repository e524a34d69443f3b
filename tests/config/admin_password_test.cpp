// The administrator password: only its digest is kept, and only the exact text unlocks.
#include <gtest/gtest.h>

#include <memory>

#include "config/admin_password.h"
#include "config/qorcontrol_prefs.h"
#include "config/storable_file.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(AdminPassword, OnlyTheExactTextLastSetIsAccepted) {
    QorControlPrefs prefs;
    // A fresh record already answers to the default password, while the empty text is refused like
    // any other wrong one.
    EXPECT_TRUE(prefs.checkAdminPassword(QOR_DEFAULT_ADMIN_PASSWORD));
    EXPECT_FALSE(prefs.checkAdminPassword(""));

    prefs.setAdminPassword("Table 7");
    EXPECT_TRUE(prefs.checkAdminPassword("Table 7"));
    // One trailing space or one changed capital is enough to fail, so the text must not be trimmed
    // or case-folded before it is digested.
    EXPECT_FALSE(prefs.checkAdminPassword("Table 7 "));
    EXPECT_FALSE(prefs.checkAdminPassword("table 7"));
    EXPECT_FALSE(prefs.checkAdminPassword(QOR_DEFAULT_ADMIN_PASSWORD));
    EXPECT_FALSE(prefs.checkAdminPassword(""));

    // Empty is a password like any other once set: it then matches only itself, not a single
    // space.
    prefs.setAdminPassword("");
    EXPECT_TRUE(prefs.checkAdminPassword(""));
    EXPECT_FALSE(prefs.checkAdminPassword(" "));
}

TEST(AdminPassword, NewPasswordReachesTheFileWithTheNextSave) {
    testsupport::TempDir dir;
    std::string path = dir.file("qorcontrol.rc");
    QorControlPrefs prefs;
    // The two hex escapes are one UTF-8 letter; the t ends the second escape, since a hex digit
    // there would be taken into it.
    prefs.setAdminPassword("s3cr\xc3\xa9t");
    ASSERT_TRUE(saveObjectFile(&prefs, path.c_str(), 0600));

    std::unique_ptr<storable> loaded(loadObjectFile(path.c_str(), "qorcontrol_prefs"));
    ASSERT_NE(loaded, nullptr);
    auto& copy = static_cast<QorControlPrefs&>(*loaded);
    EXPECT_TRUE(copy.checkAdminPassword("s3cr\xc3\xa9t"));
    EXPECT_FALSE(copy.checkAdminPassword(QOR_DEFAULT_ADMIN_PASSWORD));
}

}  // namespace
