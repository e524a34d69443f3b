// What a feed hold does for the thread it holds, besides holding it: the window's own thread, when it
// moves the machine itself (the escape from the material), takes its events at each of the hold's
// looks, so that its Emergency ends the hold and the move.
#pragma once

// While one lives on a thread, a feed hold that holds that thread calls pass at each of its looks; a
// hold on another thread never does. Scopes nest: the one before comes back at the end.
class HoldPassScope {
  public:
    explicit HoldPassScope(void (*pass)());
    ~HoldPassScope();
    HoldPassScope(const HoldPassScope&) = delete;
    HoldPassScope& operator=(const HoldPassScope&) = delete;

  private:
    void (*previous_)();
};
