// The 3D view dialog: the current job in a three-dimensional OpenGL view, under a toolbar that turns
// the view onto the XY, XZ or YZ plane, resets the zoom and sets the drawing interleave (every n-th
// polyline drawn). The builder leaves the view's frame empty: the frame makes its GL drawing area when
// it is first mapped.
#pragma once

#include "dialogs/dialog_layout.h"

#include <gtk/gtk.h>

// The dialog's tables, for the dialog engine.
DialogLayout view3dDialogLayout();

// A new view_3d_dialog, not shown.
GtkWidget* create_view_3d_dialog();
