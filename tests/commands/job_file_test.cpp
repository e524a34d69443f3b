// The job file commands on the real main window: loads, refusals, merge, save.
#include "commands/job_file.h"
#include "app/start_options.h"
#include "app/view_commands.h"
#include "commands/workpiece_rotation.h"
#include "config/qorcontrol_prefs.h"
#include "tests/commands/job_file_fixture.h"
#include "tests/support/control/work_marks.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/gui/main_loop.h"
#include "tests/support/gui/saved_picture.h"

#include <filesystem>
#include <memory>

namespace jobfile {
namespace {

// Drives the load, open, merge and save commands on the real main window and checks what they
// leave behind: the current job and its state, the selection, the file entry, the prompts and the
// view. A test writes its own plots, cut jobs or programs into the harness folder, gives a
// PromptRobot the answers and then calls the command. Jobs are compared by pointer: a load that
// goes ahead puts a new job in place, even when reading fails, while a refused load or a merge
// keeps the same one. Preferences and global flags are set first, since the commands read or clear
// them.
class JobFileCommandsGui : public JobFileGui {
  protected:
    // The box of a file's job as loaded on its own.
    static void boxOfFile(const std::string& path, point3d& minimum, point3d& maximum) {
        // The job is owned here and never made current, so a box can be measured without going
        // through the load command.
        std::unique_ptr<Job> job = Job::fromFile(path.c_str());
        job->boundingBox(minimum, maximum);
    }
    static const char* statusButtonText() {
        GtkWidget* button = lookup_widget(g_main_window, "status_button");
        return gtk_label_get_text(GTK_LABEL(gtk_bin_get_child(GTK_BIN(button))));
    }
    static void boxOfSelection(point3d& minimum, point3d& maximum) {
        // The box starts inside out, so the first line replaces both corners. An empty selection
        // leaves it at 1e9 and -1e9, which is why the caller checks the count first.
        minimum = {1e9, 1e9, 0};
        maximum = {-1e9, -1e9, 0};
        for (unsigned i = 0; i < g_selection.count; ++i) {
            const Polyline& line = *g_selection[i];
            minimum = {std::min(minimum.x, line.box_min.x), std::min(minimum.y, line.box_min.y), 0};
            maximum = {std::max(maximum.x, line.box_max.x), std::max(maximum.y, line.box_max.y), 0};
        }
    }
};

TEST_F(JobFileCommandsGui, TheReloadAfterEditingKeepsTheRotationAndEveryOtherLoadDropsIt) {
    const std::string plot = rectanglePlot("a.plt", 0, 0, 100, 50);
    // (0,1,0), (-1,0,0) and (0,0,1) are the unit axes turned a quarter about Z, so this frame is a
    // real rotation and not the identity.
    const auto frame = std::make_shared<const WorkFrame>(point3d{0, 0, 0}, point3d{0, 0, 0}, point3d{0, 1, 0},
                                                         point3d{-1, 0, 0}, point3d{0, 0, 1});
    setWorkpieceFrame(frame);
    gtk_entry_set_text(fileEntry(), plot.c_str());
    {
        PromptRobot robot({});
        // Activating the entry with 1 as its user data is the reload that keeps the frame. It
        // takes the path from the entry's text, which is why that was set first.
        on_file_entry_activate(nullptr, GINT_TO_POINTER(1));
    }
    ASSERT_TRUE(currentJob());
    EXPECT_EQ(currentJob()->state, kJobReady);
    EXPECT_STREQ(currentJob()->name, plot.c_str());
    EXPECT_EQ(workpieceFrame(), frame);

    // Both flags are raised so that finding them false afterwards shows that the load cleared
    // them. The same file is loaded again, so the lost rotation is due to the way of loading and
    // not to the file.
    g_material_measured = true;
    g_autostart_blocked = true;
    PromptRobot robot({{"message_dialog", PromptAnswer::Ok}});
    loadJobFile(plot.c_str());
    EXPECT_EQ(robot.transcript(), Transcript{refusal("Workpiece Rotation Cleared")});
    EXPECT_FALSE(workpieceFrame());
    EXPECT_FALSE(g_material_measured);
    EXPECT_FALSE(g_autostart_blocked);
}

// A cut job's own message comes first, with the information icon; an error in it leaves the job empty.
TEST_F(JobFileCommandsGui, ACutJobsMessageIsShownBeforeTheReadError) {
    // Both cases carry this same drawable line, so the empty job of the second comes from its
    // error element and not from a file without lines.
    const std::string line =
        "<tool id='1'><polyline><point x='0' y='0'/><point x='10' y='0'/><point x='10' "
        "y='10'/></polyline></tool>";
    const struct {
        const char* element;
        Transcript shown;
        int state;
    } cases[] = {
        {"<warning msg='Material low'/>", {"message_dialog \"Material low\" [info] -> ok"}, kJobReady},
        {"<error msg='No job for you'/>",
         {"message_dialog \"No job for you\" [info] -> ok",
          refusal("Error reading job file.\nNothing to cut or run was read.")},
         kJobEmpty},
    };
    for (const auto& c : cases) {
        const std::string path = writeFile(
            "job.xml", std::string("<?xml version=\"1.0\"?>\n<cutfile>") + c.element + line + "</cutfile>\n");
        // Two answers are offered to both cases, but the warning case uses only one. The
        // transcript is therefore compared, and robot.done() is not asked for.
        PromptRobot robot({{"message_dialog", PromptAnswer::Ok}, {"message_dialog", PromptAnswer::Ok}});
        loadJobFile(path.c_str());
        EXPECT_EQ(robot.transcript(), c.shown) << c.element;
        ASSERT_TRUE(currentJob());
        EXPECT_EQ(currentJob()->state, c.state) << c.element;
    }
}

TEST_F(JobFileCommandsGui, ARunningControllerOrASlaveHeadRefusesEveryLoad) {
    const std::string plot = rectanglePlot("a.plt", 0, 0, 100, 50);
    const struct {
        const char* text;
        bool running, slave;
    } cases[] = {{"Controller is running !", true, false}, {"Multi-Head Slave Mode !", false, true}};
    for (const auto& c : cases) {
        const std::shared_ptr<Job> job = squareJob();
        // The mark is written in each round, true and then false, so the slave case is not refused
        // for a controller still marked as running.
        testsupport::markWork(controller(), controller().running, c.running);
        currentPrefs()->shared_wa_enabled = c.slave;
        currentPrefs()->shared_wa_slave = c.slave;
        PromptRobot robot({{"message_dialog", PromptAnswer::Ok}, {"message_dialog", PromptAnswer::Ok}});
        loadJobFile(plot.c_str());
        on_open_file_activate(nullptr, nullptr);
        // Two message boxes and nothing else: the open command is refused before its file dialog
        // appears.
        EXPECT_EQ(robot.transcript(), (Transcript{refusal(c.text), refusal(c.text)}));
        EXPECT_EQ(currentJob(), job) << c.text;
    }
    controller().endWork(controller().running);
}

// A head of a shared table that serves no area itself sends its material's border to the master.
TEST_F(JobFileCommandsGui, AHeadOfASharedTableSendsItsMaterialBorderToTheMaster) {
    jobexec::FakeMasterHead master;
    ASSERT_TRUE(master.started());
    currentPrefs()->shared_wa_enabled = true;
    const std::string path = writeFile(
        "job.xml",
        "<?xml version=\"1.0\"?>\n<cutfile><material_contour><polyline><point x='0' y='0'/><point x='200' "
        "y='0'/>"
        "<point x='200' y='100'/><point x='0' y='100'/><point x='0' y='0'/></polyline></material_contour>"
        "<tool id='1'><polyline><point x='10' y='10'/><point x='50' y='10'/></polyline></tool></cutfile>\n");
    PromptRobot robot({});
    loadJobFile(path.c_str());
    ASSERT_TRUE(currentJob());
    EXPECT_EQ(currentJob()->state, kJobReady);
    // The contour has five points, the last repeating the first, and 5 is the second number looked
    // for. The space after it keeps a longer number such as 50 from matching.
    EXPECT_NE(master.log().find("setSharedWorkingAreaBorder 0 5 "), std::string::npos) << master.log();
}

// Every load that reads nothing says why under the message, and leaves no job to start.
TEST_F(JobFileCommandsGui, AFailedLoadShowsItsReasonAndNeverReady) {
    currentPrefs()->auto_cnc_tool_management = false;
    // A filter name that does not exist makes the DXF case fail with the same reason on every
    // machine, whether or not a real filter is installed.
    std::snprintf(currentPrefs()->dxf2xml_cmd, sizeof currentPrefs()->dxf2xml_cmd, "no-such-dxf-filter");
    // The three fail at different stages: the first file is never written, the second opens but
    // holds only a comment and the mode words G21 G90, and the third needs a filter program that
    // cannot be found.
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {file("missing.plt"), "It cannot be opened: No such file or directory."},
        {writeFile("lost_moves.cnc", "(the lines were lost)\nG21 G90\n"),
         "Nothing to cut or run was read: the program has no action."},
        {writeFile("plate.dxf",
                   "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n9\n21\n0\n0\nENDSEC\n0\nEOF\n"),
         "Nothing to cut or run was read: the DXF filter 'no-such-dxf-filter' was not found."},
    };
    for (const auto& c : cases) {
        PromptRobot robot({{"message_dialog", PromptAnswer::Ok}});
        loadJobFile(c.path.c_str());
        EXPECT_EQ(robot.transcript(),
                  Transcript{refusal(std::string("Error reading job file.\n") + c.reason)});
        // A failed load leaves a job object in the empty state, not a null pointer, so code that
        // asks for the current job must look at its state too.
        ASSERT_TRUE(currentJob());
        EXPECT_EQ(currentJob()->state, kJobEmpty) << c.path;
        EXPECT_STRNE(statusButtonText(), "Ready") << c.path;
    }
}

TEST_F(JobFileCommandsGui, AnUnreadableFileLeavesAnEmptyJobAndNoSelection) {
    // Keeping the old job alive makes the later pointer comparison sound and keeps the selected
    // line valid until the load has emptied the selection.
    const std::shared_ptr<Job> old = squareJob();
    g_selection.append(old->polylines[0]);
    g_exit_after_run = true;
    const std::string garbage = writeFile("notes.txt", "hello, no drawing here\n");
    PromptRobot robot(
        {{"file_selection_dialog", PromptAnswer::File, garbage}, {"message_dialog", PromptAnswer::Ok}});
    on_open_file_activate(nullptr, nullptr);
    // The file dialog is the first line of the transcript, so the error is looked for in the last.
    EXPECT_EQ(robot.transcript().back(),
              refusal("Error reading job file.\nNo plot, drawing, cut job or program recognised."));
    ASSERT_TRUE(currentJob());
    EXPECT_NE(currentJob(), old);
    EXPECT_EQ(currentJob()->state, kJobEmpty);
    EXPECT_EQ(g_selection.count, 0u);
    EXPECT_FALSE(g_exit_after_run);
    // A failed load still leaves the chosen path in the entry, unlike a failed merge, which keeps
    // the text that was there.
    EXPECT_EQ(fileEntryText(), garbage);
}

TEST_F(JobFileCommandsGui, AMainWindowWithoutItsFileEntryEndsTheProgram) {
    // The threadsafe style runs the test binary anew for the child instead of going on in a bare
    // fork, which matters in a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    GtkWidget* mainWindow = g_main_window;
    g_main_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    EXPECT_EXIT(loadJobFile("a.plt"), testing::ExitedWithCode(1), "");
    gtk_widget_destroy(g_main_window);
    g_main_window = mainWindow;
}

// A drawing that fits lands 10 right of the current one at its own Y; one that would pass the table's X
// lands 10 above it at its own X. The merged lines end selected and the current job keeps its own.
TEST_F(JobFileCommandsGui, AMergedDrawingLandsBesideTheCurrentOne) {
    const std::string a = rectanglePlot("a.plt", 0, 0, 100, 50);
    const std::string b = rectanglePlot("b.plt", 20, 30, 40, 20);
    point3d aMin, aMax, bMin, bMax;
    boxOfFile(a, aMin, aMax);
    boxOfFile(b, bMin, bMax);
    const double bWidth = bMax.x - bMin.x;
    // The first drawing ends at about X 100 and Y 50, the second is about 40 wide with its corner
    // at 20,30. With the limit at 140 it lands at 110,30; with 139, one less, it lands at 20,60.
    const struct {
        double tableX;
        point3d expectedMin;
    } cases[] = {
        {aMax.x + bWidth, {aMax.x + 10, bMin.y, 0}},
        {aMax.x + bWidth - 1, {bMin.x, aMax.y + 10, 0}},
    };
    for (const auto& c : cases) {
        currentPrefs()->limit_max.x = c.tableX;
        {
            PromptRobot robot({});
            // The first drawing is loaded afresh in each round, so the lines merged in the round
            // before do not widen the box that the next merge is placed against.
            loadJobFile(a.c_str());
        }
        const std::shared_ptr<Job> job = currentJob();
        const unsigned ownLines = job->polylines.count;
        PromptRobot robot({{"file_selection_dialog", PromptAnswer::File, b}});
        on_merge_file_activate(nullptr, nullptr);
        ASSERT_TRUE(robot.done());
        EXPECT_EQ(currentJob(), job);
        ASSERT_GT(g_selection.count, 0u);
        // The job grew by exactly the number of selected lines, so the selection holds the merged
        // lines and none of the job's own.
        EXPECT_EQ(job->polylines.count, ownLines + g_selection.count);
        point3d low, high;
        boxOfSelection(low, high);
        EXPECT_NEAR(low.x, c.expectedMin.x, 1e-6) << c.tableX;
        EXPECT_NEAR(low.y, c.expectedMin.y, 1e-6) << c.tableX;
        EXPECT_NEAR(high.x - low.x, bWidth, 1e-6);
        EXPECT_EQ(fileEntryText(), b);
        EXPECT_TRUE(job->changed);
    }
}

// The current page owns the merged lines, so a page change keeps them (and the sanitizer sees no leak).
TEST_F(JobFileCommandsGui, LinesMergedIntoAPagedJobSurviveAPageChange) {
    auto job = std::make_shared<Job>();
    for (double x : {10.0, 300.0}) {
        auto* page = new JobPage;
        const point3d points[] = {{x, 10, 0}, {x + 50, 10, 0}, {x + 50, 60, 0}};
        page->polylines.append(new Polyline(3, points));
        job->pages.append(page);
    }
    // The first page has to be made current before the merge, as job->polylines shows the lines of
    // the current page and the merge adds to those.
    job->firstPage();
    job->state = kJobReady;
    setCurrentJob(job);
    const std::string b = rectanglePlot("b.plt", 0, 0, 40, 20);
    PromptRobot robot({{"file_selection_dialog", PromptAnswer::File, b}});
    on_merge_file_activate(nullptr, nullptr);
    const unsigned merged = g_selection.count;
    ASSERT_GT(merged, 0u);
    EXPECT_EQ(job->polylines.count, 1 + merged);
    // The selection refers to lines of the page about to be left, so it is emptied before the page
    // changes.
    g_selection.clear();
    job->nextPage();
    EXPECT_EQ(job->polylines.count, 1u);
    // With two pages the second step wraps round to the first, where its own line and the merged
    // ones must be found again.
    job->nextPage();
    EXPECT_EQ(job->polylines.count, 1 + merged);
}

TEST_F(JobFileCommandsGui, AProgramJobRefusesTheMergeAndAFailedMergeLeavesTheJobAsItWas) {
    currentPrefs()->auto_cnc_tool_management = false;
    const std::string program = writeFile("prog.cnc", "%\nG0 X10 Y10\nG1 X20 F1000\nM30\n");
    {
        PromptRobot robot({});
        loadJobFile(program.c_str());
    }
    ASSERT_TRUE(currentJob() && currentJob()->cnc_program);
    {
        PromptRobot refused({{"message_dialog", PromptAnswer::Ok}});
        on_merge_file_activate(nullptr, nullptr);
        // The refusal is the only prompt, so a program job is turned away before a file is asked
        // for.
        EXPECT_EQ(refused.transcript(), Transcript{refusal("Cannot merge Full CNC jobs !")});
    }

    const std::shared_ptr<Job> job = squareJob();
    // The entry gets a text other than the chosen file's path, so the last check can tell that the
    // failed merge did not write to it.
    gtk_entry_set_text(fileEntry(), "square.plt");
    const std::string garbage = writeFile("notes.txt", "hello\n");
    PromptRobot robot(
        {{"file_selection_dialog", PromptAnswer::File, garbage}, {"message_dialog", PromptAnswer::Ok}});
    on_merge_file_activate(nullptr, nullptr);
    EXPECT_EQ(robot.transcript().back(),
              refusal("Error reading job file.\nNo plot, drawing, cut job or program recognised."));
    EXPECT_EQ(currentJob(), job);
    EXPECT_EQ(job->polylines.count, 1u);
    EXPECT_EQ(fileEntryText(), "square.plt");
}

TEST_F(JobFileCommandsGui, SavingAppendsCncOnlyToANameThatHoldsItNowhere) {
    setCurrentJob(nullptr);
    {
        PromptRobot none({{"message_dialog", PromptAnswer::Ok}});
        on_save_cnc_file_activate(nullptr, nullptr);
        EXPECT_EQ(none.transcript(), Transcript{refusal("There is no current Job !")});
    }

    squareJob();
    // The second name holds .cnc in its middle and is written as typed. The third shows that case
    // counts: PART.CNC is not taken as holding it and becomes PART.CNC.cnc.
    const struct {
        const char* typed;
        const char* written;
    } cases[] = {{"part", "part.cnc"}, {"part.cnc.old", "part.cnc.old"}, {"PART.CNC", "PART.CNC.cnc"}};
    for (const auto& c : cases) {
        PromptRobot robot({{"file_selection_dialog", PromptAnswer::File, file(c.typed)}});
        on_save_cnc_file_activate(nullptr, nullptr);
        EXPECT_TRUE(std::filesystem::exists(file(c.written))) << c.typed;
    }
    // Finding the expected name would not rule out a second file beside it, so the names that the
    // opposite rule would give are checked as well.
    EXPECT_FALSE(std::filesystem::exists(file("part.cnc.old.cnc")));
    EXPECT_FALSE(std::filesystem::exists(file("PART.CNC")));
}

// After a load the view holds the whole drawing: a small one on a big table fills it, one larger than
// the table is seen whole. A view the operator zoomed stays for the next load. The main window after
// each load is saved to look at.
TEST_F(JobFileCommandsGui, ALoadedDrawingIsSeenWholeUnlessTheOperatorZoomed) {
    currentPrefs()->limit_min = {0, 0, -100};
    currentPrefs()->limit_max = {3000, 2000, 0};
    gtk_window_resize(GTK_WINDOW(g_main_window), 1000, 800);
    // The work area reshapes to its view window as it paints.
    const auto paint = [] {
        EXPECT_TRUE(testsupport::pumpUntil([] { return !gtk_events_pending(); }));
        testsupport::paintShown(g_main_window);
    };
    paint();  // the table extents from these limits
    on_view_extents_activate(nullptr, nullptr);
    paint();
    // Only X and Y are compared, as the view is a flat box; touching its edge counts as being
    // inside.
    const auto holds = [](const ViewBox& view, const point3d& minimum, const point3d& maximum) {
        return view.minX <= minimum.x && view.minY <= minimum.y && view.maxX >= maximum.x &&
               view.maxY >= maximum.y;
    };
    // The small plot is 20 by 10 in the middle of a table 3000 wide, so a view of at most 100
    // cannot be the table's. The large one runs from -200 to 3800 in X and from -100 to 2500 in Y,
    // past the table on all four sides, and its 1e9 sets no real limit.
    const struct {
        const char* name;
        std::string plot;
        double widestView;  // mm: a small drawing fills the view, whatever the table
    } cases[] = {
        {"loaded_small_drawing.png", rectanglePlot("small.plt", 1500, 1000, 20, 10), 100},
        {"loaded_large_drawing.png", rectanglePlot("large.plt", -200, -100, 4000, 2600), 1e9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            PromptRobot robot({});
            loadJobFile(c.plot.c_str());
        }
        point3d minimum, maximum;
        currentJob()->boundingBox(minimum, maximum);
        // g_view_box is read only after a paint, because the work area takes on its new view while
        // painting.
        paint();
        EXPECT_TRUE(holds(g_view_box, minimum, maximum) && g_view_box.maxX - g_view_box.minX <= c.widestView)
            << g_view_box.minX << " " << g_view_box.minY << " " << g_view_box.maxX << " " << g_view_box.maxY;
        EXPECT_TRUE(testsupport::savePicture(g_main_window, testsupport::artifactPath(c.name)));
    }

    on_zoom_out_activate(nullptr, nullptr);
    const ViewBox zoomed = g_view_window;
    {
        PromptRobot robot({});
        loadJobFile(cases[0].plot.c_str());
    }
    // The values are compared exactly: the load must leave the operator's view untouched, not work
    // out one close to it.
    EXPECT_EQ(g_view_window.minX, zoomed.minX);
    EXPECT_EQ(g_view_window.maxY, zoomed.maxY);
    on_view_extents_activate(nullptr, nullptr);  // the whole table again: the next load shows its job
    {
        PromptRobot robot({});
        loadJobFile(cases[0].plot.c_str());
    }
    EXPECT_LE(g_view_window.maxX - g_view_window.minX, 100);
}

}  // namespace
}  // namespace jobfile
