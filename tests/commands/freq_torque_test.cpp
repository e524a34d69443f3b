// The motor-curve editor and drawings of the Dynamics page: the editor's OK rules, the rulers of all
// three curves after an OK, the ways out that leave the table, the spin buttons' limits, a profile
// loaded while the editor is open, the curve's pixels and the editor's layout.
#include "tests/commands/settings_dialog_frame_fixture.h"

#include "dialogs/freq_torque_dialog.h"
#include "settings/freq_torque.h"
#include "tests/support/dialogs/event_senders.h"
#include "tests/support/gui/main_loop.h"
#include "tests/support/gui/pixels.h"
#include "tests/support/gui/saved_picture.h"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

class FreqTorqueGui : public SettingsFrameTest {
  protected:
    // The page is opened before the test body runs. A table changed later reaches the editor at
    // the next edit(), but the page's rulers only after an OK or another open().
    void SetUp() override {
        SettingsFrameTest::SetUp();
        open();
    }
    GtkWidget* editorWidget(const std::string& name) {
        return lookup_widget(g_freq_torque_dialog, name.c_str());
    }
    // Builds the widget's name from column and index: "freq" and 3 give "freq_3_spinbutton". The
    // index runs from 0 to 11, like the tables.
    GtkSpinButton* point(const char* column, int n) {
        return GTK_SPIN_BUTTON(editorWidget(std::string(column) + "_" + std::to_string(n) + "_spinbutton"));
    }
    void edit(char axis) { click((std::string("edit_") + axis + "_ft_table_button").c_str()); }
    void okEditor() { gtk_button_clicked(GTK_BUTTON(editorWidget("freq_torque_ok_button"))); }
    // Only the two ends are returned. A vertical ruler has its greatest value at the top, so there
    // the first number is the larger one, as in 5.5 to 0.
    std::pair<double, double> rulerRange(const std::string& name) {
        gdouble lower = 0, upper = 0, position = 0, size = 0;
        gtk_ruler_get_range(GTK_RULER(setting(name)), &lower, &upper, &position, &size);
        return {lower, upper};
    }
};

TEST_F(FreqTorqueGui, OkRaisesFrequenciesThatDoNotRise) {
    // Put into the table before the editor opens, because the editor keeps this point's frequency
    // insensitive.
    prefs_->x_ft_table_freq[1] = 300;
    edit('x');
    EXPECT_TRUE(GTK_WIDGET_VISIBLE(g_freq_torque_dialog));
    EXPECT_FALSE(GTK_WIDGET_SENSITIVE(point("freq", 0)));
    EXPECT_FALSE(GTK_WIDGET_SENSITIVE(point("freq", 1)));
    EXPECT_EQ(gtk_spin_button_get_value(point("freq", 1)), 300);
    // Each point that does not exceed the one before it becomes that one plus 1: point 2 goes from
    // 100 to 301, point 3 is then measured against 301 and becomes 302, up to 310 at point 11.
    for (int n = 2; n < 12; ++n) {
        gtk_spin_button_set_value(point("freq", n), 100);
    }
    okEditor();
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(g_freq_torque_dialog));
    for (int n = 2; n < 12; ++n) {
        EXPECT_EQ(prefs_->x_ft_table_freq[n], 299 + n) << n;  // 301 ... 310
    }
}

TEST_F(FreqTorqueGui, ATorqueOfZeroBecomesOneInTheFirstTwoPointsOnly) {
    // Points 0 and 1 are the two that may not stay at zero; point 5 stands for the rest and keeps
    // its 0.
    for (int n : {0, 1, 5}) {
        SCOPED_TRACE(n);
        edit('y');
        gtk_spin_button_set_value(point("torque", n), 0);
        okEditor();
        EXPECT_EQ(prefs_->y_ft_table_torque[n], n <= 1 ? 1 : 0);
    }
}

TEST_F(FreqTorqueGui, OkOnOneAxisSetsTheRulersOfAllThree) {
    EXPECT_EQ(rulerRange("x_freq_torque_hruler"), std::make_pair(0.0, 3300.0));
    EXPECT_EQ(rulerRange("x_freq_torque_vruler"), std::make_pair(5.5, 0.0));
    // Written straight into the tables of x and z, while the OK is given on y. The horizontal
    // ruler ends at the last frequency itself, 6000; the vertical one ends a tenth above the
    // torque, so 10 gives 11.
    prefs_->x_ft_table_freq[11] = 6000;
    prefs_->z_ft_table_torque[0] = 10;
    edit('y');
    okEditor();
    EXPECT_EQ(rulerRange("x_freq_torque_hruler"), std::make_pair(0.0, 6000.0));
    EXPECT_EQ(rulerRange("z_freq_torque_vruler").first, 11.0);
    EXPECT_EQ(rulerRange("y_freq_torque_hruler"), std::make_pair(0.0, 3300.0));
}

TEST_F(FreqTorqueGui, EscapeCancelAndCloseLeaveTheTable) {
    const double before = prefs_->z_ft_table_torque[3];
    const std::function<void()> leave[] = {
        [] { testsupport::sendKey(g_freq_torque_dialog, GDK_Escape); },
        [this] { gtk_button_clicked(GTK_BUTTON(editorWidget("freq_torque_cancel_button"))); },
        [] { testsupport::sendDelete(g_freq_torque_dialog); },
    };
    for (const auto& way : leave) {
        edit('z');
        ASSERT_TRUE(testsupport::showAndPaint(g_freq_torque_dialog));
        gtk_spin_button_set_value(point("torque", 3), 42);
        way();
        // The window must be hidden, not destroyed: GTK destroys a window on a delete event unless
        // a handler stops it, and the next edit needs the editor again.
        ASSERT_NE(g_freq_torque_dialog, nullptr);
        EXPECT_FALSE(GTK_WIDGET_VISIBLE(g_freq_torque_dialog));
        EXPECT_EQ(prefs_->z_ft_table_torque[3], before);
    }
    edit('z');
    EXPECT_EQ(gtk_spin_button_get_value(point("torque", 3)), before);  // reloaded from the table
}

TEST_F(FreqTorqueGui, ValuesBeyondTheSpinLimitsAreHeld) {
    edit('x');
    // The spin button's adjustment clamps a value set by code too, so 30001 arrives as 30000 and
    // 101 as 100.
    gtk_spin_button_set_value(point("freq", 11), 30001);
    gtk_spin_button_set_value(point("torque", 2), 101);
    okEditor();
    EXPECT_EQ(prefs_->x_ft_table_freq[11], 30000);
    EXPECT_EQ(prefs_->x_ft_table_torque[2], 100);
}

TEST_F(FreqTorqueGui, AProfileLoadedWhileTheEditorIsOpenGetsItsOk) {
    edit('x');
    gtk_spin_button_set_value(point("torque", 4), 7.5);
    // Refers to the record that was current when the editor opened; the checks below show that the
    // OK writes to the record current at that later moment and leaves this one alone.
    const QorControlPrefs& scoped = *prefs_;
    auto loaded = std::make_shared<QorControlPrefs>();
    loaded->driver_type = 4;  // tells the loaded profile's copies from the scoped record's
    setCurrentPrefs(loaded);
    okEditor();
    EXPECT_EQ(currentPrefs()->driver_type, 4);
    EXPECT_EQ(currentPrefs()->x_ft_table_torque[4], 7.5);
    EXPECT_NE(scoped.x_ft_table_torque[4], 7.5);
    setCurrentPrefs(nullptr);
}

// The rightmost pixel of the curve's colour in a row, left of limit; -1 when none.
int curveEnd(GtkWidget* area, int row, int limit) {
    // Goes from right to left, so the first dark pixel found is the rightmost. A pixel that cannot
    // be read counts as not belonging to the curve.
    for (int x = limit; x >= 0; --x) {
        const std::optional<testsupport::Rgb> pixel = testsupport::readPixel(area, x, row);
        if (pixel && pixel->r < 60 && pixel->g < 60 && pixel->b < 60) {
            return x;
        }
    }
    return -1;
}

TEST_F(FreqTorqueGui, TheDefaultCurveMeetsTheBottomAtThreeThousandRpm) {
    gtk_window_resize(GTK_WINDOW(g_settings_dialog), 1200, 950);
    gtk_notebook_set_current_page(GTK_NOTEBOOK(setting("notebook")), 3);
    ASSERT_TRUE(testsupport::showAndPaint(g_settings_dialog));
    // The tab column beside the page leaves the curve's right end outside a dialog the screen holds:
    // the page is scrolled to its right edge, where the whole curve shows.
    GtkAdjustment* across = gtk_viewport_get_hadjustment(GTK_VIEWPORT(setting("settings_viewport")));
    // The largest value that still fills the view, which is the right edge of the page.
    gtk_adjustment_set_value(across, across->upper - across->page_size);
    // Lets the events of the resize and the scroll run out before painting, since the pixels are
    // read from what is then on screen.
    EXPECT_TRUE(testsupport::pumpUntil([] { return !gtk_events_pending(); }));
    testsupport::paintShown(g_settings_dialog);
    GtkWidget* area = setting("x_torque_freq_curve");
    const int width = area->allocation.width;
    const int height = area->allocation.height;
    ASSERT_GT(height, 40);
    // The ruler spans 0 to 3300, so 3000 lies at 10/11 of the width; adding 0.5 rounds to the
    // nearest pixel. A width of 500 gives 454.5 and so 455.
    const int bottom = int(width * 3000.0 / 3300 + 0.5);
    // The last segment falls to the bottom edge; extended from two rows above, it meets it there.
    const int near = curveEnd(area, height - 1, bottom + 2);
    const int above = curveEnd(area, height - 11, bottom + 2);
    // A result of -1 means that no curve was found in the row, and the slope below would be
    // meaningless.
    ASSERT_GE(near, 0);
    ASSERT_GE(above, 0);
    // The two rows are 10 apart, so the difference divided by 10 is the shift per row, and one
    // more step reaches the edge. With 598 and 588 the shift is 1 and the meeting point 599.
    EXPECT_NEAR(near + (near - above) / 10.0, bottom, 2);
    EXPECT_EQ(curveEnd(area, height - 1, width - 1), near);  // nothing of the curve to its right
    const std::string path = testsupport::artifactPath("settings_dialog_dynamics_curves.png");
    EXPECT_TRUE(testsupport::savePicture(g_settings_dialog, path));
}

TEST_F(FreqTorqueGui, ATableOfZerosDrawsTheFrameOnly) {
    for (int n = 0; n < 12; ++n) {
        prefs_->y_ft_table_freq[n] = 0;
        prefs_->y_ft_table_torque[n] = 0;
    }
    // Opened again because SetUp opened the page before the table was zeroed.
    open();
    gtk_notebook_set_current_page(GTK_NOTEBOOK(setting("notebook")), 3);
    // Painting runs the drawing with both ranges empty, where a scale taken from the largest value
    // would have nothing to divide by.
    ASSERT_TRUE(testsupport::showAndPaint(g_settings_dialog));
    EXPECT_EQ(rulerRange("y_freq_torque_hruler"), std::make_pair(0.0, 0.0));
}

TEST_F(FreqTorqueGui, TheEditorsLayout) {
    EXPECT_TRUE(checkDialogLayout(freqTorqueDialogLayout()).empty());
    prefs_->x_ft_table_freq[1] = 300;
    edit('x');
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(g_freq_torque_dialog)), "Frequency / Torque Table:");
    GtkAdjustment* freq = gtk_spin_button_get_adjustment(point("freq", 5));
    EXPECT_EQ(freq->upper, 30000);
    EXPECT_EQ(gtk_spin_button_get_digits(point("torque", 5)), 2u);
    // Must be a guint: the property is written through an untyped variable argument, so the
    // compiler would not catch another size.
    guint top = 0;
    gtk_container_child_get(GTK_CONTAINER(editorWidget("table31")), GTK_WIDGET(point("torque", 11)),
                            "top-attach", &top, nullptr);
    // Rows count from 0, so point 11 sits two rows further down than its index.
    EXPECT_EQ(top, 13u);
    ASSERT_TRUE(testsupport::showAndPaint(g_freq_torque_dialog));
    const std::string path = testsupport::artifactPath("freq_torque_dialog.png");
    EXPECT_TRUE(testsupport::savePicture(g_freq_torque_dialog, path));
}

}  // namespace
