/*
 * Lets the operator load a tool, unload one, or declare which one is mounted. Loading and
 * unloading pass a table index (-1 to unload) to a worker that makes the change and parks the
 * head, while the GTK side keeps taking events and saves the toolbox table once the worker has
 * ended. Forcing edits the table and applies the tool on the calling thread, without a worker.
 * Prompts use tool numbers while the table uses indices, kFirstToolNumber apart, so each crossing
 * between the two needs that conversion.
 */
#include "commands/tool_change_commands.h"

#include "app/controller_not_ready.h"
#include "app/job_end_park.h"
#include "app/message_window.h"
#include "commands/command_refusals.h"
#include "commands/homing_commands.h"
#include "commands/operator_prompts.h"
#include "commands/worker_handoff.h"
#include "config/prefs_paths.h"
#include "config/qorcontrol_prefs.h"
#include "config/tool_numbers.h"
#include "config/toolbox_current.h"
#include "control/controller.h"
#include "control/tool_changes.h"
#include "dialogs/dialog_layout.h"
#include "platform/program_log.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// The message's close ends the wait, not the change: the command then waits on for the worker's end
// before it saves the table the worker changes.
constexpr HandoffWait kToolChangeWait{true,
                                      HandoffCondition::WorkerEnd,
                                      20,
                                      false,
                                      0,
                                      MessageClose::EndsWait,
                                      "Error: Cannot start load tool thread."};

constexpr int kToolChangeSettleMs = 500;

// The tool number in use, 0 without one: what the prompts offer first.
double toolNumberInUse(const ToolBoxTable& table) {
    return ToolBoxTable::isEntryIndex(table.tool_in_use) ? table.tool_in_use + ToolBoxTable::kFirstToolNumber
                                                         : 0;
}

// The operator's number as a whole tool number; the range tests are made on this, so 5.9 is tool 5.
double wholeToolNumber(double answer) {
    // Truncation goes toward zero: 0.7 and -0.7 both become 0, which the force command takes as no
    // tool.
    return std::trunc(answer);
}

// Tested while still a double: a huge answer, or one that is no number, fails here before the
// callers convert it to int, where the result would be undefined.
bool isChangeableTool(double number) {
    return number >= kFirstWarehouseTool && number <= kLastWarehouseTool;
}

// Passing this test also guarantees a table, which is why the unload and force commands use theirs
// afterwards without another check. Loading does not come through here and asks for use_toolbox
// alone.
bool refusedWithoutWarehouseChanging(const QorControlPrefs& prefs, const ToolBoxTable* table) {
    if (!prefs.tool_changing || !prefs.use_toolbox || !table) {
        showRefusal("Tool management and auto tool loading disabled !");
        return true;
    }
    return false;
}

// Asked by the load and unload commands, which start a worker; forcing a tool number does not ask
// it.
bool refusedOnSharedTable(const QorControlPrefs& prefs) {
    if (prefs.shared_wa_enabled) {
        showRefusal("Operation disabled with shared-workarea/multi-heads !");
        return true;
    }
    return false;
}

// The warehouse holder that carries the entry index, or 0.
int holderCarrying(const ToolBoxTable& table, double index) {
    for (int holder = 1; holder <= ToolBoxTable::kHolders; ++holder) {
        // The >= 0 test keeps a negative holder entry from matching a negative index, which an
        // answer below kFirstToolNumber produces. The index stays a double, so an answer too large
        // for an int simply matches nothing.
        if (table.holder_tool[holder] >= 0 && table.holder_tool[holder] == index) {
            return holder;
        }
    }
    return 0;
}

// Posts the change, shows waitText until the worker ends or the operator closes it, and saves the
// table once the worker has let it go.
void runToolChange(int index, const char* waitText) {
    auto request = std::make_unique<int>(index);
    WorkerTicket ticket;
    // Until the post succeeds the index belongs to this function and the early return frees it;
    // afterwards toolChangeThread owns and deletes it.
    if (!postHandoffWorker(toolChangeThread, request.get(), kToolChangeWait, ticket)) {
        return;
    }
    request.release();  // the worker's now
    showMessage(catalogueText(kTextDomain, waitText), true, false, false);
    if (waitForHandoff(ticket, kToolChangeWait) == HandoffEnd::NotPosted) {
        return;
    }
    // The notice stays a moment after the operator's close while the worker may still move: the window's
    // events are taken meanwhile, as in every wait beside a worker, so its Emergency is not kept waiting.
    const auto settled = std::chrono::steady_clock::now() + std::chrono::milliseconds(kToolChangeSettleMs);
    pumpGtkUntil([settled] { return std::chrono::steady_clock::now() >= settled; }, kToolChangeWait.sleepMs);
    hideMessage();
    // The first wait may have ended because the operator closed the message. This one has the
    // worker's end as its only condition, since saving earlier could write a table that is still
    // being changed.
    pumpGtkUntil([&] { return workerEnded(ticket); }, kToolChangeWait.sleepMs);
    // The worker hands back no result, so the table is saved after a failed change as well.
    if (const std::shared_ptr<ToolBoxTable> table = currentToolbox()) {
        ToolBoxTable::saveFile(table.get(), toolboxFilePath().c_str());
    }
    controllerNotReady(false, true);
}

bool changeTools(ToolBoxTable& table, QorControl& controller, int index) {
    if (index < 0) {
        return unloadTool(table, &controller, -1);
    }
    // Switching the tools off during the change must not lift the head by itself.
    const bool lifts = controller.autoToolZ;
    // Put back right after selectTool on success and failure alike, so a failed load leaves the
    // setting as it was.
    controller.autoToolZ = false;
    const bool changed = selectTool(table, &controller, index);
    controller.autoToolZ = lifts;
    return changed;
}

// Bare head, up to the home Z where it stands, then home in all six axes.
void parkAfterToolChange(QorControl& controller, const QorControlPrefs& prefs) {
    controller.selectTool(0, true);
    PathPoint lifted;
    // Read after the switch to tool 0, because both moves below run with that tool selected. The
    // first changes only Z, at half the manual speed; travel across the table waits for the
    // second.
    controller.getPosition(lifted);
    lifted.z = prefs.home_pos.z;
    controller.moveToPoint(lifted, prefs.manual_speed * 0.5);
    controller.moveToPoint(homePoint(prefs), prefs.manual_speed);
}

}  // namespace

std::string spindleToolText() {
    const std::shared_ptr<ToolBoxTable> table = currentToolbox();
    std::string text;
    for (int holder = 1; table && holder <= ToolBoxTable::kHolders; ++holder) {
        if (ToolBoxTable::isEntryIndex(table->holder_tool[holder])) {
            // A holder 2 carrying index 4 adds "Sp2=T", then 4 + kFirstToolNumber and a blank.
            // Holders without a valid entry are skipped, and without a table the text stays empty.
            text += "Sp" + std::to_string(holder) + "=T" +
                    std::to_string(table->holder_tool[holder] + ToolBoxTable::kFirstToolNumber) + " ";
        }
    }
    return text;
}

void* toolChangeThread(void* argument) {
    const std::unique_ptr<int> request(static_cast<int*>(argument));
    const int index = request ? *request : -1;
    // Both references are held until the worker is done, so the table and the preferences outlive
    // a replacement of the current ones during the change.
    const std::shared_ptr<ToolBoxTable> table = currentToolbox();
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    runWorker(WorkerOptions{}, [&](QorControl& controller) {
        // Parking follows only a successful change; after a failed one this function orders no
        // further motion.
        if (table && changeTools(*table, controller, index)) {
            parkAfterToolChange(controller, *prefs);
        }
    });
    return nullptr;
}

void on_load_tool_nr_activate(GtkAction*, gpointer) {
    if (!g_controller || refusedWhileRunning()) {
        return;
    }
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    if (refusedOnSharedTable(*prefs)) {
        return;
    }
    if (!prefs->use_toolbox) {
        showRefusal("Tool management disabled !");
        return;
    }
    const std::shared_ptr<ToolBoxTable> table = currentToolbox();
    if (!table || controllerNotReady(false, true)) {
        return;
    }
    double answer = toolNumberInUse(*table);
    if (!askDouble(catalogueFormatted("Change/Load Tool Number [%s] ?", spindleToolText().c_str()).c_str(),
                   &answer)) {
        return;
    }
    const double number = wholeToolNumber(answer);
    if (!isChangeableTool(number)) {
        showRefusal("Invalid Tool Number.");
        return;
    }
    // Homing waits until the number is accepted, so a cancelled prompt or an invalid number moves
    // nothing. The unload command homes before it asks.
    homeIfNeeded();
    runToolChange(int(number) - ToolBoxTable::kFirstToolNumber, "Changing tool: Please wait.");
}

void on_unload_tool_in_use_activate(GtkAction*, gpointer) {
    if (refusedWhileRunning()) {
        return;
    }
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    if (refusedOnSharedTable(*prefs) || !g_controller || controllerNotReady(false, true)) {
        return;
    }
    const std::shared_ptr<ToolBoxTable> table = currentToolbox();
    if (refusedWithoutWarehouseChanging(*prefs, table.get())) {
        return;
    }
    homeIfNeeded();
    // With a single loaded holder there is nothing to choose, so the prompt is left out.
    if (table->loadedHolderCount() > 1) {
        const double initial = toolNumberInUse(*table);
        double answer = initial;
        if (!askDouble(catalogueFormatted("Unload Tool Number [%s] ?", spindleToolText().c_str()).c_str(),
                       &answer)) {
            return;
        }
        // Compared before truncation: 5.9 typed over an offered 5 counts as different, yet becomes
        // 5 and finds the same tool's holder.
        if (answer != initial) {
            const double index = wholeToolNumber(answer) - ToolBoxTable::kFirstToolNumber;
            const int holder = holderCarrying(*table, index);
            if (!holder) {
                showRefusal("Choosen tool is not loaded");
                return;
            }
            // The worker is told just -1, so the operator's choice travels in the table and must
            // be set before the hand-off.
            table->setToolInUse(table->holder_tool[holder]);
        }
    }
    runToolChange(-1, "Unloading tool: Please wait.");
}

void on_force_loaded_tool_activate(GtkAction*, gpointer) {
    if (!g_controller || refusedWhileRunning() || controllerNotReady(false, true)) {
        return;
    }
    const std::shared_ptr<ToolBoxTable> table = currentToolbox();
    if (refusedWithoutWarehouseChanging(*currentPrefs(), table.get())) {
        return;
    }
    double answer = toolNumberInUse(*table);
    if (!askDouble(catalogueFormatted("Force Loaded Tool Number (0 = none) [%s] ?", spindleToolText().c_str())
                       .c_str(),
                   &answer)) {
        return;
    }
    const double number = wholeToolNumber(answer);
    // Unlike loading, 0 is accepted here and stands for an empty spindle.
    if (number != 0 && !isChangeableTool(number)) {
        showRefusal("Invalid Tool Number.");
        return;
    }
    const int tool = int(number);
    char question[256];
    std::snprintf(question, sizeof question,
                  catalogueText(kTextDomain, "Please confirm if tool %d is really loaded ?"), tool);
    // Any result other than 1 leaves the table and the controller untouched.
    if (askQuestion(question) != 1) {
        return;
    }
    std::fprintf(g_log_file, "WARNING: Forcing active tool to %d.\n", tool);
    // Flushed at once, so the warning is handed over before the table and the controller take the
    // new tool.
    std::fflush(g_log_file);
    // The table comes first because applyTool is given tool_in_use read back from it; 0 is stored
    // as -1, no tool.
    table->setToolInUse(tool == 0 ? -1 : tool - ToolBoxTable::kFirstToolNumber);
    applyTool(*table, g_controller, table->tool_in_use);
    ToolBoxTable::saveFile(table.get(), toolboxFilePath().c_str());
}
