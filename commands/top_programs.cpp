/*
 * Twelve program slots are saved and loaded through one key table. Saving asks for a slot key and
 * a name, writes the current job to the slot's file, stores the name in the preferences and
 * refreshes the labels. Loading starts in the top dialog: a released key finds its table row, the
 * row activates a radio button, and that button's toggled handler loads the file, so keyboard and
 * mouse share one load path. The dialog is created once, then hidden and shown again.
 */
#include "commands/top_programs.h"

#include "app/dialog_entries.h"
#include "app/widget_lookup.h"
#include "app/window_placement.h"
#include "app/work_area_view.h"
#include "commands/command_refusals.h"
#include "commands/job_execution.h"
#include "commands/job_file.h"
#include "commands/job_file_steps.h"
#include "commands/operator_prompts.h"
#include "config/prefs_paths.h"
#include "config/qorcontrol_prefs.h"
#include "dialogs/dialog_layout.h"
#include "dialogs/dialog_registry.h"
#include "dialogs/top_dialog.h"
#include "jobs/job.h"

#include <gdk/gdkkeysyms.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr int kTopSlots = 12;

enum class TopKeyAction { kSlot, kPause, kEmergencyStop, kStart, kHide };

// One row per slot, then the dialog's other keys. The slot's key in the save prompt is the first of
// its dialog keys, as a character.
struct TopKeyRow {
    TopKeyAction action;
    int slot;  // 1 to 12; 0 for the other keys
    char promptKey;
    guint keys[5];  // the dialog's keys, ended by 0 when fewer
};

// The slots follow the keypad from its top row down, so slot 4 is key 7 and slot 12 is key 3. The
// digits are listed with their navigation symbols because a keypad key sends Home instead of 7
// while Num Lock is off. A key may stand in one row only, since the first match wins.
constexpr TopKeyRow kTopKeys[] = {
    {TopKeyAction::kSlot, 1, '/', {GDK_slash, GDK_KP_Divide}},
    {TopKeyAction::kSlot, 2, '*', {GDK_asterisk, GDK_KP_Multiply}},
    {TopKeyAction::kSlot, 3, '-', {GDK_minus, GDK_KP_Subtract}},
    {TopKeyAction::kSlot, 4, '7', {GDK_7, GDK_Home, GDK_KP_Home, GDK_KP_7}},
    {TopKeyAction::kSlot, 5, '8', {GDK_8, GDK_Up, GDK_KP_Up, GDK_KP_8}},
    {TopKeyAction::kSlot, 6, '9', {GDK_9, GDK_Page_Up, GDK_KP_Page_Up, GDK_KP_9}},
    {TopKeyAction::kSlot, 7, '4', {GDK_4, GDK_Left, GDK_KP_Left, GDK_KP_4}},
    {TopKeyAction::kSlot, 8, '5', {GDK_5, GDK_KP_Begin, GDK_KP_5}},
    {TopKeyAction::kSlot, 9, '6', {GDK_6, GDK_Right, GDK_KP_Right, GDK_KP_6}},
    {TopKeyAction::kSlot, 10, '1', {GDK_1, GDK_End, GDK_KP_End, GDK_KP_1}},
    {TopKeyAction::kSlot, 11, '2', {GDK_2, GDK_Down, GDK_KP_Down, GDK_KP_2}},
    {TopKeyAction::kSlot, 12, '3', {GDK_3, GDK_Page_Down, GDK_KP_Page_Down, GDK_KP_3}},
    {TopKeyAction::kPause, 0, 0, {GDK_0, GDK_Insert, GDK_KP_Insert, GDK_KP_0}},
    {TopKeyAction::kEmergencyStop,
     0,
     0,
     {GDK_period, GDK_BackSpace, GDK_Delete, GDK_KP_Delete, GDK_KP_Decimal}},
    {TopKeyAction::kStart, 0, 0, {GDK_Return, GDK_KP_Enter, GDK_KP_Add}},
    {TopKeyAction::kHide, 0, 0, {GDK_Escape}},
};

// The row that lists keyval, or null for a key the dialog does not use. The zeros that fill up
// short rows are skipped, so a keyval of 0 matches nothing.
const TopKeyRow* topRowOfKey(guint keyval) {
    for (const TopKeyRow& row : kTopKeys) {
        for (guint key : row.keys) {
            if (key && key == keyval) {
                return &row;
            }
        }
    }
    return nullptr;
}

const TopKeyRow* topRowOfPromptKey(char key) {
    for (const TopKeyRow& row : kTopKeys) {
        // The other rows have promptKey 0, so the action is tested too and only a slot can be
        // returned.
        if (row.action == TopKeyAction::kSlot && row.promptKey == key) {
            return &row;
        }
    }
    return nullptr;
}

// The slot the operator names by its key; none after cancel or a refused answer.
const TopKeyRow* topAskSlot() {
    const char* answer =
        askValue(catalogueText(kTextDomain, "Please choose a program [1..9,/*-] ?"), nullptr, false);
    if (!answer) {
        return nullptr;
    }
    // This refuses an empty answer too, and a single character that takes several bytes in UTF-8.
    if (std::strlen(answer) != 1) {
        showRefusal("Program must be a single key !");
        return nullptr;
    }
    const TopKeyRow* row = topRowOfPromptKey(answer[0]);
    if (!row) {
        showRefusal("Wrong program number !");
    }
    return row;
}

// Chooses a slot by activating its radio button; the load itself happens in
// on_program_radiobutton_toggled. GTK emits toggled only on a change, so choosing the slot already
// active emits nothing.
void topSelectSlot(GtkWidget* dialog, int slot) {
    char name[32];
    std::snprintf(name, sizeof name, "program%d_radiobutton", slot);
    if (GtkWidget* button = lookup_widget(dialog, name)) {
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button), TRUE);
    }
}

void topAct(GtkWidget* dialog, const TopKeyRow& row) {
    switch (row.action) {
        case TopKeyAction::kSlot:
            topSelectSlot(dialog, row.slot);
            break;
        case TopKeyAction::kPause:
            on_button4_clicked(nullptr, nullptr);
            break;
        case TopKeyAction::kEmergencyStop:
            on_button3_clicked(nullptr, nullptr);
            break;
        case TopKeyAction::kStart:
            on_button2_clicked(nullptr, nullptr);
            break;
        case TopKeyAction::kHide:
            gtk_widget_hide(dialog);
            break;
    }
}

}  // namespace

void on_save_to_top_activate(GtkAction*, gpointer) {
    // Checked before the prompts, so that the operator is not asked for a key and a name in vain.
    if (refusedWhileRunning() || !jobToWriteOrRefusal()) {
        return;
    }
    const TopKeyRow* slot = topAskSlot();
    if (!slot) {
        return;
    }
    char offered[16];
    // The name offered carries the key, not the slot number: slot 4 has key 7 and is offered
    // Program7.
    std::snprintf(offered, sizeof offered, "Program%c", slot->promptKey);
    const char* answer = askValue(catalogueText(kTextDomain, "Program Name ?"), offered, false);
    if (!answer) {
        return;
    }
    const std::string name = answer;
    // The prompts' nested main loops run remote requests, which may have replaced the job meanwhile.
    const std::shared_ptr<Job> job = jobToWriteOrRefusal();
    if (!job) {
        return;
    }
    job->writeGcode(topProgramPath(slot->slot).c_str());
    // Names are indexed from 0 while files and slots count from 1: slot 4 is written to
    // topProgramPath(4) and named at index 3.
    editCurrentPrefs(
        [&name, slot](QorControlPrefs& edited) { edited.setTopProgramName(slot->slot - 1, name.c_str()); });
    updateTopProgramLabels();
}

void on_top_button_clicked(GtkAction*, gpointer) {
    if (!g_top_dialog) {
        g_top_dialog = create_top_dialog();
    }
    updateTopProgramLabels();
    gtk_widget_show(g_top_dialog);
    presentNearWindow(g_top_dialog, g_main_window);
}

void on_top_used_files_activate(GtkAction*, gpointer) {
    on_top_button_clicked(nullptr, nullptr);
}

gboolean on_top_dialog_key_press_event(GtkWidget* dialog, GdkEventKey* event, gpointer) {
    // Only a release acts, so a held key does not repeat the load or the start.
    if (event->type != GDK_KEY_RELEASE) {
        return TRUE;
    }
    if (const TopKeyRow* row = topRowOfKey(event->keyval)) {
        topAct(dialog, *row);
    }
    return TRUE;
}

void on_program_radiobutton_toggled(GtkToggleButton* button, gpointer) {
    // In a radio group the button being switched off emits toggled too; only the one switched on
    // may load.
    if (!gtk_toggle_button_get_active(button) || refusedWhileRunning()) {
        return;
    }
    int slot = 0;
    if (std::sscanf(gtk_widget_get_name(GTK_WIDGET(button)), "program%d_radiobutton", &slot) == 1 &&
        slot >= 1 && slot <= kTopSlots) {
        loadJobFile(topProgramPath(slot).c_str());
    }
}
