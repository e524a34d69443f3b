// One action of every class with fields a hand-written dump can show, for the dump and query tests.
#pragma once

#include "program/flow_actions.h"
#include "program/machine_actions.h"
#include "program/motion_actions.h"
#include "tests/program/path_point_testing.h"

#include <cmath>
#include <memory>
#include <vector>

// Sets the three linear axes and n. A caller that needs another field, such as c for the offset
// below, sets it afterwards.
inline PathPoint samplePoint(double x, double y, double z, int n = 0) {
    PathPoint p = point(x, y, z);
    p.n = n;
    return p;
}

// The actions of data/all_actions.dump, in its order: every class once, then a finished move
// without kinematics flag and a jump without target.
inline std::vector<std::unique_ptr<CtrlAction>> sampleActions() {
    std::vector<std::unique_ptr<CtrlAction>> list;
    // The two segments have whole lengths, 5 for the 3-4-5 triangle and then 12 along Z, which
    // keeps values derived from them easy to check by hand. The n values are deliberately distinct
    // and not in rising order.
    const PathPoint path[3] = {samplePoint(0, 0, 0, 10), samplePoint(3, 4, 0, 12), samplePoint(3, 4, 12, 11)};
    // The first arguments run from 10 to 41 without a gap, so an entry in a dump can be matched to
    // its line here.
    list.push_back(std::make_unique<movePathAction>(10, path, 3));
    // The NaN leaves Y unset, so the samples include a move with a missing axis.
    list.push_back(std::make_unique<moveToAction>(11, samplePoint(1.5, NAN, 3), 100, true, true));
    list.push_back(std::make_unique<probeAction>(12, samplePoint(10, 20, -5), 3, -1));
    list.push_back(std::make_unique<moveHomeAction>(13, 3));
    // Taken while the action is the last one in the list. The pointer stays valid as the list
    // grows, because growth moves the owning pointers and not the actions. It is good only as long
    // as the list keeps that action.
    CtrlAction* home = list.back().get();
    list.push_back(std::make_unique<measureToolAction>(14, true));
    // Built outside the list because the target is a field set after construction. The same goes
    // for the loop's counter below.
    auto jump = std::make_unique<jumpAction>(15, 100, 7, -1, true, -1);
    jump->target = home;
    list.push_back(std::move(jump));
    auto loop = std::make_unique<loopAction>(16, 10, 5);
    loop->counter = 2;
    list.push_back(std::move(loop));
    list.push_back(std::make_unique<subroutineAction>(17, 200, true));
    list.push_back(std::make_unique<externalScriptAction>(18, -1, 1.5f, 2.0f, -3.0f));
    list.push_back(std::make_unique<subprogramAction>(19, "sub.cnc", std::vector<double>{1, 2.5}));
    list.push_back(std::make_unique<checkpointAction>(20, true, false));
    list.push_back(std::make_unique<abortAction>(21, false, true));
    list.push_back(std::make_unique<pauseAction>(22, true));
    list.push_back(std::make_unique<loadProgramAction>(23, 4, true, "next.cnc"));
    list.push_back(std::make_unique<outputAction>(24, 12, true, -1, 2));
    list.push_back(std::make_unique<waitEventAction>(25, 4, false, 1500, -1, true));
    list.push_back(std::make_unique<spindleAction>(26, true, true, 0.75));
    list.push_back(std::make_unique<toolAction>(27, 2));
    list.push_back(std::make_unique<selectToolAction>(28, 7));
    list.push_back(std::make_unique<selectHeadAction>(29, 2));
    list.push_back(std::make_unique<delayAction>(30, 2500, -1));
    PathPoint offset = samplePoint(5, 6, 7);
    offset.c = 0.5;
    list.push_back(std::make_unique<offsetAction>(31, offset, 1, 2));
    list.push_back(std::make_unique<toolCompAction>(32, -1, 12.5, false));
    // Six different origin values with unturned axes make a swapped coordinate visible.
    const WorkFrame plane({1, 2, 3}, {4, 5, 6}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    list.push_back(std::make_unique<workPlanAction>(33, plane));
    list.push_back(std::make_unique<kinematicsAction>(34, 1, false));
    list.push_back(std::make_unique<motionParamsAction>(35, 200, 100, 50, 60, 0.5, 3));
    list.push_back(std::make_unique<fbEncoderAction>(36, 4));
    list.push_back(std::make_unique<adjustmentOffsetAction>(37, true, 25));
    list.push_back(std::make_unique<inhibitionModeAction>(38, 1, 0, -1, 1, 0));
    list.push_back(std::make_unique<messageAction>(39, 0, "Tool check"));
    list.push_back(std::make_unique<moveToAction>(40, samplePoint(0, 0, 0), 10000, false, false));
    // A new action is not created as finished, so the flag is set once the move is in the list.
    list.back()->done = true;
    list.push_back(std::make_unique<jumpAction>(41, 5, -1, -1, false, -1));
    return list;
}
