// The settings notebook scrolls with its tabs inside one viewport; GTK sizes a notebook for its
// tallest page, so a short page would scroll on into that page's empty height. Here the notebook
// follows the page shown.
#pragma once

#include <gtk/gtk.h>

// Keeps notebook as tall as its tabs and the page it shows, now and at every change of page.
void fitNotebookToShownPage(GtkWidget* notebook);
