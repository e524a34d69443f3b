#include "config/admin_password.h"

#include <cstring>

#include "config/qorcontrol_prefs.h"
#include "persistence/sha1.h"

void adminPasswordDigest(const char* password, unsigned char digest[kAdminDigestSize]) {
    sha1Digest(password, static_cast<int>(strlen(password)), digest);
}

void QorControlPrefs::setAdminPassword(const char* password) {
    adminPasswordDigest(password, admin_pass_hash);
}

bool QorControlPrefs::checkAdminPassword(const char* password) const {
    unsigned char digest[kAdminDigestSize];
    adminPasswordDigest(password, digest);
    // Every byte is looked at, so the time taken tells nothing of how much of a guess was right.
    unsigned char difference = 0;
    for (int i = 0; i < kAdminDigestSize; ++i) {
        difference |= digest[i] ^ admin_pass_hash[i];
    }
    return difference == 0;
}
