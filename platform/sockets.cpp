/*
 * Installs SIG_IGN for SIGPIPE through sigaction, without keeping the handler it replaces.
 */
#include "platform/sockets.h"

#include <csignal>

namespace platform {

void ignoreSigpipe() {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
}

}  // namespace platform
