// The rulers' ticks and labels: labels never overlap and keep their minus signs, whichever way and
// however far a ruler runs; and the real main window's rulers on the demo table, saved to look at.
#include "app/ruler_marks.h"
#include "app/main_window.h"
#include "app/widget_image.h"
#include "app/widget_lookup.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/gui/main_loop.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// GTK's centimetre metric: label steps and subdivisions.
const RulerMetricSteps kCentimetres{{1, 2, 5, 10, 25, 50, 100, 250, 500, 1000}, {1, 5, 10, 50, 100}};
constexpr int kCharacterWidth = 7;  // pixels, a digit or the minus sign

int textWidth(const std::string& text) {
    return int(text.size()) * kCharacterWidth;
}

// The labelled ticks in the order they stand along the ruler.
std::vector<RulerTick> labelled(const std::vector<RulerTick>& ticks) {
    std::vector<RulerTick> labels;
    for (const RulerTick& tick : ticks) {
        if (tick.level == 0) {
            labels.push_back(tick);
        }
    }
    std::sort(labels.begin(), labels.end(),
              [](const RulerTick& a, const RulerTick& b) { return a.position < b.position; });
    return labels;
}

TEST(RulerMarks, LabelsKeepApartAndShowTheirSigns) {
    const struct {
        const char* name;
        double lower, upper;  // centimetres
        int length;           // pixels
        std::vector<std::string> someLabels;
    } cases[] = {
        {"the demo table across", -1, 20, 600, {"-1", "0", "20"}},
        {"the demo table upwards, short", 12, -1, 120, {"10", "0"}},
        {"a big table far below zero", -3000, -500, 300, {"-3000", "-500"}},
        {"a small drawing", 4.5, 5.5, 400, {"5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<RulerTick> labels =
            labelled(rulerTicks(c.lower, c.upper, c.length, kCentimetres, textWidth));
        ASSERT_FALSE(labels.empty());
        for (size_t i = 1; i < labels.size(); ++i) {
            const RulerTick& before = labels[i - 1];
            EXPECT_GE(labels[i].position - before.position, textWidth(before.label) + kRulerLabelGap)
                << before.label << " and " << labels[i].label;
        }
        for (const std::string& text : c.someLabels) {
            EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](const RulerTick& t) {
                return t.label == text;
            })) << text;
        }
    }
}

TEST(RulerMarks, TicksFollowTheRangeWhicheverWayItRuns) {
    const std::vector<RulerTick> downwards = labelled(rulerTicks(10, 0, 200, kCentimetres, textWidth));
    ASSERT_GE(downwards.size(), 2u);
    EXPECT_EQ(downwards.front().label, "10");
    EXPECT_EQ(downwards.front().position, 0);
    EXPECT_EQ(downwards.back().label, "0");
    EXPECT_EQ(downwards.back().position, 200);
    EXPECT_TRUE(rulerTicks(5, 5, 200, kCentimetres, textWidth).empty());
    EXPECT_EQ(widestRulerLabel(-10.5, 200), "-10");
}

class RulerMarksGui : public testsupport::GuiTest {};

// The demo table as its view shows it, the vertical ruler further below zero: both carry minus signs.
TEST_F(RulerMarksGui, TheDemoTablesRulersAreSavedToLookAt) {
    testsupport::ScopedPrefs prefs;  // the work area draws with them
    GtkWidget* window = create_main_window();
    gtk_window_resize(GTK_WINDOW(window), 900, 700);
    ASSERT_TRUE(testsupport::showAndPaint(window));
    constexpr double kPointsPerMm = 72 / 25.4;
    GtkWidget* horizontal = lookup_widget(window, "main_hruler");
    GtkWidget* vertical = lookup_widget(window, "main_vruler");
    gtk_ruler_set_range(GTK_RULER(horizontal), -14 * kPointsPerMm, 204 * kPointsPerMm, 0, 22 * kPointsPerMm);
    gtk_ruler_set_range(GTK_RULER(vertical), 124 * kPointsPerMm, -60 * kPointsPerMm, 0, 18 * kPointsPerMm);
    gtk_widget_queue_draw(horizontal);
    gtk_widget_queue_draw(vertical);
    EXPECT_TRUE(testsupport::pumpUntil([] { return !gtk_events_pending(); }));
    EXPECT_TRUE(saveWidgetImage(horizontal, testsupport::artifactPath("ruler_horizontal.png").c_str()));
    EXPECT_TRUE(saveWidgetImage(vertical, testsupport::artifactPath("ruler_vertical.png").c_str()));
    gtk_widget_destroy(window);
}

}  // namespace
