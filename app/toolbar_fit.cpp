#include "app/toolbar_fit.h"

namespace {

constexpr const char* kChosenStyle = "qor-chosen-style";
// The width the buttons need in the chosen style, measured while it was shown.
constexpr const char* kChosenWidth = "qor-chosen-width";

int objectInt(GtkWidget* toolbar, const char* key) {
    return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(toolbar), key));
}

void setObjectInt(GtkWidget* toolbar, const char* key, int value) {
    g_object_set_data(G_OBJECT(toolbar), key, GINT_TO_POINTER(value));
}

void addVisibleWidth(GtkWidget* item, gpointer width) {
    if (GTK_WIDGET_VISIBLE(item)) {
        GtkRequisition size;
        gtk_widget_size_request(item, &size);
        *static_cast<int*>(width) += size.width;
    }
}

// What the buttons in the style shown take, with the toolbar's border and frame on both sides.
int buttonsWidth(GtkWidget* toolbar) {
    int width = 2 * (GTK_CONTAINER(toolbar)->border_width + toolbar->style->xthickness);
    gtk_container_foreach(GTK_CONTAINER(toolbar), addVisibleWidth, &width);
    return width;
}

// Each allocation decides between the chosen style and icons only; the style set here comes back
// as a new allocation, which then finds the buttons fitting.
void onToolbarAllocated(GtkWidget* toolbar, GtkAllocation* room, gpointer) {
    const GtkToolbarStyle chosen = chosenToolbarStyle(toolbar);
    if (gtk_toolbar_get_style(GTK_TOOLBAR(toolbar)) == chosen) {
        const int needed = buttonsWidth(toolbar);
        setObjectInt(toolbar, kChosenWidth, needed);
        if (needed > room->width && chosen != GTK_TOOLBAR_ICONS) {
            gtk_toolbar_set_style(GTK_TOOLBAR(toolbar), GTK_TOOLBAR_ICONS);
        }
    } else if (objectInt(toolbar, kChosenWidth) <= room->width) {
        gtk_toolbar_set_style(GTK_TOOLBAR(toolbar), chosen);
    }
}

}  // namespace

void fitToolbarToItsRoom(GtkWidget* toolbar) {
    gtk_toolbar_set_show_arrow(GTK_TOOLBAR(toolbar), TRUE);
    // Stored plus one, so that 0 stays "none chosen".
    setObjectInt(toolbar, kChosenStyle, gtk_toolbar_get_style(GTK_TOOLBAR(toolbar)) + 1);
    g_signal_connect_after(toolbar, "size-allocate", G_CALLBACK(onToolbarAllocated), nullptr);
}

void chooseToolbarStyle(GtkWidget* toolbar, GtkToolbarStyle style) {
    setObjectInt(toolbar, kChosenStyle, style + 1);
    gtk_toolbar_set_style(GTK_TOOLBAR(toolbar), style);
}

GtkToolbarStyle chosenToolbarStyle(GtkWidget* toolbar) {
    const int chosen = objectInt(toolbar, kChosenStyle);
    return chosen > 0 ? GtkToolbarStyle(chosen - 1) : gtk_toolbar_get_style(GTK_TOOLBAR(toolbar));
}
