// The window's soft-PLC cycle beside a worker that cuts and keeps the warehouse's bookkeeping: the
// cycle shows the machine from the view the worker publishes and the warehouse tool under its guard,
// never from the axes the worker steps.
#include "config/toolbox_current.h"
#include "tests/control/plc/plc_fixture.h"
#include "tests/support/control/window_ticks.h"

#include <memory>
#include <mutex>

namespace {

using PlcCycleThreads = plctest::PlcTest;

constexpr size_t kShownTick = 30;
constexpr size_t kWarehouseEntries = 3;

// The entry a tool change's worker has put in use by tick n.
int entryInUseAt(size_t tick) {
    return int(tick % kWarehouseEntries);
}

TEST_F(PlcCycleThreads, TheWindowsCycleShowsTheMachineBesideTheWorker) {
    const std::shared_ptr<ToolBoxTable> previous = currentToolbox();
    const auto warehouse = std::make_shared<ToolBoxTable>();
    setCurrentToolbox(warehouse);
    testsupport::WindowTicks window([this] { runPlcCycle(&c, false); });
    PlcSharedRecord shown{};
    h.machine()->setTickHook([&](size_t ticks) {
        {
            const std::lock_guard<std::mutex> guard(toolboxBookkeepingLock());
            warehouse->tool_in_use = entryInUseAt(ticks);
        }
        if (ticks == kShownTick) {
            window.tickNow();
            shown = g_plc_record;
            window.startBeside();
        }
        window.beat();
    });
    testsupport::cutOnWorker(c, 40);
    window.stop();
    h.machine()->setTickHook(nullptr);
    setCurrentToolbox(previous);

    EXPECT_EQ(shown.running, 1);
    EXPECT_EQ(shown.warehouse_tool, entryInUseAt(kShownTick) + ToolBoxTable::kFirstToolNumber);
    EXPECT_GT(shown.x, 0) << "the head on its way";
    EXPECT_LT(shown.x, 40);
}

}  // namespace
