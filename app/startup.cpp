// The start-up steps run in this order, each needing what the steps before made: the catalogue and the
// "C" numeric locale before anything reads or writes a number, the preferences before the controller,
// the window before the options (a job loads into a complete window), the options before the timers
// (the first refresh sees -x and a command-line job), the GUI port before the command server starts.
#include "app/startup.h"

#include "app/gtk_gui_port.h"
#include "app/periodic_timers.h"
#include "app/pixmaps.h"
#include "app/program_banner.h"
#include "app/shutdown.h"
#include "app/startup_plc_environment.h"
#include "app/startup_screenshot.h"
#include "app/startup_steps.h"
#include "app/status_button.h"
#include "app/status_text.h"
#include "app/thread_hooks.h"
#include "app/thread_launcher.h"
#include "app/ui_value_gtk.h"
#include "app/vanished_window_errors.h"
#include "app/widget_lookup.h"
#include "app/worker_threads.h"
#include "commands/main_window_controls.h"
#include "commands/measuring_routines.h"
#include "config/qorcontrol_prefs.h"
#include "dialogs/dialog_layout.h"
#include "persistence/storable_io.h"
#include "platform/paths.h"
#include "platform/program_log.h"
#include "platform/program_version.h"
#include "program/flow_control.h"
#include "remote/prod_server.h"

#include <gtk/gtkgl.h>
#include <libintl.h>
#include <libxml/parser.h>

#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

const char kStartupLocaleFolder[] = "c:/vantrel/locale";
const char kStartupPixmapFolder[] = "c:/vantrel/pixmaps";

void startToolkit(int* argc, char*** argv) {
    xmlInitParser();
    gtk_init(argc, argv);
    gtk_gl_init(argc, argv);
    // From here on, not only inside the main loop: the start-up's own requests (the windows' first
    // show) may meet another program's window as it goes.
    logVanishedWindowErrors();
    const std::string locale = platform::mapPath(kStartupLocaleFolder);
    bindtextdomain(kTextDomain, locale.c_str());
    bind_textdomain_codeset(kTextDomain, "UTF-8");
    textdomain(kTextDomain);
    g_machine_work_result = machineWorkHook(false);
    // gtk_init took the locale from the environment; numbers are always read and written with a point.
    setlocale(LC_NUMERIC, "C");
}

void setStorableHeader() {
    g_storable_header_application = "qorcontrol";
    g_storable_header_version = kProgramVersion;
    g_storable_header_author = "Qorcontrol developers";
    g_storable_header_notice = "Vantrel machine control";
}

void startPlaceholderThreads() {
    const char* opcua = getenv("QORCONTROL_OPCUA_SERVER");
    g_opcua_server_running = opcua != nullptr;
    if (opcua) {
        startThread(opcUaServerThread, const_cast<char*>(opcua), true);
    }
}

void announceStart() {
    updateStatusButton();
    setStatusText(programBanner());
    gtk_main_iteration_do(FALSE);
}

// The window without one of its sliders is no window the operator could run a job from. The second
// intensity takes the spindle speed saved at exit.
void startSliders(GtkWidget* window, const QorControlPrefs& prefs) {
    if (const char* missing = connectMainWindowSliders(window)) {
        fputs(missing, g_log_file);
        exitProgram(1);
    }
    GtkWidget* const speed = lookup_widget(window, "intensity2_hscale");
    gtk_range_set_value(GTK_RANGE(speed), prefs.intensity_range2 * prefs.saved_intensity2);
}

void runMainLoop() {
    mainLoopStartHook();
    installGtkUIValueHandlers();
    gdk_error_trap_push();
    // The trap put GDK's handler in place: another program's vanished window is still logged as it
    // comes, and an error of the program's own goes on to the trap, which counts it for the line below.
    logVanishedWindowErrors();
    gtk_main();
    gdk_flush();
    if (const int error = gdk_error_trap_pop()) {
        fprintf(g_log_file, "ERROR - GDKMAIN error %d\n", error);
    }
}

}  // namespace

void mainLoopStartHook() {}

int qorcontrolMain(int argc, char** argv) {
    std::vector<char*> given(argv, argv + argc);
    given.push_back(nullptr);
    char** vector = given.data();
    startToolkit(&argc, &vector);  // GTK takes its own options out of the vector
    std::vector<char*> words(vector, vector + argc);
    loadWorkplaceName();
    add_pixmap_directory(platform::mapPath(kStartupPixmapFolder).c_str());
    setStorableHeader();
    startMachineObjects();
    installCncScriptRunner();
    installToolMeasuring();
    installShellPlcEnvironment();
    installProdServerReporter();
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    GtkWidget* window = startMainWindow(*prefs);
    startPlaceholderThreads();
    announceStart();
    installGtkGuiPort();
    runStartOptions(words, window);
    startSharedAreaClient(*currentPrefs());
    startPeriodicTimers();
    startSliders(window, *currentPrefs());
    startScreenshotWatch(window);
    startThread(threadLauncher, nullptr, true);
    runMainLoop();
    return shutDownProgram(window);
}
