// The second head. Its axes X2, Y2, Z2 and C2 either take the main slots in turn (swapHeads), so every
// move drives the second head, or follow the first head's axes as their gantry slaves (the two-heads
// mode), so both heads cut the same path. The axis objects keep their letters wherever they sit, so
// the letters in the main slots tell which head is active.
#include "control/controller.h"
#include "control/tool_selection.h"

#include <utility>

std::atomic<bool> g_two_heads_busy{false};

namespace {

constexpr int kHeadParkScript = 10;

struct HeadPair {
    ControlAxisIndex first;
    ControlAxisIndex second;
    char firstLetter;
};

constexpr HeadPair kHeadPairs[] = {
    {kAxisX, kAxisX2, 'X'}, {kAxisY, kAxisY2, 'Y'}, {kAxisZ, kAxisZ2, 'Z'}, {kAxisC, kAxisC2, 'C'}};

bool hasSecondHead(const QorControl& c) {
    for (const HeadPair& pair : kHeadPairs) {
        if (c.axes[pair.second]->enabled) {
            return true;
        }
    }
    return false;
}

}  // namespace

void QorControl::swapHeads() {
    if (!hasSecondHead(*this)) {
        return;
    }
    driver->flushMotion(true);
    waitMotionQueue(0);
    if (!mustHome && !homing) {
        runToolScript(kHeadParkScript, 0);
    }
    if (isTwoHeadsMode()) {
        setTwoHeadsMode(false);
    }
    for (const HeadPair& pair : kHeadPairs) {
        if (axes[pair.first]->enabled && axes[pair.second]->enabled) {
            std::swap(axes[pair.first], axes[pair.second]);
        }
    }
}

bool QorControl::isSecondHeadActive() {
    if (!hasSecondHead(*this)) {
        return false;
    }
    for (const HeadPair& pair : kHeadPairs) {
        if (axes[pair.first]->letter != pair.firstLetter) {
            return true;
        }
    }
    return false;
}

// Switching on brings the second head to where the first stands before it follows; a stop on the way
// leaves the heads apart.
void QorControl::setTwoHeadsMode(bool on) {
    if (on == isTwoHeadsMode() || !hasSecondHead(*this) || g_two_heads_busy.exchange(true)) {
        return;
    }
    driver->flushMotion(true);
    waitMotionQueue(0);
    if (isSecondHeadActive()) {
        swapHeads();
    }
    if (!on) {
        for (const HeadPair& pair : kHeadPairs) {
            QorControlAxis* second = axes[pair.second];
            if (second->enabled && axes[pair.first]->gantrySlave == second) {
                axes[pair.first]->gantrySlave = nullptr;
            }
        }
        g_two_heads_busy = false;
        return;
    }
    PathPoint at = restingPathPoint();
    getPosition(at);
    at.f = kFastestFeed;
    swapHeads();
    moveToPoint(at, kFastestFeed);
    swapHeads();
    g_two_heads_busy = false;
    if (checkStop(true)) {
        return;
    }
    for (const HeadPair& pair : kHeadPairs) {
        QorControlAxis* second = axes[pair.second];
        if (second->enabled && !axes[pair.first]->gantrySlave) {
            axes[pair.first]->gantrySlave = second;
        }
    }
}

bool QorControl::isTwoHeadsMode() {
    for (const HeadPair& pair : kHeadPairs) {
        const QorControlAxis* second = axes[pair.second];
        if (second->enabled && axes[pair.first]->gantrySlave == second) {
            return true;
        }
    }
    return false;
}
