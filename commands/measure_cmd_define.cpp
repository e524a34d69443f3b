// The current job's material thickness set by hand. Nothing is saved or uploaded.
#include "app/pointer_modes.h"
#include "app/work_area_view.h"
#include "commands/command_refusals.h"
#include "commands/measure_cmd.h"
#include "commands/measure_cmd_steps.h"
#include "commands/operator_prompts.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "dialogs/dialog_layout.h"
#include "jobs/job.h"

#include <cmath>

namespace {

// The job holds its thicknesses negated, by tool number 1 to 99.
constexpr int kFirstThicknessTool = 1;

// Between no material and the machine's whole Z travel.
bool acceptableThickness(const QorControlPrefs& prefs, double thickness) {
    return std::isfinite(thickness) && thickness >= 0 &&
           thickness <= std::fabs(prefs.limit_max.z - prefs.limit_min.z);
}

}  // namespace

void on_define_material_thichness_activate(GtkAction*, gpointer) {
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    const std::shared_ptr<Job> job = currentJob();
    if (refusedByGuards({
            {g_controller && g_controller->running, "Controller is running !"},
            {!prefs->enable_mode_3d, "Error: Z Axis / 3D Mode isn't enabled !\n"},
            {!job || job->state == kJobEmpty, "There is no current Job !"},
        })) {
        return;
    }
    double thickness = -job->thickness[kFirstThicknessTool];
    if (!askDouble(catalogueText(kTextDomain, "Material Thickness ?"), &thickness)) {
        return;
    }
    if (!acceptableThickness(*prefs, thickness)) {
        showRefusal("Invalid material thickness !");
        return;
    }
    for (int tool = kFirstThicknessTool; tool < Job::kThicknessEntries; ++tool) {
        job->thickness[tool] = -thickness;
    }
    job->markChanged();
    queueWorkAreaRedraw();
}
