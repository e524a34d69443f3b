// Material-top detection from the jog dialog: jog mode ends, a worker lowers the sensor until it
// touches the material and comes back, and the found height is offered as the Z of work origin G54
// (its field waits for the operator's OK); then jog mode begins again. Lengths in mm.
#pragma once

#include "persistence/point3d.h"

#include <gtk/gtk.h>

struct QorControlPrefs;

// clicked of z_auto_button. GTK thread.
void on_z_auto_button_clicked(GtkButton* button, gpointer data);

// The worker: argument is the double that receives the material top (left as it is when none was
// found). It holds the controller running from start to end, so no remote command moves the head
// between the probe and the way back. Returns null.
void* detectMaterialTopThread(void* result);

// The probe's target from start: the maximum travel in the probing direction, within the Z limits and
// kept the sensor's offset inside them on that side.
point3d materialProbeTarget(const point3d& start, const QorControlPrefs& prefs);
// The material top from the head's Z at contact: the sensor's offset plus the Z offset of the
// detection's head tool (1..5), taken in the probing direction.
double materialTopFromContact(double contactZ, const QorControlPrefs& prefs);
