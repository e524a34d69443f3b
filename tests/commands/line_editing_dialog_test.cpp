// Change All Parameters under Xvfb: the line parameters dialog filled from the selection's first line,
// read back from its live spin buttons and radio buttons, edited there and answered with its own
// buttons; the lines, the controller's head tool and the preferences afterwards.
#include "tests/commands/line_editing_fixture.h"

#include "dialogs/dialog_registry.h"
#include "tests/support/gui/saved_picture.h"

#include <sys/stat.h>
#include <cstdio>
#include <map>

using namespace line_editing_test;

namespace {

const char* const kSpinNames[] = {"tool_spinbutton",  "speed_spinbutton",    "depth_spinbutton",
                                  "npass_spinbutton", "coordsys_spinbutton", "radius_spinbutton",
                                  "entry_spinbutton", "pause_spinbutton"};
const char* const kSideNames[] = {"left_radiobutton", "center_radiobutton", "right_radiobutton"};

// What the dialog shows: each spin button's value by name, and the active side's button.
struct DialogFields {
    std::map<std::string, double> values;
    std::string side;
};

// The operator at the dialog: once it is on the screen and settled, reads it, saves its picture when
// asked, puts in the new values and presses OK, or Cancel when there are none.
struct DialogOperator {
    DialogFields edits;
    std::string screenshot;
    DialogFields seen;
    bool answered = false;
    bool saved = false;
    guint source = 0;

    DialogOperator(DialogFields newValues, std::string picture)
        : edits(std::move(newValues)),
          screenshot(std::move(picture)),
          source(g_timeout_add(10, tick, this)) {}
    ~DialogOperator() {
        if (!answered) {
            g_source_remove(source);
        }
    }

    static GtkWidget* field(const std::string& name) {
        return lookup_widget(g_line_param_dialog, name.c_str());
    }

    static gboolean tick(gpointer data) {
        auto* self = static_cast<DialogOperator*>(data);
        if (!g_line_param_dialog || !GTK_WIDGET_MAPPED(g_line_param_dialog) || gtk_events_pending()) {
            return TRUE;
        }
        self->read();
        if (!self->screenshot.empty()) {
            EXPECT_TRUE(testsupport::savePicture(g_line_param_dialog, self->screenshot));
            self->saved = true;
        }
        self->edit();
        self->answered = true;
        return FALSE;
    }
    void read() {
        for (const char* name : kSpinNames) {
            seen.values[name] = gtk_spin_button_get_value(GTK_SPIN_BUTTON(field(name)));
        }
        for (const char* name : kSideNames) {
            if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(field(name)))) {
                seen.side = name;
            }
        }
    }
    void edit() {
        if (edits.values.empty()) {
            gtk_button_clicked(GTK_BUTTON(field("cancelbutton7")));
            return;
        }
        // Typed into the field with its own digits, as an operator would (the field refuses more).
        for (const auto& [name, value] : edits.values) {
            char text[64];
            std::snprintf(text, sizeof text, "%.*f",
                          int(gtk_spin_button_get_digits(GTK_SPIN_BUTTON(field(name)))), value);
            gtk_entry_set_text(GTK_ENTRY(field(name)), text);
        }
        if (!edits.side.empty()) {
            gtk_button_clicked(GTK_BUTTON(field(edits.side)));
        }
        gtk_button_clicked(GTK_BUTTON(field("okbutton7")));
    }
};

class LineEditingDialogGui : public LineEditingFixture {
  protected:
    void SetUp() override {
        LineEditingFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ToolRecord& tool1 = harness_.controller().tools[1];
        tool1.radius = 1.5;
        tool1.outputCount = 2;
        tool1.onDelays[1] = 30;
        for (Line line : {kA, kB}) {
            lines_[line]->comp_side = 1;
            lines_[line]->v_speed = 20;
        }
        // A G55 origin above the table, so moving there would lift the lines.
        currentPrefs()->cnc_coordsys[2] = {100, 0, 5};
    }

    static DialogFields fields(std::map<std::string, double> values, std::string side) {
        return {std::move(values), std::move(side)};
    }
};

TEST_F(LineEditingDialogGui, TheDialogShowsTheFirstLineAndOkWritesEverySelectedLine) {
    lines_[kA]->toolbox_tool = 9;
    select({kA, kB});
    DialogOperator op(fields({{"tool_spinbutton", 3},
                              {"speed_spinbutton", 6},
                              {"depth_spinbutton", 4},
                              {"npass_spinbutton", 2},
                              {"coordsys_spinbutton", 55},
                              {"radius_spinbutton", 2.5},
                              {"entry_spinbutton", 2.4},
                              {"pause_spinbutton", 40}},
                             "left_radiobutton"),
                      testsupport::artifactPath("cmd_line_param_dialog.png"));
    EXPECT_EQ(run("change_all_parameters", {}), std::vector<std::string>{});
    ASSERT_TRUE(op.answered);

    // Speeds in m/min, the depth below the G54 origin (home lies above), the coordinate system's
    // number, the radius of head tool 1, the delay of its last output.
    EXPECT_EQ(op.seen.values, (std::map<std::string, double>{{"tool_spinbutton", 1},
                                                             {"speed_spinbutton", 3},
                                                             {"depth_spinbutton", 2},
                                                             {"npass_spinbutton", 1},
                                                             {"coordsys_spinbutton", 54},
                                                             {"radius_spinbutton", 1.5},
                                                             {"entry_spinbutton", 1.2},
                                                             {"pause_spinbutton", 30}}));
    EXPECT_EQ(op.seen.side, "right_radiobutton");
    EXPECT_EQ(gtk_label_get_text(GTK_LABEL(lookup_widget(g_line_param_dialog, "units1_label"))),
              std::string("mm"));
    EXPECT_TRUE(op.saved);
    struct stat picture;
    EXPECT_EQ(stat(op.screenshot.c_str(), &picture), 0);
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(g_line_param_dialog));

    // Moved to G55 first, then set to depth 4 below its origin: Z 1. The warehouse tool stays.
    EXPECT_EQ(describe(*lines_[kA]), "tool 3/9 G55 speed 100 passes 2 side -1 entry 40 (100,0,1) (150,0,1)");
    EXPECT_EQ(describe(*lines_[kB]),
              "tool 3/0 G55 speed 100 passes 2 side -1 entry 40 (100,20,1) (150,20,1)");
    EXPECT_EQ(describe(*lines_[kC]), "tool 2/12 G55 speed 50 passes 1 side 0 entry 0 (100,0,-2) (120,10,-2)");
    EXPECT_TRUE(job().changed);

    // The radius and pause are head tool 1's, shown when the dialog opened, in both places.
    const ToolRecord* tools = harness_.controller().tools;
    EXPECT_EQ(tools[1].radius, 2.5);
    EXPECT_EQ(currentPrefs()->tool_radius[1], 2.5);
    EXPECT_EQ(tools[1].onDelays[1], 40);
    EXPECT_EQ(tools[3].radius, 0);
    EXPECT_EQ(currentPrefs()->tool_radius[3], 0);
}

TEST_F(LineEditingDialogGui, OkWithoutEditsKeepsTheLines) {
    // An entry speed of 0 would show as the field's least, 0.001 m/min, and be stored so.
    lines_[kC]->v_speed = 20;
    select({kC});
    const std::string before = jobDump();
    DialogOperator op(fields({{"npass_spinbutton", 1}}, ""), "");
    run("change_all_parameters", {});
    ASSERT_TRUE(op.answered);
    EXPECT_EQ(op.seen.values["coordsys_spinbutton"], 55);
    EXPECT_EQ(op.seen.values["tool_spinbutton"], 2);
    EXPECT_EQ(jobDump(), before);
}

TEST_F(LineEditingDialogGui, LinesThatDifferAreWarnedOfAndCancelChangesNothing) {
    const struct Case {
        const char* name;
        std::vector<Line> selected;
        int toolOfB;
    } cases[] = {
        // Compared with the shown tool 1, which a line without a head tool never has.
        {"head tool 0", {kB}, 0},
        {"two tools", {kA, kC}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadFixture();
        lines_[kB]->tool = c.toolOfB;
        select({});
        for (Line line : c.selected) {
            g_selection.append(lines_[line]);
        }
        const std::string before = jobDump();
        DialogOperator op(fields({}, ""), "");
        EXPECT_EQ(run("change_all_parameters", {okMessage()}),
                  std::vector<std::string>{"message_dialog \"WARNING: Not all selected lines share the same "
                                           "parameters...\" [info] -> ok"});
        EXPECT_TRUE(op.answered);
        EXPECT_EQ(op.seen.values["tool_spinbutton"], 1);
        EXPECT_EQ(jobDump(), before);
        EXPECT_EQ(harness_.controller().tools[1].radius, 1.5);
    }
}

}  // namespace
