// What the coordinate displays keep between refreshes: widgets looked up once per window, and their
// colours, allocated once.
#pragma once

#include <gtk/gtk.h>

#include <vector>

// The named widgets of one window, looked up at the first call for that window and kept while it
// lives; a window built anew, or another one, is looked up again.
class KeptWidgets {
  public:
    explicit KeptWidgets(std::vector<const char*> names) : names_(std::move(names)) {}
    ~KeptWidgets();
    KeptWidgets(const KeptWidgets&) = delete;
    KeptWidgets& operator=(const KeptWidgets&) = delete;

    // The widgets of window in the order of the names, none where the window lacks one.
    const std::vector<GtkWidget*>& of(GtkWidget* window);
    // The last call looked the widgets up anew: what was shown before was in another window.
    bool fresh() const { return fresh_; }

  private:
    std::vector<const char*> names_;
    std::vector<GtkWidget*> widgets_;
    GtkWidget* window_ = nullptr;  // a weak pointer: cleared when the window goes
    bool fresh_ = false;
};

// A colour allocated in the colour map of widget, kept for the program's life.
GdkColor allocatedColour(GtkWidget* widget, guint16 red, guint16 green, guint16 blue);

// Sets a widget's background, which GTK draws for an entry or spin button from its base colour.
void setEntryBackground(GtkWidget* widget, const GdkColor& colour);
