/*
 * Turns a byte stream of any length into a 20-byte digest, keeping just the unfinished block
 * between calls. sha1Update passes whole blocks to sha1Transform, from the context's buffer or
 * straight from the caller's memory, and each is folded into the five state words. sha1Final sends
 * the padding and the length down the same path, then writes the words out. A context needs
 * sha1Init before its first update and again after sha1Final, which zeroes it.
 */
#include "persistence/sha1.h"

#include <cstring>

namespace {

constexpr uint32_t kBlockBytes = 64;
// Padding ends with the 64-bit message length, so the message proper must end by byte 56 of a block.
constexpr uint32_t kLengthOffset = 56;

// bits must lie between 1 and 31, since a shift by 32 is undefined; the callers pass 1, 5 and 30.
uint32_t rotateLeft(uint32_t value, int bits) {
    return (value << bits) | (value >> (32 - bits));
}

// Assembling the word byte by byte gives the same result on any host byte order and needs no
// alignment of the block.
uint32_t loadBigEndian(const uint8_t* bytes) {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

void storeBigEndian(uint32_t value, uint8_t* bytes) {
    bytes[0] = uint8_t(value >> 24);
    bytes[1] = uint8_t(value >> 16);
    bytes[2] = uint8_t(value >> 8);
    bytes[3] = uint8_t(value);
}

// The round function and constant of step t: choose, parity, majority, parity.
uint32_t roundMix(int t, uint32_t b, uint32_t c, uint32_t d, uint32_t& constant) {
    if (t < 20) {
        constant = 0x5A827999;
        return (b & c) | (~b & d);
    }
    if (t < 40) {
        constant = 0x6ED9EBA1;
        return b ^ c ^ d;
    }
    if (t < 60) {
        constant = 0x8F1BBCDC;
        return (b & c) | (b & d) | (c & d);
    }
    constant = 0xCA62C1D6;
    return b ^ c ^ d;
}

uint8_t g_last_digest[20];

}  // namespace

void sha1Init(Sha1Context* context) {
    static const uint32_t kInitial[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    memcpy(context->state, kInitial, sizeof kInitial);
    context->count[0] = 0;
    context->count[1] = 0;
}

// The message schedule is kept as a 16-word ring: word t is built from words t-3, t-8, t-14 and
// t-16, all still in the ring when it replaces word t-16.
void sha1Transform(uint32_t state[5], const uint8_t block[64]) {
    uint32_t w[16];
    for (int i = 0; i < 16; ++i) {
        w[i] = loadBigEndian(block + 4 * i);
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (int t = 0; t < 80; ++t) {
        if (t >= 16) {
            // At t = 16 this reads slots 13, 8, 2 and 0, then overwrites slot 0, whose word no
            // later step needs.
            w[t & 15] = rotateLeft(w[(t - 3) & 15] ^ w[(t - 8) & 15] ^ w[(t - 14) & 15] ^ w[t & 15], 1);
        }
        uint32_t constant = 0;
        uint32_t mixed = roundMix(t, b, c, d, constant);
        uint32_t next = rotateLeft(a, 5) + mixed + e + constant + w[t & 15];
        e = d;
        d = c;
        c = rotateLeft(b, 30);
        b = a;
        a = next;
    }
    // Adding to the incoming state, not replacing it, makes the result depend on every earlier
    // block.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

void sha1Update(Sha1Context* context, const void* data, uint32_t length) {
    if (length == 0) {
        return;  // nothing to add; data may then be null
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // The low word alone is enough, because 2^32 bits is a whole number of blocks. A count of 800
    // bits is 100 bytes, so 36 are held.
    uint32_t held = (context->count[0] >> 3) % kBlockBytes;
    uint32_t low = context->count[0] + (length << 3);
    // An unsigned sum smaller than its operand has wrapped, so a carry goes to the high word; the
    // three bits that length << 3 drops are added below as length >> 29.
    if (low < context->count[0]) {
        ++context->count[1];
    }
    context->count[0] = low;
    context->count[1] += length >> 29;

    uint32_t done = 0;
    // With 36 bytes held and 100 arriving, 28 complete the buffered block, bytes 28 to 91 are
    // compressed in place, and the last 8 go to the start of the buffer.
    if (held + length >= kBlockBytes) {
        done = kBlockBytes - held;
        memcpy(context->buffer + held, bytes, done);
        sha1Transform(context->state, context->buffer);
        for (; done + kBlockBytes <= length; done += kBlockBytes) {
            sha1Transform(context->state, bytes + done);
        }
        held = 0;
    }
    memcpy(context->buffer + held, bytes + done, length - done);
}

void sha1Final(uint8_t digest[20], Sha1Context* context) {
    // The length is saved before padding, because sha1Update counts the padding bytes into the
    // context as well.
    uint8_t length[8];
    storeBigEndian(context->count[1], length);
    storeBigEndian(context->count[0], length + 4);

    static const uint8_t kPadding[kBlockBytes] = {0x80};
    uint32_t held = (context->count[0] >> 3) % kBlockBytes;
    // With 3 bytes held the padding is 53; with 60 held it is 60, running on to byte 56 of the
    // next block. It is at least 1, so the 0x80 marker is always written.
    uint32_t padding = held < kLengthOffset ? kLengthOffset - held : kBlockBytes + kLengthOffset - held;
    sha1Update(context, kPadding, padding);
    sha1Update(context, length, sizeof length);

    for (int i = 0; i < 5; ++i) {
        storeBigEndian(context->state[i], digest + 4 * i);
    }
    memset(context, 0, sizeof *context);
}

uint8_t* sha1Digest(const void* data, int length, uint8_t* output) {
    uint8_t* digest = output ? output : g_last_digest;
    Sha1Context context;
    sha1Init(&context);
    sha1Update(&context, data, uint32_t(length));
    sha1Final(digest, &context);
    return digest;
}
