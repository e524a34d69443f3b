#include "app/shutdown.h"

#include "app/command_server_thread.h"
#include "app/intensity_scales.h"
#include "app/start_options.h"
#include "app/startup_screenshot.h"
#include "app/thread_launcher.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "control/controller_use.h"
#include "platform/program_log.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

constexpr int kShutdownSpindle2 = 1;
constexpr auto kPlaceholderWait = std::chrono::milliseconds(1000);

// Stores the controller's state in prefs: the must-home flag, the six axis positions, the intensities
// of spindles 1 and 2 (less the intensity scale) and the spindle speed as shares of their ranges, and
// the tools' working times.
void storeMachineState(QorControl& controller, QorControlPrefs& prefs) {
    prefs.force_home = controller.mustHome;
    PathPoint position;
    controller.getPosition(position);
    prefs.saved_position = {position.x, position.y, position.z};
    prefs.saved_rot_a = controller.getAxisPosition('A');
    prefs.saved_rot_b = controller.getAxisPosition('B');
    prefs.saved_rot_c = controller.getAxisPosition('C');
    prefs.saved_intensity = intensityShare(controller, 0);
    prefs.sp2_saved_intensity = intensityShare(controller, kShutdownSpindle2);
    prefs.saved_intensity2 = spindleSpeedShare(controller);
    controller.storeToolUsageTimes();
}

// The command server still serves: the tool goes off as machine work of its own, so no remote wait,
// move or tool switch has the machine meanwhile; while other work has it, the tool stays.
void deselectTool() {
    workHere([](QorControl& controller) { controller.selectTool(0, true); });
}

void saveMachineState() {
    std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    if (g_controller && prefs) {
        deselectTool();
        QorControl& controller = *g_controller;
        prefs = editCurrentPrefs(
            [&controller](QorControlPrefs& edited) { storeMachineState(controller, edited); });
    }
    if (prefs) {
        QorControlPrefs::save(prefs.get(), nullptr);
    }
}

// A worker still running keeps the controller alive: the process's end frees it then.
void destroyIdleController() {
    if (g_controller && !g_controller->running) {
        replaceController(nullptr);
    }
}

}  // namespace

int shutDownProgram(GtkWidget* window) {
    saveOwedScreenshot(window);
    if (!g_do_homing || g_save_on_exit) {
        saveMachineState();
    }
    if (!stopCommandServer(kShutdownThreadWaitMs)) {
        fprintf(g_log_file, "The command server did not stop\n");
    }
    if (g_opcua_server_running) {
        g_opcua_server_running = false;
        std::this_thread::sleep_for(kPlaceholderWait);
    }
    stopThreadLauncher(kShutdownThreadWaitMs);
    destroyIdleController();
    return 0;
}

void exitProgram(int status) {
    stopCommandServer(kShutdownThreadWaitMs);
    fflush(g_log_file);
    exit(status);
}
