// The periodic timers' tests: the operator commands a tick would start are recorded as text lines
// ("loadJobFile next.cnc", "downloadNextJob -1 0") instead of being run.
#pragma once

#include "app/refresh_timer_commands.h"

#include <string>
#include <vector>

namespace timertest {

class TimerCommandsRecorder {
  public:
    TimerCommandsRecorder();
    ~TimerCommandsRecorder();
    TimerCommandsRecorder(const TimerCommandsRecorder&) = delete;
    TimerCommandsRecorder& operator=(const TimerCommandsRecorder&) = delete;

    const std::vector<std::string>& calls() const;
    void clear();
    // After this, loadJobFile and downloadNextJob make a ready job current, as the real ones do.
    void loadsReadyJobs(bool on);

  private:
    TimerCommands previous_;
};

}  // namespace timertest
