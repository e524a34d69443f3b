// The share done on a second working day: an edit that changes the job changes the length the share
// is taken of, so an array's run shows its share of the whole array and 100 % only at its end.
#include "app/status_button.h"
#include "app/widget_lookup.h"
#include "tests/commands/line_editing_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using line_editing_test::answer;
using line_editing_test::kA;
using line_editing_test::kB;
using line_editing_test::kC;
using line_editing_test::kD;
using line_editing_test::Line;

class OperatorSecondDayJobEdits : public line_editing_test::LineEditingFixture {
  protected:
    static double lengthOf(Job& job) {
        double total = 0;
        job.polylines.walk([&](Polyline* line) { total += line->length(true); });
        return total;
    }
    // The fixture's job with its total as a reader gives it.
    void loadMeasured() {
        loadFixture();
        job().total_length = lengthOf(job());
    }
    std::string percentShown() {
        updateStatusButton();
        return gtk_entry_get_text(GTK_ENTRY(lookup_widget(g_main_window, "percent_entry")));
    }
};

TEST_F(OperatorSecondDayJobEdits, EveryEditThatChangesTheJobChangesItsTotal) {
    const struct {
        const char* item;
        std::vector<Line> selected;
        std::vector<testsupport::PromptStep> script;
    } cases[] = {
        {"create_array", {kA, kB}, {answer("2"), answer("3"), answer("10"), answer("10")}},
        {"delete_selected_lines", {kC}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        loadMeasured();
        g_selection.clear();
        for (Line line : c.selected) {
            g_selection.append(lines_[line]);
        }
        g_selection.setCursor(0);
        run(c.item, c.script);
        EXPECT_DOUBLE_EQ(job().total_length, lengthOf(job()));
    }
}

// Create Array 2 x 3 of the whole drawing, StopJob a third of the way, then the rest.
TEST_F(OperatorSecondDayJobEdits, AnArraysShareIsOfTheWholeArrayAndFullOnlyAtItsEnd) {
    currentPrefs()->home_pos = {0, 0, -2};
    for (int tool = 0; tool <= 2; ++tool) {
        harness_.controller().tools[tool].active = true;
    }
    loadMeasured();
    select({kA, kB, kC, kD});
    run("create_array", {answer("2"), answer("3"), answer("10"), answer("10")});
    const double total = lengthOf(job());

    harness_.controller().stopAfterLength = total / 3;
    EXPECT_FALSE(job().execute(&harness_.controller()));
    const int stoppedShare = std::stoi(percentShown());
    EXPECT_GT(stoppedShare, 0);
    EXPECT_LT(stoppedShare, 50) << "a third of the way";

    harness_.controller().stopAfterLength = -1;
    harness_.controller().stopRequested = false;
    EXPECT_TRUE(job().execute(&harness_.controller()));
    EXPECT_DOUBLE_EQ(job().done_length, total);
    EXPECT_EQ(percentShown(), "100%");
}

}  // namespace
