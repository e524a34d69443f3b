// The coordinate and dialog displays' tests: preferences of the test's own, a recording controller as
// g_controller, and small windows standing for the dialogs, each holding only the named widgets the
// display looks up. Every window global set is given back, and its window destroyed, at the end.
#pragma once

#include <gtk/gtk.h>

#include "tests/support/control/scoped_prefs.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/program/recording_controller.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace apptest {

using NamedWidgets = std::vector<std::pair<const char*, GtkWidget*>>;

// A spin button wide enough for any position, with three decimals.
GtkWidget* positionSpin();

class DisplayTest : public testsupport::GuiTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A window called name with the widgets, put into the window global (not shown).
    GtkWidget* standIn(GtkWidget** global, const char* name, const NamedWidgets& widgets);
    // The widget registered under name in the window.
    static GtkWidget* named(GtkWidget* window, const char* name);
    static std::string entryText(GtkWidget* window, const char* name);
    static double spinValue(GtkWidget* window, const char* name);

    testsupport::ScopedPrefs prefs_;
    std::unique_ptr<testsupport::RecordingController> controller_;

  private:
    QorControl* previous_controller_ = nullptr;
    std::vector<std::pair<GtkWidget**, GtkWidget*>> previous_globals_;
    std::vector<GtkWidget*> windows_;
};

}  // namespace apptest
