// FakePlcEnvironment: stands in for the shell behind the soft-PLC host's seam while it lives. Its
// answers are fields a test sets; the thread-priority calls are counted.
#pragma once

#include "control/plc_environment.h"

namespace testsupport {

class FakePlcEnvironment : public PlcEnvironment {
  public:
    FakePlcEnvironment() { installPlcEnvironment(this); }
    ~FakePlcEnvironment() override { installPlcEnvironment(nullptr); }
    FakePlcEnvironment(const FakePlcEnvironment&) = delete;
    FakePlcEnvironment& operator=(const FakePlcEnvironment&) = delete;

    bool jobShowsBlockNumber() override { return blockNumberShown; }
    bool toolTip(const PathPoint& machine, point3d& tip) override {
        tipAskedAt = machine;
        tip = tipOffset;
        return hasTip;
    }
    bool pointInMaterial(double x, double y) override {
        return x >= 0 && y >= 0 && x <= materialSize && y <= materialSize;
    }
    bool sharedArea(int area, int* tool, double* x, double* y) override {
        *tool = area + 1;
        *x = 10.0 * area;
        *y = 20.0 * area;
        return true;
    }
    bool pointInSharedAreaJob(int area, double x, double) override { return x < 5.0 + area; }
    bool manualOffsetDialogShown() override { return offsetDialog; }
    bool jogDialogShown() override { return jogDialog; }
    void raiseThreadPriority() override { ++raised; }
    void setNormalThreadPriority() override { ++lowered; }

    bool blockNumberShown = false;
    bool hasTip = false;
    point3d tipOffset;
    PathPoint tipAskedAt{};
    double materialSize = 100;  // the material: the square 0..materialSize
    bool offsetDialog = false;
    bool jogDialog = false;
    int raised = 0;
    int lowered = 0;
};

}  // namespace testsupport
