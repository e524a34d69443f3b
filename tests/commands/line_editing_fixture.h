// The line-editing commands' test set-up: the real main window under Xvfb, whose menu items run the
// commands, and a job of four lines: A and B of head tool 1 in G54 (together a 50 x 20 box), C of head
// tool 2 carrying warehouse tool 12 and D of head tool 2, both in G55, whose origin lies at (100,0,0).
// Warehouse tool 12 sits on holder 2 and the warehouse is in use; the Z limits are -50..50 with home
// at Z 50, so depths count downwards.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/main_window.h"
#include "app/message_window.h"
#include "app/pixmaps.h"
#include "app/pointer_state.h"
#include "app/widget_lookup.h"
#include "app/work_area_view.h"
#include "config/qorcontrol_prefs.h"
#include "config/toolbox_current.h"
#include "jobs/job.h"
#include "tests/support/commands/command_harness.h"
#include "tests/support/commands/prompt_robot.h"
#include "tests/support/control/unowned.h"
#include "tests/support/gui/gui_session.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace line_editing_test {

enum Line { kA, kB, kC, kD };

// To the micrometre, without a negative zero: a quarter turn leaves 1e-15 behind.
inline double rounded(double v) {
    return std::round(v * 1e6) / 1e6 + 0.0;
}
// The points as "(x,y,z) (x,y,z)".
inline std::string points(const Polyline& line) {
    std::string text;
    for (int i = 0; i < line.n_points; ++i) {
        char point[128];
        std::snprintf(point, sizeof point, "%s(%g,%g,%g)", i ? " " : "", rounded(line.points[i].x),
                      rounded(line.points[i].y), rounded(line.points[i].z));
        text += point;
    }
    return text;
}

// A line's settings and points in one text, as the tables compare them.
inline std::string describe(const Polyline& line) {
    char text[512];
    std::snprintf(text, sizeof text, "tool %d/%d G%d speed %g passes %d side %d entry %g%s", line.tool,
                  line.toolbox_tool, 53 + line.work_offset, line.speed, line.n_pass, line.comp_side,
                  line.v_speed, line.disabled ? " disabled" : "");
    return text + std::string(" ") + points(line);
}

class LineEditingFixture : public testsupport::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        add_pixmap_directory(QOR_PIXMAPS_DIR);
        g_main_window = create_main_window();
        QorControlPrefs& prefs = *currentPrefs();
        prefs.cnc_coordsys[1] = {0, 0, 0};
        prefs.cnc_coordsys[2] = {100, 0, 0};
        prefs.default_coordsys = 1;
        prefs.limit_min = {0, 0, -50};
        prefs.limit_max = {1500, 1000, 50};
        prefs.home_pos = {0, 0, 50};
        prefs.use_toolbox = true;
        warehouse_.entries[12 - ToolBoxTable::kFirstToolNumber].holder = 2;
        previousWarehouse_ = currentToolbox();
        setCurrentToolbox(testsupport::unowned(&warehouse_));
        loadFixture();
    }
    void TearDown() override {
        hideMessage();
        g_selection.clear();
        setCurrentJob(nullptr);
        setCurrentToolbox(previousWarehouse_);
        if (g_main_window) {
            gtk_widget_destroy(g_main_window);
            g_main_window = nullptr;
        }
    }

    Job& loadFixture() {
        lines_.clear();
        g_selection.clear();
        auto job = std::make_shared<Job>();
        addLine(*job, {{0, 0, -2}, {50, 0, -2}}, 1, 1);
        addLine(*job, {{0, 20, -2}, {50, 20, -2}}, 1, 1);
        addLine(*job, {{100, 0, -2}, {120, 10, -2}}, 2, 2)->toolbox_tool = 12;
        addLine(*job, {{150, 0, -2}, {160, 0, -2}}, 2, 2);
        setCurrentJob(job);
        return *job;
    }
    Polyline* addLine(Job& job, std::initializer_list<point3d> points, int tool, int workOffset) {
        auto* line = new Polyline(int(points.size()), points.begin());
        job.addPolyline(line, tool, 50, 0, workOffset);
        lines_.push_back(line);
        return line;
    }
    Job& job() { return *currentJob(); }

    void select(std::initializer_list<Line> picked) {
        g_selection.clear();
        for (Line line : picked) {
            g_selection.append(lines_[line]);
        }
        if (g_selection.count) {
            g_selection.setCursor(0);
        }
    }

    static void activate(const char* item) {
        GtkWidget* widget = lookup_widget(g_main_window, item);
        ASSERT_NE(widget, nullptr) << item;
        gtk_menu_item_activate(GTK_MENU_ITEM(widget));
    }

    // Runs the menu item with the robot answering the prompts; the robot's transcript.
    static std::vector<std::string> run(const char* item, std::vector<testsupport::PromptStep> script) {
        testsupport::PromptRobot robot(std::move(script));
        activate(item);
        EXPECT_TRUE(robot.done()) << item << ": " << testing::PrintToString(robot.transcript());
        return robot.transcript();
    }

    // Every cut line and the number of contours, as one text, to tell whether anything changed.
    std::string jobDump() {
        std::string text;
        job().polylines.walk([&](const Polyline* line) { text += describe(*line) + "\n"; });
        return text + std::to_string(job().contours.count) + " contours";
    }
    testsupport::CommandHarness harness_;
    ToolBoxTable warehouse_;
    std::shared_ptr<ToolBoxTable> previousWarehouse_;
    std::vector<Polyline*> lines_;
};

inline std::string stopLine(const std::string& text) {
    return "message_dialog \"" + text + "\" [stop] -> ok";
}

inline testsupport::PromptStep answer(const std::string& text) {
    return {"value_dialog", testsupport::PromptAnswer::Value, text};
}

inline testsupport::PromptStep okMessage() {
    return {"message_dialog", testsupport::PromptAnswer::Ok};
}

}  // namespace line_editing_test
