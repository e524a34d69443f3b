// A work on the calling thread that holds no worker's guard (the window moves the machine itself):
// marked for the scope's life through the controller's door, so a stop asked meanwhile is settled
// by this thread as the work ends.
#pragma once

#include "control/controller.h"

class MarkedWork {
  public:
    MarkedWork(QorControl& controller, WorkMark& mark) : controller_(controller), mark_(mark) {
        controller_.beginWork(mark_);
    }
    ~MarkedWork() { controller_.endWork(mark_); }
    MarkedWork(const MarkedWork&) = delete;
    MarkedWork& operator=(const MarkedWork&) = delete;

  private:
    QorControl& controller_;
    WorkMark& mark_;
};
