// The auxiliary console on the real console window under Xvfb, over a bus-drive controller whose head is
// the Null Driver: the buttons the toolbars get (labels, icon files by type, names, hidden toolbars),
// what a click writes to the Null Driver's outputs and the internal flags, the indicators following the
// Null Driver's inputs and the flags, the refusals while the controller runs, the refresh timeouts
// (their rate, and their end when a job starts), and shortened windows.

#include <gtest/gtest.h>

#include "app/console_input_labels.h"
#include "app/pixmaps.h"
#include "app/widget_lookup.h"
#include "commands/aux_console.h"
#include "commands/console_icon_names.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller_feed.h"
#include "dialogs/console_dialogs.h"
#include "dialogs/dialog_registry.h"
#include "drivers/dummy_driver.h"
#include "program/action_context.h"
#include "program/machine_actions.h"
#include "tests/commands/command_test_helpers.h"
#include "tests/support/commands/command_harness.h"
#include "tests/support/commands/prompt_robot.h"
#include "tests/support/control/virtual_clock.h"
#include "tests/support/dialogs/dialog_dump.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/gui/main_loop.h"
#include "tests/support/gui/saved_picture.h"
#include "tests/support/gui/warning_catcher.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::PromptAnswer;

// The icon files of the types, each drawn by the test as an image as wide as its type plus one, so the
// width an icon shows tells which file it came from.
const char* const kIconFiles[] = {nullptr,          "left_arrow.xpm", "right_arrow.xpm", "top_arrow.xpm",
                                  "down_arrow.xpm", "yes.xpm",        "no.xpm",          "stop.xpm",
                                  "undo.xpm",       "redo.xpm",       "cut.xpm",         "paste.xpm",
                                  "manual.xpm",     "vent.xpm"};

void writeWidthIcon(const std::string& path, int width) {
    std::ofstream xpm(path);
    xpm << "/* XPM */\nstatic char* icon[] = {\n\"" << width << " 1 1 1\",\n\". c #3060c0\",\n\""
        << std::string(size_t(width), '.') << "\"};\n";
}

// One output button of the fixture's console: its row of the preferences.
struct ButtonRow {
    int index;
    const char* label;  // none: no label stored
    int number;
    int icon;
};

const ButtonRow kButtons[] = {
    {0, "Vacuum", 3, 1},  {1, "Flag 5", 905, 5}, {2, "Beyond", 920, 13},
    {3, "Unused", -1, 0}, {8, nullptr, 4, 99},  // the only one of the third toolbar, with no label and an
                                                // icon type unknown
};

struct IndicatorRow {
    int row;
    const char* label;
    int number;
    bool enabled;
};

const IndicatorRow kIndicators[] = {
    {0, "Door", 7, true},    {1, "Flag 5", 905, true},  {2, "Beyond", 920, true},
    {3, "Unused", -1, true}, {4, "Disabled", 8, false},
};

GtkWidget* console(const std::string& name) {
    return GTK_WIDGET(g_object_get_data(G_OBJECT(g_console_dialog), name.c_str()));
}

bool isActive(GtkWidget* button) {
    return GTK_IS_TOGGLE_TOOL_BUTTON(button)
               ? gtk_toggle_tool_button_get_active(GTK_TOGGLE_TOOL_BUTTON(button))
               : gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button));
}

// A mouse click reaches the button inside the tool item.
void clickButton(int index) {
    gtk_button_clicked(GTK_BUTTON(gtk_bin_get_child(GTK_BIN(console(numbered("button%d", index))))));
}

// The width of the icon a tool button shows, 0 for an empty image.
int iconWidth(GtkWidget* item) {
    GtkImage* image = GTK_IMAGE(gtk_tool_button_get_icon_widget(GTK_TOOL_BUTTON(item)));
    return gtk_image_get_storage_type(image) == GTK_IMAGE_PIXBUF
               ? gdk_pixbuf_get_width(gtk_image_get_pixbuf(image))
               : 0;
}

// Counts the refreshes that reach an indicator: the Null Driver's input 7 (input1's) changes every
// time the indicator has followed it, so each refresh toggles the indicator once more.
class RefreshCounter {
  public:
    explicit RefreshCounter(IBDummyDriver& driver) : driver_(driver) {
        handler_ = g_signal_connect(console("input1"), "toggled", G_CALLBACK(flip), this);
    }
    ~RefreshCounter() { g_signal_handler_disconnect(console("input1"), handler_); }
    RefreshCounter(const RefreshCounter&) = delete;
    RefreshCounter& operator=(const RefreshCounter&) = delete;

    int count() const { return count_; }

  private:
    static void flip(GtkToggleButton*, gpointer data) {
        auto* self = static_cast<RefreshCounter*>(data);
        ++self->count_;
        uint8_t& input = self->driver_.image->digitalInputs[7];
        input = !input;
    }

    IBDummyDriver& driver_;
    gulong handler_;
    int count_ = 0;
};

// A second-long timeout of the test's own, added after the console's refresh timeouts: timeouts of
// one period tick each round in the order they were added, so once this one has ticked, each refresh
// timeout added before it has ticked once more, however late a loaded machine runs the round.
class SecondRounds {
  public:
    SecondRounds() : source_(g_timeout_add(kOneSecondMs, tick, this)) {}
    ~SecondRounds() { g_source_remove(source_); }
    SecondRounds(const SecondRounds&) = delete;
    SecondRounds& operator=(const SecondRounds&) = delete;

    // Runs the main loop until n more rounds have ended.
    bool pass(int n) {
        const int until = rounds_ + n;
        return testsupport::pumpUntil([this, until] { return rounds_ >= until; });
    }

  private:
    static constexpr guint kOneSecondMs = 1000;

    static gboolean tick(gpointer data) {
        ++static_cast<SecondRounds*>(data)->rounds_;
        return TRUE;
    }

    guint source_;
    int rounds_ = 0;
};

class AuxConsoleCmdGui : public testsupport::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        add_pixmap_directory(QOR_PIXMAPS_DIR);
        std::filesystem::create_directories(harness_.driveC() + "/temp");  // the device marker's folder
        QorControlPrefs& prefs = *currentPrefs();
        for (const ButtonRow& b : kButtons) {
            prefs.console_btn_enabled[b.index] = true;
            prefs.console_btn_label[b.index] = b.label ? QorControlPrefs::pref_text(b.label) : std::nullopt;
            prefs.console_btn_output_nr[b.index] = b.number;
            prefs.console_btn_icon_type[b.index] = b.icon;
        }
        for (const IndicatorRow& i : kIndicators) {
            prefs.console_input_enabled[i.row] = i.enabled;
            prefs.console_input_label[i.row] = i.label;
            prefs.console_input_nr[i.row] = i.number;
        }
        controller_ = std::make_unique<QorControlFeed>(prefs, false, std::make_unique<IBDummyDriver>(false));
        null_ = dynamic_cast<IBDummyDriver*>(controller_->driver.get());
        ASSERT_TRUE(null_);
        g_controller = controller_.get();
    }
    void TearDown() override {
        if (g_console_dialog) {
            gtk_widget_destroy(g_console_dialog);
            g_console_dialog = nullptr;
        }
        g_controller = &harness_.controller();
    }

    void open() { on_auxiliary_console_activate(nullptr, nullptr); }
    // The icon folder of the test's own icons, found before any other.
    void useWidthIcons() {
        const std::string icons = harness_.folder() + "/icons";
        std::filesystem::create_directories(icons);
        for (int type = 1; type < int(std::size(kIconFiles)); ++type) {
            writeWidthIcon(icons + "/" + kIconFiles[type], type + 1);
        }
        add_pixmap_directory(icons.c_str());
    }
    uint8_t& output(int n) { return null_->image->digitalOutputs[size_t(n)]; }
    uint8_t& input(int n) { return null_->image->digitalInputs[size_t(n)]; }
    std::atomic<bool>& flag(int n) { return controller_->plcFlags[n]; }
    // The Null Driver's outputs and the flags, to see that nothing else changed.
    std::vector<int> ioImage() {
        std::vector<int> image(null_->image->digitalOutputs.begin(), null_->image->digitalOutputs.end());
        for (const std::atomic<bool>& f : controller_->plcFlags) {
            image.push_back(f);
        }
        return image;
    }

    testsupport::CommandHarness harness_;
    testsupport::VirtualClock clock_;
    std::unique_ptr<QorControl> controller_;
    IBDummyDriver* null_ = nullptr;
};

TEST_F(AuxConsoleCmdGui, TheToolbarsGetTheirButtonsWithLabelsAndIconsByTypeAndTheIndicatorsTheirLabels) {
    useWidthIcons();
    open();
    ASSERT_TRUE(g_console_dialog);
    EXPECT_TRUE(GTK_WIDGET_VISIBLE(g_console_dialog));
    for (int index = 0; index < QorControlPrefs::kConsoleButtons; ++index) {
        GtkWidget* item = console(numbered("button%d", index));
        ASSERT_TRUE(GTK_IS_TOGGLE_TOOL_BUTTON(item)) << index;
        EXPECT_EQ(std::string(gtk_widget_get_name(item)), numbered("button%d", index));
        EXPECT_EQ(gtk_widget_get_parent(item), console(numbered("toolbar%d", index / 4 + 1))) << index;
        EXPECT_EQ(gtk_toolbar_get_item_index(GTK_TOOLBAR(gtk_widget_get_parent(item)), GTK_TOOL_ITEM(item)),
                  index % 4);
        const auto row = std::find_if(std::begin(kButtons), std::end(kButtons),
                                      [index](const ButtonRow& b) { return b.index == index; });
        const bool configured = row != std::end(kButtons);
        EXPECT_EQ(GTK_WIDGET_SENSITIVE(item), configured) << index;
        const char* label = gtk_tool_button_get_label(GTK_TOOL_BUTTON(item));
        EXPECT_STREQ(label, configured && row->label ? row->label : "") << index;
        const int type = configured ? row->icon : 0;
        EXPECT_EQ(iconWidth(item), type > 0 && type < int(std::size(kIconFiles)) ? type + 1 : 0) << index;
    }
    for (int toolbar = 1; toolbar <= 10; ++toolbar) {
        EXPECT_EQ(GTK_WIDGET_VISIBLE(console(numbered("toolbar%d", toolbar))), toolbar == 1 || toolbar == 3)
            << toolbar;
    }
    for (const IndicatorRow& i : kIndicators) {
        GtkWidget* indicator = console(numbered("input%d", i.row + 1));
        EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(indicator)), i.label);
        EXPECT_EQ(GTK_WIDGET_VISIBLE(indicator), i.enabled) << i.row;
    }
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(console("input6")));
}

// Every icon type once, with the program's own pixmaps, some outputs on.
TEST_F(AuxConsoleCmdGui, ScreenshotWithEveryIcon) {
    QorControlPrefs& prefs = *currentPrefs();
    for (int type = 0; type < kConsoleIconCount; ++type) {
        prefs.console_btn_enabled[type] = true;
        prefs.console_btn_label[type] = g_console_icon_names[type];
        prefs.console_btn_output_nr[type] = type;
        prefs.console_btn_icon_type[type] = type;
    }
    testsupport::WarningCatcher warnings;
    open();
    EXPECT_EQ(warnings.messages(), std::vector<std::string>{}) << "every icon file is there";
    const std::string shot = testsupport::artifactPath("aux_console.png");
    std::filesystem::remove(shot);
    output(1) = 1;
    output(7) = 1;
    input(7) = 1;
    flag(5) = true;
    refreshConsoleInputs(nullptr);
    ASSERT_TRUE(testsupport::showAsBuilt(g_console_dialog));
    EXPECT_TRUE(testsupport::savePicture(g_console_dialog, shot));
    EXPECT_TRUE(std::filesystem::exists(shot));
}

TEST_F(AuxConsoleCmdGui, AClickWritesItsOutputOrFlagOnlyForNumbersInUse) {
    open();
    const struct {
        int index;
        int output;  // the Null output expected to follow the button, -1 none
        int flag;    // the flag expected to follow it, -1 none
    } cases[] = {{0, 3, -1}, {1, -1, 5}, {2, -1, -1}, {3, -1, -1}, {8, 4, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        for (bool on : {true, false}) {
            std::vector<int> expected = ioImage();
            if (c.output >= 0) {
                expected[size_t(c.output)] = on;
            }
            if (c.flag >= 0) {
                expected[kSimulDigitalOutputs + size_t(c.flag)] = on;
            }
            clickButton(c.index);
            EXPECT_EQ(isActive(console(numbered("button%d", c.index))), on);
            EXPECT_EQ(ioImage(), expected);
        }
    }
}

TEST_F(AuxConsoleCmdGui, TheNextRefreshShowsOutputsAndFlagsAndAProgramWaitsOnTheFlagItSet) {
    open();
    clickButton(0);
    output(3) = 0;  // switched off behind the console's back
    flag(5) = true;
    refreshConsoleInputs(nullptr);
    EXPECT_FALSE(isActive(console("button0")));
    EXPECT_TRUE(isActive(console("button1")));
    flag(5) = false;
    refreshConsoleInputs(nullptr);
    EXPECT_FALSE(isActive(console("button1")));

    ActionContext context;
    clickButton(1);
    waitEventAction waitForFlag(10, 905, true, 100, -1, false);
    EXPECT_FALSE(waitForFlag.execute(controller_.get(), &context))
        << "the wait is met and the program goes on";
    clickButton(1);
    waitEventAction waitAgain(11, 905, true, 100, -1, false);
    EXPECT_TRUE(waitAgain.execute(controller_.get(), &context)) << "the wait times out and stops the program";
}

TEST_F(AuxConsoleCmdGui, IndicatorsFollowTheNullInputsAndTheFlags) {
    open();
    const struct {
        bool door;  // Null input 7
        bool flag5;
    } states[] = {{true, false}, {false, true}, {true, true}, {false, false}};
    for (const auto& s : states) {
        input(7) = s.door;
        input(8) = 1;  // the disabled indicator's
        flag(5) = s.flag5;
        flag(15) = true;
        refreshConsoleInputs(nullptr);
        EXPECT_EQ(isActive(console("input1")), s.door);
        EXPECT_EQ(isActive(console("input2")), s.flag5);
        EXPECT_FALSE(isActive(console("input3")));  // 920
        EXPECT_FALSE(isActive(console("input4")));  // -1
        EXPECT_FALSE(isActive(console("input5")));  // not enabled
    }
    // The real timeout does the same within its second.
    input(7) = 1;
    EXPECT_TRUE(testsupport::pumpUntil([] { return isActive(console("input1")); }));
}

TEST_F(AuxConsoleCmdGui, WhileTheControllerRunsAClickAndAnOpeningAreRefused) {
    open();
    controller_->beginWork(controller_->running);
    const std::vector<int> before = ioImage();
    {
        testsupport::PromptRobot robot({{"message_dialog", PromptAnswer::Ok}});
        clickButton(0);
        EXPECT_TRUE(robot.done());
        EXPECT_EQ(robot.transcript(),
                  std::vector<std::string>{"message_dialog \"Controller is running !\" [stop] -> ok"});
    }
    EXPECT_EQ(ioImage(), before);
    EXPECT_FALSE(isActive(console("button0"))) << "the button shows its output's state again";
    EXPECT_EQ(refreshConsoleInputs(nullptr), FALSE);

    gtk_widget_hide(g_console_dialog);
    {
        testsupport::PromptRobot robot({{"message_dialog", PromptAnswer::Ok}});
        open();
        EXPECT_TRUE(robot.done());
    }
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(g_console_dialog));
}

TEST_F(AuxConsoleCmdGui, AJobStartFreezesTheIndicatorsUntilTheConsoleOpensAgain) {
    open();
    SecondRounds rounds;
    RefreshCounter refreshes(*null_);
    input(7) = !isActive(console("input1"));
    ASSERT_TRUE(rounds.pass(1));
    ASSERT_EQ(refreshes.count(), 1);
    controller_->beginWork(controller_->running);
    ASSERT_TRUE(rounds.pass(1));
    controller_->endWork(controller_->running);
    ASSERT_TRUE(rounds.pass(2));
    EXPECT_EQ(refreshes.count(), 1) << "the timeout ended at its tick while the job ran";
    open();
    EXPECT_EQ(refreshes.count(), 2);
    EXPECT_TRUE(testsupport::pumpUntil([&refreshes] { return refreshes.count() == 3; }));
}

TEST_F(AuxConsoleCmdGui, ThreeOpeningsRefreshThreeTimesASecond) {
    open();
    RefreshCounter refreshes(*null_);
    input(7) = !isActive(console("input1"));
    open();
    open();
    ASSERT_EQ(refreshes.count(), 2);
    SecondRounds rounds;
    for (int round = 1; round <= 3; ++round) {
        ASSERT_TRUE(rounds.pass(1));
        EXPECT_EQ(refreshes.count(), 2 + 3 * round) << "round " << round;
    }

    // Hidden, the console's timeouts all end at their next tick.
    gtk_widget_hide(g_console_dialog);
    ASSERT_TRUE(rounds.pass(1));
    const int hidden = refreshes.count();
    gtk_widget_show(g_console_dialog);
    ASSERT_TRUE(rounds.pass(2));
    EXPECT_EQ(refreshes.count(), hidden);
}

TEST_F(AuxConsoleCmdGui, ClicksOutsideTheButtonsAndAConsoleShortOfToolbarsChangeNothing) {
    g_console_dialog = create_console_dialog();
    g_object_set_data(G_OBJECT(g_console_dialog), "toolbar3", nullptr);
    testsupport::WarningCatcher warnings;
    buildConsoleToolbars();
    updateConsoleInputLabels();
    EXPECT_EQ(warnings.messages(), std::vector<std::string>{"Widget not found: toolbar3"});
    EXPECT_TRUE(console("button7"));
    EXPECT_FALSE(console("button8"));
    EXPECT_EQ(gtk_toolbar_get_n_items(GTK_TOOLBAR(lookup_widget(g_console_dialog, "toolbar4"))), 0);

    open();
    EXPECT_EQ(refreshConsoleInputs(nullptr), TRUE);
    EXPECT_EQ(warnings.messages().size(), 1u) << "buttons never made are no warning";
    const std::vector<int> before = ioImage();
    for (int index : {40, 41, 1000, -1}) {
        on_console_output_button_clicked(GTK_TOGGLE_TOOL_BUTTON(console("button0")), GINT_TO_POINTER(index));
    }
    EXPECT_EQ(ioImage(), before);
}

}  // namespace
