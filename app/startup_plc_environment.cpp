/*
 * Answers the soft-PLC host's questions from the shell's current state. Nothing is cached: each
 * method fetches the job, chain or server anew, and the shared pointers it holds keep those
 * objects alive until it returns. When something is absent the method gives a fixed answer instead
 * of failing.
 */
#include "app/startup_plc_environment.h"

#include "app/thread_hooks.h"
#include "app/thread_priority.h"
#include "control/plc_environment.h"
#include "dialogs/dialog_registry.h"
#include "jobs/job.h"
#include "jobs/polyline.h"
#include "program/action_context.h"
#include "program/cnc_program.h"
#include "program/dh_chain.h"
#include "remote/ctrl_server.h"

#include <memory>

namespace {

class ShellPlcEnvironment : public PlcEnvironment {
  public:
    // A loaded program is enough, even when it is not executing.
    bool jobShowsBlockNumber() override {
        const std::shared_ptr<Job> job = currentJob();
        return job && (job->cnc_program || job->executing);
    }

    // The machine point's angles come in degrees, as the chain takes them.
    bool toolTip(const PathPoint& machine, point3d& tip) override {
        // Without a chain, a job or its program the result is false and tip is left unchanged.
        const std::shared_ptr<DhChain> chain = tcpChain();
        const std::shared_ptr<Job> job = currentJob();
        if (!chain || !job || !job->cnc_program) {
            return false;
        }
        const point3d xyz{machine.x, machine.y, machine.z};
        // The angles go in as c, b, a, the reverse of the point's own order.
        tip = chain->toolPoint(xyz, machine.c, machine.b, machine.a, job->cnc_program->context.tool_length);
        return true;
    }

    bool pointInMaterial(double x, double y) override {
        const std::shared_ptr<Job> job = currentJob();
        // No job, or an empty one, counts as inside, so the answer is false only when a real job
        // excludes the point.
        return !job || job->state == kJobEmpty || job->isInsideMaterial(point3d{x, y, 0});
    }

    bool sharedArea(int area, int* tool, double* x, double* y) override {
        // Loaded once, so the null test and the call use the same pointer. x and y are written
        // only on success.
        CtrlServer* server = g_command_server.load();
        point3d point, minimum, maximum;
        if (!server || !server->readSharedWorkingArea(area, *tool, point, minimum, maximum)) {
            return false;
        }
        *x = point.x;
        *y = point.y;
        return true;
    }

    bool pointInSharedAreaJob(int area, double x, double y) override {
        CtrlServer* server = g_command_server.load();
        const std::shared_ptr<const Polyline> border =
            server ? server->sharedWorkingAreaBorder(area) : nullptr;
        // Here a missing server or border means false, the opposite of pointInMaterial.
        return border && border->containsPoint(point3d{x, y, 0});
    }

    bool manualOffsetDialogShown() override {
        return g_manual_offset_dialog && GTK_WIDGET_VISIBLE(g_manual_offset_dialog);
    }
    bool jogDialogShown() override { return isJogDialogVisible(); }
    // The leading colons reach the global function; the member of the same name would hide it.
    void raiseThreadPriority() override { ::raiseThreadPriority(false); }
    void setNormalThreadPriority() override { ::setNormalThreadPriority(false); }
};

}  // namespace

void installShellPlcEnvironment() {
    // Static, so the address handed over stays valid after this function returns.
    static ShellPlcEnvironment environment;
    installPlcEnvironment(&environment);
}
