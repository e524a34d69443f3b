// The work area as the pointer tests use it: the real drawing_area of 800 x 600 over a 1000 x 500
// table, with a status bar on its window, and events sent to it through gtk_widget_event at the
// pixels that show given table points (fractional pixels, so the points come back exact).
#pragma once

#include "app/pointer_state.h"
#include "jobs/job.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/gui/gui_session.h"

#include <gtk/gtk.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class PointerTest : public GuiTest {
  protected:
    static constexpr int kAreaWidth = 800, kAreaHeight = 600;

    void SetUp() override;
    void TearDown() override;

    // Each sends one event at the table point; state holds the buttons and keys held before it.
    void press(double x, double y, guint button, guint state = 0, GdkEventType type = GDK_BUTTON_PRESS);
    void release(double x, double y, guint state);
    void motion(double x, double y, guint state = 0);
    void scroll(double x, double y, GdkScrollDirection direction, guint state = 0);
    // Press, motion and release of button 1 from one point to the other.
    void drag(double x0, double y0, double x1, double y1, guint state = 0);
    void click(double x, double y, guint state = 0) { drag(x, y, x, y, state); }
    // The same events with no widget: X and Y in table coordinates, as the command server sends them.
    void pressAsTable(double x, double y, guint button);

    // A job of its own as the current job, holding open lines through the points given.
    Job& newJob();
    Polyline* addLine(Job& job, std::initializer_list<point3d> points, int tool = 1);
    // One frame of the area, saved as artifacts/<name>.
    void saveFrame(const std::string& name);

    ScopedLog log_;
    ScopedPrefs prefs_;
    GtkWidget* window_ = nullptr;
    GtkWidget* statusbar_ = nullptr;

  private:
    void send(GdkEvent& event, double x, double y, double* ex, double* ey);
};

// The selection's lines, walked from its cursor.
std::vector<Polyline*> selectionLines();

}  // namespace testsupport
