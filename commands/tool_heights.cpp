#include "commands/tool_heights.h"

#include "app/message_window.h"
#include "app/widget_lookup.h"
#include "commands/command_refusals.h"
#include "commands/jog_mode.h"
#include "commands/operator_prompts.h"
#include "config/qorcontrol_prefs.h"
#include "config/table_top_grid.h"
#include "config/tool_numbers.h"
#include "control/controller.h"
#include "dialogs/dialog_layout.h"
#include "dialogs/dialog_registry.h"
#include "dialogs/tool_elev_dialog.h"
#include "geometry/path_point.h"

#include <cmath>
#include <memory>

namespace {

// mm: the depth of a tool whose depth the operator set to 0 (a depth stored as 0 stays 0).
constexpr double kSmallestToolDepth = 0.001;
const char* const kToolElevUnitLabels[] = {"units1", "units2", "units3"};

struct ToolHeights {
    double up;
    double approach;
    double down;
};

GtkSpinButton* toolElevField(const char* name) {
    return GTK_SPIN_BUTTON(lookup_widget(g_tool_elev_dialog, name));
}

// In display units; what was typed counts.
double readToolElevField(const char* name, double lengthUnits) {
    GtkSpinButton* field = toolElevField(name);
    gtk_spin_button_update(field);
    return gtk_spin_button_get_value(field) * lengthUnits;
}

// The tool number the menu's answer names: truncated, -1 for one no int holds.
int headToolAnswer(double answer) {
    return std::isfinite(answer) && std::fabs(answer) < kLastWarehouseTool + 1 ? int(answer) : -1;
}

// The head's Z (less the head offset), relative to the table top where a grid is loaded.
double headApproachZ(QorControl& controller) {
    PathPoint here;
    controller.getPosition(here);
    return g_table_top_grid ? here.z - g_table_top_grid->zCorrection(here.x, here.y) : here.z;
}

void fillToolElevDialog(int tool, double approach, double storedDepth, const QorControlPrefs& prefs) {
    const double units = prefs.length_units;
    gtk_spin_button_set_value(toolElevField("tool_spinbutton"), tool);
    gtk_spin_button_set_value(toolElevField("approach_spinbutton"), approach / units);
    gtk_spin_button_set_value(toolElevField("clearance_spinbutton"),
                              std::fabs(prefs.tool_up_z[tool] - prefs.tool_appr_z[tool]) / units);
    gtk_spin_button_set_value(toolElevField("depth_spinbutton"), storedDepth / units);
    gtk_widget_set_sensitive(GTK_WIDGET(toolElevField("depth_spinbutton")), storedDepth > 0);
    for (const char* name : kToolElevUnitLabels) {
        gtk_label_set_text(GTK_LABEL(lookup_widget(g_tool_elev_dialog, name)), prefs.lengthUnitName());
    }
}

// The heights the filled dialog gives: up the clearance on the home side of the approach, down the
// depth on the other side.
ToolHeights readToolElevDialog(double storedDepth, const QorControlPrefs& prefs) {
    const double units = prefs.length_units;
    const double approach = readToolElevField("approach_spinbutton", units);
    const double clearance = readToolElevField("clearance_spinbutton", units);
    double depth = 0;
    if (storedDepth != 0) {
        depth = readToolElevField("depth_spinbutton", units);
        if (depth == 0) {
            depth = kSmallestToolDepth;
        }
    }
    const double side = prefs.home_pos.z >= prefs.cnc_coordsys[prefs.default_coordsys].z ? 1 : -1;
    return {side * clearance + approach, approach, approach - side * depth};
}

// Written so that a height that is no number lies outside too.
bool withinZLimits(double z, const QorControlPrefs& prefs) {
    return prefs.limit_min.z <= z && z <= prefs.limit_max.z;
}

// A running program may read the heights meanwhile: the three are published together.
void storeToolHeights(int tool, const ToolHeights& heights, QorControl& controller) {
    editCurrentPrefs([tool, &heights](QorControlPrefs& prefs) {
        prefs.tool_up_z[tool] = heights.up;
        prefs.tool_appr_z[tool] = heights.approach;
        prefs.tool_down_z[tool] = heights.down;
    });
    ToolRecord& record = controller.tools[tool];
    record.upZ = heights.up;
    record.approachZ = heights.approach;
    record.downZ = heights.down;
    g_save_on_exit = true;
}

// The dialog for tool, its answer checked and stored.
void editToolHeights(int tool, double approach) {
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    if (!g_tool_elev_dialog) {
        g_tool_elev_dialog = create_tool_elev_dialog();
    }
    const double storedDepth = std::fabs(prefs->tool_down_z[tool] - prefs->tool_appr_z[tool]);
    fillToolElevDialog(tool, approach, storedDepth, *prefs);
    const gint response = gtk_dialog_run(GTK_DIALOG(g_tool_elev_dialog));
    gtk_widget_hide(g_tool_elev_dialog);
    if (response != GTK_RESPONSE_OK) {
        return;
    }
    const ToolHeights heights = readToolElevDialog(storedDepth, *prefs);
    for (double z : {heights.approach, heights.up, heights.down}) {
        if (!withinZLimits(z, *prefs)) {
            showRefusal("Tool elevation outside valid Z limits");
            return;
        }
    }
    if (g_controller) {
        storeToolHeights(tool, heights, *g_controller);
    }
}

}  // namespace

void on_edit_tool_approach_depth1_activate(GtkAction*, gpointer) {
    if (!g_controller || refusedWhileRunning()) {
        return;
    }
    double answer = 0;
    if (askDouble(catalogueText(kTextDomain, "Tool Number ?"), &answer)) {
        on_approach_button_clicked(nullptr, GINT_TO_POINTER(headToolAnswer(answer)));
    }
}

void on_approach_button_clicked(GtkButton*, gpointer toolData) {
    if (!g_controller) {
        return;
    }
    const int asked = GPOINTER_TO_INT(toolData);
    const bool fromJogDialog = asked == 0;
    const int tool = fromJogDialog ? g_controller->currentTool : asked;
    if (!isHeadTool(tool)) {
        showRefusal("Invalid tool selected !");
        return;
    }
    if (fromJogDialog && (g_jog_dialog ? chosenHeadTool() : -1) != tool) {
        showMessage(catalogueText(kTextDomain, "Please activate the selected tool !"), true, true, false);
        return;
    }
    if (!currentPrefs()->tool_use_z[tool]) {
        showRefusal("Selected tool does not Use Z control !");
        return;
    }
    editToolHeights(tool, fromJogDialog ? headApproachZ(*g_controller) : currentPrefs()->tool_appr_z[tool]);
}
