// Paths executed alone on the recording controller, with a run context of their own and, when a
// test asks for one, a warehouse whose first tool sits on holder 1.
#pragma once

#include "config/toolbox_current.h"
#include "control/status_message.h"
#include "program/motion_actions.h"
#include "tests/program/run_testing.h"

#include <memory>
#include <string>
#include <vector>
#include "tests/support/control/unowned.h"

using Trace = std::vector<std::string>;

// A path point at x, y, z with a feed and a block number.
inline PathPoint pathPoint(double x, double y, double z = 0, double f = 10000, int n = 0) {
    PathPoint p = point(x, y, z);
    p.f = f;
    p.n = n;
    return p;
}

class MovePathFixture : public CncRunFixture {
  protected:
    // The points' default S is the intensity in force, so no path changes it unasked.
    MovePathFixture() {
        g_status_message.set(nullptr);
        context.intensity = 5000;
    }
    ~MovePathFixture() override {
        setCurrentToolbox(previousToolbox_);
        setWorkpieceFrame(nullptr);
        setActiveDhChain(nullptr);
    }

    static std::unique_ptr<movePathAction> path(const std::vector<PathPoint>& points) {
        return std::make_unique<movePathAction>(points.empty() ? 0 : points.front().n, points.data(),
                                                int(points.size()));
    }
    bool run(movePathAction& move) { return move.execute(&controller, &context); }

    // Warehouse entry 0, on holder 1, in use.
    ToolBoxEntry& useWarehouseTool(double radius, double erosion) {
        prefs->use_toolbox = true;
        warehouse_.reset(static_cast<ToolBoxTable*>(ToolBoxTable::create()));
        ToolBoxEntry& tool = warehouse_->entries[0];
        tool.holder = 1;
        tool.comp_r = radius;
        tool.erosion = erosion;
        warehouse_->tool_in_use = 0;
        setCurrentToolbox(testsupport::unowned(warehouse_.get()));
        return tool;
    }

    std::string status() const {
        auto text = g_status_message.get();
        return text ? *text : "";
    }

    ActionContext context;

  private:
    const std::shared_ptr<ToolBoxTable> previousToolbox_ = currentToolbox();
    std::unique_ptr<ToolBoxTable> warehouse_;
};
