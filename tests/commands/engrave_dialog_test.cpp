// The engraving commands from the real main window under Xvfb, over the recording controller: the
// dialog's answers and what reaches the preferences, the checks in their order, opening JPEG images
// (good, corrupt, missing) with the frame that follows, an engraving's progress in the status bar
// while the image commands are refused, and screenshots of the filled dialog and the placed image.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <jpeglib.h>

#include "app/main_toolbars.h"
#include "app/main_window.h"
#include "app/message_window.h"
#include "app/pixmaps.h"
#include "app/ui_value_gtk.h"
#include "app/widget_lookup.h"
#include "app/work_area_frame_state.h"
#include "app/work_area_view.h"
#include "commands/engrave_dialog_command.h"
#include "commands/engrave_image.h"
#include "commands/engrave_worker.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "dialogs/dialog_registry.h"
#include "jobs/raster_image.h"
#include "tests/support/commands/command_harness.h"
#include "tests/support/commands/prompt_robot.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/dialogs/dialog_dump.h"
#include "tests/support/dialogs/dialog_run_script.h"
#include "tests/support/dialogs/event_senders.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/gui/main_loop.h"
#include "tests/support/gui/saved_picture.h"
#include "tests/support/gui/statusbar_text.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::PromptAnswer;
using testsupport::PromptRobot;
using Transcript = std::vector<std::string>;

// A w x h JPEG of a diagonal grey ramp at path.
void writeJpeg(const std::string& path, int w, int h) {
    FILE* file = std::fopen(path.c_str(), "wb");
    // ASSERT_TRUE returns from this helper alone, which is why it must be void; the caller goes on
    // with the test marked as failed.
    ASSERT_TRUE(file);
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The error handler must be in place before jpeg_create_compress, which may already report
    // through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(w);
    info.image_height = JDIMENSION(h);
    // Size, components and colour space come before jpeg_set_defaults, which derives the
    // compression settings from the input colour space.
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(size_t(w) * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // x + y is at most w + h - 2, so the value stays below 255: a 40 x 30 image ends at 68
            // * 255 / 70 = 247. Red rises along the diagonal, green falls with it and blue grows
            // from row to row.
            const JSAMPLE v = JSAMPLE((x + y) * 255 / (w + h));
            row[size_t(x) * 3] = v;
            row[size_t(x) * 3 + 1] = JSAMPLE(255 - v);
            row[size_t(x) * 3 + 2] = JSAMPLE(y * 255 / h);
        }
        // libjpeg takes an array of row pointers; one row is passed at a time, so the same buffer
        // serves the whole image.
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    // Finishing writes out what libjpeg still buffers, so it must come before the destroy and the
    // fclose.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

GtkWidget* engraveWidget(const char* name) {
    return lookup_widget(g_engrave_dialog, name);
}

// Values are in the dialog's units, not those of the preferences: a speed of 6 is stored as 100
// mm/s and a contrast of 80 as 0.8.
void setSpin(const char* name, double value) {
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(engraveWidget(name)), value);
}

// Emits the button's clicked signal without pointer events. It serves radio buttons too, which
// become active by it.
void clickEngraveButton(const char* button) {
    gtk_button_clicked(GTK_BUTTON(engraveWidget(button)));
}

std::string statusText() {
    return testsupport::statusbarText(lookup_widget(g_main_window, "statusbar"));
}

class EngraveDialogGui : public testsupport::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before any widget is built.
        if (HasFatalFailure()) {
            return;
        }
        // The pixmap folder must be known before the window is built, since the icons are looked
        // up during construction.
        add_pixmap_directory(QOR_PIXMAPS_DIR);
        installGtkUIValueHandlers();
        g_main_window = create_main_window();
        createMainToolbars(g_main_window);
        ASSERT_TRUE(testsupport::showAsBuilt(g_main_window));
        // Realising happens as the main loop runs, so the loop is pumped until the drawing area
        // has a window to draw in.
        ASSERT_TRUE(
            testsupport::pumpUntil([] { return g_drawing_area && GTK_WIDGET_REALIZED(g_drawing_area); }));
        controller().mustHome = false;
        QorControlPrefs& p = prefs();
        // With these values the laser checks pass; the table of refusals below breaks them one by
        // one.
        p.enable_intensity = true;
        p.interp_intensity_axis = 9;
        p.engrave_back_z = 0;
        g_keep_engrave_dimensions = true;
        // Cleared so that a test can see Apply set it; TearDown puts it back to true.
        g_save_on_exit = false;
    }
    void TearDown() override {
        // The worker reads the image, so it is joined before the image is discarded. The discard
        // command would also be refused while an engraving runs.
        testsupport::joinLastWorker();
        hideMessage();
        on_discard_image_activate(nullptr, nullptr);
        // The pointers are cleared after the destroy, as the next test in this process would
        // otherwise find widgets that are gone.
        for (GtkWidget** window : {&g_engrave_dialog, &g_main_window}) {
            if (*window) {
                gtk_widget_destroy(*window);
                *window = nullptr;
            }
        }
        g_save_on_exit = true;
    }

    // Fetches the current record at each call. The commands publish a new record when they store,
    // so a reference taken earlier goes on showing the old values.
    static QorControlPrefs& prefs() { return *currentPrefs(); }
    testsupport::RecordingController& controller() { return harness_.controller(); }
    std::string file(const char* name) const { return harness_.folder() + "/" + name; }

    // An image of w x h pixels loaded and placed as opening it would.
    void loadImage(int w, int h) {
        writeJpeg(file("loaded.jpg"), w, h);
        g_engrave_image = loadEngraveImage(file("loaded.jpg").c_str());
        ASSERT_TRUE(g_engrave_image);
        // Places the frame and the image's corners from the preferences as they are now. A test
        // that changes the dimensions afterwards has to call it again.
        imageFrameCorners();
    }

    // The menu command while the operator takes the dialog's steps and answers the messages.
    Transcript runEngrave(std::vector<testsupport::DialogStep> steps,
                          std::vector<testsupport::PromptStep> answers = {}) {
        // The command returns only when the dialog is done, so whatever answers its messages must
        // be waiting before the call.
        PromptRobot robot(std::move(answers));
        // Counted here because the steps are moved into the script below.
        const size_t count = steps.size();
        {
            testsupport::DialogRunScript script(g_engrave_dialog, std::move(steps));
            on_engrave_image_activate(nullptr, nullptr);
            // Fewer steps than given means the dialog closed early, or that Apply did not bring it
            // back for the next step.
            EXPECT_EQ(script.ran(), count);
        }
        EXPECT_FALSE(GTK_WIDGET_VISIBLE(g_engrave_dialog));
        EXPECT_TRUE(robot.done());
        return robot.transcript();
    }

    testsupport::CommandHarness harness_;
    testsupport::ScopedLog log_;
};

// The line the robot writes for a message with the stop icon that was answered with OK.
std::string refusal(const char* text) {
    return std::string("message_dialog \"") + text + "\" [stop] -> ok";
}

// Cancel keeps the preferences, Apply stores them and runs the dialog again, and closing the window
// stores them too but goes no further: no check, no worker, no motion.
TEST_F(EngraveDialogGui, OnlyCancelKeepsThePreferencesAndOnlyOkGoesOn) {
    loadImage(40, 30);
    prefs().engrave_center = {200, 100, 0};
    runEngrave({[](GtkWidget*) {
        setSpin("x_pos_spinbutton", 300);
        clickEngraveButton("mirror_x_radiobutton");
        clickEngraveButton("cancelbutton4");
    }});
    EXPECT_EQ(prefs().engrave_center.x, 200);
    EXPECT_EQ(prefs().engrave_mirror, 0);
    EXPECT_FALSE(g_save_on_exit);

    // Set from the second step, while the dialog is up again: it shows that Apply stores at once
    // and not when the dialog finally closes.
    bool storedWhileOpen = false;
    runEngrave({[](GtkWidget*) {
                    setSpin("x_pos_spinbutton", 300);
                    // The spin button takes metres per minute: 6 m/min is 6000 / 60 = 100 mm/s.
                    setSpin("speed_spinbutton", 6);
                    setSpin("contrast_spinbutton", 80);
                    clickEngraveButton("milling_radiobutton");
                    clickEngraveButton("unidirectional_radiobutton");
                    clickEngraveButton("applybutton2");
                },
                [&storedWhileOpen](GtkWidget*) {
                    storedWhileOpen = GTK_WIDGET_VISIBLE(g_engrave_dialog) && prefs().engrave_center.x == 300;
                    // Changed after the Apply and then cancelled, so the stored 300 must survive:
                    // Cancel drops only what came after the last Apply.
                    setSpin("x_pos_spinbutton", 310);
                    clickEngraveButton("cancelbutton4");
                }});
    EXPECT_TRUE(storedWhileOpen);
    EXPECT_EQ(prefs().engrave_center.x, 300);
    EXPECT_NEAR(prefs().engrave_speed, 100, 1e-9);
    EXPECT_NEAR(prefs().engrave_contrast, 0.8, 1e-12);
    EXPECT_EQ(prefs().engrave_mode, 1);
    EXPECT_FALSE(prefs().engrave_bidirectional);
    EXPECT_TRUE(g_save_on_exit);

    // Closed with every check failing (no 3-D mode for the milling): nothing is said or done.
    runEngrave({[](GtkWidget*) {
        setSpin("x_pos_spinbutton", 320);
        // Sends the delete event that a window manager's close button causes, which takes another
        // way out of the dialog than its buttons.
        testsupport::sendDelete(g_engrave_dialog);
    }});
    EXPECT_EQ(prefs().engrave_center.x, 320);
    // The trace covers all three runs, as nothing clears it in between.
    EXPECT_TRUE(controller().trace().empty());
}

// Each check refuses after OK with its own text, and only the first that fails is shown.
TEST_F(EngraveDialogGui, ChecksRefuseInTheirOrderAfterOk) {
    // Each case starts from the same passing preferences, and its function then spoils one or more
    // of them. Where two are wrong, the expected text tells which check comes first.
    const struct {
        const char* what;
        bool image;
        std::function<void(QorControlPrefs&)> set;
        const char* text;
    } cases[] = {
        {"no image, no step", false, [](QorControlPrefs& p) { p.engrave_step = 0; },
         "There is no image loaded"},
        {"milling without 3-D, back Z out", true,
         [](QorControlPrefs& p) {
             p.engrave_mode = 1;
             p.engrave_back_z = 5;
         },
         "Error: Z Axis / 3D Mode isn't enabled !"},
        {"laser without intensity", true, [](QorControlPrefs& p) { p.enable_intensity = false; },
         "Error: Laser Intensity isn't enabled !"},
        {"laser without interpolation", true, [](QorControlPrefs& p) { p.interp_intensity_axis = -1; },
         "Error: Laser Intensity Interpolation disabled !"},
        {"back Z below the table", true, [](QorControlPrefs& p) { p.engrave_back_z = -1; },
         "Error: Back Z coordinate outside working area !"},
        {"no step", true, [](QorControlPrefs& p) { p.engrave_step = 0; }, "Error: Invalid scan step !"},
        {"frame past the right edge", true,
         [](QorControlPrefs& p) {
             // The frame was placed when the image was loaded. Only with the dimensions not kept
             // does OK place it anew from this centre, so that it passes the edge.
             p.engrave_center.x = 1490;
             g_keep_engrave_dimensions = false;
         },
         "Error: Image outside working area !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the previous case's image, which the case without an image depends on.
        on_discard_image_activate(nullptr, nullptr);
        if (c.image) {
            loadImage(40, 30);
        }
        // Fetched afresh in each round, because the OK of the round before has published another
        // record.
        QorControlPrefs& p = prefs();
        p.engrave_mode = 0;
        p.engrave_center = {200, 100, 0};
        p.engrave_step = 0.5;
        p.engrave_back_z = 0;
        p.enable_intensity = true;
        p.interp_intensity_axis = 9;
        g_keep_engrave_dimensions = true;
        c.set(p);
        const Transcript shown = runEngrave({[](GtkWidget*) { clickEngraveButton("okbutton4"); }},
                                            {{"message_dialog", PromptAnswer::Ok}});
        // Comparing the whole transcript also proves that no second message followed the first
        // refusal.
        EXPECT_EQ(shown, Transcript{refusal(c.text)});
        EXPECT_TRUE(controller().trace().empty());
    }
}

// The height follows the image's proportions; the frame and the image's corners are placed from the
// preferences; a screenshot of the dialog as filled and of the image in its turned frame.
TEST_F(EngraveDialogGui, AnOpenedImageTakesItsProportionsAndLiesInItsFrame) {
    writeJpeg(file("photo.jpg"), 400, 300);
    QorControlPrefs& p = prefs();
    p.engrave_center = {300, 250, 0};
    // The height of 10 is deliberately out of proportion: opening a 400 x 300 image keeps the
    // width of 100 and makes the height 100 * 300 / 400 = 75.
    p.engrave_dimensions = {100, 10, 0};
    p.engrave_rotation = 0;
    {
        PromptRobot robot({{"file_selection_dialog", PromptAnswer::File, file("photo.jpg")}});
        on_open_image_activate(nullptr, nullptr);
        EXPECT_TRUE(robot.done());
    }
    ASSERT_TRUE(g_engrave_image);
    EXPECT_EQ(g_engrave_image->width, 400u);
    EXPECT_DOUBLE_EQ(prefs().engrave_dimensions.y, 75);  // p is the record before the open published
    // Corner 0 is the top left: 300 - 100 / 2 = 250 and 250 + 75 / 2 = 287.5.
    EXPECT_EQ(g_image_frame_corners[0].x, 250);
    EXPECT_EQ(g_image_frame_corners[0].y, 287.5);
    // The fifth point repeats the first, which closes the outline.
    EXPECT_EQ(g_image_frame_corners[4].x, g_image_frame_corners[0].x);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(g_engrave_image->corners[i].x, g_image_frame_corners[i].x) << i;
        EXPECT_EQ(g_engrave_image->corners[i].y, g_image_frame_corners[i].y) << i;
    }

    // Kept dimensions: the new size and turn reach the preferences but not the frame; then, not kept,
    // the frame follows.
    const std::string dialogShot = testsupport::artifactPath("engrave_dialog_filled.png");
    runEngrave({[](GtkWidget*) {
                    setSpin("rot_spinbutton", 30);
                    setSpin("x_dim_spinbutton", 200);
                    clickEngraveButton("applybutton2");
                },
                [](GtkWidget*) {
                    // Runs after the first Apply: the stored width is 200 and the turn 30, yet the
                    // corner has not moved.
                    EXPECT_EQ(g_image_frame_corners[0].x, 250);
                    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(engraveWidget("keep_dim_checkbutton")),
                                                 FALSE);
                    setSpin("x_dim_spinbutton", 160);
                    setSpin("y_dim_spinbutton", 120);
                    clickEngraveButton("applybutton2");
                },
                [&dialogShot](GtkWidget* dialog) {
                    // Pending events are handled first, so that the reopened dialog is painted
                    // before its picture is taken.
                    EXPECT_TRUE(testsupport::pumpUntil([] { return !gtk_events_pending(); }));
                    EXPECT_TRUE(testsupport::savePicture(dialog, dialogShot));
                    clickEngraveButton("cancelbutton4");
                }});
    EXPECT_EQ(prefs().engrave_rotation, 30);
    EXPECT_FALSE(g_keep_engrave_dimensions);
    // The turn of 30 comes from the first Apply and the size from the second, so the frame must
    // combine both.
    const EngraveFrame turned = engraveFrameCorners({300, 250, 0}, {160, 120, 0}, 0, 30);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(g_image_frame_corners[i].x, turned.corners[i].x, 1e-9) << i;
        EXPECT_NEAR(g_engrave_image->corners[i].y, turned.corners[i].y, 1e-9) << i;
    }
    redrawWorkArea(nullptr, nullptr, nullptr);
    EXPECT_TRUE(testsupport::pumpUntil([] { return !gtk_events_pending(); }));
    EXPECT_TRUE(
        testsupport::savePicture(g_main_window, testsupport::artifactPath("engrave_image_in_frame.png")));
}

TEST_F(EngraveDialogGui, AnImageThatCannotBeReadIsRefused) {
    // The bytes a JPEG file begins with, then plain text: a check of the opening bytes alone would
    // let it through. The temporary stream closes at the end of the statement, so the file is
    // complete before it is opened.
    std::ofstream(file("corrupt.jpg")) << "\xff\xd8\xff\xe0 this is no JPEG";
    PromptRobot robot({{"file_selection_dialog", PromptAnswer::File, file("corrupt.jpg")},
                       {"message_dialog", PromptAnswer::Ok}});
    on_open_image_activate(nullptr, nullptr);
    EXPECT_EQ(robot.transcript().back(), refusal("Error opening engrave image !"));
    EXPECT_FALSE(g_engrave_image);

    const std::string missing = file("missing.jpg");
    // Loading directly, without the command, gives null for a missing file and logs its path; no
    // message window is involved.
    EXPECT_FALSE(loadEngraveImage(missing.c_str()));
    EXPECT_NE(log_.text().find("Cannot open '" + missing + "'\n"), std::string::npos) << log_.text();
}

// Holds the engraving in its preparation (before the controller runs) until released, and each laser
// row until the status bar has shown the row's progress.
class GatedController : public testsupport::RecordingController {
  public:
    // The call is recorded before it blocks, so the trace keeps its order. Once released is set,
    // later delays pass straight through.
    void delay(double ms) override {
        RecordingController::delay(ms);
        if (!released) {
            preparing = true;
            waitFor([this] { return released.load(); });
        }
    }
    RasterLineResult rasterLine(const point3d& start, const point3d& end, point3d& runOutEnd, double speed,
                                const std::vector<uint8_t>& pixels, double& lag) override {
        const RasterLineResult result =
            RecordingController::rasterLine(start, end, runOutEnd, speed, pixels, lag);
        const int row = rows++;
        // Row 0 waits for a count of 1 and row 19 for 20. Without this the rows would finish
        // faster than the status bar is polled, and steps would be missed.
        waitFor([this, row] { return progressShown.load() > row; });
        return result;
    }

    // These three are shared between the worker and the GTK thread and so are atomic; rows is
    // written by the worker and read only after it has been joined.
    std::atomic<bool> preparing{false};
    std::atomic<bool> released{false};
    std::atomic<int> progressShown{0};
    int rows = 0;

  private:
    // The GTK thread's side runs meanwhile; a fault there must not hang the worker.
    static void waitFor(const std::function<bool()>& condition) {
        // After ten seconds the wait simply ends and the worker goes on, leaving the test's
        // expectations to report the failure.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition() && std::chrono::steady_clock::now() < end) {
            std::this_thread::yield();
        }
    }
};

// 20 laser rows: the status bar counts them in 5 % steps; while the worker prepares the raster data the
// image cannot be discarded or replaced, nor a second engraving started.
TEST_F(EngraveDialogGui, AnEngravingShowsItsProgressAndHoldsTheImage) {
    GatedController gated;
    // The gated controller lives on this test's stack, so the global pointer is set back below,
    // after the worker has been joined.
    g_controller = &gated;
    gated.mustHome = false;
    loadImage(64, 40);
    QorControlPrefs& p = prefs();
    p.engrave_speed = 4000;
    // 19 mm at a step of 1 mm gives 19 + 1 = 20 rows, so each row is worth 5 %.
    p.engrave_dimensions = {16, 19, 0};
    p.engrave_step = 1;
    p.engrave_extension = 5;
    // loadImage placed the frame with the earlier dimensions, and since they are kept, OK would
    // not place it again.
    imageFrameCorners();
    const RasterImage* image = g_engrave_image;

    std::vector<std::string> shown;
    // g_timeout_add takes a plain function and one pointer, so what the callback needs travels in
    // this struct. It refers to locals, which must outlive the timer.
    struct Watch {
        GatedController& c;
        std::vector<std::string>& shown;
        PromptRobot* robot = nullptr;
        bool triedCommands = false;
    };
    // The first answer leaves the preparation notice standing; the other three close the refusals
    // of the discard, open and engrave commands.
    PromptRobot robot({{"message_dialog", PromptAnswer::Wait},
                       {"message_dialog", PromptAnswer::Ok},
                       {"message_dialog", PromptAnswer::Ok},
                       {"message_dialog", PromptAnswer::Ok}});
    Watch watch{gated, shown, &robot};
    const guint source = g_timeout_add(
        1,
        [](gpointer data) -> gboolean {
            Watch& w = *static_cast<Watch*>(data);
            const std::string text = statusText();
            // The timer sees the same text many times. Only a changed one is kept, and each of
            // these lets one row of the gated controller go on.
            if (text.rfind("Engraving Image", 0) == 0 && (w.shown.empty() || w.shown.back() != text)) {
                w.shown.push_back(text);
                ++w.c.progressShown;
            }
            // Once the robot has seen the preparation notice, the image commands are tried.
            if (w.c.preparing && !w.triedCommands && w.robot->transcript().size() == 1) {
                // Set before the commands, so that later ticks do not try them again.
                w.triedCommands = true;
                // The controller is not yet marked as running here, so the three refusals cannot
                // rest on that mark.
                EXPECT_FALSE(w.c.running);
                on_discard_image_activate(nullptr, nullptr);
                on_open_image_activate(nullptr, nullptr);
                on_engrave_image_activate(nullptr, nullptr);
                // The worker is let go only after all three commands have returned, so they all
                // met the engraving in its preparation.
                w.c.released = true;
            }
            return TRUE;
        },
        &watch);
    {
        testsupport::DialogRunScript script(g_engrave_dialog,
                                            {[](GtkWidget*) { clickEngraveButton("okbutton4"); }});
        // Returns after the engraving: the main loop has to turn meanwhile, or the timer could not
        // show the progress that each row waits for.
        on_engrave_image_activate(nullptr, nullptr);
    }
    // The timer goes first, as its callback uses the watch and the list of texts.
    g_source_remove(source);
    testsupport::joinLastWorker();
    g_controller = &controller();

    // The notice has ended before the first refusal is recorded, although the worker is still held
    // at that point.
    EXPECT_EQ(robot.transcript(),
              (Transcript{"message_dialog \"Preparing raster data\" [info] -> wait",
                          "message_dialog \"Preparing raster data\" [info] ended",
                          refusal("Controller is running !"), refusal("Controller is running !"),
                          refusal("Controller is running !")}));
    // The same pointer as before: the image was neither discarded nor replaced.
    EXPECT_EQ(g_engrave_image, image);
    EXPECT_EQ(gated.rows, 20);
    // The worker's reset to 0 at its end may be shown once before the default text comes back.
    if (!shown.empty() && shown.back() == "Engraving Image -  0.0%") {
        shown.pop_back();
    }
    // Fatal, because the lines below index into the list.
    ASSERT_EQ(shown.size(), 20u) << testing::PrintToString(shown);
    EXPECT_EQ(shown.front(), "Engraving Image -  5.0%");
    // The tenth of 20 rows: 10 / 20 = 50 %.
    EXPECT_EQ(shown[9], "Engraving Image - 50.0%");
    EXPECT_EQ(shown.back(), "Engraving Image - 100.0%");
    EXPECT_EQ(statusText(), "");
    EXPECT_FALSE(g_engraving);
    EXPECT_EQ(g_engrave_progress, 0);
    EXPECT_FALSE(gated.running);
}

}  // namespace
