// The tool length and radius measured on their sensors, judged against the last ones, uploaded,
// stored with the warehouse tool in use or the head tool measured, and shown.
#include "app/controller_not_ready.h"
#include "app/job_run_worker.h"
#include "app/message_window.h"
#include "commands/command_refusals.h"
#include "commands/measure_cmd.h"
#include "commands/measure_cmd_steps.h"
#include "commands/operator_prompts.h"
#include "config/qorcontrol_prefs.h"
#include "config/toolbox_current.h"
#include "control/controller.h"
#include "dialogs/dialog_layout.h"
#include "jobs/job.h"
#include "platform/clock.h"
#include "program/cnc_program.h"
#include "program/tool_measuring.h"
#include "settings/prefs_save_report.h"

#include <cmath>

namespace {

// A radius further than this from the last one (mm) is worth a look.
constexpr double kRadiusChangeWarning = 3;
// A running job is paused this long (ms) before it is told to end, as the interrupt command does.
constexpr double kShortToolPauseMs = 1000;

// The result view: shown at most 500 x 10 ms, closable after the first second.
constexpr int kToolResultPasses = 500;
constexpr int kToolResultSleepMs = 10;
constexpr int kToolResultOpenPasses = 101;

// A probe that answers no finite, non-negative number failed.
bool toolResultValid(double value) {
    return std::isfinite(value) && value >= 0;
}

bool isMeasuredHeadTool(int tool) {
    return tool >= 1 && tool < QorControlPrefs::kTools;
}

// What the three tool guards share, after the command's own first ones.
bool refusedToolMeasuring(const QorControlPrefs& prefs, std::initializer_list<MeasureGuard> first) {
    std::shared_ptr<ToolBoxTable> table;
    const bool noWarehouseTool = prefs.use_toolbox && currentToolbox() && warehouseToolInUse(table) < 0;
    if (refusedByGuards(first)) {
        return true;
    }
    return refusedByGuards({
        {g_controller->running, "Controller is running !"},
        {prefs.shared_wa_enabled, "Operation disabled with shared-workarea/multi-heads !"},
        {noWarehouseTool, "Error: No tool loaded !"},
    });
}

// The server's index of a tool value: the warehouse tool number when the tool in use sits on the
// holder measured, else the holder.
int toolUploadIndex(int holder) {
    std::shared_ptr<ToolBoxTable> table;
    const int inUse = warehouseToolInUse(table);
    if (inUse >= 0 && ToolBoxTable::isHolder(holder) && table->holder_tool[holder] == inUse) {
        return inUse + ToolBoxTable::kFirstToolNumber;
    }
    return holder;
}

// The head tool to measure and where the probe stands, asked for when the preferences name none.
// False when the operator cancelled or named no usable tool.
bool chooseMeasuredTool(const QorControlPrefs& prefs, int& tool, ToolLengthRecord& record) {
    tool = prefs.tool_measuring_spindle_nr;
    if (tool != 0) {
        return true;
    }
    std::shared_ptr<ToolBoxTable> table;
    const int inUse = warehouseToolInUse(table);
    if (inUse >= 0) {
        tool = table->entries[inUse].holder;
        return true;
    }
    // The head is bare by the time the worker measures: its routine takes the tool away first.
    double answer = 0;
    if (!askDouble(catalogueText(kTextDomain, "Measure Tool Number ?"), &answer)) {
        return false;
    }
    // Text that is no number reads as 0; anything out of int's range is no tool either.
    tool = std::isfinite(answer) && std::fabs(answer) < QorControlPrefs::kTools ? int(answer) : 0;
    if (!isMeasuredHeadTool(tool) || !prefs.tool_active[tool]) {
        showRefusal("Invalid Tool Number.");
        return false;
    }
    record.offsetX = prefs.tool_offset[tool].x;
    record.offsetY = prefs.tool_offset[tool].y;
    return true;
}

void interruptRunningJob() {
    const std::shared_ptr<Job> job = currentJob();
    if (!job || !job->executing) {
        return;
    }
    g_controller->paused = true;
    platform::currentClock().sleep(kShortToolPauseMs);
    job->stop_requested = true;
    if (job->cnc_program) {
        job->cnc_program->stop_request = true;
    }
}

// The length change worth a warning. With a tool changer the head's length says nothing of the tool
// now in it: the warehouse entry's last length does, when lengths are stored there.
double toolLengthChange(const QorControlPrefs& prefs, double length, double previous) {
    if (!prefs.tool_changing || !prefs.use_toolbox) {
        return length - previous;
    }
    std::shared_ptr<ToolBoxTable> table;
    const int inUse = warehouseToolInUse(table);
    if (!prefs.tool_measuring_set_offset || inUse < 0) {
        return 0;
    }
    const ToolBoxEntry& entry = table->entries[inUse];
    if (length < std::fabs(entry.measure_zoff)) {
        showMessage("Error: Measured tool lenght smaller than min. value (M.Offset)", false, true, false);
        interruptRunningJob();
    }
    return length - entry.comp_h;
}

void storeToolLength(const QorControlPrefs& prefs, int tool, double length) {
    const double offset = prefs.tool_measuring_sensor_z > prefs.tool_measuring_start_z ? -length : length;
    if (storeWithWarehouseTool([offset](ToolBoxEntry& entry) { entry.comp_h = offset; })) {
        return;
    }
    if (tool >= 0 && tool < QorControlPrefs::kTools) {
        editCurrentPrefs([tool, offset](QorControlPrefs& edited) { edited.tool_offset[tool].z = offset; });
    }
    if (isMeasuredHeadTool(tool)) {
        g_controller->tools[tool].offset.z = offset;
    }
}

void storeToolRadius(int tool, double radius) {
    if (storeWithWarehouseTool([radius](ToolBoxEntry& entry) { entry.comp_r = radius; })) {
        return;
    }
    if (tool >= 0 && tool < QorControlPrefs::kTools) {
        editCurrentPrefs([tool, radius](QorControlPrefs& edited) { edited.tool_radius[tool] = radius; });
        g_save_on_exit = true;
    }
    if (isMeasuredHeadTool(tool)) {
        g_controller->tools[tool].radius = radius;
    }
}

void showToolResult(const QorControlPrefs& prefs, const char* format, int tool, double value) {
    showMeasuredResult(
        catalogueFormatted(format, tool, displayLength(value, prefs.length_units), prefs.lengthUnitName()),
        kToolResultPasses, kToolResultSleepMs, kToolResultOpenPasses);
}

void reportToolLength(const QorControlPrefs& prefs, int tool, double length) {
    const double previous = prefs.tool_measuring_read_value;
    editCurrentPrefs([length](QorControlPrefs& edited) { edited.tool_measuring_read_value = length; });
    const double change = toolLengthChange(prefs, length, previous);
    if (std::fabs(change) >= prefs.tool_measuring_warning_diff) {
        warnOfChange(prefs, "Warning: Measured length changed by %5.1lf %s to %5.1lf %s\n", change, length);
    }
    if (uploading(prefs.tool_measuring_upload)) {
        uploadToolValue("tool_length", toolUploadIndex(tool), length,
                        "Error uploading tool length to server");
    }
    if (prefs.tool_measuring_set_offset) {
        storeToolLength(prefs, tool, length);
    }
    savePrefsOrTell(*currentPrefs());
    showToolResult(prefs, "Measured Tool %d Length = %5.2lf %s\n", tool, length);
}

void reportToolRadius(const QorControlPrefs& prefs, int tool, double radius) {
    const double change = radius - prefs.radius_measuring_read_value;
    editCurrentPrefs([radius](QorControlPrefs& edited) { edited.radius_measuring_read_value = radius; });
    if (std::fabs(change) > kRadiusChangeWarning) {
        warnOfChange(prefs, "Warning: Measured radius changed by %5.1lf %s to %5.1lf %s\n", change, radius);
    }
    if (uploading(prefs.radius_measuring_upload)) {
        uploadToolValue("tool_radius", toolUploadIndex(tool), radius,
                        "Error uploading tool radius to server");
    }
    if (prefs.radius_measuring_set_offset) {
        storeToolRadius(tool, radius);
    }
    showToolResult(prefs, "Measured Tool %d Radius = %5.2lf %s\n", tool, radius);
}

}  // namespace

void* measureToolLengthThread(void* argument) {
    const std::unique_ptr<std::shared_ptr<ToolLengthRecord>> owned(
        static_cast<std::shared_ptr<ToolLengthRecord>*>(argument));
    ToolLengthRecord& record = **owned;
    runWorker(WorkerOptions{}, [&record](QorControl&) {
        record.ran = true;
        record.result =
            g_tool_measuring ? g_tool_measuring->measureToolLength(record.offsetX, record.offsetY) : -1;
    });
    return nullptr;
}

void* measureToolRadiusThread(void* argument) {
    const std::unique_ptr<std::shared_ptr<ToolRadiusRecord>> owned(
        static_cast<std::shared_ptr<ToolRadiusRecord>*>(argument));
    ToolRadiusRecord& record = **owned;
    runWorker(WorkerOptions{}, [&record](QorControl&) {
        record.ran = true;
        record.result = g_tool_measuring ? g_tool_measuring->measureToolRadius() : -1;
    });
    return nullptr;
}

void on_auto_measure_tool_length1_activate(GtkAction* action, gpointer) {
    if (!g_controller) {
        return;
    }
    g_measure_length_request = false;
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    if (refusedToolMeasuring(
            *prefs,
            {
                {!prefs->tool_measuring_enabled, "Automatic Tool Length Measuring is Disabled"},
                {!prefs->enable_mode_3d, "Error: Z Axis / 3D Mode isn't enabled !\n"},
            }) ||
        controllerNotReady(false, true) || !loggedInForUpload(prefs->tool_measuring_upload) ||
        homeBeforeMeasuring() || measuringStopped()) {
        return;
    }
    int tool = 0;
    const auto record = std::make_shared<ToolLengthRecord>();
    WorkerTicket ticket;
    if (!chooseMeasuredTool(*prefs, tool, *record) ||
        !postMeasurement(measureToolLengthThread, record, "Error: Cannot start tool measure thread.",
                         ticket)) {
        return;
    }
    waitForMeasurement(ticket, action ? "Measuring tool length: Please wait." : nullptr,
                       [&record] { return record->result.load() != -1 && !g_controller->running; });
    if (measurementRefused(*record)) {
        return;
    }
    const double length = record->result.load();
    if (!toolResultValid(length)) {
        showRefusal("Error measuring tool length !\n");
        return;
    }
    reportToolLength(*prefs, tool, length);
}

void on_auto_measure_tool_radius_activate(GtkAction* action, gpointer) {
    if (!g_controller) {
        return;
    }
    g_measure_radius_request = false;
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    if (refusedToolMeasuring(
            *prefs, {{!prefs->radius_measuring_enabled, "Automatic Tool Radius Measuring is Disabled"}}) ||
        controllerNotReady(false, true) || !loggedInForUpload(prefs->radius_measuring_upload)) {
        return;
    }
    homeBeforeMeasuring();
    // The worker's routine takes the tool away first, under its hold of the machine.
    if (measuringStopped()) {
        return;
    }
    const int tool = prefs->tool_measuring_spindle_nr;
    const auto record = std::make_shared<ToolRadiusRecord>();
    WorkerTicket ticket;
    if (!postMeasurement(measureToolRadiusThread, record, "Error: Cannot start tool measure thread.",
                         ticket)) {
        return;
    }
    waitForMeasurement(ticket, action ? "Measuring tool radius: Please wait." : nullptr);
    if (measurementRefused(*record)) {
        return;
    }
    const double radius = record->result.load();
    if (!toolResultValid(radius)) {
        showRefusal("Error measuring tool radius !\n");
        return;
    }
    reportToolRadius(*prefs, tool, radius);
}
