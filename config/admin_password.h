// The administrator password is never kept, only the SHA-1 digest of its characters.
#pragma once

constexpr int kAdminDigestSize = 20;

// The digest of the password's characters (without the terminating zero) into digest.
void adminPasswordDigest(const char* password, unsigned char digest[kAdminDigestSize]);
