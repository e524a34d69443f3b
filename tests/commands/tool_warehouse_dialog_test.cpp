// The tool warehouse dialog under Xvfb over the recording controller: the 95 rows read back from the
// live widget tree, values shown and taken back in display units, what the lock and the preferences
// switch, the two refusals that leave the warehouse untouched, the tool change OK makes, and the
// table files of Open and Save with the prompt robot answering.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/config_reload.h"
#include "app/message_window.h"
#include "app/widget_image.h"
#include "app/widget_lookup.h"
#include "commands/tool_warehouse_dialog.h"
#include "config/prefs_paths.h"
#include "config/qorcontrol_prefs.h"
#include "config/toolbox_current.h"
#include "dialogs/dialog_registry.h"
#include "dialogs/toolbox_dialog.h"
#include "settings/admin_lock.h"
#include "tests/dialogs/gone_flag.h"
#include "tests/support/commands/command_harness.h"
#include "tests/support/commands/prompt_robot.h"
#include "tests/support/control/fake_script_runner.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/dialogs/event_senders.h"
#include "tests/support/dialogs/widget_readers.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/gui/main_loop.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::PromptAnswer;
using testsupport::PromptRobot;

// Slots count from 0, dialog rows from 1 and tool numbers from 6, so slot 1 is row 2 and tool 7,
// and slot 6 is row 7 and tool 12. The tests index table entries by slot and widgets by row.
constexpr int kSlotOfTool7 = 1;
constexpr int kSlotOfTool12 = 6;

// Gives each test an empty warehouse and a dialog with its rows built but not shown. A test that
// changes the table or the preferences calls fillToolboxDialog() itself to bring the widgets up to
// date.
class WarehouseDialogGui : public testsupport::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before widgets are created.
        if (HasFatalFailure()) {
            return;
        }
        // The current toolbox is shared by the whole process, so the table found here is kept for
        // TearDown to put back.
        previousTable_ = currentToolbox();
        setCurrentToolbox(std::make_shared<ToolBoxTable>());
        currentPrefs()->use_toolbox = true;
        harness_.controller().mustHome = false;
        // The global is assigned before the rows are built, because buildToolboxTableRows() is
        // given no dialog to work on.
        g_toolbox_dialog = create_toolbox_dialog();
        buildToolboxTableRows();
    }
    // Undoes the process-wide state a test may have changed: the admin access that the lock test
    // leaves open, a message window, the dialog and the current toolbox. The dialog goes before
    // the table it was filled from is replaced.
    void TearDown() override {
        setAdminAccess(false);
        hideMessage();
        if (g_toolbox_dialog) {
            gtk_widget_destroy(g_toolbox_dialog);
            g_toolbox_dialog = nullptr;
        }
        setCurrentToolbox(previousTable_);
    }

    static GtkWidget* widget(const std::string& name) {
        return lookup_widget(g_toolbox_dialog, name.c_str());
    }
    // Puts the one-based row in place of the first "%d", so "descr%d_entry" with row 40 looks up
    // "descr40_entry". A pattern without "%d" makes std::string::replace throw, so plain names
    // have to use the other overload.
    static GtkWidget* widget(const char* pattern, int row) {
        std::string name = pattern;
        name.replace(name.find("%d"), 2, std::to_string(row));
        return widget(name);
    }
    static double spinValue(const char* pattern, int row) {
        return gtk_spin_button_get_value(GTK_SPIN_BUTTON(widget(pattern, row)));
    }
    static void setSpin(const char* pattern, int row, double value) {
        gtk_spin_button_set_value(GTK_SPIN_BUTTON(widget(pattern, row)), value);
    }
    // GTK emits the toggled signal only if the state really changes, so setting a row to the state
    // it already has runs no handler.
    static void toggle(int row, bool on) {
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget("tool%d_togglebutton", row)), on);
    }
    // Fetches the current table at each call. A reference kept from an earlier call goes on naming
    // the old table once another one has been published.
    static ToolBoxTable& table() { return *currentToolbox(); }
    static std::string transcriptOf(const PromptRobot& robot) {
        return testing::PrintToString(robot.transcript());
    }

    testsupport::CommandHarness harness_;
    testsupport::ScopedLog log_;
    std::shared_ptr<ToolBoxTable> previousTable_;
};

TEST_F(WarehouseDialogGui, NinetyFiveRowsOfSixteenWidgetsFromTheColumnTable) {
    // The caption is the row number plus 5, padded to two characters: row 1 gives " 6" and row 95
    // gives "100".
    EXPECT_EQ(testsupport::captionOf(widget("tool%d_togglebutton", 1)), " 6");
    EXPECT_EQ(testsupport::captionOf(widget("tool%d_togglebutton", 95)), "100");
    struct Case {
        const char* name;
        guint column;
        GtkAttachOptions xOptions;
        const char* tooltip;
    } cases[] = {
        {"tool%d_togglebutton", 0, GTK_FILL, "Tool Number"},
        {"descr%d_entry", 1, GtkAttachOptions(GTK_EXPAND | GTK_FILL), "Tool/Material description"},
        {"rot%d_checkbutton", 4, GTK_FILL, "Spindle rotation direction."},
        {"compr%d_spinbutton", 6, GTK_FILL, ""},
        {"restz%d_spinbutton", 9, GtkAttachOptions(GTK_EXPAND | GTK_FILL), "Rest Position Z"},
        {"holder%d_spinbutton", 12, GtkAttachOptions(GTK_EXPAND | GTK_FILL), "Tool holder position number."},
        {"unload%d_entry", 15, GtkAttachOptions(GTK_EXPAND | GTK_FILL), "CNC script used to unload tool."},
    };
    for (const Case& c : cases) {
        // The first, a middle and the last row are sampled, which catches an offset that grows
        // along the table as well as a missing last row.
        for (int row : {1, 50, 95}) {
            SCOPED_TRACE(std::string(c.name) + " row " + std::to_string(row));
            GtkWidget* cell = widget(c.name, row);
            ASSERT_NE(cell, nullptr);
            const testsupport::TableCell place = testsupport::tableCellOf(cell);
            EXPECT_EQ(place.left, c.column);
            EXPECT_EQ(place.right, c.column + 1);
            EXPECT_EQ(place.top, guint(row));
            EXPECT_EQ(place.xOptions, c.xOptions);
            EXPECT_EQ(place.yOptions, GtkAttachOptions(0));
            EXPECT_EQ(testsupport::tooltipOf(cell), c.tooltip);
        }
    }
    GtkAdjustment* speed = testsupport::adjustmentOfWidget(widget("maxspeed%d_spinbutton", 3));
    EXPECT_EQ(std::vector<double>({speed->lower, speed->upper, speed->step_increment, speed->page_size}),
              std::vector<double>({0, 1000, 0.1, 0}));
    EXPECT_EQ(gtk_spin_button_get_digits(GTK_SPIN_BUTTON(widget("maxspeed%d_spinbutton", 3))), 3u);
    EXPECT_TRUE(gtk_spin_button_get_wrap(GTK_SPIN_BUTTON(widget("holder%d_spinbutton", 3))));
    // This test never calls fillToolboxDialog(), so holder 1 is what building the rows leaves in
    // the cell.
    EXPECT_EQ(spinValue("holder%d_spinbutton", 3), 1);
    EXPECT_EQ(gtk_entry_get_width_chars(GTK_ENTRY(widget("load%d_entry", 3))), 16);
}

// What the dialog showed when the operator pressed Cancel.
struct CancelProbe {
    bool shown = false;
    // Lies outside the 0 to 1000 range of the speed cell, so a value that was never read cannot
    // pass for a shown one.
    double speedShown = -1;
};

TEST_F(WarehouseDialogGui, TheMenuBuildsTheDialogOnceAndRunsItUntilItIsHidden) {
    // The fixture's dialog is dropped so that the menu command has to build its own, rows
    // included.
    gtk_widget_destroy(g_toolbox_dialog);
    g_toolbox_dialog = nullptr;
    currentPrefs()->use_toolbox = false;
    {
        PromptRobot robot({{"message_dialog", PromptAnswer::Ok}});
        on_tool_warehouse_setup_activate(nullptr, nullptr);
        EXPECT_EQ(
            robot.transcript(),
            std::vector<std::string>{"message_dialog \"Tool warehouse management disabled !\" [stop] -> ok"});
        EXPECT_EQ(g_toolbox_dialog, nullptr);
    }
    currentPrefs()->use_toolbox = true;
    // Stored in mm/s and shown in m/min: 100 * 60 / 1000 = 6, the value the probe expects below.
    table().entries[2].max_speed = 100;
    GtkWidget* built = nullptr;
    // The second opening must reuse the first dialog and fill it afresh: it has to show 6 again
    // although 1 was typed in during the first opening.
    for (int opening = 0; opening < 2; ++opening) {
        CancelProbe probe;
        // The menu command returns only after the dialog is hidden, so the operator's part is
        // played by a timer that fires inside the command's own main loop.
        const guint source = g_timeout_add(
            20,
            [](gpointer data) -> gboolean {
                auto* seen = static_cast<CancelProbe*>(data);
                // On the first opening the dialog may not exist yet when the timer fires. TRUE
                // keeps the timer polling until the window is mapped.
                if (!g_toolbox_dialog || !GTK_WIDGET_MAPPED(g_toolbox_dialog)) {
                    return TRUE;
                }
                seen->shown = true;
                seen->speedShown = spinValue("maxspeed%d_spinbutton", 3);
                setSpin("maxspeed%d_spinbutton", 3, 1);  // lost: Cancel takes nothing
                gtk_button_clicked(GTK_BUTTON(widget("cancel_button")));
                return FALSE;
            },
            &probe);

        on_tool_warehouse_setup_activate(nullptr, nullptr);

        // A probe that ran returned FALSE, and GLib has already removed its source. One that did
        // not run must be removed here, since it points at a local that ends with this iteration.
        if (!probe.shown) {
            g_source_remove(source);
        }
        EXPECT_TRUE(probe.shown);
        EXPECT_DOUBLE_EQ(probe.speedShown, 6);
        EXPECT_FALSE(GTK_WIDGET_VISIBLE(g_toolbox_dialog));
        // Nothing has been recorded on the first pass; on the second the pointer must be the same,
        // which rules out a rebuilt dialog.
        EXPECT_TRUE(built == nullptr || built == g_toolbox_dialog);
        built = g_toolbox_dialog;
        // The last column of the last row stands for the whole table having been built by the
        // command.
        ASSERT_NE(widget("unload%d_entry", 95), nullptr);
    }
    EXPECT_DOUBLE_EQ(table().entries[2].max_speed, 100);
}

TEST_F(WarehouseDialogGui, ValuesShowInDisplayUnitsAndComeBackInMillimetres) {
    struct Case {
        const char* name;
        double lengthUnits;
        const char* widget;
        // The rest X sits in the nested rest_pos, which a pointer to a double member of
        // ToolBoxEntry cannot name, so that case passes null and fieldOf picks it.
        double ToolBoxEntry::*field;  // or the rest X
        double stored;
        double shown;
        double entered;
        double storedAfter;
    } cases[] = {
        {"speed in m/min", 1, "maxspeed%d_spinbutton", &ToolBoxEntry::max_speed, 100, 6, 12, 200},
        {"rest in inches", 25.4, "restx%d_spinbutton", nullptr, 254, 10, 10.5, 266.7},
        {"radius in cm", 10, "compr%d_spinbutton", &ToolBoxEntry::comp_r, 25, 2.5, 0.4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The preference holds the millimetres in one display unit: stored lengths are divided by
        // it for display and multiplied by it on the way back.
        currentPrefs()->length_units = c.lengthUnits;
        // Returns a reference, so the same lambda plants the stored value and reads the result.
        auto fieldOf = [&c](ToolBoxEntry& entry) -> double& {
            return c.field ? entry.*c.field : entry.rest_pos.x;
        };
        fieldOf(table().entries[4]) = c.stored;
        fillToolboxDialog();
        EXPECT_DOUBLE_EQ(spinValue(c.widget, 5), c.shown);
        setSpin(c.widget, 5, c.entered);

        ASSERT_TRUE(readToolboxDialog());

        // The table is looked up again after the read-back, so the check holds for whichever table
        // is current by then.
        EXPECT_DOUBLE_EQ(fieldOf(table().entries[4]), c.storedAfter);
    }
    // The last case left the length unit at 10 mm, and the headings followed it when the dialog
    // was filled.
    EXPECT_EQ(testsupport::labelTextOf(widget("comph_units_label")), "cm");
    EXPECT_EQ(testsupport::labelTextOf(widget("restx_units_label")), "cm");
}

TEST_F(WarehouseDialogGui, TheLockAndThePreferencesDecideWhatCanBeEditedAndWhatIsShown) {
    const char* const adminOnly[] = {"holder%d_spinbutton", "restx%d_spinbutton", "resty%d_spinbutton",
                                     "restz%d_spinbutton",  "load%d_entry",       "unload%d_entry"};
    // Locked comes first and unlocked second on the same widgets, so the fill must switch
    // sensitivity both off and on.
    for (bool unlocked : {false, true}) {
        setAdminAccess(unlocked);
        fillToolboxDialog();
        for (const char* name : adminOnly) {
            EXPECT_EQ(bool(GTK_WIDGET_SENSITIVE(widget(name, 40))), unlocked) << name;
        }
        EXPECT_TRUE(GTK_WIDGET_SENSITIVE(widget("descr%d_entry", 40)));
        EXPECT_TRUE(GTK_WIDGET_SENSITIVE(widget("param%d_spinbutton", 40)));
    }
    struct Case {
        bool intensity, direction, mode3d, changing;
        // Lists the keys that must be visible. The other keys of the switched table must be hidden
        // in that case, so a column that stays behind from the case before fails too.
        std::vector<std::string> shown;
    } cases[] = {
        {false, true, false, false, {}},
        {true, false, false, false, {"sspeed", "spindle_button", "rpm_label"}},
        {true, true, false, false, {"sspeed", "spindle_button", "rpm_label", "rot", "spindle_dir_button"}},
        {false, false, true, false, {"comph", "comp_h_button", "comph_units_label"}},
        {false,
         false,
         false,
         true,
         {"restx", "restz", "param", "load", "unload", "rest_x_button", "load_scr_button", "param_button",
          "resty_units_label"}},
    };
    // Maps the short keys of the cases to widget names. Names with "%d" are column cells and are
    // checked on row 95, the others are headings that exist once.
    const std::vector<std::pair<std::string, std::string>> switched = {
        {"sspeed", "sspeed%d_spinbutton"},
        {"rot", "rot%d_checkbutton"},
        {"comph", "comph%d_spinbutton"},
        {"restx", "restx%d_spinbutton"},
        {"restz", "restz%d_spinbutton"},
        {"param", "param%d_spinbutton"},
        {"load", "load%d_entry"},
        {"unload", "unload%d_entry"},
        {"spindle_button", "spindle_button"},
        {"rpm_label", "rpm_label"},
        {"spindle_dir_button", "spindle_dir_button"},
        {"comp_h_button", "comp_h_button"},
        {"comph_units_label", "comph_units_label"},
        {"rest_x_button", "rest_x_button"},
        {"load_scr_button", "load_scr_button"},
        {"param_button", "param_button"},
        {"resty_units_label", "resty_units_label"},
    };
    for (const Case& c : cases) {
        QorControlPrefs& prefs = *currentPrefs();
        prefs.enable_intensity = c.intensity;
        prefs.enable_spindle_direction_control = c.direction;
        prefs.enable_mode_3d = c.mode3d;
        prefs.tool_changing = c.changing;
        fillToolboxDialog();
        for (const auto& [key, name] : switched) {
            const bool expected = std::find(c.shown.begin(), c.shown.end(), key) != c.shown.end();
            GtkWidget* shown = name.find("%d") == std::string::npos ? widget(name) : widget(name.c_str(), 95);
            // GTK_WIDGET_VISIBLE reads the widget's own flag and not that of its parents, so this
            // works although the test never shows the dialog.
            EXPECT_EQ(bool(GTK_WIDGET_VISIBLE(shown)), expected) << name << " intensity " << c.intensity;
        }
        // The radius column is tied to none of the four switches and stays visible through all the
        // cases.
        EXPECT_TRUE(GTK_WIDGET_VISIBLE(widget("compr%d_spinbutton", 95)));
    }
    EXPECT_EQ(testsupport::captionOf(widget("spindle_button")), "Spindle Speed");
}

// Both refusals leave the published warehouse as it was, and nothing of the table reaches the
// controller.
TEST_F(WarehouseDialogGui, ARefusedTableLeavesTheWarehouseAndTheControllerAlone) {
    struct Case {
        const char* name;
        // Captureless lambdas convert to plain function pointers, and they can still reach the
        // fixture's static helpers.
        void (*edit)();
        const char* error;
    } cases[] = {
        {"two toggles on holder 2",
         [] {
             setSpin("holder%d_spinbutton", 2, 2);
             setSpin("holder%d_spinbutton", 30, 2);
             // Harmless edits accompany the bad one, so a read that applied rows one by one before
             // noticing the clash would be caught by the checks below.
             gtk_entry_set_text(GTK_ENTRY(widget("descr%d_entry", 40)), "edited");
             setSpin("maxspeed%d_spinbutton", 1, 30);
             toggle(2, true);
             toggle(30, true);
         },
         "Error: More than one tool selected (holder 2)"},
        {"a loaded tool moved",
         [] {
             // Row 7 is slot 6, which the table records as loaded in holder 1. Giving it holder 3
             // contradicts where the tool really sits.
             setSpin("holder%d_spinbutton", 7, 3);
             setSpin("maxspeed%d_spinbutton", 1, 30);
         },
         "Error: tool 6 is installed on wrong holder 1 - Plese remove the tool manually !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto original = std::make_shared<ToolBoxTable>();
        // A loaded tool is recorded in three places: the entry's active flag, the holder's slot
        // and the tool in use. The three are set to agree.
        original->entries[kSlotOfTool12].active = true;
        original->holder_tool[1] = kSlotOfTool12;
        original->tool_in_use = kSlotOfTool12;
        setCurrentToolbox(original);
        // A copy by value, because original itself is the object that might be altered.
        const ToolBoxTable before = *original;
        // A marker that the edits cannot produce: the 30 m/min typed into row 1 would be 500 mm/s.
        harness_.controller().tools[1].speedLimit = 77;
        fillToolboxDialog();
        c.edit();
        PromptRobot robot({{"message_dialog", PromptAnswer::Ok}});

        EXPECT_FALSE(readToolboxDialog());

        EXPECT_EQ(robot.transcript(),
                  std::vector<std::string>{"message_dialog \"" + std::string(c.error) + "\" [stop] -> ok"});
        // Compares pointers, so publishing an equal copy would fail as well.
        EXPECT_EQ(currentToolbox(), original);
        EXPECT_STREQ(original->entries[39].descr, "");
        EXPECT_EQ(original->entries[0].max_speed, before.entries[0].max_speed);
        EXPECT_EQ(original->entries[kSlotOfTool12].holder, 1);
        EXPECT_EQ(harness_.controller().tools[1].speedLimit, 77);
    }
}

TEST_F(WarehouseDialogGui, WithToolChangingOkChangesToTheHighestToggledRowAndSaves) {
    currentPrefs()->tool_changing = true;
    testsupport::FakeScriptRunner scripts;
    table().entries[kSlotOfTool12].active = true;
    table().holder_tool[1] = kSlotOfTool12;
    // Slot 6 is loaded before the dialog is filled, so row 7 starts out toggled and the operator's
    // two new toggles come on top of it.
    table().tool_in_use = kSlotOfTool12;
    fillToolboxDialog();
    gtk_widget_show(g_toolbox_dialog);
    ASSERT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget("tool%d_togglebutton", 7))));
    // The three toggled rows need different holders. Left on a shared one, they would be refused
    // as more than one tool selected.
    setSpin("holder%d_spinbutton", 2, 2);
    setSpin("holder%d_spinbutton", 20, 3);
    toggle(2, true);
    toggle(20, true);

    gtk_button_clicked(GTK_BUTTON(widget("ok_button")));

    // One script for two new toggles: rows 2 and 20 are both on, and only the higher one is
    // changed to. The assertion also guards the indexing of runs below.
    ASSERT_EQ(scripts.runs.size(), 1u);
    EXPECT_EQ(scripts.runs[0].path, "load_tool.cnc");
    // The script is given the zero-based slot, so row 20 arrives as 19.
    EXPECT_EQ(scripts.runs[0].variable(1013), 19);
    EXPECT_EQ(table().tool_in_use, 19);
    EXPECT_EQ(table().holder_tool[3], 19);
    // Loading into holder 3 leaves holder 1 as it was, so the tool used before stays recorded
    // there.
    EXPECT_EQ(table().holder_tool[1], kSlotOfTool12);
    EXPECT_FALSE(harness_.controller().running);
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(g_toolbox_dialog));
    // Read back from disk to show that the file was written after the change and carries the new
    // tool. The unique_ptr takes over the table that loadFile returns.
    const std::unique_ptr<ToolBoxTable> saved(ToolBoxTable::loadFile(toolboxFilePath().c_str()));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->tool_in_use, 19);
    EXPECT_FALSE(saved->entries[kSlotOfTool7].active) << "toggled, but no holder carries it";
}

TEST_F(WarehouseDialogGui, OkWhileTheControllerRunsChangesNothing) {
    harness_.controller().beginWork(harness_.controller().running);
    const std::shared_ptr<ToolBoxTable> original = currentToolbox();
    fillToolboxDialog();
    gtk_widget_show(g_toolbox_dialog);
    // A pending edit that would show in entry 2 if OK took the table before asking whether the
    // controller runs.
    toggle(3, true);
    PromptRobot robot({{"message_dialog", PromptAnswer::Ok}});

    gtk_button_clicked(GTK_BUTTON(widget("ok_button")));

    harness_.controller().endWork(harness_.controller().running);
    EXPECT_EQ(robot.transcript(),
              std::vector<std::string>{"message_dialog \"Controller is running !\" [stop] -> ok"});
    EXPECT_EQ(currentToolbox(), original);
    EXPECT_FALSE(original->entries[2].active);
    // The refused dialog stays open, so the operator's edits are not lost.
    EXPECT_TRUE(GTK_WIDGET_VISIBLE(g_toolbox_dialog));
    EXPECT_FALSE(std::filesystem::exists(toolboxFilePath()));
}

TEST_F(WarehouseDialogGui, CancelEscapeAndTheCloseRequestHideTheIdleDialogWhichSurvives) {
    const struct {
        const char* name;
        void (*close)();
    } closes[] = {
        {"Escape", [] { testsupport::sendKey(g_toolbox_dialog, GDK_Escape); }},
        {"Cancel", [] { gtk_button_clicked(GTK_BUTTON(widget("cancel_button"))); }},
        {"the close request", [] { testsupport::sendDelete(g_toolbox_dialog); }},
    };
    bool gone = false;
    // GObject calls noteGone when the dialog is disposed of, which tells a hidden dialog from a
    // destroyed one without touching a dead pointer.
    g_object_weak_ref(G_OBJECT(g_toolbox_dialog), noteGone, &gone);
    for (const auto& close : closes) {
        SCOPED_TRACE(close.name);
        // Each way of closing starts from a visible dialog, since the round before has hidden it.
        gtk_widget_show(g_toolbox_dialog);
        close.close();
        EXPECT_FALSE(GTK_WIDGET_VISIBLE(g_toolbox_dialog));
    }
    EXPECT_FALSE(gone);
    // TearDown destroys the dialog after this local is gone, so the notification must be withdrawn
    // before the test returns.
    g_object_weak_unref(G_OBJECT(g_toolbox_dialog), noteGone, &gone);
}

TEST_F(WarehouseDialogGui, OpenWhileTheControllerRunsKeepsTheWarehouse) {
    const std::string other = harness_.folder() + "/other.qctb";
    ToolBoxTable stored;
    // A valid table file leaves the running controller as the only reason to refuse.
    ASSERT_TRUE(ToolBoxTable::saveFile(&stored, other.c_str()));
    const std::shared_ptr<ToolBoxTable> original = currentToolbox();
    harness_.controller().beginWork(harness_.controller().running);
    // The order matters: the file is asked for first, and the refusal follows only once one has
    // been chosen.
    PromptRobot robot(
        {{"file_selection_dialog", PromptAnswer::File, other}, {"message_dialog", PromptAnswer::Ok}});

    on_toolbox_open_button_clicked(nullptr, nullptr);

    harness_.controller().endWork(harness_.controller().running);
    EXPECT_TRUE(robot.done()) << transcriptOf(robot);
    EXPECT_EQ(robot.transcript().back(), "message_dialog \"Controller is running !\" [stop] -> ok");
    EXPECT_EQ(currentToolbox(), original);
}

TEST_F(WarehouseDialogGui, LongTextsKeepSixtyFourCharacters) {
    const std::string text(200, 'x');
    fillToolboxDialog();
    for (const char* name : {"descr%d_entry", "load%d_entry", "unload%d_entry"}) {
        gtk_entry_set_text(GTK_ENTRY(widget(name, 10)), text.c_str());
    }
    ASSERT_TRUE(readToolboxDialog());
    const ToolBoxEntry& entry = table().entries[9];
    // The fields are C strings, so reading back 64 characters also shows that the terminator has a
    // place of its own after them.
    EXPECT_EQ(std::string(entry.descr), text.substr(0, 64));
    EXPECT_EQ(std::string(entry.load_script), text.substr(0, 64));
    EXPECT_EQ(std::string(entry.unload_script), text.substr(0, 64));
}

TEST_F(WarehouseDialogGui, SaveAddsTheExtensionOnlyWhenTheNameLacksIt) {
    fillToolboxDialog();
    gtk_widget_show(g_toolbox_dialog);
    const std::string folder = harness_.folder();
    struct Case {
        std::string chosen;
        std::string written;
        const char* error;
    } cases[] = {
        {folder + "/tools", folder + "/tools.qctb", nullptr},
        {folder + "/a.qctb.bak", folder + "/a.qctb.bak", nullptr},
        {"/sys/kernel/tools.qctb", "", "Cannot save to toolbox file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        // The chosen path doubles as the description, so each file can be told apart and must hold
        // what the dialog showed at that moment.
        gtk_entry_set_text(GTK_ENTRY(widget("descr%d_entry", 1)), c.chosen.c_str());
        std::vector<testsupport::PromptStep> script = {
            {"file_selection_dialog", PromptAnswer::File, c.chosen}};
        if (c.error) {
            script.push_back({"message_dialog", PromptAnswer::Ok});
        }
        PromptRobot robot(script);

        on_toolbox_save_button_clicked(nullptr, nullptr);

        EXPECT_TRUE(robot.done()) << transcriptOf(robot);
        if (c.error) {
            EXPECT_EQ(robot.transcript().back(),
                      "message_dialog \"" + std::string(c.error) + "\" [stop] -> ok");
            continue;
        }
        const std::unique_ptr<ToolBoxTable> saved(ToolBoxTable::loadFile(c.written.c_str()));
        ASSERT_TRUE(saved);
        // Compares the whole path with a field that keeps 64 characters, so the harness folder has
        // to have a short path.
        EXPECT_EQ(std::string(saved->entries[0].descr), c.chosen);
    }
    // The table takes the dialog's values before the file is written, so the edit is in the
    // warehouse even though the last save failed.
    EXPECT_STREQ(table().entries[0].descr, "/sys/kernel/tools.qctb");
}

TEST_F(WarehouseDialogGui, OpenReplacesTheWarehouseOnlyWithATableFile) {
    // Slot 6 is physically loaded. The file opened below knows nothing of it, so the checks after
    // Open show that this record is carried over into the new table.
    table().tool_in_use = kSlotOfTool12;
    table().holder_tool[1] = kSlotOfTool12;
    fillToolboxDialog();
    gtk_widget_show(g_toolbox_dialog);
    const std::string other = harness_.folder() + "/other.qctb";
    ToolBoxTable stored;
    std::snprintf(stored.entries[3].descr, sizeof stored.entries[3].descr, "%s", "from file");
    ASSERT_TRUE(ToolBoxTable::saveFile(&stored, other.c_str()));
    const std::string notATable = harness_.folder() + "/prefs.qctb";
    QorControlPrefs prefs;
    // A real, readable file with the right extension but preferences inside, so it can be refused
    // only by its content.
    QorControlPrefs::save(&prefs, notATable.c_str());
    ASSERT_TRUE(std::filesystem::exists(notATable));
    const std::shared_ptr<ToolBoxTable> original = currentToolbox();
    {
        PromptRobot robot(
            {{"file_selection_dialog", PromptAnswer::File, notATable}, {"message_dialog", PromptAnswer::Ok}});
        // This robot lives in its own block, so it is gone before the one for the accepted file
        // takes over.
        on_toolbox_open_button_clicked(nullptr, nullptr);
        EXPECT_EQ(robot.transcript().back(), "message_dialog \"Cannot open toolbox table.\" [stop] -> ok");
        EXPECT_EQ(currentToolbox(), original);
    }
    PromptRobot robot({{"file_selection_dialog", PromptAnswer::File, other}});

    on_toolbox_open_button_clicked(nullptr, nullptr);

    EXPECT_TRUE(robot.done()) << transcriptOf(robot);
    ASSERT_NE(currentToolbox(), original);
    EXPECT_EQ(table().tool_in_use, kSlotOfTool12);
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(widget("descr%d_entry", 4))), "from file");
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget("tool%d_togglebutton", 7))));

    // The configuration reload shows the warehouse file it read.
    std::snprintf(stored.entries[3].descr, sizeof stored.entries[3].descr, "%s", "reloaded");
    // Written to the path the reload reads, with the description changed so that the dialog cannot
    // pass by still showing the opened file.
    ASSERT_TRUE(ToolBoxTable::saveFile(&stored, toolboxFilePath().c_str()));
    // FALSE tells GLib not to run an idle callback again, so the reload happens once for each
    // request.
    EXPECT_FALSE(idleReloadToolbox());
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(widget("descr%d_entry", 4))), "reloaded");
}

TEST_F(WarehouseDialogGui, FilledDialogScreenshot) {
    QorControlPrefs& prefs = *currentPrefs();
    prefs.tool_changing = prefs.enable_intensity = prefs.enable_mode_3d = true;
    std::snprintf(table().entries[0].descr, sizeof table().entries[0].descr, "%s", "Router 6 mm");
    table().entries[0].max_speed = 100;
    table().entries[0].spindle_speed = 18000;
    table().entries[0].comp_r = 3;
    // Slot 0 is recorded in holder 1 and in use, while its active flag is not set here. Row 1 must
    // still come out toggled below.
    table().holder_tool[1] = 0;
    table().tool_in_use = 0;
    gtk_window_resize(GTK_WINDOW(g_toolbox_dialog), 1260, 700);
    ASSERT_TRUE(testsupport::showAndPaint(g_toolbox_dialog));
    // Filled once shown, as the command does: showing the whole tree shows the hidden columns too.
    fillToolboxDialog();
    // Waits until the X server has handled the requests sent so far. The bounded, non-blocking
    // passes that follow let GTK act on the resulting events without any risk of hanging.
    gdk_display_sync(gdk_display_get_default());
    for (int pass = 0; pass < 20; ++pass) {
        gtk_main_iteration_do(FALSE);
    }
    testsupport::paintShown(g_toolbox_dialog);
    // Intensity is on, but the rotation column must be hidden again by the second fill after
    // showing the tree had revealed it.
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(widget("rot%d_checkbutton", 1)));
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget("tool%d_togglebutton", 1))));
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(widget("descr%d_entry", 1))), "Router 6 mm");
    EXPECT_DOUBLE_EQ(spinValue("maxspeed%d_spinbutton", 1), 6);
    const std::string shot = testsupport::artifactPath("warehouse_dialog.png");
    EXPECT_TRUE(saveWidgetImage(g_toolbox_dialog, shot.c_str()));
}

}  // namespace
