// Making a window from its layout, in the order every window is built:
//  1. the tooltips object (when a row has a tooltip), then the accelerator group (when a row adds a
//     key, or the layout keeps one);
//  2. the widgets in the rows' order, the toplevel first: each one made, named, shown (unless it is the
//     toplevel or its row says hidden), put into its parent, then given its settings, its tooltip and
//     its keys; a frame's title and a notebook page's tab label are made once the frame's or page's
//     content is;
//  3. the signal connections, in the signal table's order, so that no state the rows set runs a handler;
//  4. the mnemonic links;
//  5. the registration of every widget on the toplevel in the order made (registerWidget), the tooltips
//     object last as "tooltips";
//  6. the focus and the default;
//  7. the accelerator group, attached to the toplevel (which answers the arrow keys GTK refuses to
//     activate, refused_accelerators.h).
// Rows that name no widget are skipped (checkDialogLayout reports them), so building never fails.
#pragma once

#include "dialogs/dialog_layout.h"

#include <gtk/gtk.h>

// The toplevel of the layout's first row, not shown.
GtkWidget* buildDialog(const DialogLayout& layout);
