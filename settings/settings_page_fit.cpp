#include "settings/settings_page_fit.h"

#include <algorithm>

namespace {

int requestedHeight(GtkWidget* widget) {
    GtkRequisition requisition;
    gtk_widget_size_request(widget, &requisition);
    return requisition.height;
}

// The notebook's own height less its tallest page's is what its tabs and borders take.
void fitToPage(GtkNotebook* notebook, int shown) {
    GtkWidget* widget = GTK_WIDGET(notebook);
    gtk_widget_set_size_request(widget, -1, -1);
    const int whole = requestedHeight(widget);
    int tallest = 0;
    for (int page = 0; page < gtk_notebook_get_n_pages(notebook); ++page) {
        tallest = std::max(tallest, requestedHeight(gtk_notebook_get_nth_page(notebook, page)));
    }
    GtkWidget* page = gtk_notebook_get_nth_page(notebook, shown);
    if (page) {
        gtk_widget_set_size_request(widget, -1, whole - tallest + requestedHeight(page));
    }
}

void onSwitchPage(GtkNotebook* notebook, GtkNotebookPage*, guint shown, gpointer) {
    fitToPage(notebook, int(shown));
}

}  // namespace

void fitNotebookToShownPage(GtkWidget* notebook) {
    g_signal_connect(notebook, "switch-page", G_CALLBACK(onSwitchPage), nullptr);
    fitToPage(GTK_NOTEBOOK(notebook), gtk_notebook_get_current_page(GTK_NOTEBOOK(notebook)));
}
