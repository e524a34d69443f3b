// The coordinate-system commands: the work origins G54 to G59 kept in the preferences in use, the
// workpiece frame that programs map their points through, and the machine's limits. A number that is
// not finite ("nan", "inf") is refused like a missing one, since it would land in the stored origins
// or in every mapped program point.
#include "remote/ctrl_server.h"

#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "control/controller_use.h"
#include "jobs/job.h"
#include "program/action_context.h"
#include "program/cnc_program.h"
#include "program/work_frame.h"
#include "remote/remote_motion.h"
#include "remote/work_area_marks.h"

#include <cmath>
#include <memory>

namespace {

constexpr int kLastCoordSystem = 6;
constexpr int kGCodeNumbered = 52;  // numbers above name the systems by G code: 53 is 0, 54 is 1
constexpr int kGCodeOffset = 53;
constexpr int kWorkFrameValues = 15;

bool coordsCmdFinite(const point3d& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The system number, mapped from its G code; replies and answers -1 when it is missing or not at
// least lowest (at most 6).
int coordsCmdNextSystem(CtrlServer& server, CtrlConnection& connection, int lowest) {
    int number = 0;
    if (!server.nextInt(number)) {
        server.reply(connection, "ERROR: Cannot parse CS number");
        return -1;
    }
    if (number > kGCodeNumbered) {
        number -= kGCodeOffset;
    }
    if (number < lowest || number > kLastCoordSystem) {
        server.reply(connection, "ERROR: Invalid CS number");
        return -1;
    }
    return number;
}

// The file is written at exit; a job already loaded keeps the origin it was placed with. A running
// program reads the origins on its worker: it gets them whole, from the record before or after.
void coordsCmdChangeOrigin(CtrlServer& server, CtrlConnection& connection, bool relative) {
    const int system = coordsCmdNextSystem(server, connection, 1);
    if (system < 0) {
        return;
    }
    point3d value;
    bool taken = server.nextPoint(value);
    if (taken) {
        editCurrentPrefs([&](QorControlPrefs& prefs) {
            point3d& origin = prefs.cnc_coordsys[system];
            if (relative) {
                value = point3d{origin.x + value.x, origin.y + value.y, origin.z + value.z};
            }
            taken = coordsCmdFinite(value);
            if (taken) {
                origin = value;
            }
        });
    }
    if (!taken) {
        server.reply(connection, "ERROR: No XYZ Coordinates");
        return;
    }
    g_save_on_exit = true;
    server.reply(connection, relative ? "OK: CS %d Origin moved" : "OK: CS %d Origin set", system);
}

}  // namespace

void CtrlServer::getCoordsysOrigin(CtrlConnection& connection) {
    const int system = coordsCmdNextSystem(*this, connection, 0);
    if (system < 0) {
        return;
    }
    const point3d origin = system ? currentPrefs()->cnc_coordsys[system] : point3d();
    reply(connection, "OK: %.3lf, %.3lf, %lg", origin.x, origin.y, origin.z);
}

void CtrlServer::setCoordsysOrigin(CtrlConnection& connection) {
    coordsCmdChangeOrigin(*this, connection, false);
}

void CtrlServer::moveCoordsysOrigin(CtrlConnection& connection) {
    coordsCmdChangeOrigin(*this, connection, true);
}

// The frame is swapped whole: a run or a drawing pass keeps mapping through the one it took.
void CtrlServer::setWorkpieceWP(CtrlConnection& connection) {
    const std::shared_ptr<Job> job = currentJob();
    if (!job) {
        reply(connection, "ERROR: No job loaded");
        return;
    }
    if (!job->cnc_program) {
        reply(connection, "ERROR: WP requires a Full-CNC program");
        return;
    }
    point3d values[kWorkFrameValues / 3];
    for (point3d& value : values) {
        if (!nextPoint(value)) {
            reply(connection, "ERROR: Insuficient WP parameters");
            return;
        }
    }
    {
        const ControllerUse controller;
        if (job->executing && controller && controller->running) {
            reply(connection, "ERROR: Job is running");
            return;
        }
    }
    setWorkpieceFrame(
        std::make_shared<const WorkFrame>(values[0], values[1], values[2], values[3], values[4]));
    g_work_area_redraw = true;
    reply(connection, "OK: WP defined");
}

void CtrlServer::getLimits(CtrlConnection& connection) {
    point3d low;
    point3d high;
    {
        const WaitedController controller(*this);
        if (!controller) {
            return;
        }
        controller->getLimits(low, high);
    }
    const std::shared_ptr<const QorControlPrefs> prefs = currentPrefs();
    const QorControlPrefs& p = *prefs;
    reply(connection,
          "OK: Min(%.3lf %.3lf %.3lf / %.3lf %.3lf %.3lf) Max(%.3lf %.3lf %.3lf / %.3lf %.3lf %.3lf) "
          "Home(%.3lf %.3lf %.3lf / %.3lf %.3lf %.3lf)",
          low.x, low.y, low.z, p.a_min_angle, p.b_min_angle, p.c_min_angle, high.x, high.y, high.z,
          p.a_max_angle, p.b_max_angle, p.c_max_angle, p.home_pos.x, p.home_pos.y, p.home_pos.z,
          p.a_home_angle, p.b_home_angle, p.c_home_angle);
}
