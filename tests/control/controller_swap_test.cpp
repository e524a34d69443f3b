// The controller swap: a thread holding a ControllerUse keeps the old controller alive through a
// replacement, guards taken while the swap is under way get none, and the new controller is what
// guards get afterwards.
#include "control/controller_use.h"
#include "tests/control/controller_fixture.h"

#include <atomic>
#include <future>
#include <thread>

namespace {

class ControllerSwap : public testsupport::ControllerTest {};

// Tells when it is deleted.
class WatchedController : public QorControl {
  public:
    WatchedController(const QorControlPrefs& prefs, std::atomic<bool>& deleted)
        : QorControl(prefs, false), deleted_(deleted) {}
    ~WatchedController() override { deleted_ = true; }

  private:
    std::atomic<bool>& deleted_;
};

TEST_F(ControllerSwap, AHeldGuardDelaysTheDeleteAndTheNewControllerIsSeenAfter) {
    std::atomic<bool> oldDeleted{false}, nextDeleted{false};
    QorControl* old = new WatchedController(*prefs, oldDeleted);
    QorControl* next = new WatchedController(*prefs, nextDeleted);
    g_controller = old;

    std::promise<void> held, release;
    std::thread holder([&] {
        ControllerUse use;
        EXPECT_EQ(use.get(), old);
        held.set_value();
        release.get_future().wait();
        EXPECT_FALSE(oldDeleted) << "deleted under a held guard";
    });
    held.get_future().wait();
    std::thread swapper([next] { replaceController(next); });

    // Once the swap has begun, a guard gets none until the new controller is in.
    for (;;) {
        ControllerUse during;
        if (!during) {
            break;
        }
        std::this_thread::yield();
    }
    EXPECT_FALSE(oldDeleted);
    release.set_value();
    holder.join();
    swapper.join();

    EXPECT_TRUE(oldDeleted);
    {
        ControllerUse after;
        EXPECT_EQ(after.get(), next);
    }
    replaceController(nullptr);
    EXPECT_TRUE(nextDeleted);
    ControllerUse none;
    EXPECT_FALSE(none);
}

}  // namespace
