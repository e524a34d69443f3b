/*
 * Checks SHA-1 digests against python's hashlib and against published values. digestHex() brings
 * both sides to the same hexadecimal text, and pythonSha1() hashes many messages in one python
 * run. The tests cover the one-call form, the init, update and final sequence fed in uneven
 * pieces, and the form that returns a shared buffer.
 */
#include "persistence/sha1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/process.h"
#include "tests/support/temp_dir.h"

namespace {

std::string digestHex(const uint8_t* bytes, size_t count) {
    std::string text;
    char digits[3];
    for (size_t i = 0; i < count; ++i) {
        snprintf(digits, sizeof digits, "%02x", bytes[i]);
        text += digits;
    }
    return text;
}

std::string digestHex(const std::string& message) {
    uint8_t digest[20];
    sha1Digest(message.data(), int(message.size()), digest);
    return digestHex(digest, sizeof digest);
}

// The SHA-1 of every message as python's hashlib computes it, in hexadecimal.
std::vector<std::string> pythonSha1(const std::vector<std::string>& messages) {
    // The messages go through files because an argument can hold no NUL byte and the megabyte
    // message would be too long for one. The directory has to last until python has read them.
    testsupport::TempDir dir;
    std::vector<std::string> command{
        "/usr/bin/python3", "-c",
        "import hashlib, sys\n"
        "for path in sys.argv[1:]: print(hashlib.sha1(open(path, 'rb').read()).hexdigest())"};
    for (size_t i = 0; i < messages.size(); ++i) {
        command.push_back(dir.file(std::to_string(i)));
        EXPECT_TRUE(testsupport::writeFile(command.back(), messages[i]));
    }
    std::string output;
    int status = -1;
    EXPECT_TRUE(platform::runProgramCapture(command, output, status));
    EXPECT_EQ(status, 0);
    std::vector<std::string> digests;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        digests.push_back(line);
    }
    return digests;
}

TEST(Sha1, StandardMessagesAndPaddingBoundariesMatchPython) {
    struct Case {
        std::string message;
        const char* standard;  // the published digest, when there is one
    };
    // Padding takes at least 9 bytes, one marker and an 8-byte length: 55 + 9 = 64 fits one block,
    // 56 + 9 = 65 needs a second, and 119 + 9 = 128 fills two exactly.
    const std::vector<Case> cases = {
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        // 55 bytes leave room for the padding in the last block, 56 do not; 64 fill a block exactly.
        {std::string(55, 'a'), nullptr},
        {std::string(56, 'a'), nullptr},
        {std::string(64, 'a'), nullptr},
        {std::string(119, 'b'), nullptr},
    };
    std::vector<std::string> messages;
    for (const Case& c : cases) {
        messages.push_back(c.message);
    }
    std::vector<std::string> expected = pythonSha1(messages);
    ASSERT_EQ(expected.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("message of " + std::to_string(cases[i].message.size()) + " bytes");
        EXPECT_EQ(digestHex(cases[i].message), expected[i]);
        if (cases[i].standard) {
            EXPECT_EQ(digestHex(cases[i].message), cases[i].standard);
        }
    }
}

TEST(Sha1, PiecesOfOddSizesGiveTheDigestOfTheWhole) {
    // The fixed seed gives the same message in each run, so a failure can be repeated.
    std::mt19937 random(20240611);
    std::string message(1 << 20, '\0');
    std::generate(message.begin(), message.end(), [&random] { return char(random()); });

    const uint32_t pieceSizes[] = {1, 3, 7, 13, 63, 65, 127, 4093};
    Sha1Context context;
    sha1Init(&context);
    size_t fed = 0;
    for (size_t i = 0; fed < message.size(); ++i) {
        // One round of sizes adds up to 4372 bytes, so the pieces keep starting at different
        // offsets within a 64-byte block. After 239 rounds 3668 bytes remain, and min cuts the
        // last 4093 to the 3389 that are left.
        uint32_t size = std::min<uint32_t>(pieceSizes[i % 8], uint32_t(message.size() - fed));
        sha1Update(&context, message.data() + fed, size);
        fed += size;
    }
    uint8_t digest[20];
    sha1Final(digest, &context);

    EXPECT_EQ(digestHex(digest, sizeof digest), pythonSha1({message}).at(0));
    EXPECT_EQ(digestHex(digest, sizeof digest), digestHex(message));
    // Nothing of the message stays in the context.
    const Sha1Context cleared{};
    EXPECT_EQ(memcmp(&context, &cleared, sizeof context), 0);
}

TEST(Sha1, DigestWithoutOutputGoesToTheSharedBuffer) {
    uint8_t* first = sha1Digest("abc", 3, nullptr);
    EXPECT_EQ(digestHex(first, 20), "a9993e364706816aba3e25717850c26c9cd0d89d");
    uint8_t* second = sha1Digest("", 0, nullptr);
    // Both calls return the same address, so the second digest replaces the first under the old
    // pointer. A caller that needs a digest for longer must copy it before the next such call.
    EXPECT_EQ(second, first);
    EXPECT_EQ(digestHex(first, 20), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

}  // namespace
