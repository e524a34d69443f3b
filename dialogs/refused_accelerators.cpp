/*
 * Hooks a key-press handler onto a toplevel whose rows bind a key that gtk_accelerator_valid
 * rejects; the handler leaves valid keys to GTK and offers the rest to the window's accelerator
 * groups.
 */
#include "dialogs/refused_accelerators.h"

#include <algorithm>

namespace {

gboolean activateRefusedAccelerator(GtkWidget* window, GdkEventKey* event, gpointer) {
    const guint key = gdk_keyval_to_lower(event->keyval);
    // Lock bits such as Caps Lock drop out here, so they cannot change the accelerator name built
    // below.
    const auto modifiers = GdkModifierType(event->state & gtk_accelerator_get_default_mod_mask());
    if (gtk_accelerator_valid(key, modifiers)) {
        return FALSE;  // GTK activates it
    }
    gchar* name = gtk_accelerator_name(key, modifiers);
    // The quark keeps its own copy of the text, so the name can be freed at once.
    const GQuark accelerator = g_quark_from_string(name);
    g_free(name);
    for (GSList* group = gtk_accel_groups_from_object(G_OBJECT(window)); group; group = group->next) {
        if (gtk_accel_group_activate(GTK_ACCEL_GROUP(group->data), accelerator, G_OBJECT(window), key,
                                     modifiers)) {
            return TRUE;
        }
    }
    return FALSE;
}

}  // namespace

void answerRefusedAccelerators(GtkWidget* toplevel, const std::vector<AcceleratorRow>& keys) {
    const bool anyRefused = std::any_of(keys.begin(), keys.end(), [](const AcceleratorRow& row) {
        return !gtk_accelerator_valid(row.key, GdkModifierType(row.modifiers));
    });
    if (anyRefused) {
        g_signal_connect(toplevel, "key_press_event", G_CALLBACK(activateRefusedAccelerator), nullptr);
    }
}
