// Process-wide settings that the BSD sockets need.
#pragma once

namespace platform {

// Ignores SIGPIPE in the whole process, so writing to a socket that the peer closed fails with
// EPIPE instead of ending the program. Safe to call any number of times.
void ignoreSigpipe();

}  // namespace platform
