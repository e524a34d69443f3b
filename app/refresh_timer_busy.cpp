// The refresh while a run is in progress (or has just ended, or the command server moved the
// machine): the status message, the multi-head duties, the head's display values, the progress
// entries, the view following the head, the rulers and the status bar.
#include "app/coordinate_display.h"
#include "app/message_window.h"
#include "app/pointer_modes.h"
#include "app/refresh_timer_commands.h"
#include "app/refresh_timer_formats.h"
#include "app/refresh_timer_state.h"
#include "app/refresh_timer_steps.h"
#include "app/refresh_timer_view.h"
#include "app/spindle_current.h"
#include "app/status_text.h"
#include "app/view_3d.h"
#include "app/view_projection.h"
#include "app/work_area_frame_state.h"
#include "app/work_area_view.h"
#include "commands/drive_recovery_state.h"
#include "commands/engrave_worker.h"
#include "config/qorcontrol_prefs.h"
#include "config/tool_numbers.h"
#include "config/toolbox_current.h"
#include "control/controller.h"
#include "control/status_message.h"
#include "jobs/job.h"
#include "remote/ctrl_server.h"
#include "remote/remote_motion.h"
#include "remote/remote_shared_area_client.h"

#include <glib.h>
#include <libintl.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// The two multi-head duties share a cycle of five ticks but fall on different ones: tick 10 (10 %
// 5 = 0) confirms the area and tick 12 (12 % 5 = 2) asks for the emergency, so no tick does both.
constexpr int kBusyAreaTicks = 5;
constexpr int kBusyAreaTick = 0;
constexpr int kBusyEmergencyTick = 2;
// Two seconds, in the microseconds g_usleep takes.
constexpr gulong kBusyReenableWaitUs = 2000 * 1000;

// A text a run left: shown once without waiting; an empty one brings the remembered message back,
// or hides the window when none is remembered.
void busyShowStatusMessage() {
    // Null means no run left anything new, whereas an empty text is a request of its own, so the
    // two must be told apart.
    const std::shared_ptr<const std::string> text = g_status_message.get();
    if (!text) {
        return;
    }
    if (!text->empty()) {
        showMessage(text->c_str(), true, false, false);
    } else if (!g_remembered_message.empty()) {
        // The copy keeps the text valid should showMessage change the remembered message while
        // reading it.
        const std::string remembered = g_remembered_message;
        showMessage(remembered.c_str(), true, false, false);
    } else {
        hideMessage();
    }
    // Emptying the slot is what makes the text show once; left in place, it would be shown again
    // at the next busy tick.
    g_status_message.set(nullptr);
}

// While this head runs a job on a shared table served by another program: its area stays claimed
// where it stands, and a slave stops when its master reports an emergency.
void busyMultiHeadDuties(QorControl& controller, const QorControlPrefs& prefs) {
    RemoteSharedAreaClient* client = g_remote_shared_area_client;
    const std::shared_ptr<Job> job = currentJob();
    if (!prefs.shared_wa_enabled || !client || !controller.running || !job || job->state != kJobExecuting ||
        g_command_server.load()) {
        return;
    }
    if (g_refresh_ticks % kBusyAreaTicks == kBusyAreaTick) {
        job->confirmAreaAtHead(controller);
    }
    // The master is asked last in this condition, so only a slave asks it, and only on its tick of
    // the five.
    if (prefs.shared_wa_slave && g_refresh_ticks % kBusyAreaTicks == kBusyEmergencyTick &&
        client->getEmergency()) {
        controller.emergencyStop();
        // Only drives that keep their home offsets are enabled again here, and only after the stop
        // has had two seconds; for others the stop is all that happens.
        if (g_drives_keep_home_offsets) {
            g_usleep(kBusyReenableWaitUs);
            g_timer_commands.reenableDrives();
        }
    }
}

// The head tool's shape for the work-area drawing.
void busyDisplayValues(QorControl& controller, const QorControlPrefs& prefs) {
    // Two ranges apply. The orientation flags are read for an index within the controller's tool
    // table and otherwise keep their last values; the radius and offsets belong to head tools from
    // 1 and fall to 0 for other numbers. With tool 0 the flags are refreshed, but the radius and
    // both offsets are 0.
    const int tool = controller.currentView().tool;
    const bool headTool = tool >= 1 && tool <= kLastHeadTool;
    if (tool >= 0 && tool < QorControl::kTools) {
        g_head_tool_oriented = controller.tools[tool].tangential;
        g_head_tool_both_sides = controller.tools[tool].symmetric;
    }
    g_head_tool_radius = headTool ? prefs.tool_radius[tool] : 0;
    // The tangential offset changes sign for the drawing (12 becomes -12), while the normal offset
    // keeps its sign.
    g_head_tool_offset[0] = headTool ? -prefs.tool_tang_offset[tool] : 0;
    g_head_tool_offset[1] = headTool ? prefs.tool_normal_offset[tool] : 0;
}

// Without a main window or the named widget the text is dropped, so callers need not check.
void busySetEntry(RefreshWidget which, const std::string& text) {
    if (GtkWidget* entry = refreshWidget(which)) {
        gtk_entry_set_text(GTK_ENTRY(entry), text.c_str());
    }
}

// The warehouse tool mounted as head tool n, by its number; -1 none.
int busyWarehouseTool(int tool, const QorControlPrefs& prefs) {
    const std::shared_ptr<ToolBoxTable> toolbox = currentToolbox();
    const std::lock_guard<std::mutex> guard(toolboxBookkeepingLock());  // a change's worker writes it
    // The guard is held across these reads so that the tool in use and the holder's tool belong to
    // the same state. The checks run in order: both indexes are proved valid before holder_tool is
    // read.
    if (!prefs.use_toolbox || !toolbox || !ToolBoxTable::isEntryIndex(toolbox->tool_in_use) ||
        !ToolBoxTable::isHolder(tool) || toolbox->holder_tool[tool] != toolbox->tool_in_use) {
        return -1;
    }
    return toolbox->tool_in_use + ToolBoxTable::kFirstToolNumber;
}

// An engraving's time while it runs, else the job's own: homing, jogging or moving by hand after a
// run leave the time the job took.
std::string runningTimeText(QorControl& controller, const Job* job) {
    if (g_engrave_progress > 0) {
        return elapsedTimeText(controller.getElapsedTime(true));
    }
    // A job that has not reached execution gives an empty entry instead of a time of zero.
    return job && job->state >= kJobExecuting ? elapsedTimeText(job->run_time.seconds(true)) : "";
}

void busyProgressEntries(QorControl& controller, const QorControlPrefs& prefs) {
    // Held for the whole call, so the raw pointer handed to runningTimeText stays valid even if
    // the current job is replaced.
    const std::shared_ptr<Job> job = currentJob();
    busySetEntry(kElapsedTimeEntry, runningTimeText(controller, job.get()));
    updateMainCoordinates();
    busySetEntry(kInstantSpeedEntry, instantSpeedText(controller.currentSpeed));
    ToolEntryState tool;
    const int headTool = controller.currentView().tool;
    // The range check protects the spindle-limit lookup below. Outside it the entry state keeps
    // its default tool 0, which is shown as "No Tool".
    if (headTool > 0 && headTool < QorControl::kTools) {
        // These values are matched by position to the members of ToolEntryState, so their order
        // must follow that struct.
        tool = {headTool, busyWarehouseTool(headTool, prefs), controller.toolEnabled,
                prefs.tool_limit_spindle_current[headTool], g_spindle_current};
    }
    busySetEntry(kToolEntry, toolEntryText(tool));
}

void busyFollowHead() {
    // The result is empty when the view can stay where it is; the projection is then left alone
    // instead of being set again at each tick.
    const std::optional<ViewBox> moved = viewBoxFollowingHead(g_view_box, g_table_extents, g_head_position.x,
                                                              g_head_position.y, g_head_position.z);
    if (!moved) {
        return;
    }
    g_view_box = *moved;
    applyViewProjection(g_view_box);
    if (windowShown(g_3d_drawing_area)) {
        on_zoom_3d_dwarea_configure_event(nullptr, nullptr, nullptr);
    }
}

// Runs after busyFollowHead, so the marks are worked out from the view box as already moved. The
// redraws are queued even when a ruler is missing, because the head and its tool shape are drawn
// there too.
void busyRulers(const QorControlPrefs& prefs) {
    const RulerMarks marks = rulerMarks(g_view_box, prefs.rotate_view, g_head_position.x, g_head_position.y);
    GtkWidget* horizontal = refreshWidget(kMainHruler);
    GtkWidget* vertical = refreshWidget(kMainVruler);
    if (horizontal && vertical) {
        gtk_ruler_set_range(GTK_RULER(horizontal), marks.horizontal.lower, marks.horizontal.upper,
                            marks.horizontalPosition, marks.horizontal.maxSize);
        gtk_ruler_set_range(GTK_RULER(vertical), marks.vertical.lower, marks.vertical.upper,
                            marks.verticalPosition, marks.vertical.maxSize);
    }
    queueWorkAreaRedraw();
    if (windowShown(g_3d_drawing_area)) {
        gtk_widget_queue_draw(g_3d_drawing_area);
    }
}

// The format is also the key for the translation. One with a single %s leaves the second argument
// unread, which printf allows. A result above 1199 bytes is cut.
std::string busyTranslatedFormat(const char* format, const char* first, const char* second = "") {
    char text[1200];
    std::snprintf(text, sizeof text, dgettext("qorcontrol", format), first, second);
    return text;
}

// The alarm the controller holds, or -1.
int busyActiveAlarm(const QorControl& controller) {
    // Copied once, so the number checked is the number returned. Callers index the alarm tables
    // with it after testing for -1.
    const int alarm = controller.alarmIndex;
    return alarm >= 0 && alarm < QorControlPrefs::kAlarms ? alarm : -1;
}

// Called only when the pause state differs from the one last shown. Storing the new state first
// thing makes the alarm message appear once per pause, not at each tick.
void busyPausedChanged(const QorControl& controller, const QorControlPrefs& prefs) {
    g_shown_pause_state = controller.paused;
    if (!g_shown_pause_state) {
        setStatusText(nullptr);
        return;
    }
    setStatusText(dgettext("qorcontrol", "Paused"));
    const int alarm = busyActiveAlarm(controller);
    if (alarm >= 0 && prefs.alarm_generate_pause[alarm]) {
        showMessage(busyTranslatedFormat("Alarm Pause: %s - Please clear Alarms before continuing",
                                         prefs.alarm_caption[alarm])
                        .c_str(),
                    false, true, false);
    }
}

// An error outranks a pause: an alarm that generates both is called "Error". The words are
// returned untranslated, as keys the caller looks up.
const char* busyAlarmKind(const QorControlPrefs& prefs, int alarm) {
    if (prefs.alarm_generate_error[alarm]) {
        return "Error";
    }
    return prefs.alarm_generate_pause[alarm] ? "Wait" : "Warning";
}

// The order decides which text remains: pause and homing write only when they change, while an
// active alarm writes last and at each busy tick, so it replaces theirs.
void busyStatusBar(const QorControl& controller, const QorControlPrefs& prefs) {
    const std::shared_ptr<Job> job = currentJob();
    // The shown page counts from 1 and the index from 0, so the page at index 2 matches a shown
    // page of 3.
    if (job && job->pages.count > 0 && job->pages.index_of(job->pages.currentPage()) + 1 != g_shown_page) {
        setStatusText(nullptr);
    }
    if (controller.paused != g_shown_pause_state) {
        busyPausedChanged(controller, prefs);
    }
    if (controller.homing != g_shown_homing) {
        g_shown_homing = controller.homing;
        setStatusText(g_shown_homing ? dgettext("qorcontrol", "Moving Home") : nullptr);
    }
    const int alarm = busyActiveAlarm(controller);
    if (alarm >= 0) {
        setStatusText(busyTranslatedFormat("%s: Alarm '%s' active.",
                                           dgettext("qorcontrol", busyAlarmKind(prefs, alarm)),
                                           prefs.alarm_caption[alarm])
                          .c_str());
    }
}

}  // namespace

// One set of preferences is held for all steps, so a change of settings cannot split a tick.
// Clearing the remote-motion flag uses up the request that may have led here; left set, it would
// keep later ticks out of the idle branch. The idle time restarts from 0, so the drives'
// switch-off counts from the last busy tick.
void refreshBusy(QorControl& controller) {
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    g_idle_ms = 0;
    g_remote_motion = false;
    busyShowStatusMessage();
    busyMultiHeadDuties(controller, *prefs);
    busyDisplayValues(controller, *prefs);
    busyProgressEntries(controller, *prefs);
    busyFollowHead();
    busyRulers(*prefs);
    busyStatusBar(controller, *prefs);
}
