/*
 * Keeps the state of one window's construction: widgets by row, names for those without one, and
 * the list of named widgets that is later registered in the order of making.
 */
#include "dialogs/dialog_build_context.h"

GeneratedNames::GeneratedNames(const std::vector<DialogNode>& nodes) {
    for (const DialogNode& row : nodes) {
        for (const char* name : {row.name, row.texts.titleName, row.texts.tabName, row.texts.inner[0],
                                 row.texts.inner[1], row.texts.inner[2], row.texts.inner[3]}) {
            if (*name) {
                written_.insert(name);
            }
        }
    }
}

std::string GeneratedNames::next(const char* prefix) {
    // Each prefix has its own count from 1; if a row already gives "label1", the first generated
    // label is "label2".
    int& counter = counters_[prefix];
    std::string name;
    do {
        name = prefix + std::to_string(++counter);
    } while (written_.count(name));
    return name;
}

BuildContext::BuildContext(const DialogLayout& built)
    : layout(built), refs(built.nodes()), names(built.nodes()), widgets(built.nodes().size(), nullptr) {}

const char* BuildContext::shown(const char* text) const {
    // Gettext answers an empty message with the catalogue's header, which must not appear in the
    // window.
    return *text ? layout.lookup()(kTextDomain, text) : text;
}

GtkWidget* BuildContext::rowWidget(const char* ref) const {
    const int row = refs.find(ref);
    return row < 0 ? nullptr : widgets[row];
}

void BuildContext::adopt(GtkWidget* widget, const char* name, const char* prefix, bool show) {
    const std::string given = *name ? std::string(name) : names.next(prefix);
    gtk_widget_set_name(widget, given.c_str());
    if (show) {
        gtk_widget_show(widget);
    }
    made.emplace_back(given, widget);
}
