#include "config/admin_password.h"

#include <cstring>

#include "persistence/sha1.h"

void adminPasswordDigest(const char* password, unsigned char digest[kAdminDigestSize]) {
    sha1Digest(password, static_cast<int>(strlen(password)), digest);
}
