// Another thread's work holds the machine, as a client's command holds it once it has taken it.
#pragma once

#include "control/controller_use.h"

#include <future>
#include <thread>

namespace windowtest {

// The work guard taken on a thread of its own for the object's life.
class HeldElsewhere {
  public:
    HeldElsewhere() {
        std::promise<bool> taken;
        std::future<bool> held = taken.get_future();
        thread_ = std::thread([this, &taken] {
            const ControllerUse use(ControllerHold::kWork);
            taken.set_value(bool(use));
            released_.get_future().wait();
        });
        held_ = held.get();
    }
    ~HeldElsewhere() {
        released_.set_value();
        thread_.join();
    }
    HeldElsewhere(const HeldElsewhere&) = delete;
    HeldElsewhere& operator=(const HeldElsewhere&) = delete;

    bool held() const { return held_; }

  private:
    std::promise<void> released_;
    std::thread thread_;
    bool held_ = false;
};

}  // namespace windowtest
