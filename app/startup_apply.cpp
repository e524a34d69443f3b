// The command line carried out: each step of the plan in order (app/startup_options.h).
#include "app/command_server_thread.h"
#include "app/layout_mode.h"
#include "app/shutdown.h"
#include "app/start_options.h"
#include "app/startup_options.h"
#include "app/startup_steps.h"
#include "app/widget_lookup.h"
#include "commands/job_file.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "control/controller_factory.h"
#include "control/controller_use.h"
#include "platform/program_log.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

// A head of a multi-head machine gives its command server time to listen before the client
// connects to the master.
constexpr auto kSharedAreaServerSettle = std::chrono::milliseconds(500);

void startServerThread(bool http) {
    startCommandServerThread(http);
    if (currentPrefs()->shared_wa_enabled) {
        std::this_thread::sleep_for(kSharedAreaServerSettle);
    }
}

// The position and must-home flag saved at the last exit, as if homing had been done. The command
// server already serves and may read the axes meanwhile, so they are preset as work of the window's.
void restoreSavedPosition() {
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    PathPoint point;
    point.x = prefs->saved_position.x;
    point.y = prefs->saved_position.y;
    point.z = prefs->saved_position.z;
    point.a = prefs->saved_rot_a;
    point.b = prefs->saved_rot_b;
    point.c = prefs->saved_rot_c;
    if (const ControllerUse use(ControllerHold::kWork); use) {
        use->setCurrentPosition(prefs->force_home, point);
    }
}

void showMinimalLayout(GtkWidget* window) {
    GtkWidget* item = lookup_widget(window, "miniminal_view");
    if (item && GTK_IS_CHECK_MENU_ITEM(item)) {
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), TRUE);
    }
    setLayoutMode(0);
}

void writeUsage() {
    fputs(usageText().c_str(), g_log_file);
    exitProgram(0);
}

void runStartStep(const StartStep& step, std::vector<char*>& words, GtkWidget* window) {
    char* value = step.word >= 0 ? words[step.word] : nullptr;
    switch (step.option) {
        case StartOption::Help:
            writeUsage();
            break;
        case StartOption::NoGui:
            gtk_widget_hide(window);
            break;
        case StartOption::FullScreen:
            setLayoutMode(2);
            break;
        case StartOption::FollowHead:
            g_follow_head = true;
            break;
        case StartOption::SimulatedIo:
            g_simulated_io = 1;
            replaceController(createController(*currentPrefs()).release());
            break;
        case StartOption::Minimal:
            showMinimalLayout(window);
            break;
        case StartOption::RestorePosition:
            g_do_homing = false;
            restoreSavedPosition();
            break;
        case StartOption::SkipHoming:
            g_do_homing = false;
            break;
        case StartOption::Autostart:
            g_autostart = true;
            break;
        case StartOption::Autoload:
            break;  // the plan has weighed it
        case StartOption::CommandServer:
            startServerThread(false);
            break;
        case StartOption::HttpServer:
            startServerThread(true);
            break;
        case StartOption::UserName:
            editCurrentPrefs([value](QorControlPrefs& edited) { copyOptionText(edited.username, value); });
            break;
        case StartOption::Password:
            editCurrentPrefs([value](QorControlPrefs& edited) { edited.setServerPassword(value); });
            maskWord(value);
            break;
        case StartOption::Job:
            loadJobFile(value);
            break;
    }
}

// Safer than "-p", which other users of the machine see in the process list until it is masked.
void takeServerAccountFromEnvironment() {
    editCurrentPrefs([](QorControlPrefs& edited) {
        if (const char* user = getenv("QORPROD_USER")) {
            copyOptionText(edited.username, user);
        }
        if (const char* password = getenv("QORPROD_PASS")) {
            edited.setServerPassword(password);
        }
    });
}

}  // namespace

void runStartOptions(std::vector<char*>& words, GtkWidget* window) {
    takeServerAccountFromEnvironment();
    const StartPlan plan = startPlan(words);
    for (const StartStep& step : plan.steps) {
        runStartStep(step, words, window);
    }
    if (plan.exitAfterRun) {
        g_exit_after_run = true;
        g_save_on_exit = false;
    }
}
