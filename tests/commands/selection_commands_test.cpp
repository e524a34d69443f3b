// The selection and mouse-mode commands under Xvfb, run from the real main window's menu items: the
// selection read back from its cursor, the mouse mode, the drag box, the live status bar, and each
// refusal as the prompt robot saw it. The fixture job: a closed outline of tool 1 with two lines
// inside (tool 2, disabled, and tool 3) and one line of tool 3 outside.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/main_window.h"
#include "app/message_window.h"
#include "app/pixmaps.h"
#include "app/pointer_state.h"
#include "app/widget_lookup.h"
#include "app/work_area_view.h"
#include "app/worker_threads.h"
#include "commands/selection_commands.h"
#include "config/qorcontrol_prefs.h"
#include "dialogs/dialog_registry.h"
#include "jobs/job.h"
#include "jobs/raster_image.h"
#include "program/cnc_program.h"
#include "tests/support/commands/command_harness.h"
#include "tests/support/commands/prompt_robot.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/control/work_marks.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/gui/main_loop.h"
#include "tests/support/gui/saved_picture.h"
#include "tests/support/gui/statusbar_text.h"

#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::PromptAnswer;
using testsupport::PromptRobot;

// The order is that of the addLine calls in loadFixture, because each value is used as an index
// into lines_. A line added to the job in between would shift the later values. Both kOutside and
// kInner are lines of tool 3.
enum Line { kOutline, kInnerDisabled, kOutside, kInner };

// Each test gets a fresh main window but works on program globals: the selection, the mouse mode,
// the drag box and the current job. SetUp and TearDown put these back, so that no test sees what
// another left.
class SelectionCommandsGui : public testsupport::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so the failure has
        // to be asked for here before a window is built on a session that did not start.
        if (HasFatalFailure()) {
            return;
        }
        add_pixmap_directory(QOR_PIXMAPS_DIR);
        g_main_window = create_main_window();
        g_selection.clear();
        g_mouse_mode = 0;
        g_draw_point_count = 0;
        g_drag_box = DragBox{};
    }
    void TearDown() override {
        hideMessage();
        // The selection holds bare pointers into the job's lines, so it is emptied before the job
        // is let go.
        g_selection.clear();
        g_mouse_mode = 0;
        setCurrentJob(nullptr);
        // The window is null when SetUp returned early, and TearDown still runs then.
        if (g_main_window) {
            gtk_widget_destroy(g_main_window);
            g_main_window = nullptr;
        }
    }

    // The fixture job as the current job; lines_ in cut-list order.
    Job& loadFixture() {
        auto job = std::make_shared<Job>();
        // Five points for four corners: the last repeats the first, which closes the outline that
        // the drag test needs.
        addLine(*job, {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {0, 0, 0}}, 1);
        addLine(*job, {{10, 10, 0}, {20, 20, 0}}, 2)->disabled = true;
        addLine(*job, {{200, 0, 0}, {300, 0, 0}}, 3);
        // The one line off z = 0, at -2 to -1, so that the drag box cases can tell whose depth was
        // taken.
        addLine(*job, {{50, 50, -2}, {60, 70, -1}}, 3);
        setCurrentJob(job);
        return *job;
    }
    // Appends to lines_ without emptying it. A test that loads the fixture more than once clears
    // lines_ first, or the indexes 0 to 3 would still name the lines of the earlier job.
    Polyline* addLine(Job& job, std::initializer_list<point3d> points, int tool) {
        auto* line = new Polyline(int(points.size()), points.begin());
        job.addPolyline(line, tool, 0, 0, 0);
        lines_.push_back(line);
        return line;
    }
    // A program job of two moves as the current job.
    Job& loadProgram() {
        const std::string path = harness_.folder() + "/job.cnc";
        // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
        // closed before CncProgram opens it.
        std::ofstream(path) << "G0 X10 Y20\nG1 X50 Y60 F1000\nM30\n";
        auto job = std::make_shared<Job>();
        job->is_drawing = false;
        // The job is put together by hand, without the loading command, so its kind and its ready
        // state are set here.
        job->state = kJobReady;
        job->cnc_program = std::make_unique<CncProgram>(path.c_str(), nullptr, false, nullptr, false);
        setCurrentJob(job);
        return *job;
    }

    // Replaces the selection and keeps the order given. Picking any line needs loadFixture first,
    // as the values index lines_; an empty list works without it.
    void select(std::initializer_list<Line> picked) {
        g_selection.clear();
        for (Line line : picked) {
            g_selection.append(lines_[line]);
        }
    }
    // The selection walked from its cursor, as fixture lines (-1 for another line).
    std::vector<int> selection() {
        // Indexes make the result comparable with Line values, and a pointer that belongs to no
        // fixture line shows up as -1 instead of being skipped.
        std::vector<int> picked;
        g_selection.walk([&](Polyline* line) {
            int index = -1;
            for (size_t i = 0; i < lines_.size(); ++i) {
                if (lines_[i] == line) {
                    index = int(i);
                }
            }
            picked.push_back(index);
        });
        return picked;
    }

    static void activate(const char* item) {
        // The assertion returns only from this helper, so with a missing item the test fails but
        // carries on.
        GtkWidget* widget = lookup_widget(g_main_window, item);
        ASSERT_NE(widget, nullptr) << item;
        // The signal is emitted synchronously: the command, and any dialog it waits for, is over
        // when this returns.
        gtk_menu_item_activate(GTK_MENU_ITEM(widget));
    }
    static std::string statusText() {
        return testsupport::statusbarText(lookup_widget(g_main_window, "statusbar"));
    }
    // Pushed on top of the bar's stack, the text is what statusText reads until a command pushes
    // its own. The tests use it to see whether a command touched the bar.
    static void setStatus(const char* text) {
        GtkStatusbar* bar = GTK_STATUSBAR(lookup_widget(g_main_window, "statusbar"));
        gtk_statusbar_push(bar, gtk_statusbar_get_context_id(bar, "status"), text);
    }

    testsupport::CommandHarness harness_;
    testsupport::ScopedLog log_;
    std::vector<Polyline*> lines_;
};

// The transcript entry of a refusal that was answered with OK: "Selection is Empty." becomes
// message_dialog "Selection is Empty." [stop] -> ok.
std::string stopLine(const std::string& text) {
    return "message_dialog \"" + text + "\" [stop] -> ok";
}

TEST_F(SelectionCommandsGui, TheSelectCommandsPickTheirLinesInCutListOrder) {
    // Selecting by tool adds to what is there: with kInner selected, tool 3 gives kInner,
    // kOutside, so the line already held keeps its place and is not added twice. Selecting all or
    // the disabled lines starts anew: kInner followed by select_all gives the plain cut-list
    // order, and kOutside is gone after select_disabled_lines.
    const struct Case {
        std::vector<Line> before;
        std::vector<const char*> items;
        bool noneDisabled;
        std::vector<int> expected;
    } cases[] = {
        {{}, {"sel_by_tool_3", "sel_by_tool_3"}, false, {kOutside, kInner}},
        {{kInner}, {"sel_by_tool_3"}, false, {kInner, kOutside}},
        {{kOutline}, {"sel_by_tool_2", "sel_by_tool_3"}, false, {kOutline, kInnerDisabled, kOutside, kInner}},
        {{}, {"sel_by_tool_5"}, false, {}},
        {{}, {"invert_selection"}, false, {kOutline, kInnerDisabled, kOutside, kInner}},
        {{}, {"select_all", "invert_selection"}, false, {}},
        {{kInner, kOutline}, {"invert_selection"}, false, {kInnerDisabled, kOutside}},
        {{kOutside}, {"select_disabled_lines"}, false, {kInnerDisabled}},
        {{kOutside}, {"select_disabled_lines"}, true, {}},
        {{kInner}, {"select_all"}, false, {kOutline, kInnerDisabled, kOutside, kInner}},
        {{kInner}, {"unselect"}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.items) + " after " + testing::PrintToString(c.before));
        // Every row loads a new job, so the pointers of the previous one must go before the
        // indexes are used.
        lines_.clear();
        Job& job = loadFixture();
        if (c.noneDisabled) {
            job.polylines.walk([](Polyline* line) { line->disabled = false; });
        }
        select({});
        // The row holds a vector, which select() does not take, so the lines are appended one by
        // one.
        for (Line line : c.before) {
            g_selection.append(lines_[line]);
        }
        // A value other than 0, so that the reset made by unselect can be told from a mode left
        // alone.
        g_mouse_mode = 8;
        for (const char* item : c.items) {
            activate(item);
        }
        EXPECT_EQ(selection(), c.expected);
        // Of the commands in the table only unselect ends the mouse mode; it stands alone in its
        // row, so looking at the last item is enough.
        EXPECT_EQ(g_mouse_mode, std::string(c.items.back()) == "unselect" ? 0 : 8);
    }
    EXPECT_EQ(log_.text(), "");
}

TEST_F(SelectionCommandsGui, AMenuItemWithoutAToolNumberIsLoggedAndSelectsNothing) {
    loadFixture();
    select({kOutline});
    // The element type is spelled out because string literals and nullptr in one braced list have
    // no common type to deduce. The null entry stands for an action that has no menu item at all.
    for (const char* name : std::vector<const char*>{"sel_by_tool_", "sel_by_tool_x", nullptr}) {
        SCOPED_TRACE(name ? name : "(no menu item)");
        GtkAction* action = gtk_action_new("select_tool", "Tool", nullptr, nullptr);
        GtkWidget* item = name ? gtk_action_create_menu_item(action) : nullptr;
        if (item) {
            gtk_widget_set_name(item, name);
        }
        // The log grows over the three rounds, so only the text added after this point is
        // compared.
        const std::string before = log_.text();
        // The handler gets 3 as its data, a tool that has two lines in the fixture. The selection
        // staying at kOutline shows that this number is not used in place of the one missing from
        // the item's name.
        on_sel_by_tool_activate(action, GINT_TO_POINTER(3));
        EXPECT_EQ(log_.text().substr(before.size()), "Select invalid tool number\n");
        EXPECT_EQ(selection(), std::vector<int>{kOutline});
        if (item) {
            // A new menu item carries a floating reference. Sinking it makes the test the owner,
            // so the item survives gtk_widget_destroy until the unref below, and it is gone before
            // its action is released.
            g_object_ref_sink(item);
            gtk_widget_destroy(item);
            g_object_unref(item);
        }
        g_object_unref(action);
    }
}

TEST_F(SelectionCommandsGui, DragAndRotateTakesTheLinesInsideTheSelectedOutlineAndItsBox) {
    // A selected outline brings in the lines within it, appended after those already selected. The
    // box spans all of them in x and y, but its z is that of the first selected line: 0 to 0 when
    // the outline leads, although kInner lies at -2 to -1, and -2 to -1 when kInner leads. Two
    // open lines bring in nothing: kInner and kOutside give x 50 to 300 and y 0 to 70.
    const struct Case {
        std::vector<Line> selected;
        std::vector<int> expected;
        DragBox box;
    } cases[] = {
        {{kOutline}, {kOutline, kInnerDisabled, kInner}, {{0, 0, 0}, {100, 100, 0}}},
        {{kInner, kOutline}, {kInner, kOutline, kInnerDisabled}, {{0, 0, -2}, {100, 100, -1}}},
        {{kOutside}, {kOutside}, {{200, 0, 0}, {300, 0, 0}}},
        {{kInner, kOutside}, {kInner, kOutside}, {{50, 0, -2}, {300, 70, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.selected));
        lines_.clear();
        loadFixture();
        select({});
        for (Line line : c.selected) {
            g_selection.append(lines_[line]);
        }
        // The selection is read from its cursor, so the cursor is put on the first line picked to
        // make the expected order start there.
        g_selection.setCursor(0);
        activate("drag_and_rotate");
        EXPECT_EQ(selection(), c.expected);
        const point3d* corners[] = {&g_drag_box.minimum, &g_drag_box.maximum};
        const point3d* expected[] = {&c.box.minimum, &c.box.maximum};
        // The index printed on a failure tells the corner: 0 is the minimum, 1 the maximum.
        for (int i = 0; i < 2; ++i) {
            EXPECT_DOUBLE_EQ(corners[i]->x, expected[i]->x) << i;
            EXPECT_DOUBLE_EQ(corners[i]->y, expected[i]->y) << i;
            EXPECT_DOUBLE_EQ(corners[i]->z, expected[i]->z) << i;
        }
        EXPECT_EQ(g_mouse_mode, 3);
        EXPECT_EQ(statusText(), "Dragging");
    }
}

TEST_F(SelectionCommandsGui, AProgramJobIsDraggedWholeWithNothingSelected) {
    Job& job = loadProgram();
    point3d low, high;
    // The job's own box is the yardstick, so the test does not depend on how a program's extents
    // are worked out.
    job.boundingBox(low, high);
    // Without prepared answers, any prompt would be unexpected. With a drawing the same empty
    // selection is refused with "Selection is Empty.".
    PromptRobot robot({});
    activate("drag_and_rotate");
    EXPECT_TRUE(robot.transcript().empty()) << testing::PrintToString(robot.transcript());
    EXPECT_EQ(g_mouse_mode, 3);
    EXPECT_EQ(statusText(), "Dragging");
    EXPECT_DOUBLE_EQ(g_drag_box.minimum.x, low.x);
    EXPECT_DOUBLE_EQ(g_drag_box.minimum.y, low.y);
    EXPECT_DOUBLE_EQ(g_drag_box.maximum.x, high.x);
    EXPECT_DOUBLE_EQ(g_drag_box.maximum.y, high.y);
    // Guards the comparisons above: two boxes without width would match just as well.
    EXPECT_LT(low.x, high.x);
}

TEST_F(SelectionCommandsGui, TheExtentsOfOneLineShowInAStopMessage) {
    auto job = std::make_shared<Job>();
    const point3d ends[] = {{0, 0, 0}, {100, 0, 0}};
    job->addPolyline(new Polyline(2, ends), 1, 0, 0, 0);
    setCurrentJob(job);
    // Marker values: with a job but nothing selected, selectionExtents must leave both points as
    // they were.
    point3d low{-7, -7, -7}, high{7, 7, 7};
    selectionExtents(low, high);
    EXPECT_EQ(low.x, -7);
    EXPECT_EQ(high.z, 7);
    activate("select_all");

    // Inside the message's wait: once it is on the screen and settled, its picture, then its OK.
    struct Snapshot {
        std::string path = testsupport::artifactPath("cmd_selection_extents.png");
        std::string text;
        bool saved = false;
    } shot;
    // Installed before the command, because activating it blocks in the message's wait. The
    // timeout fires from within that wait and is what ends it.
    const guint source = g_timeout_add(
        10,
        [](gpointer data) -> gboolean {
            auto* snapshot = static_cast<Snapshot*>(data);
            // Polls again until the dialog exists, is mapped and GTK has no events left, so that
            // the picture is not taken half drawn.
            if (!g_message_dialog || !GTK_WIDGET_MAPPED(g_message_dialog) || gtk_events_pending()) {
                return TRUE;
            }
            snapshot->text = gtk_label_get_text(GTK_LABEL(lookup_widget(g_message_dialog, "info_label")));
            EXPECT_TRUE(testsupport::savePicture(g_message_dialog, snapshot->path));
            snapshot->saved = true;
            // Comes last, since OK ends the wait and the text and the picture have to be taken
            // while the message is up.
            gtk_button_clicked(GTK_BUTTON(lookup_widget(g_message_dialog, "message_ok_button")));
            return FALSE;
        },
        &shot);
    activate("measure_line_extents");
    // The line runs from x = 0 to 100 at y = 0, so the centre is (0 + 100) / 2 = 50 and the width
    // 100 - 0 = 100.
    EXPECT_EQ(shot.text,
              "Selected Line's extents:\n"
              "Min X = 0.000 Max X = 100.000\n"
              "Min Y = 0.000 Max Y = 0.000\n"
              "Min Z = 0.000 Max Z = 0.000\n"
              "Center X = 50.000 Center Y = 0.000\n"
              "Width = 100.000 Height = 0.000");
    EXPECT_TRUE(shot.saved);
    // With no text the timeout never reached the message and is still installed with a pointer to
    // shot. After a normal run it has removed itself by returning FALSE, and must not be removed
    // twice.
    if (shot.text.empty()) {
        g_source_remove(source);
    }
}

TEST_F(SelectionCommandsGui, EachRefusalShowsItsTextAndChangesNothing) {
    // kEmpty is a job without lines or program. define_restart_point refuses it with the same text
    // as no job at all.
    enum class JobKind { kNone, kEmpty, kDrawing, kProgram };
    const struct Case {
        const char* item;
        JobKind job;
        // Set only in rows with a drawing, as the selected line is taken from lines_, which the
        // other kinds of job leave empty.
        bool selected;
        bool running;
        bool programsLoad;  // auto_cnc_tool_management clear
        const char* message;
    } cases[] = {
        {"measure_line_extents", JobKind::kDrawing, true, true, false, "Controller is running !"},
        {"measure_line_extents", JobKind::kDrawing, false, false, false, "Selection is Empty."},
        {"measure_line_extents", JobKind::kNone, false, false, false, "Selection is Empty."},
        {"drag_and_rotate", JobKind::kProgram, false, true, false, "Controller is running !"},
        {"drag_and_rotate", JobKind::kDrawing, false, false, false, "Selection is Empty."},
        {"drag_and_rotate", JobKind::kNone, false, false, false, "Selection is Empty."},
        {"draw_lines", JobKind::kDrawing, true, true, false, "Controller is running !"},
        {"draw_lines", JobKind::kProgram, false, false, false, "Function disabled in full-cnc mode !"},
        {"move_nearest_to_point", JobKind::kDrawing, true, true, false, "Controller is running !"},
        {"move_nearest_to_point", JobKind::kDrawing, true, false, true,
         "Function disabled in full-cnc mode !"},
        {"define_restart_point", JobKind::kDrawing, true, true, false, "Controller is running !"},
        {"define_restart_point", JobKind::kNone, false, false, false, "There is no current Job !"},
        {"define_restart_point", JobKind::kEmpty, false, false, false, "There is no current Job !"},
        {"define_restart_point", JobKind::kProgram, false, false, false,
         "Full CNC jobs must be edited manualy !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + ": " + c.message);
        lines_.clear();
        setCurrentJob(nullptr);
        if (c.job == JobKind::kDrawing) {
            loadFixture();
        } else if (c.job == JobKind::kProgram) {
            loadProgram();
        } else if (c.job == JobKind::kEmpty) {
            setCurrentJob(std::make_shared<Job>());
        }
        // Kept only to compare identity afterwards; null in the rows without a job.
        const Job* job = currentJob().get();
        select({});
        if (c.selected) {
            select({kOutside});
        }
        testsupport::markWork(harness_.controller(), harness_.controller().running, c.running);
        currentPrefs()->auto_cnc_tool_management = !c.programsLoad;
        // Neither value is one a successful command leaves: draw_lines, for instance, would set
        // mode 6 and the count 0.
        g_mouse_mode = 1;
        g_draw_point_count = 5;
        setStatus("before");
        {
            PromptRobot robot({{"message_dialog", PromptAnswer::Ok}});
            activate(c.item);
            // Comparing the whole transcript also proves that there was just one message.
            EXPECT_EQ(robot.transcript(), std::vector<std::string>{stopLine(c.message)});
        }
        // Ends the work marked for this row, so that the next one does not start with a running
        // controller.
        harness_.controller().endWork(harness_.controller().running);
        EXPECT_EQ(g_mouse_mode, 1);
        EXPECT_EQ(g_draw_point_count, 5);
        EXPECT_EQ(currentJob().get(), job);
        EXPECT_EQ(selection(), c.selected ? std::vector<int>{kOutside} : std::vector<int>{});
        EXPECT_EQ(statusText(), "before");
    }
}

TEST_F(SelectionCommandsGui, TheModeCommandsSetTheirModeAndStatusAndMakeAJobWhenNeeded) {
    // Without a job, the drawing, contour and move commands make one. Adding a contour is accepted
    // even while the controller runs. Moving to a point drops the selection but keeps the job, and
    // defining the restart point leaves the status bar alone, hence "before".
    const struct Case {
        const char* item;
        bool withJob;
        bool running;
        int mode;
        const char* status;
        bool keepsSelection;
    } cases[] = {
        {"draw_lines", false, false, 6, "Drawing", true},
        {"draw_lines", true, false, 6, "Drawing", true},
        {"add_contour_line", false, false, 7, "Add Contour", true},
        {"add_contour_line", true, true, 7, "Add Contour", true},
        {"move_nearest_to_point", false, false, 8, "Move2Point", false},
        {"move_nearest_to_point", true, false, 8, "Move2Point", false},
        {"define_restart_point", true, false, 9, "before", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + (c.withJob ? " with a job" : " without a job"));
        lines_.clear();
        setCurrentJob(nullptr);
        select({});
        if (c.withJob) {
            loadFixture();
            select({kOutline});
        }
        const Job* job = currentJob().get();
        testsupport::markWork(harness_.controller(), harness_.controller().running, c.running);
        g_mouse_mode = 1;
        g_draw_point_count = 5;
        setStatus("before");
        PromptRobot robot({});
        activate(c.item);
        // Done before the checks, because the fatal assertion below could leave the test with the
        // controller still marked as running.
        harness_.controller().endWork(harness_.controller().running);
        EXPECT_TRUE(robot.transcript().empty()) << testing::PrintToString(robot.transcript());
        EXPECT_EQ(g_mouse_mode, c.mode);
        EXPECT_EQ(statusText(), c.status);
        // Only the two modes that place points, 6 and 7, start their count afresh.
        EXPECT_EQ(g_draw_point_count, c.mode == 6 || c.mode == 7 ? 0 : 5);
        ASSERT_NE(currentJob(), nullptr);
        if (job) {
            EXPECT_EQ(currentJob().get(), job);
        } else {
            // A job made by the command is an empty drawing: no lines, no program, and the empty
            // state.
            EXPECT_EQ(currentJob()->polylines.count, 0u);
            EXPECT_EQ(currentJob()->state, kJobEmpty);
            EXPECT_EQ(currentJob()->cnc_program, nullptr);
        }
        EXPECT_EQ(selection(),
                  c.withJob && c.keepsSelection ? std::vector<int>{kOutline} : std::vector<int>{});
    }
}

TEST_F(SelectionCommandsGui, PositionImageWaitsForAnImage) {
    // The image is a global; one left by an earlier test would make the first half meaningless.
    ASSERT_EQ(g_engrave_image, nullptr);
    g_mouse_mode = 1;
    setStatus("before");
    {
        PromptRobot robot({});
        activate("position_engrave_image");
        EXPECT_TRUE(robot.transcript().empty());
    }
    EXPECT_EQ(g_mouse_mode, 1);
    EXPECT_EQ(statusText(), "before");

    // An image without content is enough, as the command is expected to look only for its presence
    // here.
    g_engrave_image = new RasterImage();
    activate("position_engrave_image");
    delete g_engrave_image;
    g_engrave_image = nullptr;
    EXPECT_EQ(g_mouse_mode, 5);
    EXPECT_EQ(statusText(), "Position Image");
}

// The selection points into the job's lines: discarding the job empties it, so the next frame draws
// no line of a deleted job (the sanitizer would stop the test).
TEST_F(SelectionCommandsGui, ReplacingTheJobEmptiesTheSelectionBeforeTheNextFrame) {
    // The drawing area needs a realized window before it can be invalidated below.
    ASSERT_TRUE(testsupport::showAndPaint(g_main_window));
    ASSERT_NE(g_drawing_area, nullptr);
    loadFixture();
    activate("select_all");
    // A drag under way, so that its end on discarding the job can be seen.
    g_mouse_mode = 3;
    ASSERT_EQ(g_selection.count, 4u);
    discardCurrentJob();
    EXPECT_EQ(g_selection.count, 0u);
    EXPECT_EQ(g_mouse_mode, 0);
    lines_.clear();
    // The new job gives the next frame lines to draw, while the selection must stay empty.
    loadFixture();
    gdk_window_invalidate_rect(g_drawing_area->window, nullptr, FALSE);
    // Paints at once instead of waiting for the main loop, so a stale pointer would be used inside
    // this test.
    gdk_window_process_updates(g_drawing_area->window, FALSE);
    // Waits until the X server has handled the drawing, so an error from it also belongs to this
    // test.
    gdk_display_sync(gtk_widget_get_display(g_drawing_area));
    EXPECT_EQ(g_selection.count, 0u);
}

}  // namespace
