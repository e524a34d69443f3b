// Tool approach heights under Xvfb: the menu command and the jog dialog's approach button fill
// tool_elev_dialog (read back from its live spin buttons), the operator's answer becomes the three
// heights in the preferences and the controller's copy, or is refused outside the Z limits; the
// refusals of a wrong tool; a screenshot of the filled dialog.
#include "tests/commands/command_test_helpers.h"
#include "tests/commands/jog_mode_fixture.h"

#include "app/widget_image.h"
#include "commands/tool_heights.h"
#include "config/table_top_grid.h"
#include "tests/support/commands/prompt_robot.h"
#include "tests/support/gui/main_loop.h"
#include "tests/support/temp_dir.h"

#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using jogtest::JogOperator;
using Lines = std::vector<std::string>;
using testsupport::PromptAnswer;
using testsupport::PromptRobot;

GtkSpinButton* elevField(const char* name) {
    return GTK_SPIN_BUTTON(lookup_widget(g_tool_elev_dialog, name));
}

// What the dialog showed when it came up: the four fields (display units), the depth's sensitivity and
// the unit labels' text.
struct ShownHeights {
    double tool, approach, clearance, depth;
    bool depthSensitive;
    std::string units;
};

// The operator of tool_elev_dialog: once it is on screen, reads what it shows, lets the test type
// into it and answers with the response given.
class ElevDialogOperator {
  public:
    using Typing = std::function<void()>;
    ElevDialogOperator(Typing typing, gint response)
        : typing_(std::move(typing)), response_(response), source_(g_timeout_add(20, tick, this)) {}
    ~ElevDialogOperator() { g_source_remove(source_); }
    ElevDialogOperator(const ElevDialogOperator&) = delete;
    ElevDialogOperator& operator=(const ElevDialogOperator&) = delete;

    const std::optional<ShownHeights>& shown() const { return shown_; }

  private:
    static gboolean tick(gpointer data) {
        auto* self = static_cast<ElevDialogOperator*>(data);
        GtkWidget* dialog = g_tool_elev_dialog;
        if (self->shown_ || !dialog || !GTK_WIDGET_VISIBLE(dialog) || !GTK_WIDGET_MAPPED(dialog)) {
            return TRUE;
        }
        self->shown_ = ShownHeights{gtk_spin_button_get_value(elevField("tool_spinbutton")),
                                    gtk_spin_button_get_value(elevField("approach_spinbutton")),
                                    gtk_spin_button_get_value(elevField("clearance_spinbutton")),
                                    gtk_spin_button_get_value(elevField("depth_spinbutton")),
                                    GTK_WIDGET_SENSITIVE(elevField("depth_spinbutton")) != FALSE,
                                    gtk_label_get_text(GTK_LABEL(lookup_widget(dialog, "units1")))};
        if (self->typing_) {
            self->typing_();
        }
        gtk_dialog_response(GTK_DIALOG(dialog), self->response_);
        return TRUE;
    }

    Typing typing_;
    gint response_;
    guint source_;
    std::optional<ShownHeights> shown_;
};

// Types text into a field as an operator would, without leaving it.
void typeIntoElevation(const char* name, const char* text) {
    gtk_entry_set_text(GTK_ENTRY(elevField(name)), text);
}

class ToolHeightsCmdGui : public jogtest::JogModeFixture {
  protected:
    void SetUp() override {
        JogModeFixture::SetUp();
        QorControlPrefs& prefs = *currentPrefs();
        prefs.limit_min = {0, 0, -100};
        prefs.limit_max = {1000, 1000, 0};
        prefs.home_pos = {0, 0, 0};  // the top of Z
        prefs.default_coordsys = 1;
        prefs.cnc_coordsys[1].z = -50;
        for (int tool = 1; tool <= 5; ++tool) {
            prefs.tool_use_z[tool] = true;
        }
        setHeights(3, -10, -20, -25);
        g_save_on_exit = false;
    }
    void TearDown() override {
        delete g_table_top_grid;
        g_table_top_grid = nullptr;
        JogModeFixture::TearDown();
    }
    // In the preferences and the controller's copy, as a loaded configuration has them.
    void setHeights(int tool, double up, double approach, double down) {
        QorControlPrefs& prefs = *currentPrefs();
        prefs.tool_up_z[tool] = up;
        prefs.tool_appr_z[tool] = approach;
        prefs.tool_down_z[tool] = down;
        ToolRecord& record = controller().tools[tool];
        record.upZ = up;
        record.approachZ = approach;
        record.downZ = down;
    }
    // The tool's heights in the preferences; the controller's copy must agree.
    std::vector<double> storedHeights(int tool) {
        const QorControlPrefs& prefs = *currentPrefs();
        const ToolRecord& record = controller().tools[tool];
        EXPECT_EQ(record.upZ, prefs.tool_up_z[tool]);
        EXPECT_EQ(record.approachZ, prefs.tool_appr_z[tool]);
        EXPECT_EQ(record.downZ, prefs.tool_down_z[tool]);
        return {prefs.tool_up_z[tool], prefs.tool_appr_z[tool], prefs.tool_down_z[tool]};
    }
    // The menu command for tool (the dialog answered by an ElevDialogOperator); the prompts' transcript.
    Lines editFromMenu(const char* tool, std::vector<testsupport::PromptStep> more = {}) {
        std::vector<testsupport::PromptStep> script = {{"value_dialog", PromptAnswer::Value, tool}};
        script.insert(script.end(), more.begin(), more.end());
        PromptRobot robot(script);
        activate("edit_tool_approach_depth1");
        EXPECT_TRUE(robot.done());
        return robot.transcript();
    }
};

TEST_F(ToolHeightsCmdGui, FromTheMenuTheStoredHeightsFillTheDialogInDisplayUnits) {
    currentPrefs()->length_units = 10;
    const std::string shot = testsupport::artifactPath("tool_elev_dialog.png");
    bool saved = false;
    ElevDialogOperator elev(
        [&] {
            EXPECT_TRUE(testsupport::pumpUntil([] { return !gtk_events_pending(); }));
            testsupport::paintShown(g_tool_elev_dialog);
            saved = saveWidgetImage(g_tool_elev_dialog, shot.c_str());
            typeIntoElevation("clearance_spinbutton", "1.5");
        },
        GTK_RESPONSE_OK);

    editFromMenu("3");

    ASSERT_TRUE(elev.shown());
    EXPECT_EQ(elev.shown()->tool, 3);
    EXPECT_EQ(elev.shown()->approach, -2);  // the stored approach, not the head's Z
    EXPECT_EQ(elev.shown()->clearance, 1);
    EXPECT_EQ(elev.shown()->depth, 0.5);
    EXPECT_TRUE(elev.shown()->depthSensitive);
    EXPECT_EQ(elev.shown()->units, currentPrefs()->lengthUnitName());
    EXPECT_TRUE(saved) << shot;
    // Home at the top of Z, above the work origin: up = A + C, down = A - D.
    EXPECT_EQ(storedHeights(3), (std::vector<double>{-5, -20, -25}));
    EXPECT_TRUE(g_save_on_exit.load());
}

TEST_F(ToolHeightsCmdGui, TheAnswerBecomesTheHeightsOrIsRefusedOutsideTheZLimits) {
    struct Case {
        const char* name;
        double originZ;             // the work origin's Z: above the home Z turns the sides
        double up, approach, down;  // stored before
        const char *typedApproach, *typedClearance, *typedDepth;  // null: as filled
        bool depthSensitive;
        std::vector<double> stored;  // up, approach, down afterwards
        const char* refusal;
    } cases[] = {
        {"home above", -50, -10, -20, -25, "-30", "8", "4", true, {-22, -30, -34}, nullptr},
        {"home below", 10, -10, -20, -25, "-30", "8", "4", true, {-38, -30, -26}, nullptr},
        {"depth typed 0", -50, -10, -20, -25, nullptr, nullptr, "0", true, {-10, -20, -20 - 0.001}, nullptr},
        {"depth stored 0", -50, -10, -20, -20, nullptr, nullptr, "7", false, {-10, -20, -20}, nullptr},
        {"approach outside",
         -50,
         -10,
         -20,
         -25,
         "5",
         nullptr,
         nullptr,
         true,
         {-10, -20, -25},
         "Tool elevation outside valid Z limits"},
        {"up outside",
         -50,
         -10,
         -20,
         -25,
         "-2",
         "3",
         nullptr,
         true,
         {-10, -20, -25},
         "Tool elevation outside valid Z limits"},
        {"down outside",
         -50,
         -10,
         -20,
         -25,
         "-98",
         "1",
         "3",
         true,
         {-10, -20, -25},
         "Tool elevation outside valid Z limits"},
        {"no number", -50, -10, -20, -25, "nan", nullptr, nullptr, true, {-10, -20, -25}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        currentPrefs()->cnc_coordsys[1].z = c.originZ;
        setHeights(3, c.up, c.approach, c.down);
        g_save_on_exit = false;
        ElevDialogOperator elev(
            [&c] {
                if (c.typedApproach) {
                    typeIntoElevation("approach_spinbutton", c.typedApproach);
                }
                if (c.typedClearance) {
                    typeIntoElevation("clearance_spinbutton", c.typedClearance);
                }
                if (c.typedDepth) {
                    typeIntoElevation("depth_spinbutton", c.typedDepth);
                }
            },
            GTK_RESPONSE_OK);
        std::vector<testsupport::PromptStep> refusal;
        if (c.refusal) {
            refusal.push_back({"message_dialog", PromptAnswer::Ok});
        }

        const Lines transcript = editFromMenu("3", refusal);

        ASSERT_TRUE(elev.shown());
        EXPECT_EQ(elev.shown()->depthSensitive, c.depthSensitive);
        EXPECT_EQ(storedHeights(3), c.stored);
        EXPECT_EQ(transcript.size(), c.refusal ? 2u : 1u);
        if (c.refusal) {
            EXPECT_EQ(transcript.back(), stopMessage(c.refusal));
            EXPECT_FALSE(g_save_on_exit.load());
        }
    }
}

TEST_F(ToolHeightsCmdGui, CancelStoresNothing) {
    ElevDialogOperator elev([] { typeIntoElevation("approach_spinbutton", "-40"); }, GTK_RESPONSE_CANCEL);

    editFromMenu("3");

    EXPECT_EQ(storedHeights(3), (std::vector<double>{-10, -20, -25}));
    EXPECT_FALSE(g_save_on_exit.load());
}

TEST_F(ToolHeightsCmdGui, WrongToolsAreRefusedBeforeTheDialog) {
    currentPrefs()->tool_use_z[4] = false;
    struct Case {
        const char* answer;
        const char* text;
    } cases[] = {{"6", "Invalid tool selected !"},
                 {"-2", "Invalid tool selected !"},
                 {"0", "Invalid tool selected !"},  // the current tool, none here
                 {"99999", "Invalid tool selected !"},
                 {"4", "Selected tool does not Use Z control !"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        ElevDialogOperator elev(nullptr, GTK_RESPONSE_OK);

        const Lines transcript = editFromMenu(c.answer, {{"message_dialog", PromptAnswer::Ok}});

        EXPECT_EQ(transcript.back(), stopMessage(c.text));
        EXPECT_FALSE(elev.shown());
    }
    controller().beginWork(controller().running);
    PromptRobot robot({{"message_dialog", PromptAnswer::Ok}});
    activate("edit_tool_approach_depth1");
    EXPECT_EQ(robot.transcript(), Lines{stopMessage("Controller is running !")});
    controller().endWork(controller().running);
}

// A grid 4 mm higher at X 100 than at X 0: at X 50 the table top lies 2 mm above its first point.
void loadSlopedGrid(const testsupport::TempDir& dir) {
    const std::string path = dir.file("grid.txt");
    std::ofstream(path) << "2 2\n0 0 0\n0 100 0\n100 0 4\n100 100 4\n";
    g_table_top_grid = new TableTopGrid;
    g_table_top_grid->load(path);
}

TEST_F(ToolHeightsCmdGui, FromTheJogDialogTheApproachStartsAtTheHeadOnTheTableTop) {
    testsupport::TempDir dir;
    loadSlopedGrid(dir);
    ASSERT_EQ(g_table_top_grid->nx, 2);
    controller().setMachinePosition(PathPoint{50, 50, -30, 0, 0, 0, 0, 0, 0});
    controller().currentTool = 2;
    ElevDialogOperator elev(nullptr, GTK_RESPONSE_OK);
    JogOperator jogger({[] {
        jogtest::setActive("tool2_radiobutton");
        gtk_button_clicked(GTK_BUTTON(jogtest::jogWidget("approach_button")));
    }});

    clickJogButton();

    ASSERT_TRUE(elev.shown());
    EXPECT_EQ(elev.shown()->tool, 2);
    EXPECT_EQ(elev.shown()->approach, -32);
    EXPECT_EQ(currentPrefs()->tool_appr_z[2], -32);
}

TEST_F(ToolHeightsCmdGui, AnotherToolChosenInTheJogDialogIsRefused) {
    controller().currentTool = 2;
    ElevDialogOperator elev(nullptr, GTK_RESPONSE_OK);
    PromptRobot robot({{"message_dialog", PromptAnswer::Ok}});
    JogOperator jogger({[] {
        jogtest::setActive("tool1_radiobutton");
        gtk_button_clicked(GTK_BUTTON(jogtest::jogWidget("approach_button")));
    }});

    clickJogButton();

    EXPECT_EQ(robot.transcript(),
              Lines{"message_dialog \"Please activate the selected tool !\" [info] -> ok"});
    EXPECT_FALSE(elev.shown());
}

}  // namespace
