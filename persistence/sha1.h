// SHA-1 digests (FIPS 180-1), used to keep and check the administrator password as the digest of
// its text. The standard algorithm with nothing added: feed bytes with sha1Update in pieces of any
// size, then sha1Final gives the 20 raw digest bytes (not text).
#pragma once

#include <cstdint>

struct Sha1Context {
    uint32_t state[5];   // chaining values
    uint32_t count[2];   // message length in bits: low word, then high word
    uint8_t buffer[64];  // the bytes of a block not yet complete
};

// Starts a new message: the standard initial chaining values, length 0.
void sha1Init(Sha1Context* context);

// Appends length bytes to the message; whole 64-byte blocks are compressed at once.
void sha1Update(Sha1Context* context, const void* data, uint32_t length);

// The compression function: mixes one 64-byte block into the five chaining values (80 steps).
void sha1Transform(uint32_t state[5], const uint8_t block[64]);

// Pads the message, writes the 20-byte digest (each chaining value big-endian) and clears the
// whole context, so no trace of the message stays behind in it.
void sha1Final(uint8_t digest[20], Sha1Context* context);

// The digest of length bytes in one call, written to output; with a null output it goes to one
// process-wide 20-byte buffer that the next such call overwrites. Returns where the digest went.
uint8_t* sha1Digest(const void* data, int length, uint8_t* output);
