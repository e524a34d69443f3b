// Programs run on the recording controller: a record whose action list a test builds by hand, and
// two stand-in actions whose calls show in the trace: a mark ("delay N") and a move of one block
// that a stop can interrupt.
#pragma once

#include "program/cnc_program.h"
#include "program/flow_actions.h"
#include "program/flow_control.h"
#include "tests/program/path_point_testing.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/program/recording_controller.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Shows its block number in the trace as "delay N".
class MarkAction : public CtrlAction {
  public:
    using CtrlAction::CtrlAction;
    bool execute(QorControl* controller, ActionContext*) override {
        controller->delay(N);
        done = true;
        return false;
    }
};

// A move of its own block to a point; a stop on the way leaves it not done with the context where
// the machine stopped, as a path does.
class BlockMove : public CtrlAction {
  public:
    BlockMove(int N, const PathPoint& to) : CtrlAction(N), to(to) {}
    bool execute(QorControl* controller, ActionContext* context) override {
        context->block_nr = N;
        controller->moveToPoint(to, 100);
        if (controller->checkStop(false)) {
            controller->getPosition(context->curr_pos);
            return true;
        }
        context->curr_pos = to;
        done = true;
        return false;
    }
    bool containsBlock(int n) const override { return n == N; }

    PathPoint to;
};

class CncRunFixture : public ::testing::Test {
  protected:
    CncRunFixture() {
        prefs->home_pos = {0, 0, 50};
        controller.simulation = false;
        g_restart_checkpoint = nullptr;
        g_checkpoint_stack.clear();
        g_sim_jump_toggle = 0;
        g_subroutine_level = 0;
        g_subprogram_level = 0;
        g_pending_program_load.take();
    }

    // A program of the given text (nested or not) whose actions the test then replaces or adds to.
    std::unique_ptr<CncProgram> program(const std::string& text = "", bool nested = false) {
        const std::string path = dir.file("program.cnc");
        EXPECT_TRUE(testsupport::writeFile(path, text));
        auto made = std::make_unique<CncProgram>(path.c_str(), nullptr, nested, nullptr, false);
        if (text.empty()) {
            made->actions.clear();
        }
        return made;
    }
    // An empty program with these actions.
    std::unique_ptr<CncProgram> programOf(std::vector<std::unique_ptr<CtrlAction>> list) {
        auto made = program();
        made->actions = std::move(list);
        return made;
    }

    testsupport::ScopedPrefs prefs;
    testsupport::ScopedLog log;
    testsupport::TempDir dir;
    testsupport::RecordingController controller;
};

template <class... Actions>
std::vector<std::unique_ptr<CtrlAction>> actionsOf(Actions&&... actions) {
    std::vector<std::unique_ptr<CtrlAction>> list;
    (list.push_back(std::move(actions)), ...);
    return list;
}

template <class Action, class... Args>
std::unique_ptr<CtrlAction> make(Args&&... args) {
    return std::make_unique<Action>(std::forward<Args>(args)...);
}

// The branch with its target resolved to the given action.
template <class Branch, class... Args>
std::unique_ptr<CtrlAction> branchTo(CtrlAction* target, Args&&... args) {
    auto branch = std::make_unique<Branch>(std::forward<Args>(args)...);
    branch->target = target;
    return branch;
}
