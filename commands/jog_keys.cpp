#include "commands/jog_keys.h"

#include "app/jog_display.h"
#include "commands/jog_mode.h"
#include "commands/teach_in.h"
#include "control/controller.h"
#include "platform/clock.h"
#include "program/flow_control.h"

#include <gdk/gdkkeysyms.h>

namespace {

// Between a motion and one in another direction the machine stands this long (ms), on the clock in
// use, so the drives never reverse at speed.
constexpr double kJogTurnPauseMs = 100;

// One axis direction and the keys that ask for it (GDK key values; 0 fills the row). Letters are
// case-sensitive: upper case moves in +, lower case in -.
struct JogKeyRow {
    double PathPoint::*axis;
    double sign;
    char letter;
    guint keys[4];
};

constexpr JogKeyRow kJogKeyRows[] = {
    {&PathPoint::x, +1, 'X', {GDK_X, GDK_Right, GDK_KP_Right, GDK_KP_6}},
    {&PathPoint::x, -1, 'X', {GDK_x, GDK_Left, GDK_KP_Left, GDK_KP_4}},
    {&PathPoint::y, +1, 'Y', {GDK_Y, GDK_Up, GDK_KP_Up, GDK_KP_8}},
    {&PathPoint::y, -1, 'Y', {GDK_y, GDK_Down, GDK_KP_Down, GDK_KP_2}},
    {&PathPoint::z, +1, 'Z', {GDK_Z, GDK_Page_Up, GDK_KP_Page_Up, GDK_KP_9}},
    {&PathPoint::z, -1, 'Z', {GDK_z, GDK_Page_Down, GDK_KP_Page_Down, GDK_KP_3}},
    {&PathPoint::a, +1, 'A', {GDK_A, GDK_KP_Add}},
    {&PathPoint::a, -1, 'A', {GDK_a, GDK_KP_Subtract}},
    {&PathPoint::b, +1, 'B', {GDK_B, GDK_Insert, GDK_KP_Insert}},
    {&PathPoint::b, -1, 'B', {GDK_b, GDK_Delete, GDK_KP_Delete}},
    {&PathPoint::c, +1, 'C', {GDK_C, GDK_Home, GDK_KP_Home, GDK_KP_7}},
    {&PathPoint::c, -1, 'C', {GDK_c, GDK_End, GDK_KP_End, GDK_KP_1}},
};

const JogKeyRow* jogKeyRow(guint keyval) {
    for (const JogKeyRow& row : kJogKeyRows) {
        for (guint key : row.keys) {
            if (key != 0 && key == keyval) {
                return &row;
            }
        }
    }
    return nullptr;
}

// A press moves the axis the way the direction button on screen would; its release stops it.
void applyJogKey(const JogKeyRow& row, bool pressed) {
    if (pressed) {
        g_jog_vector.*row.axis = orientedJogDirection(row.axis, row.sign);
        g_jog_key_axis = row.letter;
        return;
    }
    g_jog_vector.*row.axis = 0;
    if (g_jog_key_axis == row.letter) {
        g_jog_key_axis = ' ';
    }
}

bool anyJogDirection(const PathPoint& p) {
    for (double PathPoint::*axis : kSixAxes) {
        if (p.*axis != 0) {
            return true;
        }
    }
    return false;
}

// What every key of the dialog ends with: the vector to the controller, unless a step would repeat.
// A step is asked for by the press alone and runs to its end however short the tap: the jog loop
// clears its directions once it is done, whereas a release sent on would overtake a press the loop
// has not yet looked at when the GTK thread is slow.
gboolean sendJogKeyVector(bool pressed) {
    if (!pressed && selectedJogStep() != 0) {
        g_jog_vector_sent = g_jog_vector;
        return TRUE;
    }
    if (!samePosition6D(g_jog_vector, g_jog_vector_sent) && anyJogDirection(g_jog_vector) &&
        anyJogDirection(g_jog_vector_sent)) {
        sendJogCommand(kClearedJogVector);
        platform::currentClock().sleep(kJogTurnPauseMs);
    }
    g_jog_vector.f = selectedJogStep();
    // A held key repeats its press: one step for each press and release, however long it is held.
    if (g_jog_vector.f != 0 && samePosition6D(g_jog_vector, g_jog_vector_sent)) {
        return TRUE;
    }
    sendJogCommand(g_jog_vector);
    g_jog_vector_sent = g_jog_vector;
    updateJogCoordinates(false);
    return TRUE;
}

}  // namespace

gboolean on_jog_dialog_key_press_event(GtkWidget*, GdkEventKey* event, gpointer) {
    if (!g_controller) {
        return FALSE;
    }
    const bool pressed = event->type == GDK_KEY_PRESS;
    if (const JogKeyRow* row = jogKeyRow(event->keyval)) {
        applyJogKey(*row, pressed);
    } else if (!isTeachKey(event->keyval)) {
        return FALSE;
    } else if (!pressed && teachKeyReleased(event->keyval, event->state) == TeachKeyEnd::Handled) {
        return TRUE;
    }
    return sendJogKeyVector(pressed);
}
