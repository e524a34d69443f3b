/*
 * Flattens a live GTK widget tree into a depth-first list and reads names, places, texts and
 * values from single widgets. Two functions calling each other through gtk_container_forall build
 * the list, and the name filter works on top of it. The readers keep no state, so each answer is
 * what the widget holds at that moment. Child lists from GTK are copies and are freed here; the
 * widgets in them still belong to their tree.
 */
#include "tests/support/dialogs/widget_readers.h"

namespace testsupport {
namespace {

void collectTree(GtkWidget* widget, std::vector<GtkWidget*>& out);

void collectChild(GtkWidget* child, gpointer out) {
    collectTree(child, *static_cast<std::vector<GtkWidget*>*>(out));
}

void collectTree(GtkWidget* widget, std::vector<GtkWidget*>& out) {
    out.push_back(widget);
    if (GTK_IS_CONTAINER(widget)) {
        // gtk_container_foreach would leave out internal children.
        gtk_container_forall(GTK_CONTAINER(widget), collectChild, &out);
    }
    if (GTK_IS_COMBO(widget)) {
        // The popup is a toplevel of its own and no child of the combo, so the walk above does not
        // reach it.
        collectTree(GTK_COMBO(widget)->popwin, out);
    }
}

}  // namespace

std::vector<GtkWidget*> widgetAndDescendants(GtkWidget* widget) {
    std::vector<GtkWidget*> out;
    collectTree(widget, out);
    return out;
}

std::vector<GtkWidget*> namedWidgets(GtkWidget* toplevel) {
    std::vector<GtkWidget*> named;
    for (GtkWidget* widget : widgetAndDescendants(toplevel)) {
        // An unnamed widget answers its class name ("GtkLabel"), which normally finds nothing. Of
        // two widgets sharing a name, only the registered one passes.
        if (g_object_get_data(G_OBJECT(toplevel), gtk_widget_get_name(widget)) == widget) {
            named.push_back(widget);
        }
    }
    return named;
}

std::string widgetName(GtkWidget* widget) {
    return widget ? gtk_widget_get_name(widget) : "";
}

BoxPacking boxPackingOf(GtkWidget* child) {
    gboolean expand = FALSE, fill = FALSE;
    guint padding = 0;
    GtkPackType packType = GTK_PACK_START;
    // The parent must be a GtkBox.
    gtk_box_query_child_packing(GTK_BOX(child->parent), child, &expand, &fill, &padding, &packType);
    return {expand != FALSE, fill != FALSE, padding, packType};
}

TableCell tableCellOf(GtkWidget* child) {
    TableCell cell{};
    // The parent must be a GtkTable. GTK writes through these pointers unchecked, so each field
    // needs the width of its property; the null ends the list.
    gtk_container_child_get(GTK_CONTAINER(child->parent), child, "left-attach", &cell.left, "right-attach",
                            &cell.right, "top-attach", &cell.top, "bottom-attach", &cell.bottom, "x-options",
                            &cell.xOptions, "y-options", &cell.yOptions, "x-padding", &cell.xPadding,
                            "y-padding", &cell.yPadding, nullptr);
    return cell;
}

int indexInParent(GtkWidget* widget) {
    if (!widget->parent || !GTK_IS_CONTAINER(widget->parent)) {
        return -1;
    }
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget->parent));
    // An internal child is missing from this list, so it gives -1 as well.
    const int index = g_list_index(children, widget);
    g_list_free(children);
    return index;
}

std::string tooltipOf(GtkWidget* widget) {
    // A tool button is only a shell around the real button, and the tooltip is read from that
    // inner one.
    if (GTK_IS_TOOL_BUTTON(widget) && gtk_bin_get_child(GTK_BIN(widget))) {
        widget = gtk_bin_get_child(GTK_BIN(widget));
    }
    GtkTooltipsData* data = gtk_tooltips_data_get(widget);
    return data && data->tip_text ? data->tip_text : "";
}

std::string labelTextOf(GtkWidget* label) {
    return GTK_IS_LABEL(label) ? gtk_label_get_label(GTK_LABEL(label)) : "";
}

std::string captionOf(GtkWidget* button) {
    // GTK gives null for a button made without a label, and a std::string must not be built from
    // null.
    const char* caption = GTK_IS_BUTTON(button) ? gtk_button_get_label(GTK_BUTTON(button)) : nullptr;
    return caption ? caption : "";
}

std::vector<std::string> comboItemsOf(GtkWidget* combo) {
    std::vector<std::string> items;
    GList* children = gtk_container_get_children(GTK_CONTAINER(GTK_COMBO(combo)->list));
    for (GList* item = children; item; item = item->next) {
        // Each list item is a bin around its content; an item holding something other than a label
        // still adds "", so positions match the list.
        items.push_back(labelTextOf(gtk_bin_get_child(GTK_BIN(item->data))));
    }
    g_list_free(children);
    return items;
}

GtkAdjustment* adjustmentOfWidget(GtkWidget* widget) {
    // A spin button is an entry and not a range, so it needs its own case.
    if (GTK_IS_SPIN_BUTTON(widget)) {
        return gtk_spin_button_get_adjustment(GTK_SPIN_BUTTON(widget));
    }
    return GTK_IS_RANGE(widget) ? gtk_range_get_adjustment(GTK_RANGE(widget)) : nullptr;
}

bool isActive(GtkWidget* toggle) {
    return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(toggle));
}

std::vector<std::string> childNames(GtkWidget* container) {
    std::vector<std::string> names;
    GList* children = gtk_container_get_children(GTK_CONTAINER(container));
    for (GList* child = children; child; child = child->next) {
        // A child without a name of its own appears under its class name.
        names.push_back(widgetName(GTK_WIDGET(child->data)));
    }
    g_list_free(children);
    return names;
}

double spinValue(GtkWidget* spin) {
    return gtk_spin_button_get_value(GTK_SPIN_BUTTON(spin));
}

}  // namespace testsupport
