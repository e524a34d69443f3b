// Reading a built window back from its live widget tree: its named widgets, where each sits, and the
// settings it shows.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace testsupport {

// The widget and everything inside it, depth first, internal children and a combo's popup list
// included.
std::vector<GtkWidget*> widgetAndDescendants(GtkWidget* widget);

// The widgets of the toplevel's tree registered on it under their own widget name, in tree order.
std::vector<GtkWidget*> namedWidgets(GtkWidget* toplevel);

std::string widgetName(GtkWidget* widget);

struct BoxPacking {
    bool expand, fill;
    guint padding;
    GtkPackType packType;
};
BoxPacking boxPackingOf(GtkWidget* child);

struct TableCell {
    guint left, right, top, bottom;
    GtkAttachOptions xOptions, yOptions;
    guint xPadding, yPadding;
};
TableCell tableCellOf(GtkWidget* child);

// Where the widget stands among its parent's children (gtk_container_get_children); -1 for none.
int indexInParent(GtkWidget* widget);

// The tooltip set on the widget (a tool item's on its button); "" for none.
std::string tooltipOf(GtkWidget* widget);

// A label's text as set (mnemonic underscores kept); a button's caption; "" when it has none.
std::string labelTextOf(GtkWidget* label);
std::string captionOf(GtkWidget* button);

// The texts of a combo's list.
std::vector<std::string> comboItemsOf(GtkWidget* combo);

// The names of a container's children, in order.
std::vector<std::string> childNames(GtkWidget* container);

// A spin button's value.
double spinValue(GtkWidget* spin);

// Whether a toggle, check or radio button is pressed in.
bool isActive(GtkWidget* toggle);

// The adjustment of a spin button or range; none for other widgets.
GtkAdjustment* adjustmentOfWidget(GtkWidget* widget);

}  // namespace testsupport
