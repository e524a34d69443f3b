// The operator's window on a second working day, in the test process under Xvfb: the text editor open
// beside a main loop that goes on, the main window at its default size with every toolbar style, the
// speed offered by Change Speed, Enter in the value prompt, a good load taking away the last load's
// error, and a dialog kept on the screen.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/dpi_scaling.h"
#include "app/layout_mode.h"
#include "app/main_toolbars.h"
#include "app/main_window.h"
#include "app/message_window.h"
#include "app/pixmaps.h"
#include "app/pointer_state.h"
#include "app/remote_job.h"
#include "app/widget_lookup.h"
#include "app/window_placement.h"
#include "app/work_area_view.h"
#include "commands/job_file.h"
#include "commands/line_editing.h"
#include "commands/operator_prompts.h"
#include "commands/selection_commands.h"
#include "config/qorcontrol_prefs.h"
#include "dialogs/dialog_registry.h"
#include "jobs/job.h"
#include "tests/app/program_on_screen.h"
#include "tests/support/commands/command_harness.h"
#include "tests/support/commands/prompt_robot.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/dialogs/dialog_dump.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/gui/main_loop.h"
#include "tests/support/gui/saved_picture.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::PromptAnswer;
using testsupport::PromptRobot;

// A square of 400 and a rectangle of 1200 x 800 plotter units (0.0254 mm).
const char kSquarePlot[] = "IN;SP1;PU0,0;PD400,0,400,400,0,400,0,0;PU;SP;\n";
const char kEditedPlot[] = "IN;SP1;PU0,0;PD1200,0,1200,800,0,800,0,0;PU;SP;\n";

gboolean countCall(gpointer calls) {
    ++*static_cast<int*>(calls);
    return TRUE;
}

gboolean countExpose(GtkWidget*, GdkEventExpose*, gpointer exposes) {
    ++*static_cast<int*>(exposes);
    return FALSE;
}

bool exists(const std::string& path) {
    return std::filesystem::exists(path);
}

class OperatorSecondDayWindowGui : public testsupport::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        add_pixmap_directory(QOR_PIXMAPS_DIR);
        // As main builds it.
        window_ = g_main_window = create_main_window();
        scaleMainWindowForDpi(window_);
        fitFixedSizeFieldsToTheirTexts(window_);
        createMainToolbars(window_);
        ASSERT_TRUE(testsupport::showAsBuilt(window_));
    }
    void TearDown() override {
        hideMessage();
        g_selection.clear();
        setCurrentJob(nullptr);
        if (window_) {
            gtk_widget_destroy(window_);
        }
        g_main_window = nullptr;
        g_layout_mode = 1;
        g_list_free_full(g_pixmap_directories, g_free);
        g_pixmap_directories = nullptr;
    }

    GtkWidget* named(const char* name) const { return lookup_widget(window_, name); }
    std::string file(const std::string& name) const { return harness_.folder() + "/" + name; }
    std::string plot(const std::string& name, const char* text) const {
        testsupport::writeFile(file(name), text);
        return file(name);
    }

    // Mapped, at least as large as it asks, and wholly inside the window.
    ::testing::AssertionResult wholeInWindow(GtkWidget* widget) const {
        int x = 0, y = 0;
        GtkRequisition asked;
        gtk_widget_size_request(widget, &asked);
        const GtkAllocation& at = widget->allocation;
        if (!GTK_WIDGET_MAPPED(widget) || !gtk_widget_translate_coordinates(widget, window_, 0, 0, &x, &y)) {
            return ::testing::AssertionFailure() << gtk_widget_get_name(widget) << " is not shown";
        }
        if (at.width < asked.width || x < 0 || x + at.width > window_->allocation.width || y < 0 ||
            y + at.height > window_->allocation.height) {
            return ::testing::AssertionFailure()
                   << gtk_widget_get_name(widget) << " at " << x << "," << y << " " << at.width << " x "
                   << at.height << " (asks " << asked.width << ")";
        }
        return ::testing::AssertionSuccess();
    }

    bool resizedTo(int width, int height) {
        gtk_window_resize(GTK_WINDOW(window_), width, height);
        return testsupport::pumpUntil([&] {
            return window_->allocation.width == width && window_->allocation.height == height &&
                   !gtk_events_pending();
        });
    }

    // The commands toolbar's buttons.
    std::vector<GtkWidget*> commandButtons() const {
        std::vector<GtkWidget*> buttons;
        GtkToolbar* toolbar = GTK_TOOLBAR(named("commands_toolbar"));
        for (int i = 0; i < gtk_toolbar_get_n_items(toolbar); ++i) {
            GtkWidget* item = GTK_WIDGET(gtk_toolbar_get_nth_item(toolbar, i));
            if (GTK_IS_TOOL_BUTTON(item)) {
                buttons.push_back(item);
            }
        }
        return buttons;
    }

    testsupport::ScopedLog log_;
    testsupport::CommandHarness harness_;
    GtkWidget* window_ = nullptr;
};

// The editor is a child the main loop watches: the command returns at once, timers and drawing go
// on while it is open, and the job is read again once it has ended, with what it saved. The file's
// path comes after "--", so a name beginning with "-" is never taken for an option.
TEST_F(OperatorSecondDayWindowGui, TheEditorStaysOpenBesideTheMainLoopAndTheJobIsReadWhenItEnds) {
    testsupport::TempDir editing;
    testsupport::ScopedEnv visual("VISUAL", qortest::writeSleepingEditor(editing, kEditedPlot));
    const std::string path = plot("-square.plt", kSquarePlot);
    loadJobFile(path.c_str());
    const std::shared_ptr<Job> before = currentJob();
    ASSERT_TRUE(before && before->state == kJobReady);

    on_edit_program_file_activate(nullptr, nullptr);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return exists(editing.file("open")); }));
    EXPECT_FALSE(exists(editing.file("ended"))) << "the command waited for the editor";
    int ticks = 0, exposes = 0;
    const guint timer = g_timeout_add(10, countCall, &ticks);
    const gulong painter = g_signal_connect(window_, "expose-event", G_CALLBACK(countExpose), &exposes);
    gtk_widget_queue_draw(window_);
    EXPECT_TRUE(testsupport::pumpUntil([&] { return ticks >= 3 && exposes >= 1; }));
    EXPECT_FALSE(exists(editing.file("ended"))) << "the loop ran while the editor was open";
    EXPECT_EQ(currentJob(), before);
    g_source_remove(timer);
    g_signal_handler_disconnect(window_, painter);

    testsupport::writeFile(editing.file("release"), "");
    ASSERT_TRUE(testsupport::pumpUntil([&] { return currentJob() != before; })) << "read again";
    EXPECT_EQ(testsupport::readFile(editing.file("args")), "--\n" + path + "\n");
    point3d low, high;
    currentJob()->boundingBox(low, high);
    EXPECT_NEAR(high.x - low.x, 30.48, 0.01) << "the edited drawing";
}

// At the default size every button of the commands toolbar, the speed slider and the share field are
// whole in the window whatever the style chosen: a style whose labels need more room shows icons
// only, and the labels come back once the window is wide enough for them.
TEST_F(OperatorSecondDayWindowGui, TheWindowFitsItsDefaultSizeWithEveryToolbarStyle) {
    const struct {
        GtkToolbarStyle style;
        const char* name;
    } kStyles[] = {{GTK_TOOLBAR_ICONS, "icons"}, {GTK_TOOLBAR_TEXT, "text"}, {GTK_TOOLBAR_BOTH, "both"}};
    for (const auto& chosen : kStyles) {
        SCOPED_TRACE(chosen.name);
        setToolbarStyle(chosen.style);
        ASSERT_TRUE(resizedTo(800, 600)) << window_->allocation.width << " x " << window_->allocation.height;
        for (GtkWidget* button : commandButtons()) {
            EXPECT_TRUE(wholeInWindow(button));
        }
        for (const char* name :
             {"file_entry", "open_button", "top_button", "speed_hscale", "intensity_hscale", "coord_x_entry",
              "coord_c_entry", "statusbar", "percent_entry"}) {
            EXPECT_TRUE(wholeInWindow(named(name)));
        }
        EXPECT_TRUE(testsupport::savePicture(
            window_, testsupport::artifactPath(std::string("second_day_800x600_") + chosen.name + ".png")));

        ASSERT_TRUE(resizedTo(1280, 600));
        EXPECT_EQ(gtk_toolbar_get_style(GTK_TOOLBAR(named("commands_toolbar"))), chosen.style);
        for (GtkWidget* button : commandButtons()) {
            EXPECT_TRUE(wholeInWindow(button));
        }
    }
}

// Change Speed starts from the speed the cursor line runs at, in m/min: its own within its tool's
// limit; a plotted line has none of its own and runs at the limit.
TEST_F(OperatorSecondDayWindowGui, ChangeSpeedStartsFromTheSpeedTheLineRunsAt) {
    for (double& limit : currentPrefs()->tool_speed_limit) {
        limit = 1000;  // 60 m/min
    }
    const struct {
        double lineSpeed;  // mm/s; 0 leaves the plotted line's own
        const char* offered;
    } kCases[] = {{0, "[60.0000]"}, {10, "[0.6000]"}, {5000, "[60.0000]"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.lineSpeed);
        loadJobFile(plot("square.plt", kSquarePlot).c_str());
        on_select_all_activate(nullptr, nullptr);
        if (c.lineSpeed > 0) {
            g_selection.walk([&](Polyline* line) { line->speed = c.lineSpeed; });
        }
        PromptRobot robot({{"value_dialog", PromptAnswer::Cancel}});
        on_change_speed_activate(nullptr, nullptr);
        EXPECT_EQ(robot.transcript(),
                  std::vector<std::string>{std::string("value_dialog \"Max Speed (m/min) ?\" ") + c.offered +
                                           " -> cancel"});
    }
}

// Enter in the prompt's field answers as its OK button does, for a number and for a text.
TEST_F(OperatorSecondDayWindowGui, EnterInAValuePromptAnswersOk) {
    {
        PromptRobot robot({{"value_dialog", PromptAnswer::Enter}});
        double rows = 7;
        EXPECT_TRUE(askDouble("Number of rows ?", &rows));
        EXPECT_EQ(rows, 7);
    }
    PromptRobot robot({{"value_dialog", PromptAnswer::Enter}});
    const char* answer = askValue("Name ?", "left side", false);
    ASSERT_NE(answer, nullptr);
    EXPECT_STREQ(answer, "left side");
}

// A remote load's error does not wait for the operator; a good load after it takes it away, but
// leaves any other message standing.
TEST_F(OperatorSecondDayWindowGui, AGoodLoadTakesAwayTheLastLoadsErrorOnly) {
    const std::string good = plot("square.plt", kSquarePlot);
    const struct {
        const char* before;  // a message shown before the bad load's; none: the bad load's own is last
        bool shownAfterGoodLoad;
    } kCases[] = {{nullptr, false}, {"Emergency Stop", true}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.before ? c.before : "the load's error");
        idleOpenJobFile(file("missing.plt"));
        ASSERT_TRUE(g_message_dialog && GTK_WIDGET_VISIBLE(g_message_dialog));
        const std::string shown =
            gtk_label_get_text(GTK_LABEL(lookup_widget(g_message_dialog, "info_label")));
        EXPECT_EQ(shown.rfind("Error reading job file.", 0), 0u) << shown;
        if (c.before) {
            showMessage(c.before, false, false, false);
        }
        idleOpenJobFile(good);
        ASSERT_TRUE(currentJob() && currentJob()->state == kJobReady);
        EXPECT_EQ(bool(GTK_WIDGET_VISIBLE(g_message_dialog)), c.shownAfterGoodLoad);
        hideMessage();
    }
}

// A dialog presented beside a window near the screen's bottom right corner is moved back onto the
// screen, whole.
TEST_F(OperatorSecondDayWindowGui, ADialogPresentedNearTheScreensCornerStaysOnTheScreen) {
    GdkScreen* screen = gtk_widget_get_screen(window_);
    const int width = gdk_screen_get_width(screen), height = gdk_screen_get_height(screen);
    gdk_window_move(window_->window, width - 100, height - 100);
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        int x = 0, y = 0;
        gdk_window_get_position(window_->window, &x, &y);
        return x == width - 100 && y == height - 100;
    }));
    GtkWidget* dialog = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(dialog), 300, 200);
    ASSERT_TRUE(testsupport::showAndPaint(dialog));
    presentNearWindow(dialog, window_);
    int x = 0, y = 0;
    EXPECT_TRUE(testsupport::pumpUntil([&] {
        gdk_window_get_position(dialog->window, &x, &y);
        return x == width - 300 && y == height - 200;
    })) << x
        << "," << y;
    gtk_widget_destroy(dialog);
}

}  // namespace
