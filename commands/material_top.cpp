/*
 * Finds the top of the material by driving the head towards it until a sensor input reports
 * contact, then offers that Z in the jog dialog. The button handler leaves jog mode, posts the
 * probe to a worker, waits for it and reports the outcome. The two share one double on the
 * handler's stack, preset to a value that counts as failure, so the handler has to stay in its
 * wait while the worker may still write.
 */
#include "commands/material_top.h"

#include "app/controller_not_ready.h"
#include "app/message_window.h"
#include "app/widget_lookup.h"
#include "commands/jog_mode.h"
#include "commands/live_offset.h"
#include "commands/worker_handoff.h"
#include "config/qorcontrol_prefs.h"
#include "config/tool_numbers.h"
#include "control/controller.h"
#include "dialogs/dialog_layout.h"
#include "dialogs/dialog_registry.h"
#include "geometry/path_point.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

constexpr HandoffWait kMaterialTopWait{true,
                                       HandoffCondition::WorkerEnd,
                                       1,
                                       false,
                                       0,
                                       MessageClose::EmergencyStop,
                                       "Error: Cannot start detectG54Z thread."};

// The output that lowers or arms the sensor: on while it lives (after its settling delay), off again
// on every way out, a stop included, so an emergency never leaves the sensor down.
class ProbeSensorOutput {
  public:
    // A negative output means none is configured: nothing is written and no settling time is
    // spent.
    ProbeSensorOutput(QorControl& controller, int output, int delayMs)
        : controller_(controller), output_(output) {
        if (output_ >= 0) {
            controller_.driver->writeOutput(unsigned(output_), true);
            controller_.delay(delayMs);
        }
    }
    ~ProbeSensorOutput() { off(); }
    ProbeSensorOutput(const ProbeSensorOutput&) = delete;
    ProbeSensorOutput& operator=(const ProbeSensorOutput&) = delete;

    void off() {
        if (output_ >= 0) {
            controller_.driver->writeOutput(unsigned(output_), false);
            // Forgetting the output makes a second call harmless: the destructor writes nothing
            // after an explicit off().
            output_ = -1;
        }
    }

  private:
    QorControl& controller_;
    int output_;
};

// The probe and the way back; the material top when the sensor touched, none otherwise or on a stop
// (which also skips the way back).
std::optional<double> probeMaterialTop(QorControl& controller, const QorControlPrefs& prefs) {
    if (controller.checkStop(true)) {
        return std::nullopt;
    }
    controller.selectTool(0, true);
    if (controller.checkStop(true)) {
        return std::nullopt;
    }
    PathPoint here;
    controller.getPosition(here);
    // Taken after the tool selection, so the way back ends where the probe move began.
    const point3d start = xyz(here);
    const point3d target = materialProbeTarget(start, prefs);
    ProbeSensorOutput sensor(controller, prefs.auto_g54z_output, prefs.auto_g54z_delay);
    // Catches a stop that came during the settling delay, before the head starts down.
    if (controller.checkStop(true)) {
        return std::nullopt;
    }
    point3d contact;
    const int input = prefs.auto_g54z_sensor_input;
    const bool touched = controller.driveMoveTo(&target, &contact, prefs.auto_g54z_speed, input, input);
    if (controller.checkStop(true)) {
        return std::nullopt;
    }
    // The sensor is switched off before the way back; the earlier returns leave that to the
    // destructor.
    sensor.off();
    std::optional<double> top;
    if (touched) {
        top = materialTopFromContact(contact.z, prefs);
    }
    controller.moveTo(start, prefs.manual_speed);
    return top;
}

// Told to the operator; the G54 Z field takes a found top when the preferences say so.
void reportMaterialTop(double top, const QorControlPrefs& prefs) {
    // Written as a negation so that NaN fails too, along with the handler's preset and a top
    // exactly at the limit.
    if (!(top > prefs.limit_min.z)) {
        showMessage(catalogueText(kTextDomain, "Material top detection failed"), false, true, false);
        return;
    }
    char text[128];
    std::snprintf(text, sizeof text, catalogueText(kTextDomain, "Material top located at Z=%lg"), top);
    showMessage(text, false, true, false);
    if (prefs.auto_g54z_set_origin) {
        if (GtkWidget* field = lookup_widget(g_jog_dialog, "orig1_z")) {
            // The field holds display units: a top of 12.7 mm with length_units 25.4 is entered as
            // 0.5.
            gtk_spin_button_set_value(GTK_SPIN_BUTTON(field), top / prefs.length_units);
        }
    }
}

}  // namespace

point3d materialProbeTarget(const point3d& start, const QorControlPrefs& prefs) {
    const double s = zDownDirection(prefs.home_pos.z, prefs.limit_min.z, prefs.limit_max.z);
    const double low = prefs.limit_min.z;
    const double high = prefs.limit_max.z;
    // The travel is first cut to the Z limits, then kept auto_g54z_offset short of the lower end,
    // because the top is reckoned that far beyond the contact. With down negative (s = -1), start
    // 50, travel 100, limits 0 to 80 and offset 5, z goes from -50 to 0 and then to 5.
    double z = std::min(std::max(start.z + s * prefs.auto_g54z_max_travel, low), high);
    z = s > 0 ? std::min(z, high - prefs.auto_g54z_offset) : std::max(z, low + prefs.auto_g54z_offset);
    return {start.x, start.y, z};
}

// The offsets lie in the downward direction from the contact: contact 20, offset 5 and a tool
// offset of 3 with down at -1 give 12. A tool number that is no head tool adds nothing, which also
// keeps the array index valid.
double materialTopFromContact(double contactZ, const QorControlPrefs& prefs) {
    double offset = prefs.auto_g54z_offset;
    const int tool = prefs.auto_g54z_tool;
    if (isHeadTool(tool)) {
        offset += prefs.tool_offset[tool].z;
    }
    return contactZ + zDownDirection(prefs.home_pos.z, prefs.limit_min.z, prefs.limit_max.z) * offset;
}

void* detectMaterialTopThread(void* argument) {
    double* result = static_cast<double*>(argument);
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    runWorker(WorkerOptions{}, [&](QorControl& controller) {
        // The result is written only for a found top; a stop or a missed contact leaves the
        // caller's preset in place.
        if (const std::optional<double> top = probeMaterialTop(controller, *prefs)) {
            *result = *top;
        }
    });
    return nullptr;
}

void on_z_auto_button_clicked(GtkButton*, gpointer) {
    if (!g_jog_dialog || !g_controller) {
        return;
    }
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    if (!prefs->enable_auto_g54z || !prefs->enable_mode_3d || g_controller->slowJog) {
        return;
    }
    // Jog mode is ended before the readiness check and the probe, so the jog worker is not left
    // competing for the machine.
    gtk_widget_hide(g_jog_dialog);
    endJogWorker();
    if (controllerNotReady(false, true)) {
        return;
    }
    // One below the lowest Z, which reportMaterialTop takes as a failed detection: a limit of -100
    // gives -101.
    double top = prefs->limit_min.z - 1;
    WorkerTicket ticket;
    if (!postHandoffWorker(detectMaterialTopThread, &top, kMaterialTopWait, ticket)) {
        return;
    }
    showMessage(catalogueText(kTextDomain, "Detecting Material Top / G54Z"), true, false, false);
    if (waitForHandoff(ticket, kMaterialTopWait) == HandoffEnd::NotPosted) {
        return;
    }
    hideMessage();
    // Asked again because the probe may have ended in an emergency stop; the jog dialog then stays
    // hidden and no result is reported.
    if (controllerNotReady(false, true)) {
        return;
    }
    reportMaterialTop(top, *prefs);
    // Jog mode again, keeping the typed origins: the new G54 Z waits in its field for OK.
    gtk_widget_show(g_jog_dialog);
    on_jog_button_clicked(nullptr, GINT_TO_POINTER(1));
}
