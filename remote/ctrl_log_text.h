// Words a remote client sent, fit for a log line: at most 64 bytes, and every control byte (C0, DEL
// and C1, whose 0x9b starts an escape sequence on 8-bit terminals) written as \xNN, so no client can
// forge log lines, drive the terminal that shows the log, or flood it.
#pragma once

#include <cstddef>
#include <string>

std::string ctrlLogText(const char* text, size_t length);
std::string ctrlLogText(const std::string& text);
