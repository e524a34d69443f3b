// Recording the operator's actions: while an ActionRecorder lives, every window built connects each of
// its actions, bound or not, to a recorder instead of its handler, so every action is sensitive and
// each activation notes the action's name and the user data its row passes.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace testsupport {

struct ActionCall {
    std::string action;
    int data;

    bool operator==(const ActionCall& other) const { return action == other.action && data == other.data; }
};

class ActionRecorder {
  public:
    ActionRecorder();
    ~ActionRecorder();
    ActionRecorder(const ActionRecorder&) = delete;
    ActionRecorder& operator=(const ActionRecorder&) = delete;

    const std::vector<ActionCall>& calls() const { return calls_; }
    // The recorded actions' names, in order.
    std::vector<std::string> actions() const;
    void clear() { calls_.clear(); }

  private:
    std::vector<ActionCall> calls_;
};

}  // namespace testsupport
