// The line-editing commands run from the real main window's menu items under Xvfb, their prompts
// answered by the prompt robot: what each does to the fixture's lines (line_editing_fixture.h), the
// texts and starting values of the prompts, and each refusal, which leaves the job as it was.
#include "tests/commands/line_editing_fixture.h"

#include "commands/operator_prompts.h"
#include "dialogs/dialog_registry.h"
#include "dialogs/prompt_windows.h"

#include <algorithm>
#include <set>

using namespace line_editing_test;
using testsupport::PromptAnswer;
using testsupport::PromptStep;

namespace {

// Menu item names that activate() looks up in the main window. The two refusal tests walk this
// list, so a command left out of it is never checked for refusing while the controller runs or for
// leaving the job alone without a selection.
const char* const kEveryCommand[] = {
    "change_all_parameters",
    "change_tool",
    "change_speed",
    "change_depth",
    "change_n_passes",
    "change_coordinate_system",
    "change_tool_radius",
    "absolute_move_selection",
    "exact_move",
    "exact_rotate",
    "create_array",
    "disable_lines",
    "enable_lines",
    "delete_selected_lines",
    "clear_contour_lines",
};

// The commands that act on the selection and refuse without one.
bool needsSelection(const std::string& item) {
    // Decided by exclusion: a name added to kEveryCommand is expected to refuse with "Selection is
    // Empty." unless it is listed here too. The four listed must run silently on an empty
    // selection.
    return item != "disable_lines" && item != "enable_lines" && item != "delete_selected_lines" &&
           item != "clear_contour_lines";
}

// Head tool, then warehouse tool, with 0 for none: the fixture's C reads "2/12" and its D "2/0".
std::string toolOf(const Polyline& line) {
    return std::to_string(line.tool) + "/" + std::to_string(line.toolbox_tool);
}
// %g drops trailing zeros, so the tables can say "100" where std::to_string would give
// "100.000000" for a floating-point value.
std::string speedOf(const Polyline& line) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", line.speed);
    return text;
}
std::string passesOf(const Polyline& line) {
    return std::to_string(line.n_pass);
}
// Work offsets count from G53, so 1 is G54 and 2 is G55. Showing the number and the points
// together tells a line that was moved to another origin from one that was only renumbered.
std::string placeOf(const Polyline& line) {
    return "G" + std::to_string(53 + line.work_offset) + " " + points(line);
}

// The robot's lines that are messages.
std::vector<std::string> messagesIn(const std::vector<std::string>& transcript) {
    std::vector<std::string> messages;
    // rfind with position 0 can only match at the start, so it is a prefix test. A value prompt's
    // line that merely contains the word further on is dropped.
    std::copy_if(transcript.begin(), transcript.end(), std::back_inserter(messages),
                 [](const std::string& line) { return line.rfind("message_dialog", 0) == 0; });
    return messages;
}

class LineEditingGui : public LineEditingFixture {
  protected:
    // The cut lines that are not the fixture's.
    std::set<std::string> newLines() {
        // Lines are told apart by address, not by content, so a copy equal to its source still
        // counts as new. The result is a set: the job's order does not matter, but two identical
        // copies would show as one, which is why the array test also compares the line count.
        const std::set<const Polyline*> fixture(lines_.begin(), lines_.end());
        std::set<std::string> added;
        job().polylines.walk([&](const Polyline* line) {
            if (!fixture.count(line)) {
                added.insert(describe(*line));
            }
        });
        return added;
    }
    // Values come in the order A, B, C, D of lines_, however the job itself is sorted. The
    // pointers are followed directly, so this must not be called once a command has deleted one of
    // those lines.
    std::vector<std::string> shown(std::string (*show)(const Polyline&)) {
        std::vector<std::string> values;
        for (const Polyline* line : lines_) {
            values.push_back(show(*line));
        }
        return values;
    }
    // The value prompt's field reads any text, as the answer's reading does (the numeric field would
    // drop letters as they are typed).
    static void acceptAnyValueText(bool any) {
        // The window may not exist before the first prompt has been shown, so it is made here to
        // have a field to set before the command runs.
        if (!g_value_dialog) {
            g_value_dialog = create_value_dialog();
        }
        gtk_spin_button_set_numeric(GTK_SPIN_BUTTON(lookup_widget(g_value_dialog, "value_spinbutton")), !any);
    }
};

TEST_F(LineEditingGui, EachPromptedValueGoesToEverySelectedLineOrIsRefused) {
    // Speeds are typed in m/min and stored per second: 6 * 1000 / 60 = 100. Passes are cut down to
    // a whole number, 2.7 to 2, and accepted up to 10000. A depth is subtracted from the G54
    // origin at Z 0: 3 gives Z -3, -50 gives Z 50, which is just on the upper limit, and 60 would
    // give Z -60, under the lower limit of -50.
    const struct Case {
        const char* item;
        std::vector<Line> selected;
        std::vector<const char*> answers;  // the command runs once for each
        const char* message;               // the refusal after the last answer; none
        // With the warehouse in use, 12 is found on holder 2 and gives "2/12", while 3 is a head
        // tool and clears C's warehouse tool, giving "3/0". With it off, the row expects 7 to be
        // refused.
        bool warehouse;
        std::string (*show)(const Polyline&);
        // G55's origin lies 100 further in X than G54's, so A going from G54 to G55 shifts from X
        // 0..50 to 100..150, and answering 55 and then 54 brings it back exactly. 52.5 counts as
        // 53, which takes C from X 100 to X 0. A refused row lists the fixture's own values.
        std::vector<std::string> expected;  // A, B, C, D
    } cases[] = {
        {"change_speed", {kA, kB}, {"6"}, nullptr, true, speedOf, {"100", "100", "50", "50"}},
        {"change_speed", {kA}, {"0"}, "Invalid speed !", true, speedOf, {"50", "50", "50", "50"}},
        {"change_speed", {kA}, {"-1"}, "Invalid speed !", true, speedOf, {"50", "50", "50", "50"}},
        {"change_n_passes", {kA, kC}, {"2.7"}, nullptr, true, passesOf, {"2", "1", "2", "1"}},
        {"change_n_passes", {kB}, {"10000"}, nullptr, true, passesOf, {"1", "10000", "1", "1"}},
        {"change_n_passes", {kA}, {"0"}, "Invalid number of passes !", true, passesOf, {"1", "1", "1", "1"}},
        {"change_n_passes",
         {kA},
         {"10001"},
         "Invalid number of passes !",
         true,
         passesOf,
         {"1", "1", "1", "1"}},
        {"change_tool", {kA, kB}, {"12"}, nullptr, true, toolOf, {"2/12", "2/12", "2/12", "2/0"}},
        {"change_tool", {kC}, {"3"}, nullptr, true, toolOf, {"1/0", "1/0", "3/0", "2/0"}},
        {"change_tool", {kC}, {"0"}, nullptr, true, toolOf, {"1/0", "1/0", "0/0", "2/0"}},
        {"change_tool", {kA}, {"101"}, nullptr, true, toolOf, {"0/0", "1/0", "2/12", "2/0"}},
        {"change_tool", {kA}, {"7"}, "Invalid tool number !", false, toolOf, {"1/0", "1/0", "2/12", "2/0"}},
        {"change_tool", {kA}, {"-1"}, "Invalid tool number !", true, toolOf, {"1/0", "1/0", "2/12", "2/0"}},
        {"change_coordinate_system",
         {kA},
         {"55"},
         nullptr,
         true,
         placeOf,
         {"G55 (100,0,-2) (150,0,-2)", "G54 (0,20,-2) (50,20,-2)", "G55 (100,0,-2) (120,10,-2)",
          "G55 (150,0,-2) (160,0,-2)"}},
        {"change_coordinate_system",
         {kA, kB},
         {"55", "54"},
         nullptr,
         true,
         placeOf,
         {"G54 (0,0,-2) (50,0,-2)", "G54 (0,20,-2) (50,20,-2)", "G55 (100,0,-2) (120,10,-2)",
          "G55 (150,0,-2) (160,0,-2)"}},
        {"change_coordinate_system",
         {kC, kA},
         {"52.5"},
         nullptr,
         true,
         placeOf,
         {"G53 (0,0,-2) (50,0,-2)", "G54 (0,20,-2) (50,20,-2)", "G53 (0,0,-2) (20,10,-2)",
          "G55 (150,0,-2) (160,0,-2)"}},
        {"change_coordinate_system",
         {kA},
         {"60"},
         "Invalid coordinate system number !",
         true,
         placeOf,
         {"G54 (0,0,-2) (50,0,-2)", "G54 (0,20,-2) (50,20,-2)", "G55 (100,0,-2) (120,10,-2)",
          "G55 (150,0,-2) (160,0,-2)"}},
        {"change_depth",
         {kA, kB},
         {"3"},
         nullptr,
         true,
         placeOf,
         {"G54 (0,0,-3) (50,0,-3)", "G54 (0,20,-3) (50,20,-3)", "G55 (100,0,-2) (120,10,-2)",
          "G55 (150,0,-2) (160,0,-2)"}},
        {"change_depth",
         {kB},
         {"-50"},
         nullptr,
         true,
         placeOf,
         {"G54 (0,0,-2) (50,0,-2)", "G54 (0,20,50) (50,20,50)", "G55 (100,0,-2) (120,10,-2)",
          "G55 (150,0,-2) (160,0,-2)"}},
        {"change_depth",
         {kA},
         {"60"},
         "Z outside working area !",
         true,
         placeOf,
         {"G54 (0,0,-2) (50,0,-2)", "G54 (0,20,-2) (50,20,-2)", "G55 (100,0,-2) (120,10,-2)",
          "G55 (150,0,-2) (160,0,-2)"}},
        {"change_depth",
         {kA, kC},
         {},
         "Selected lines must reference default coordinate system.",
         true,
         placeOf,
         {"G54 (0,0,-2) (50,0,-2)", "G54 (0,20,-2) (50,20,-2)", "G55 (100,0,-2) (120,10,-2)",
          "G55 (150,0,-2) (160,0,-2)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + testing::PrintToString(c.answers));
        // Each row starts from fresh lines, so no edit leaks into the next. loadFixture() does not
        // touch the preferences, hence use_toolbox is set again for every row.
        loadFixture();
        currentPrefs()->use_toolbox = c.warehouse;
        // Cleared after the set-up, so the check at the end sees only what the command did.
        job().changed = false;
        std::vector<std::string> messages;
        // At least one run, even for a row without answers: the depth command refuses lines
        // outside the default coordinate system before it prompts at all.
        for (size_t i = 0; i < std::max<size_t>(c.answers.size(), 1); ++i) {
            // Selected again before every run. The lines are appended by hand because select()
            // takes a braced list, not a vector.
            g_selection.clear();
            for (Line line : c.selected) {
                g_selection.append(lines_[line]);
            }
            std::vector<PromptStep> script;
            if (i < c.answers.size()) {
                script.push_back(answer(c.answers[i]));
            }
            // True on the last answer, and also when there are no answers (0 + 1 >= 0). The step
            // has to be scripted exactly when a message is due, since run() expects the robot to
            // finish its script.
            if (c.message && i + 1 >= c.answers.size()) {
                script.push_back(okMessage());
            }
            const std::vector<std::string> seen = messagesIn(run(c.item, script));
            messages.insert(messages.end(), seen.begin(), seen.end());
        }
        EXPECT_EQ(messages,
                  c.message ? std::vector<std::string>{stopLine(c.message)} : std::vector<std::string>{});
        EXPECT_EQ(shown(c.show), c.expected);
        // Tools and coordinate systems are what the job is redrawn for.
        const bool redrawn = !c.message && (std::string(c.item) == "change_tool" ||
                                            std::string(c.item) == "change_coordinate_system");
        EXPECT_EQ(job().changed.load(), redrawn);
    }
}

TEST_F(LineEditingGui, EachPromptShowsItsTextAndStartValueAndACancelOrNoNumberChangesNothing) {
    // Values unlike the fixture's defaults, so a prompt that started from a constant or from
    // another tool would be noticed.
    harness_.controller().tools[2].radius = 1.25;
    lines_[kC]->n_pass = 3;
    // Start values are worked back from the line: speed 50 * 60 / 1000 = 3 m/min, depth 0 - (-2) =
    // 2, work offset 2 as 55. The tool prompt offers the warehouse number when the line has one,
    // 12 for C, and otherwise the head tool, 2 for D.
    const struct Case {
        const char* item;
        std::vector<Line> selected;
        std::string prompt;  // the first prompt as the robot saw it
    } cases[] = {
        {"change_tool", {kC}, "\"Tool Number ?\" [12.0000]"},
        {"change_tool", {kD}, "\"Tool Number ?\" [2.0000]"},
        {"change_speed", {kA}, "\"Max Speed (m/min) ?\" [3.0000]"},
        {"change_n_passes", {kC}, "\"New number of execution passes ?\" [3.0000]"},
        {"change_depth", {kA}, "\"New Milling Depth (relative to G54 Z) ?\" [2.0000]"},
        {"change_coordinate_system", {kC}, "\"New coordinate system Number[53-59] ?\" [55.0000]"},
        {"change_tool_radius", {kC, kD}, "\"New Radius Compensation for Tool 2 ?\" [1.2500]"},
        {"absolute_move_selection", {kB, kA}, "\"New Low Left X Position ?\" [0.0000]"},
        {"exact_move", {kA}, "\"X Offset\" [0.0000]"},
        {"exact_rotate", {kA}, "\"Rotation Angle ?\" [0.0000]"},
        {"create_array", {kA}, "\"Number of rows ?\" [1.0000]"},
    };
    // Taken once for all rows: the job is never reloaded in the loops, so even a change in an
    // early row would show in every later comparison.
    const std::string before = jobDump();
    for (const Case& c : cases) {
        // Standard number parsing accepts the spellings nan and inf, so rejecting only unreadable
        // text would let them through into coordinates and speeds.
        for (const char* reply : {"cancel", "nan", "inf", "-inf"}) {
            SCOPED_TRACE(std::string(c.item) + " answered " + reply);
            select({});
            for (Line line : c.selected) {
                g_selection.append(lines_[line]);
            }
            const bool cancel = std::string(reply) == "cancel";
            acceptAnyValueText(true);
            const std::vector<std::string> seen =
                run(c.item, {cancel ? PromptStep{"value_dialog", PromptAnswer::Cancel} : answer(reply)});
            // The setting belongs to the global prompt window, which TearDown() does not reset, so
            // it is put back straight after each run.
            acceptAnyValueText(false);
            // Exactly one line is expected, even from commands that ask for several values: the
            // first cancel or unusable number ends the command, with no further prompt and no
            // message.
            EXPECT_EQ(seen, std::vector<std::string>{"value_dialog " + c.prompt + " -> " +
                                                     (cancel ? "cancel" : std::string("value ") + reply)});
            EXPECT_EQ(jobDump(), before);
        }
    }
    // jobDump() covers lines and contours only, so the radius needs its own check.
    EXPECT_EQ(harness_.controller().tools[2].radius, 1.25);
}

TEST_F(LineEditingGui, MovesAndTurnsTakeTheSelectionWhole) {
    // The selection moves by its common extents, X 0..50 and Y 0..20, not line by line. For the
    // turn, a point (x,y) goes to (25 + (y - 10), 10 - (x - 25)): A's start (0,0) becomes (15,35)
    // and B's start (0,20) becomes (35,35).
    const struct Case {
        const char* item;
        std::vector<const char*> answers;
        std::string a, b;
    } cases[] = {
        // The lower left corner of the extents (0,0,-2) goes to the point.
        {"absolute_move_selection", {"10", "10", "0"}, "G54 (10,10,0) (60,10,0)", "G54 (10,30,0) (60,30,0)"},
        {"exact_move", {"5", "-5", "1.5"}, "G54 (5,-5,-0.5) (55,-5,-0.5)", "G54 (5,15,-0.5) (55,15,-0.5)"},
        // A quarter turn clockwise about the extents' centre (25,10,-2).
        {"exact_rotate", {"90"}, "G54 (15,35,-2) (15,-15,-2)", "G54 (35,35,-2) (35,-15,-2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        loadFixture();
        select({kA, kB});
        std::vector<PromptStep> script;
        for (const char* value : c.answers) {
            script.push_back(answer(value));
        }
        job().changed = false;
        EXPECT_EQ(messagesIn(run(c.item, script)), std::vector<std::string>{});
        EXPECT_EQ(placeOf(*lines_[kA]), c.a);
        EXPECT_EQ(placeOf(*lines_[kB]), c.b);
        EXPECT_EQ(placeOf(*lines_[kC]), "G55 (100,0,-2) (120,10,-2)");
        EXPECT_TRUE(job().changed);
    }
}

TEST_F(LineEditingGui, AnArrayAddsUnselectedCopiesOnItsGridAndSortsTheJob) {
    currentPrefs()->tool_order = 1;  // by tool, ascending
    lines_[kA]->n_pass = 3;
    lines_[kA]->v_speed = 7;
    lines_[kA]->disabled = true;
    lines_[kA]->toolbox_tool = 9;
    lines_[kA]->comp_side = 1;
    select({kA, kB});
    run("create_array", {answer("2"), answer("3"), answer("10"), answer("10")});

    // Copies simply appended would put tool 1 after the fixture's tool 2 lines, so a walk in which
    // the tool number never falls shows that the job was sorted.
    int lastTool = 0;
    job().polylines.walk([&](const Polyline* line) {
        EXPECT_GE(line->tool, lastTool) << "not sorted by tool";
        lastTool = line->tool;
    });
    // A 50 x 20 box, 10 apart: columns 60 and rows 30 apart; passes, entry speed and the disabled
    // mark are not copied.
    const std::string a = "tool 1/9 G54 speed 50 passes 1 side 1 entry 0 ";
    const std::string b = "tool 1/0 G54 speed 50 passes 1 side 0 entry 0 ";
    EXPECT_EQ(newLines(), (std::set<std::string>{
                              a + "(60,0,-2) (110,0,-2)",
                              a + "(120,0,-2) (170,0,-2)",
                              a + "(0,30,-2) (50,30,-2)",
                              a + "(60,30,-2) (110,30,-2)",
                              a + "(120,30,-2) (170,30,-2)",
                              b + "(60,20,-2) (110,20,-2)",
                              b + "(120,20,-2) (170,20,-2)",
                              b + "(0,50,-2) (50,50,-2)",
                              b + "(60,50,-2) (110,50,-2)",
                              b + "(120,50,-2) (170,50,-2)",
                          }));
    // Two rows by three columns are six places, one of them taken by the originals: 5 copies of 2
    // lines make 10, and with the fixture's 4 lines that is 14.
    EXPECT_EQ(job().polylines.count, 14u);
    EXPECT_EQ(g_selection.count, 2u);

    // A fractional count is the next whole one: 1.5 rows are two.
    loadFixture();
    // D has no height, so the second row lies 0 + 5 above the first. The X gap of -5 has no effect
    // with a single column.
    select({kD});
    run("create_array", {answer("1.5"), answer("1"), answer("-5"), answer("5")});
    EXPECT_EQ(newLines(),
              std::set<std::string>{"tool 2/0 G55 speed 50 passes 1 side 0 entry 0 (150,5,-2) (160,5,-2)"});
}

TEST_F(LineEditingGui, AnArrayOfNoCopiesOrOfTooManyLinesAddsNothing) {
    // Counts below 1 add nothing, so 0.5 is not rounded up as 1.5 is, and neither does a gap of 0.
    // A million by a million does not fit in 32 bits, and two negative counts have a positive
    // product, so looking at the product alone would not be enough. 50001 by 2 makes 100001 copies
    // of two lines, over the bound.
    const std::vector<std::vector<const char*>> layouts = {
        {"0", "3", "10", "10"},
        {"2", "0.5", "10", "10"},
        {"2", "3", "0", "10"},
        {"2", "3", "10", "0"},
        {"1000000", "1000000", "10", "10"},
        {"50001", "2", "10", "10"},
        {"-1000000", "-1000000", "10", "10"},
    };
    const std::string before = jobDump();
    for (const auto& layout : layouts) {
        SCOPED_TRACE(testing::PrintToString(layout));
        select({kA, kB});
        std::vector<PromptStep> script;
        for (const char* value : layout) {
            script.push_back(answer(value));
        }
        EXPECT_EQ(messagesIn(run("create_array", script)), std::vector<std::string>{});
        EXPECT_EQ(jobDump(), before);
    }
    // The bound itself is allowed: 50,000 copies of two lines.
    select({kA, kB});
    run("create_array", {answer("50001"), answer("1"), answer("10"), answer("10")});
    EXPECT_EQ(job().polylines.count, 4u + 100000u);
}

TEST_F(LineEditingGui, DisableEnableDeleteAndClearContours) {
    const point3d square[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    // Tool -1 puts the closed square among the contours instead of the cut lines, which the next
    // check confirms before the test relies on it.
    job().addPolyline(new Polyline(5, square), -1, 0, 0, 0);
    ASSERT_EQ(job().contours.count, 1u);

    select({kA, kC});
    run("disable_lines", {});
    EXPECT_EQ(shown([](const Polyline& l) { return std::string(l.disabled ? "off" : "on"); }),
              (std::vector<std::string>{"off", "on", "off", "on"}));
    // D was never disabled: enabling it again must leave it on, while C goes from off to on.
    select({kC, kD});
    run("enable_lines", {});
    EXPECT_EQ(shown([](const Polyline& l) { return std::string(l.disabled ? "off" : "on"); }),
              (std::vector<std::string>{"off", "on", "on", "on"}));

    // Described before the deletion. Afterwards the job's own list is read instead of lines_,
    // whose entries for A and C no longer belong to the job.
    const std::string b = describe(*lines_[kB]), d = describe(*lines_[kD]);
    job().changed = false;
    select({kC, kA});
    run("delete_selected_lines", {});
    EXPECT_EQ(g_selection.count, 0u);
    EXPECT_TRUE(job().changed);
    ASSERT_EQ(job().polylines.count, 2u);
    EXPECT_EQ(describe(*job().polylines[0]), b);
    EXPECT_EQ(describe(*job().polylines[1]), d);
    // The job's current line must be one that is still there, here the first survivor.
    EXPECT_EQ(job().polylines.current(), job().polylines[0]);

    job().changed = false;
    run("clear_contour_lines", {});
    EXPECT_EQ(job().contours.count, 0u);
    EXPECT_EQ(job().polylines.count, 2u);
    EXPECT_TRUE(job().changed);
}

// A paged job's page owns its lines: deleted ones leave it, copies join it (the sanitizer would report
// a line freed twice or never).
TEST_F(LineEditingGui, APagedJobsPageLosesDeletedLinesAndOwnsArrayCopies) {
    Job& paged = job();
    auto* page = new JobPage;
    // The page lists the same line objects as the job, not copies of them, so a deletion or an
    // addition has to reach both lists.
    page->polylines = paged.polylines;
    paged.pages.append(page);
    paged.firstPage();
    select({kB, kD});
    run("delete_selected_lines", {});
    EXPECT_EQ(page->polylines.count, 2u);
    EXPECT_EQ(page->polylines.find(lines_[kA]) != nullptr, true);
    EXPECT_EQ(page->polylines.find(lines_[kC]) != nullptr, true);

    select({kA});
    // One row of three columns gives two copies of A, so the two remaining lines become four in
    // the job and on the page.
    run("create_array", {answer("1"), answer("3"), answer("10"), answer("10")});
    EXPECT_EQ(paged.polylines.count, 4u);
    EXPECT_EQ(page->polylines.count, 4u);
}

TEST_F(LineEditingGui, TheToolRadiusGoesToTheControllerAndThePreferences) {
    harness_.controller().tools[2].radius = 1.25;
    // C carries warehouse tool 12 and D none, yet both are on head tool 2, and the head tool alone
    // decides whether the selection is of one tool.
    select({kD, kC});
    EXPECT_EQ(run("change_tool_radius", {answer("2.5")}),
              std::vector<std::string>{
                  "value_dialog \"New Radius Compensation for Tool 2 ?\" [1.2500] -> value 2.5"});
    EXPECT_EQ(harness_.controller().tools[2].radius, 2.5);
    EXPECT_EQ(currentPrefs()->tool_radius[2], 2.5);

    // A line without a head tool has no radius to set, so B alone is refused as invalid, while A
    // with C is refused for mixing tools 1 and 2.
    lines_[kB]->tool = 0;
    const struct Case {
        std::vector<Line> selected;
        const char* message;
    } refusals[] = {
        {{kA, kC}, "Multiple Tools Selected"},
        {{kB}, "Invalid Tool Number"},
    };
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.message);
        select({});
        for (Line line : c.selected) {
            g_selection.append(lines_[line]);
        }
        EXPECT_EQ(run("change_tool_radius", {okMessage()}), std::vector<std::string>{stopLine(c.message)});
    }
    EXPECT_EQ(harness_.controller().tools[1].radius, 0);
    EXPECT_EQ(currentPrefs()->tool_radius[1], 0);
}

TEST_F(LineEditingGui, EveryCommandIsRefusedWhileTheControllerRuns) {
    const point3d square[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    // Gives clear_contour_lines something it could remove; jobDump() includes the number of
    // contours, so a loss would show.
    job().addPolyline(new Polyline(5, square), -1, 0, 0, 0);
    const std::string before = jobDump();
    harness_.controller().beginWork(harness_.controller().running);
    for (const char* item : kEveryCommand) {
        SCOPED_TRACE(item);
        // With lines selected, the refusal can only be for the running controller. The count below
        // also checks that a refused command keeps the selection.
        select({kA, kC});
        EXPECT_EQ(run(item, {okMessage()}), std::vector<std::string>{stopLine("Controller is running !")});
        EXPECT_EQ(jobDump(), before);
        EXPECT_EQ(g_selection.count, 2u);
    }
    harness_.controller().endWork(harness_.controller().running);
}

TEST_F(LineEditingGui, WithoutASelectionOrAJobNothingChanges) {
    for (const char* jobKind : {"fixture job", "empty job", "no job"}) {
        const std::string kind = jobKind;
        // The fixture job has to come first: the later kinds replace it as the current job and
        // nothing here sets it again.
        setCurrentJob(kind == "fixture job" ? currentJob()
                      : kind == "empty job" ? std::make_shared<Job>()
                                            : nullptr);
        // jobDump() dereferences the current job, so it is not called when there is none.
        const std::string before = currentJob() ? jobDump() : "";
        for (const char* item : kEveryCommand) {
            SCOPED_TRACE(std::string(item) + ", " + kind);
            g_selection.clear();
            const bool refused = needsSelection(item);
            EXPECT_EQ(run(item, refused ? std::vector<PromptStep>{okMessage()} : std::vector<PromptStep>{}),
                      refused ? std::vector<std::string>{stopLine("Selection is Empty.")}
                              : std::vector<std::string>{});
            EXPECT_EQ(currentJob() ? jobDump() : "", before);
        }
    }
}

// The prompts' main loops run remote requests: a job a remote client starts meanwhile takes the
// lines, and the answer no longer applies.
TEST_F(LineEditingGui, AnAnswerGivenAfterTheControllerStartedChangesNothing) {
    const std::string before = jobDump();
    // Started as soon as the first prompt is on the screen.
    struct RemoteStart {
        testsupport::RecordingController* controller;
        bool done = false;
    } start{&harness_.controller()};
    // The source runs inside the prompt's own main loop. It polls every 5 ms until the window is
    // mapped, so the controller starts after the command's opening checks and before the answer is
    // used.
    const guint source = g_timeout_add(
        5,
        [](gpointer data) -> gboolean {
            auto* remote = static_cast<RemoteStart*>(data);
            if (!g_value_dialog || !GTK_WIDGET_MAPPED(g_value_dialog)) {
                return TRUE;
            }
            remote->controller->beginWork(remote->controller->running);
            remote->done = true;
            return FALSE;
        },
        &start);
    select({kA, kB});
    // One answer is enough although the command normally asks for three offsets: once the
    // controller runs, the remaining prompts must not appear.
    run("exact_move", {answer("5")});
    // Returning FALSE has already removed a source that fired. One still waiting must go now,
    // because it holds the address of a local variable.
    if (!start.done) {
        g_source_remove(source);
    }
    EXPECT_TRUE(harness_.controller().running);
    harness_.controller().endWork(harness_.controller().running);
    EXPECT_EQ(jobDump(), before);
}

TEST_F(LineEditingGui, TheParametersDialogAndTheRadiusNeedAController) {
    QorControl* controller = g_controller;
    // Without a controller both commands show the same text as for a running one.
    g_controller = nullptr;
    for (const char* item : {"change_all_parameters", "change_tool_radius"}) {
        SCOPED_TRACE(item);
        select({kA});
        EXPECT_EQ(run(item, {okMessage()}), std::vector<std::string>{stopLine("Controller is running !")});
    }
    // Put back for the tear-down. A failed EXPECT does not leave the test, so the loop above
    // cannot skip the restoring.
    g_controller = controller;
}

}  // namespace
