// The device marker: a file that says a controller holds the device. It does not keep a second
// controller from starting (an existing marker is opened and written again); only a marker that can
// neither be made nor opened, say in a missing folder, leaves the controller uninitialised.
#include "control/controller.h"

#include "platform/paths.h"

#include <cstdio>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr char kMarkerText[] = "QorControl\n";

std::string markerPath(int n) {
    char name[64];
    std::snprintf(name, sizeof name, "%s%c%s_%d", "c:/temp/", '\\', "QorControlDeviceLock", n);
    return platform::mapPath(name);
}

// A symbolic link in the marker's place is refused, not followed: the marker is written with the
// program's rights, and a link would let anyone who can write the folder point that write elsewhere.
int openMarker(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
        return fd;
    }
    return open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
}

}  // namespace

void QorControl::lockDevice(int n) {
    if (simulation) {
        return;
    }
    if (n > 0) {
        const int fd = openMarker(markerPath(n));
        if (fd < 0) {
            perror("lock file");
            return;
        }
        // The marker's text is only for people who look; a short write still marks the device.
        const ssize_t written = write(fd, kMarkerText, sizeof kMarkerText - 1);
        (void)written;
        close(fd);
    }
    initialised = true;
}

void QorControl::unlockDevice(int n) {
    if (simulation) {
        return;
    }
    if (initialised && n > 0 && remove(markerPath(n).c_str()) != 0) {
        perror("Cannot unlock device");
    }
    initialised = false;
}
