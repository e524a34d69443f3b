// The command server's defence against password guessing: an address that fails to log in 10 times
// within 60 s has its logins refused for the next 60 s, whatever the password. The table of
// addresses is bounded, so a flood of addresses cannot grow it.
#pragma once

#include <cstdint>

class CtrlLoginGuard {
  public:
    static constexpr int kFailuresToBlock = 10;
    static constexpr int64_t kWindowMs = 60000;
    static constexpr int64_t kBlockMs = 60000;
    static constexpr int kAddresses = 256;

    // True while logins from address (network order) are refused.
    bool blocked(uint32_t address, int64_t nowMs) const;
    // Counts one failed login of address.
    void recordFailure(uint32_t address, int64_t nowMs);

  private:
    struct Entry {
        uint32_t address = 0;
        int failures = 0;             // within the window
        int64_t window_start_ms = 0;  // first failure of the window
        int64_t blocked_until_ms = 0;
        bool used = false;
    };

    Entry& entryFor(uint32_t address, int64_t nowMs);

    Entry entries_[kAddresses];
};

// Compares a stored zero-padded secret of size bytes with a given one in time that does not depend on
// where they differ.
bool ctrlSecretEquals(const char* stored, const char* given, int size);
