// The window being built from its layout: what making, placing and setting one row's widget needs of
// the build in progress. Private to the builder's files.
#pragma once

#include "dialogs/dialog_layout.h"
#include "dialogs/layout_refs.h"

#include <gtk/gtk.h>

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// Names for widgets whose rows give none: the kind's prefix and the next number whose name no row of
// the window gives (so a generated "label12" never meets a written "label12").
class GeneratedNames {
  public:
    explicit GeneratedNames(const std::vector<DialogNode>& nodes);
    std::string next(const char* prefix);

  private:
    std::unordered_set<std::string> written_;
    std::unordered_map<std::string, int> counters_;
};

struct BuildContext {
    explicit BuildContext(const DialogLayout& built);

    // The text as the window shows it: translated, except the empty text, which stays empty.
    const char* shown(const char* text) const;
    // The widget of the row that ref names; none when that row is not made (yet).
    GtkWidget* rowWidget(const char* ref) const;
    // Names the widget (name, or a generated one of prefix), shows it unless told not to, and keeps it
    // for registration in the order made.
    void adopt(GtkWidget* widget, const char* name, const char* prefix, bool show);

    const DialogLayout& layout;
    LayoutRefs refs;
    GeneratedNames names;
    std::vector<GtkWidget*> widgets;  // by row; none until made
    std::vector<std::pair<std::string, GtkWidget*>> made;
    GtkWidget* toplevel = nullptr;
    GtkTooltips* tooltips = nullptr;
    GtkAccelGroup* accelGroup = nullptr;
};

// Making, placing and setting one row's widget (widget_factory.cpp, widget_settings.cpp).
const char* kindPrefix(WidgetKind kind);
GtkWidget* makeRowWidget(BuildContext& context, const DialogNode& row, GtkWidget* parent);
void placeRowWidget(GtkWidget* widget, GtkWidget* parent, const DialogNode& row);
// What a row's widget holds of its own making: the alignment, box, image and caption of image buttons.
void fillRowWidget(BuildContext& context, GtkWidget* widget, const DialogNode& row);
void applyRowSettings(BuildContext& context, GtkWidget* widget, const DialogNode& row);
