// The window's soft-PLC cycle beside a worker that cuts and a tool change's worker that keeps the
// warehouse's bookkeeping: the cycle shows the machine from the view the cutting worker publishes and
// the warehouse tool under its guard, never from the axes the worker steps.
#include "config/toolbox_current.h"
#include "tests/control/plc/plc_fixture.h"
#include "tests/support/control/beside_worker.h"

#include <memory>
#include <mutex>

namespace {

using PlcCycleThreads = plctest::PlcTest;

constexpr size_t kShownTick = 30;
constexpr int kFirstEntryInUse = 2;
constexpr int kWarehouseEntries = 3;

TEST_F(PlcCycleThreads, TheWindowsCycleShowsTheMachineBesideTheWorkers) {
    const std::shared_ptr<ToolBoxTable> previous = currentToolbox();
    const auto warehouse = std::make_shared<ToolBoxTable>();
    warehouse->tool_in_use = kFirstEntryInUse;
    setCurrentToolbox(warehouse);
    testsupport::BesideWorker window([this] { runPlcCycle(&c, false); });
    // A thread of its own that touches no clock: the cut's virtual clock would order it.
    testsupport::BesideWorker toolChange([&warehouse] {
        const std::lock_guard<std::mutex> guard(toolboxBookkeepingLock());
        warehouse->tool_in_use = (warehouse->tool_in_use + 1) % kWarehouseEntries;
    });
    PlcSharedRecord shown{};
    h.machine()->setTickHook([&](size_t ticks) {
        if (ticks == kShownTick) {
            window.tickNow();
            shown = g_plc_record;
            window.startBeside();
            toolChange.startBeside();
        }
        window.beat();
        toolChange.beat();
    });
    testsupport::cutOnWorker(c, 40);
    window.stop();
    toolChange.stop();
    h.machine()->setTickHook(nullptr);
    setCurrentToolbox(previous);

    EXPECT_EQ(shown.running, 1);
    EXPECT_EQ(shown.warehouse_tool, kFirstEntryInUse + ToolBoxTable::kFirstToolNumber);
    EXPECT_GT(shown.x, 0) << "the head on its way";
    EXPECT_LT(shown.x, 40);
}

}  // namespace
