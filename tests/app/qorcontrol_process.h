// One run of the qorcontrol program for a test: started in a scratch home (profile folder, drives,
// log) on the tests' X display, its command port on a free loopback port, and ended by the test:
// waited for, or closed through the window manager's delete request as an operator would.
#pragma once

#include "tests/support/temp_dir.h"

#include <sys/types.h>

#include <string>
#include <vector>

namespace qortest {

// Why the file is not the picture of the main window that the program saves at a job's end, as
// scripts/check_window_picture.py says; "" when it is.
std::string windowPictureFault(const std::string& path);

// The preferences of the demo profile that `make run` uses (samples/profile: Null Driver, no forced
// homing).
std::string demoProfile();
// Its file.
std::string demoProfilePath();

class QorcontrolProcess {
  public:
    QorcontrolProcess();
    ~QorcontrolProcess();  // kills a program still running
    QorcontrolProcess(const QorcontrolProcess&) = delete;
    QorcontrolProcess& operator=(const QorcontrolProcess&) = delete;

    // The profile folder's preferences file and its backup.
    std::string prefsPath() const { return home_.file("qorcontrol.rc"); }
    std::string backupPath() const { return home_.file("qorcontrol.rc_back"); }
    std::string file(const std::string& name) const { return home_.file(name); }
    std::string log() const;
    int port() const { return port_; }
    pid_t pid() const { return pid_; }

    // Starts the program with these words after its name, and the environment variables given as
    // "NAME=VALUE" besides the scratch home's; false when it could not be started.
    bool start(const std::vector<std::string>& words, const std::vector<std::string>& environment = {});
    // The exit status once the program has ended; -1 when it was still running after limitS seconds
    // (it is killed then) or ended by a signal.
    int waitForExit(int limitS);

    // The program's main window on the display, 0 while there is none (limitS: how long to look).
    unsigned long findWindow(int limitS) const;
    // Whether that window is mapped; waits at most limitS seconds for it to be.
    bool windowMapped(unsigned long window, int limitS = 0) const;
    // Sends the window manager's delete request to the window.
    void requestClose(unsigned long window) const;

  private:
    testsupport::TempDir home_;
    int port_ = 0;
    pid_t pid_ = -1;
};

}  // namespace qortest
