/*
 * Copies text byte by byte into a string for logging, turning control bytes into visible escapes
 * and dropping whatever lies past the limit.
 */
#include "remote/ctrl_log_text.h"

#include <cstdio>

namespace {

// Counts input bytes, not output: 64 control bytes become 256 characters.
constexpr size_t kLoggedWordBytes = 64;

bool logTextIsControl(unsigned char byte) {
    return byte < 0x20 || (byte >= 0x7f && byte <= 0x9f);
}

}  // namespace

std::string ctrlLogText(const char* text, size_t length) {
    std::string logged;
    for (size_t i = 0; i < length && i < kLoggedWordBytes; ++i) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        if (logTextIsControl(byte)) {
            // Backslash, x, two hex digits and the terminator: 0x1b becomes \x1b.
            char escaped[5];
            snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            logged += escaped;
        } else {
            logged += char(byte);
        }
    }
    return logged;
}

std::string ctrlLogText(const std::string& text) {
    return ctrlLogText(text.data(), text.size());
}
