#include "tests/remote/served_machine.h"

#include "control/controller_factory.h"
#include "control/controller_use.h"
#include "platform/clock.h"
#include "tests/remote/ctrlserve_process.h"

#include <sys/stat.h>

namespace ctrltest {

ServedMachine::ServedMachine(const std::function<void(QorControlPrefs&)>& adjust)
    : drives_("QORCONTROL_DRIVES", folder_.path()) {
    // The Null Driver makes its device marker in drive c's temp folder; without it there is no driver.
    mkdir(folder_.file("c").c_str(), 0755);
    mkdir(folder_.file("c/temp").c_str(), 0755);
    const std::string file = folder_.file("ctrlserve.rc");
    testsupport::writeFile(file, kCtrlservePrefs);
    prefs_.reset(QorControlPrefs::load(file.c_str()));
    if (adjust) {
        adjust(*prefs_);
    }
    setCurrentPrefs(std::shared_ptr<QorControlPrefs>(std::shared_ptr<QorControlPrefs>(), prefs_.get()));
    g_tsc_ticks_per_second = platform::currentClock().rate();
    replaceController(createController(*prefs_).release());
    runner_ = std::make_unique<ServerRunner>();
}

ServedMachine::~ServedMachine() {
    stopServer();
    replaceController(nullptr);  // waits until no command holds it
}

}  // namespace ctrltest
