// Every cutting parameter of the selected lines at once, in the line parameters dialog.
#include "app/message_window.h"
#include "app/pointer_state.h"
#include "app/widget_lookup.h"
#include "commands/line_editing.h"
#include "commands/line_editing_common.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "dialogs/dialog_layout.h"
#include "dialogs/dialog_registry.h"
#include "dialogs/line_param_dialog.h"
#include "jobs/job.h"

#include <algorithm>
#include <cmath>

namespace {

// What the lines share, in their own units (mm, mm/s); the tool held to 1..5 as the dialog shows it.
struct LineParams {
    int tool = 1;
    double speed = 0;
    double z = 0;  // of the first point
    int passes = 0;
    int workOffset = 0;
    int side = 0;
    double entrySpeed = 0;
};

// What the dialog's spin buttons show: m/min, length units, the coordinate system's number, ms.
struct LineParamFields {
    double tool, speed, depth, passes, coordsys, radius, entrySpeed, pause;
    int side;
};

const struct {
    const char* name;
    double LineParamFields::*field;
} kLineParamSpins[] = {
    {"tool_spinbutton", &LineParamFields::tool},         {"speed_spinbutton", &LineParamFields::speed},
    {"depth_spinbutton", &LineParamFields::depth},       {"npass_spinbutton", &LineParamFields::passes},
    {"coordsys_spinbutton", &LineParamFields::coordsys}, {"radius_spinbutton", &LineParamFields::radius},
    {"entry_spinbutton", &LineParamFields::entrySpeed},  {"pause_spinbutton", &LineParamFields::pause},
};

const struct {
    const char* name;
    int side;
} kLineParamSides[] = {{"left_radiobutton", -1}, {"right_radiobutton", 1}, {"center_radiobutton", 0}};

LineParams lineParamsOf(const Polyline& line) {
    return {std::clamp(line.tool, 1, 5),
            line.speed,
            lineFirstZ(line),
            line.n_pass,
            line.work_offset,
            line.comp_side,
            line.v_speed};
}

// Compared with the held tool, so a line without a head tool always differs.
bool lineHasParams(const Polyline& line, const LineParams& p) {
    return line.tool == p.tool && line.speed == p.speed && lineFirstZ(line) == p.z &&
           line.n_pass == p.passes && line.work_offset == p.workOffset && line.comp_side == p.side &&
           line.v_speed == p.entrySpeed;
}

bool selectedLinesDiffer(const LineParams& first) {
    bool differ = false;
    g_selection.walk([&](const Polyline* line) { differ = differ || !lineHasParams(*line, first); });
    return differ;
}

// Depths count into the material: away from the end of the Z travel nearer to the home height.
double lineDepthSign(const QorControlPrefs& prefs) {
    const double z = prefs.home_pos.z;
    return std::fabs(z - prefs.limit_max.z) >= std::fabs(z - prefs.limit_min.z) ? 1 : -1;
}

// The tool's entry pause: the delay of its last activation output (ms); none without outputs.
double* lineEntryPause(ToolRecord& tool) {
    const int outputs = std::min(tool.outputCount, ToolRecord::kOutputs);
    return outputs > 0 ? &tool.onDelays[outputs - 1] : nullptr;
}

LineParamFields lineParamFields(const LineParams& p, const QorControlPrefs& prefs, ToolRecord& tool) {
    const double* pause = lineEntryPause(tool);
    const double depth = (p.z - lineWorkOrigin(prefs, p.workOffset).z) * lineDepthSign(prefs);
    return {double(p.tool),
            speedInMetresPerMinute(p.speed),
            depth / prefs.length_units,
            double(p.passes),
            53.0 + p.workOffset,
            tool.radius / prefs.length_units,
            speedInMetresPerMinute(p.entrySpeed),
            pause ? *pause : 0,
            p.side};
}

GtkWidget* lineParamDialog(const QorControlPrefs& prefs) {
    if (!g_line_param_dialog) {
        g_line_param_dialog = create_line_param_dialog();
        for (const char* label : {"units1_label", "units2_label"}) {
            gtk_label_set_text(GTK_LABEL(lookup_widget(g_line_param_dialog, label)), prefs.lengthUnitName());
        }
    }
    return g_line_param_dialog;
}

// Out-of-range values show held to the spin button's range, and OK stores what shows.
void showLineParamFields(GtkWidget* dialog, const LineParamFields& fields) {
    for (const auto& spin : kLineParamSpins) {
        gtk_spin_button_set_value(GTK_SPIN_BUTTON(lookup_widget(dialog, spin.name)), fields.*spin.field);
    }
    // The centre comes last: any other side shows as the centre.
    for (const auto& side : kLineParamSides) {
        if (side.side == fields.side || side.side == 0) {
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(lookup_widget(dialog, side.name)), TRUE);
            return;
        }
    }
}

LineParamFields shownLineParamFields(GtkWidget* dialog) {
    LineParamFields fields{};
    for (const auto& spin : kLineParamSpins) {
        GtkSpinButton* button = GTK_SPIN_BUTTON(lookup_widget(dialog, spin.name));
        gtk_spin_button_update(button);
        fields.*spin.field = gtk_spin_button_get_value(button);
    }
    for (const auto& side : kLineParamSides) {
        if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(lookup_widget(dialog, side.name)))) {
            fields.side = side.side;
            break;
        }
    }
    return fields;
}

// The radius and entry pause belong to the head tool shown at the opening (shownTool): a tool number
// changed in the dialog never takes over another tool's radius.
void storeHeadToolSettings(const LineParamFields& fields, int shownTool, const QorControlPrefs& prefs) {
    if (fields.tool < 1 || fields.tool > 5 || !g_controller) {
        return;
    }
    ToolRecord& tool = g_controller->tools[shownTool];
    tool.radius = fields.radius * prefs.length_units;
    const double radius = tool.radius;
    editCurrentPrefs(
        [shownTool, radius](QorControlPrefs& edited) { edited.tool_radius[shownTool] = radius; });
    if (double* pause = lineEntryPause(tool)) {
        *pause = fields.pause;
    }
}

// A line moving to another coordinate system moves with its origin first, so that it then ends at
// the entered depth against the new origin.
void storeLineParams(Job& job, const LineParamFields& fields, const QorControlPrefs& prefs) {
    const int system = int(fields.coordsys) - 53;
    const double z =
        lineDepthSign(prefs) * fields.depth * prefs.length_units + lineWorkOrigin(prefs, system).z;
    g_selection.walk([&](Polyline* line) {
        line->tool = int(fields.tool);
        line->speed = speedInMillimetresPerSecond(fields.speed);
        line->n_pass = int(fields.passes);
        line->comp_side = fields.side;
        line->v_speed = speedInMillimetresPerSecond(fields.entrySpeed);
        if (lineWorkOffset(line->work_offset) != system) {
            moveLineToWorkOffset(*line, system, prefs);
            job.markChanged();
        }
        setLineHeight(*line, z);
    });
    job.markEdited();
}

}  // namespace

void on_change_all_parameters_activate(GtkAction*, gpointer) {
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    const std::shared_ptr<Job> job = lineEditingJob(LineEditNeeds::kControllerAndSelection);
    if (!job || !prefs) {
        return;
    }
    GtkWidget* dialog = lineParamDialog(*prefs);
    g_selection.setCursor(0);
    const LineParams first = lineParamsOf(*g_selection.current());
    if (selectedLinesDiffer(first)) {
        showMessage(
            catalogueText(kTextDomain, "WARNING: Not all selected lines share the same parameters..."), true,
            true, false);
    }
    if (!g_controller) {
        return;  // taken away while the warning waited
    }
    showLineParamFields(dialog, lineParamFields(first, *prefs, g_controller->tools[first.tool]));
    const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_hide(dialog);
    if (response != GTK_RESPONSE_OK || !lineEditStillAllowed()) {
        return;
    }
    const LineParamFields fields = shownLineParamFields(dialog);
    storeHeadToolSettings(fields, first.tool, *prefs);
    storeLineParams(*job, fields, *prefs);
    redrawEditedLines();
}
