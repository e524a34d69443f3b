// The 3D view: the current job in an orthographic projection the operator turns with the pointer and
// zooms with the wheel, with the head as a point, the tool centre point and a small axis cross. Its
// dialog (g_view_3d_dialog) is built on first use and then only hidden and shown; the GL drawing area
// is made when the dialog's frame is first mapped and kept. Everything here runs on the GTK thread.
#pragma once

#include <gtk/gtk.h>

// zoom_3d_dwarea with a reference of its own; none before the frame was first mapped.
extern GtkWidget* g_3d_drawing_area;
// Uniform scale of the view, within [kView3dMinZoom, kView3dMaxZoom] by the wheel.
extern double g_3d_zoom;
// The job's drawing step: every n-th polyline (at least 1).
extern int g_3d_interleave;
// Turns of the view about X, Y and Z, in degrees.
extern double g_3d_rotation[3];
// Pointer X and Y (pixels) of the last drag step.
extern double g_3d_last_pointer[2];
// The next frame sets up the GL state first.
extern bool g_3d_gl_state_pending;

// Menu _3d_view: a waiting stop message unless the machine has a Z axis in 3D mode; else the dialog,
// built once, is shown.
void on__3d_view_activate(GtkAction* action, gpointer data);
// "map" of _3d_frame: makes zoom_3d_dwarea with its GL context once; later maps keep it. Without an
// RGB, double-buffered GL configuration with depth the program ends with status 1.
void on__3d_frame_map(GtkWidget* frame, gpointer data);

void on_interleave_spinbutton_changed(GtkEditable* editable, gpointer data);
void on_reset_z_view_button_clicked(GtkToolButton* button, gpointer data);
void on_xy_view_button_clicked(GtkToolButton* button, gpointer data);
void on_xz_view_button_clicked(GtkToolButton* button, gpointer data);
void on_yz_view_button_clicked(GtkToolButton* button, gpointer data);

// The projection for the area's size, then a frame. Also run, while the area is visible, after the
// work area's view moved (the refresh timer's follow and the zoom window); widget and event may then
// be null. False when it did nothing: no area, or one less than 2 pixels in either direction.
gboolean on_zoom_3d_dwarea_configure_event(GtkWidget* widget, GdkEventConfigure* event, gpointer data);
// One frame; false without a drawing area. The event may be null.
gboolean on_zoom_3d_dwarea_expose_event(GtkWidget* widget, GdkEventExpose* event, gpointer data);
// Motion, button and scroll events of the area: the wheel zooms, a drag with button 1 turns the view.
// Always true.
gboolean on_zoom_3d_dwarea_pointer_event(GtkWidget* widget, GdkEvent* event, gpointer data);
