/*
 * Counts failed logins per address in a fixed table and compares secrets without stopping at the
 * first difference. A failure finds or claims the address's entry and may set the time its block
 * ends; the blocked check only reads that time, so an address without an entry passes. The caller
 * supplies the clock, and both calls must use the same one.
 */
#include "remote/ctrl_login_guard.h"

#include <cstring>

bool CtrlLoginGuard::blocked(uint32_t address, int64_t nowMs) const {
    for (const Entry& entry : entries_) {
        if (entry.used && entry.address == address) {
            return nowMs < entry.blocked_until_ms;
        }
    }
    return false;
}

void CtrlLoginGuard::recordFailure(uint32_t address, int64_t nowMs) {
    Entry& entry = entryFor(address, nowMs);
    if (nowMs - entry.window_start_ms >= kWindowMs) {
        entry.window_start_ms = nowMs;
        entry.failures = 0;
    }
    // The tenth failure at 5000 blocks until 65000. The count restarts at zero, so another block
    // takes ten new failures.
    if (++entry.failures >= kFailuresToBlock) {
        entry.blocked_until_ms = nowMs + kBlockMs;
        entry.failures = 0;
        entry.window_start_ms = nowMs;
    }
}

// The address's entry, else a free one, else the one whose last news is oldest; an entry still
// blocking is taken only when every entry blocks.
CtrlLoginGuard::Entry& CtrlLoginGuard::entryFor(uint32_t address, int64_t nowMs) {
    Entry* victim = &entries_[0];
    for (Entry& entry : entries_) {
        if (entry.used && entry.address == address) {
            return entry;
        }
        const bool entryBlocks = entry.used && nowMs < entry.blocked_until_ms;
        const bool victimBlocks = victim->used && nowMs < victim->blocked_until_ms;
        // A used victim yields to a free entry, then to one not blocking, then to an older window.
        if (!entry.used || (victim->used && (victimBlocks > entryBlocks ||
                                             (victimBlocks == entryBlocks &&
                                              entry.window_start_ms < victim->window_start_ms)))) {
            victim = &entry;
        }
    }
    *victim = Entry();
    victim->used = true;
    victim->address = address;
    victim->window_start_ms = nowMs;
    return *victim;
}

bool ctrlSecretEquals(const char* stored, const char* given, int size) {
    const size_t givenLength = strnlen(given, size);
    // With size 8, a given secret of 8 characters fails even if all match.
    unsigned difference = givenLength >= size_t(size) ? 1 : 0;  // no room for the terminator
    for (int i = 0; i < size; ++i) {
        // Past the given text zeros are compared, so the stored padding must be zero.
        const unsigned char g = size_t(i) < givenLength ? static_cast<unsigned char>(given[i]) : 0;
        difference |= static_cast<unsigned char>(stored[i]) ^ g;
    }
    return difference == 0;
}
