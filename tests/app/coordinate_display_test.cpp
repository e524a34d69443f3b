// The main window's coordinate entries: a stand-in main window under Xvfb, the position from a
// recording controller, read back from the live entries and their style; and the real main window's
// coordinates row saved as coordinates.png.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/coordinate_display.h"
#include "app/main_window.h"
#include "app/widget_lookup.h"
#include "app/work_area_frame_state.h"
#include "app/work_area_view.h"
#include "control/controller.h"
#include "geometry/angles.h"
#include "jobs/job.h"
#include "program/action_context.h"
#include "program/cnc_program.h"
#include "program/dh_chain.h"
#include "tests/app/coordinate_display_fixture.h"
#include "tests/support/control/work_marks.h"
#include "tests/support/gui/main_loop.h"
#include "tests/support/gui/saved_picture.h"

#include <memory>
#include <string>

namespace {

const char* const kCoordEntries[] = {"coord_x_entry", "coord_y_entry", "coord_z_entry",
                                     "coord_a_entry", "coord_b_entry", "coord_c_entry"};

// A head whose tool tip lies 10 mm beside and 50 mm below the point the linear axes set.
std::shared_ptr<DhChain> offsetChain() {
    // Only two cells of one row are filled and the rest keep their defaults; this is enough for
    // the tip's x to differ from the axes' x, which the tool point test asserts first.
    auto chain = std::make_shared<DhChain>();
    DhRow row;
    row.cell[kColumnA] = 10;
    row.cell[kColumnD] = -50;
    chain->rows.push_back(row);
    return chain;
}

class CoordDisplayGui : public apptest::DisplayTest {
  protected:
    // The base comes first, as it creates the recording controller that the tests place. The three
    // work origins are the ones the expected texts are worked out from; origins 2 and 3 differ in
    // x, y and z alike, so a wrong choice shows.
    void SetUp() override {
        DisplayTest::SetUp();
        apptest::NamedWidgets entries;
        for (const char* name : kCoordEntries) {
            entries.push_back({name, gtk_entry_new()});
        }
        window_ = standIn(&g_main_window, "main_window", entries);
        prefs_->cnc_coordsys[2] = {100, 200, 5};
        prefs_->cnc_coordsys[3] = {-50, 0, 0};
        prefs_->cnc_coordsys[6] = {1000, 0, 0};
    }
    // The two display flags and the chain are globals, cleared here so the next test starts with
    // the plain axis display.
    void TearDown() override {
        g_show_relative_coords = g_show_tcp_coords = false;
        setActiveDhChain(nullptr);
        DisplayTest::TearDown();
    }

    void placeHead(double x, double y, double z) {
        PathPoint p;
        p.x = x;
        p.y = y;
        p.z = z;
        controller_->setMachinePosition(p);
    }
    // A job in the state given; the controller runs it when running.
    std::shared_ptr<Job> runJob(int state, bool running, int workOffset) {
        // The job's state and the controller's running flag are set apart from each other, so a
        // test can pair a ready job with a running controller, or an executing job with an idle
        // one. The job is returned for tests that add a program to it.
        auto job = std::make_shared<Job>();
        job->state = state;
        job->current_work_offset = workOffset;
        setCurrentJob(job);
        testsupport::markWork(*controller_, controller_->running, running);
        return job;
    }
    std::string text(const char* name) { return entryText(window_, name); }
    // A GTK style holds one text colour per widget state, so the entry's present state picks the
    // one on screen.
    GdkColor textColour() {
        GtkWidget* entry = named(window_, "coord_x_entry");
        return gtk_widget_get_style(entry)->text[GTK_WIDGET_STATE(entry)];
    }

    GtkWidget* window_ = nullptr;
};

TEST_F(CoordDisplayGui, LengthsAreShownAbsoluteOrLessTheWorkOriginWhileAJobRuns) {
    struct Case {
        const char* what;
        double units;
        bool relative;
        int state;
        bool running;
        int offset;
        const char* x;
        const char* y;
    };
    // Origin 2 is (100, 200, 5), so 112.5 gives +12.500 and 146 gives -54.000; origin 6 has x 1000
    // and gives -887.500. Offsets 0 and 7 subtract nothing but keep the brackets and sign. A job
    // that is only ready, or an idle controller, gets the plain absolute form.
    const Case cases[] = {
        {"inches", 25.4, false, kJobExecuting, true, 2, "   10.000", "   20.000"},
        {"relative, offset 2", 1, true, kJobExecuting, true, 2, "( +12.500)", "( -54.000)"},
        {"relative, offset 0", 1, true, kJobExecuting, true, 0, "(+112.500)", "(+146.000)"},
        {"relative, offset 7", 1, true, kJobExecuting, true, 7, "(+112.500)", "(+146.000)"},
        {"relative, offset 6", 1, true, kJobExecuting, true, 6, "(-887.500)", "(+146.000)"},
        {"relative, job ready", 1, true, kJobReady, true, 2, "  112.500", "  146.000"},
        {"relative, controller idle", 1, true, kJobExecuting, false, 2, "  112.500", "  146.000"},
    };
    for (const Case& c : cases) {
        prefs_->length_units = c.units;
        g_show_relative_coords = c.relative;
        // The head is placed in millimetres: 254 and 508 over 25.4 give 10 and 20 inches.
        c.units == 1 ? placeHead(112.5, 146, 0) : placeHead(254, 508, 0);
        runJob(c.state, c.running, c.offset);
        updateMainCoordinates();
        EXPECT_EQ(text("coord_x_entry"), c.x) << c.what;
        EXPECT_EQ(text("coord_y_entry"), c.y) << c.what;
        // The stored head position stays absolute and unconverted whatever the entries show.
        EXPECT_EQ(g_head_position.x, c.units == 1 ? 112.5 : 254) << c.what;
    }
}

TEST_F(CoordDisplayGui, AProgramJobTakesTheWorkOriginOfItsRunContext) {
    g_show_relative_coords = true;
    placeHead(0, 0, 2);
    std::shared_ptr<Job> job = runJob(kJobExecuting, true, 2);
    // The file need not exist, as only the program's context is used. Job offset 2 would give x
    // -100 and z -3; context origin 3, with x -50 and z 0, gives 0 + 50 and 2 - 0.
    job->cnc_program = std::make_unique<CncProgram>("/nonexistent/none.cnc", nullptr, false, nullptr, false);
    job->cnc_program->context.coord_system = 3;
    updateMainCoordinates();
    EXPECT_EQ(text("coord_x_entry"), "( +50.000)");
    EXPECT_EQ(text("coord_z_entry"), "(  +2.000)");
}

TEST_F(CoordDisplayGui, TheToolPointAskedWhileNoJobRunsIsDroppedAndXyzKeptThisTime) {
    prefs_->enable_orient = true;
    setActiveDhChain(offsetChain());
    PathPoint p;
    p.x = 30;
    p.c = kPi / 2;
    controller_->setMachinePosition(p);
    // A marker text tells an entry that was left alone from one that was written.
    for (const char* name : kCoordEntries) {
        gtk_entry_set_text(GTK_ENTRY(named(window_, name)), "before");
    }
    g_show_tcp_coords = true;
    runJob(kJobReady, true, 0);
    updateMainCoordinates();
    EXPECT_FALSE(g_show_tcp_coords);
    for (const char* name : {"coord_x_entry", "coord_y_entry", "coord_z_entry"}) {
        EXPECT_EQ(text(name), "before") << name;
    }
    EXPECT_EQ(text("coord_c_entry"), " 90.00");
    // The first call cleared the flag, so this one takes the plain path and writes x.
    updateMainCoordinates();
    EXPECT_EQ(text("coord_x_entry"), "   30.000");
}

TEST_F(CoordDisplayGui, TheToolPointIsShownGreenWhileAProgramRunsAndTheAxesBlueUnderAChain) {
    const std::shared_ptr<DhChain> chain = offsetChain();
    setActiveDhChain(chain);
    placeHead(30, 40, 100);
    std::shared_ptr<Job> job = runJob(kJobExecuting, true, 0);
    job->cnc_program = std::make_unique<CncProgram>("/nonexistent/none.cnc", nullptr, false, nullptr, false);
    job->cnc_program->context.tool_length = 20;
    const point3d tip = toolPointAt(*chain, controller_->machinePosition(), 20);
    // With a tip offset of 0 the tool point and the axis position would print alike, and the test
    // could not tell them apart.
    ASSERT_NE(tip.x, 0);
    char expected[32];
    std::snprintf(expected, sizeof expected, "%9.3f", 30 + tip.x);

    ASSERT_TRUE(testsupport::showAndPaint(window_));
    g_show_tcp_coords = true;
    updateMainCoordinates();
    EXPECT_EQ(text("coord_x_entry"), expected);
    EXPECT_EQ(g_head_position.x, 30);
    GdkColor colour = textColour();
    EXPECT_EQ(colour.red, 0);
    EXPECT_EQ(colour.green, 65535);
    EXPECT_EQ(colour.blue, 0);

    // The chain is still set, so the axes show blue; black returns only when the chain is taken
    // away below.
    g_show_tcp_coords = false;
    updateMainCoordinates();
    EXPECT_EQ(text("coord_x_entry"), "   30.000");
    colour = textColour();
    EXPECT_EQ(colour.green, 0);
    EXPECT_EQ(colour.blue, 65535);

    setActiveDhChain(nullptr);
    updateMainCoordinates();
    colour = textColour();
    EXPECT_EQ(colour.red, 0);
    EXPECT_EQ(colour.green, 0);
    EXPECT_EQ(colour.blue, 0);
}

TEST_F(CoordDisplayGui, AnglesAreShownOnlyForTheAxesTheMachineUses) {
    struct Case {
        bool a_axis, b_axis, orient, spline;
        const char* a;
        const char* b;
        const char* c;
    };
    // With the spline interpolator on, A and B stay empty even though their axes are enabled,
    // while C is still written. The angles pi/4, -pi/6 and pi print as 45, -30 and 180 degrees.
    const Case cases[] = {
        {true, true, true, false, " 45.00", "-30.00", "180.00"},
        {true, true, true, true, "", "", "180.00"},
        {false, false, false, false, "", "", ""},
        {false, true, false, false, "", "-30.00", ""},
    };
    PathPoint p;
    p.a = kPi / 4;
    p.b = -kPi / 6;
    p.c = kPi;
    controller_->setMachinePosition(p);
    for (const Case& c : cases) {
        // Emptied before each case, so text left by the case before cannot pass for a fresh one.
        for (const char* name : kCoordEntries) {
            gtk_entry_set_text(GTK_ENTRY(named(window_, name)), "");
        }
        prefs_->enable_a_axis = c.a_axis;
        prefs_->enable_b_axis = c.b_axis;
        prefs_->enable_orient = c.orient;
        prefs_->spline_interpolator = c.spline;
        updateMainCoordinates();
        EXPECT_EQ(text("coord_a_entry"), c.a) << c.a_axis << c.spline;
        EXPECT_EQ(text("coord_b_entry"), c.b) << c.b_axis << c.spline;
        EXPECT_EQ(text("coord_c_entry"), c.c) << c.orient;
    }
}

// The real main window: its Rel button sets the relative display through its handler.
TEST_F(CoordDisplayGui, TheMainWindowsCoordinatesRowShowsARelativeDisplay) {
    GtkWidget* main = create_main_window();
    g_main_window = main;
    prefs_->enable_orient = true;
    PathPoint p;
    p.x = 112.5;
    p.y = 190.25;
    p.z = 7;
    p.c = kPi / 2;
    controller_->setMachinePosition(p);
    runJob(kJobExecuting, true, 2);
    // Setting the button active emits its signal, so the flag is set by the handler, not by the
    // test. The entries then read 112.5 - 100 and 190.25 - 200.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(lookup_widget(main, "relcoord_togglebutton")), TRUE);
    EXPECT_TRUE(g_show_relative_coords);
    updateMainCoordinates();
    EXPECT_EQ(entryText(main, "coord_x_entry"), "( +12.500)");
    EXPECT_EQ(entryText(main, "coord_y_entry"), "(  -9.750)");
    ASSERT_TRUE(testsupport::showAndPaint(main));
    EXPECT_TRUE(testsupport::savePicture(lookup_widget(main, "hbox248"),
                                         testsupport::artifactPath("coordinates.png")));
    gtk_widget_destroy(main);
    g_main_window = window_;
}

}  // namespace
