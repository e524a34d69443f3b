// The status and drive commands: what a remote caller learns of the machine's state, and how it
// resets the controller and switches the drives. The handlers read the controller's fields as they
// stand (a reply is a snapshot); those that need a controller wait for one, as the command table says.
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "geometry/angles.h"
#include "jobs/job.h"
#include "program/cnc_program.h"
#include "remote/ctrl_server.h"
#include "remote/gui_port.h"
#include "remote/remote_motion.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace {

constexpr int kPollAlarmsNow = 1;

// Without a GUI (the stand-alone server) nothing is being edited.
int statusEditMode() {
    GuiPort* const port = g_gui_port;
    return port ? port->editMode() : 0;
}

// The block a program job executed last, else the last cut line done; -1 without a job.
int statusLastDone(const Job* job) {
    if (!job) {
        return -1;
    }
    return job->cnc_program ? job->cnc_program->context.block_nr.load() : job->last_done_id.load();
}

// Runs a reset or a re-enable as a remote move; true when a stop asked while it ran ended it. The stop
// pending before is the one it recovers from, and a drive fault alone asks no stop.
bool statusRecoveryStopped(QorControl& controller, const std::function<void()>& recovery) {
    const uint64_t before = controller.stopsSoFar();
    runRemoteMove(controller, recovery);
    return controller.stopsSoFar() != before && controller.stopRequested;
}

}  // namespace

// A reset loses the drives' positions unless they keep home offsets; a machine that had to home
// still has to. Its own stop for that comes once its run is over and is no stop of it: the reset has
// done what a stop does, so the hold's release performs none for it.
void CtrlServer::reset(CtrlConnection& connection) {
    runWaiting(connection, [](QorControl& c) {
        const bool mustHomeBefore = c.mustHome;
        const bool stopped = statusRecoveryStopped(c, [&c] { c.reset(); });
        if (mustHomeBefore || !c.hasDriveHomeOffsets()) {
            c.raiseSettledStop();
        }
        return std::string(stopped ? "ERROR: Emergency" : "OK: Reset");
    });
}

void CtrlServer::enable(CtrlConnection& connection) {
    if (const WaitedController controller(*this);
        controller && remoteDriver(*this, connection, controller.get())) {
        controller->enableDrives(true);
        reply(connection, "OK: Enable");
    }
}

void CtrlServer::disable(CtrlConnection& connection) {
    if (const WaitedController controller(*this);
        controller && remoteDriver(*this, connection, controller.get())) {
        controller->enableDrives(false);
        reply(connection, "OK: Disable");
    }
}

// Without a controller the answer comes at once, where the other commands wait for one.
void CtrlServer::reEnableDrives(CtrlConnection& connection) {
    if (const ControllerUse controller; !controller) {
        reply(connection, "%s", kNoDriverReply);
        return;
    }
    runWaiting(connection, [](QorControl& c) {
        if (c.driver->resetPending()) {
            return std::string(kNoDriverReply);
        }
        bool enabled = false;
        if (statusRecoveryStopped(c, [&c, &enabled] { enabled = c.reenableDrives(); })) {
            return std::string("ERROR: Emergency");
        }
        return std::string(enabled ? "OK: Enabled" : "ERROR: Cannot enabled");
    });
}

void CtrlServer::checkDrivesEnabled(CtrlConnection& connection) {
    if (const WaitedController controller(*this); controller) {
        reply(connection, "OK: Enabled = %d", controller->driver && controller->driver->isReady() ? 1 : 0);
    }
}

void CtrlServer::getStatus(CtrlConnection& connection) {
    const WaitedController controller(*this);
    if (!controller) {
        return;
    }
    QorControl& c = *controller;
    const ControllerView view = remoteView(c);
    const std::shared_ptr<Job> job = currentJob();
    reply(connection,
          "OK: Status(running=%d homming=%d must_home=%d emergency=%d enabled=%d paused=%d sel_tool=%d "
          "tool_enabled=%d head_down=%d simulation=%d job_status=%d alarm=%d last_done=%d job_changed=%d "
          "edit_mode=%d spindle_enabled=%d)",
          int(c.running), int(c.homing), int(c.mustHome), int(remoteStopPending(c)), int(!c.mustHome),
          int(c.paused), view.tool, int(c.toolEnabled), int(c.driver && c.checkHeadInput()),
          int(c.simulation), job ? job->state.load() : -1, c.alarmIndex.load(), statusLastDone(job.get()),
          int(job && job->changed.exchange(false)), statusEditMode(), int(view.spindleOn));
}

// An idle controller is polled in full; beside a move or a wait only its stop flags and the fault the
// working thread's stop test found are read.
void CtrlServer::getEmergency(CtrlConnection& connection) {
    const ControllerUse controller;
    const bool stop =
        controller && (remoteMachineWorks(*controller.get()) ? remoteStopPending(*controller.get())
                                                             : controller->checkStop(true));
    reply(connection, stop ? "ERROR: Emergency" : "OK: Ready");
}

void CtrlServer::readAlarms(CtrlConnection& connection) {
    int mode = 0;
    nextInt(mode);
    const WaitedController controller(*this);
    if (!controller) {
        return;
    }
    // Beside a move or a wait the alarm scan is that thread's: what it found last is told.
    const bool scan = mode == kPollAlarmsNow && !remoteMachineWorks(*controller);
    const int alarm = scan ? controller->pollAlarms(true, false) : controller->alarmIndex.load();
    if (alarm < 0) {
        reply(connection, "OK: No alarms set.");
        return;
    }
    const std::shared_ptr<const QorControlPrefs> prefs = currentPrefs();
    const bool captioned = prefs && alarm < QorControl::kAlarms;
    reply(connection, "OK: Alarm %d active: %s", alarm, captioned ? prefs->alarm_caption[alarm] : "");
}

void CtrlServer::isHoming(CtrlConnection& connection) {
    const ControllerUse controller;
    if (controller && controller->homing) {
        reply(connection, "OK: HomingNow");
    } else if (!controller || controller->mustHome) {
        reply(connection, "OK: MustHome");
    } else {
        reply(connection, "OK: Done");
    }
}

void CtrlServer::getPosition(CtrlConnection& connection) {
    const WaitedController controller(*this);
    if (!controller) {
        return;
    }
    const ControllerView view = remoteView(*controller);
    const PathPoint& p = view.position;
    reply(connection, "OK: Position X=%6.3lf Y=%6.3lf Z=%6.3lf C=%6.3lf", p.x, p.y, p.z,
          view.cAngle * kDegreesPerRadian);
}

void CtrlServer::getPosition6D(CtrlConnection& connection) {
    const WaitedController controller(*this);
    if (!controller) {
        return;
    }
    const PathPoint p = remoteView(*controller).position;
    reply(connection, "OK: Position X=%6.3lf Y=%6.3lf Z=%6.3lf A=%6.2lf B=%6.2lf C=%6.3lf N=%d", p.x, p.y,
          p.z, p.a * kDegreesPerRadian, p.b * kDegreesPerRadian, p.c * kDegreesPerRadian, p.n);
}

void CtrlServer::getInstantSpeed(CtrlConnection& connection) {
    if (const WaitedController controller(*this); controller) {
        reply(connection, "OK: Speed=%6.3lf", controller->currentSpeed.load());
    }
}
