// The live Z and radial adjustment entries and the top dialog's program labels: stand-in dialogs under
// Xvfb, the adjustments from a recording controller, read back from the live widgets.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/dialog_entries.h"
#include "control/controller.h"
#include "dialogs/dialog_registry.h"
#include "tests/app/coordinate_display_fixture.h"
#include "tests/support/gui/warning_catcher.h"

#include <cstdio>
#include <string>

namespace {

// Counts through the pointer given at connection, so the test's own int must outlive the entry's
// signals. One gtk_entry_set_text that alters the text is expected to count once.
void countChange(GtkEditable*, gpointer count) {
    ++*static_cast<int*>(count);
}

class DialogEntriesGui : public apptest::DisplayTest {
  protected:
    // Twelve program labels reading "keep", less the one numbered missing.
    GtkWidget* makeTopDialog(int missing = 0) {
        // The names are formatted into the fixture's array, one row per label, so the pointers put
        // in the list stay distinct and valid after this returns. The longest, "program12_label",
        // takes 16 of the 20 bytes with its terminator.
        apptest::NamedWidgets widgets;
        for (int n = 1; n <= 12; ++n) {
            std::snprintf(label_names_[n - 1], sizeof label_names_[0], "program%d_label", n);
            // The default 0 matches no label number, so all twelve are made.
            if (n != missing) {
                widgets.push_back({label_names_[n - 1], gtk_label_new("keep")});
            }
        }
        return standIn(&g_top_dialog, "top_dialog", widgets);
    }

    char label_names_[12][20] = {};
};

TEST_F(DialogEntriesGui, TheZOffsetIsWrittenOnlyWhenItChanged) {
    GtkWidget* entry = gtk_entry_new();
    GtkWidget* dialog = standIn(&g_manual_offset_dialog, "manual_offset_dialog", {{"offset_entry", entry}});
    int changes = 0;
    g_signal_connect(entry, "changed", G_CALLBACK(countChange), &changes);
    // The dialog has not been shown yet, and the update must leave its entry alone.
    updateZOffsetEntry();
    EXPECT_EQ(changes, 0) << "hidden";

    gtk_widget_show(dialog);
    updateZOffsetEntry();
    EXPECT_EQ(entryText(dialog, "offset_entry"), " 0.000") << "the first call shows the adjustment";
    controller_->correctionApplied.z = -0.75;
    updateZOffsetEntry();
    EXPECT_EQ(entryText(dialog, "offset_entry"), "-0.750");
    // The operator's text stays: an unchanged adjustment is not written again.
    gtk_entry_set_text(GTK_ENTRY(entry), "typed");
    // The writes above and the typed text were counted too, so the count starts afresh here.
    changes = 0;
    updateZOffsetEntry();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(entryText(dialog, "offset_entry"), "typed");
    // A new value replaces even typed text, and in a single change. The blank before 1.250 stands
    // where a minus sign would.
    controller_->correctionApplied.z = 1.25;
    updateZOffsetEntry();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(entryText(dialog, "offset_entry"), " 1.250");
}

TEST_F(DialogEntriesGui, TheRadialAdjustmentIsShownAndAMissingEntrySkipped) {
    GtkWidget* dialog = standIn(&g_radial_adjustment_dialog, "radial_adjustment_dialog",
                                {{"adjustment_entry", gtk_entry_new()}});
    // Zero comes last, so it has to replace the text of a nonzero adjustment.
    for (double adjustment : {0.25, -0.5, 0.0}) {
        controller_->radialAdjustment = adjustment;
        updateRadialAdjustmentEntry();
        char expected[16];
        // Five is only the least width: 0.25 gives "0.250", while -0.5 gives the six characters
        // "-0.500". Unlike the Z entry, no blank is kept for the sign.
        std::snprintf(expected, sizeof expected, "%5.3f", adjustment);
        EXPECT_EQ(entryText(dialog, "adjustment_entry"), expected);
    }
    standIn(&g_radial_adjustment_dialog, "radial_adjustment_dialog", {});
    testsupport::WarningCatcher warnings;
    updateRadialAdjustmentEntry();
    ASSERT_EQ(warnings.messages().size(), 1u);
    EXPECT_EQ(warnings.messages()[0], "Widget not found: adjustment_entry");
}

TEST_F(DialogEntriesGui, TopLabelsShowTheNamedProgramsAndKeepTheOthers) {
    // Names count from 0 and labels from 1: index 0 goes to program1_label and index 11 to
    // program12_label, the two ends of the range.
    prefs_->top_prog_name[0] = "Engrave";
    prefs_->top_prog_name[11] = "Clean up";
    GtkWidget* dialog = makeTopDialog();
    updateTopProgramLabels();
    auto label = [&](const char* name) {
        return std::string(gtk_label_get_text(GTK_LABEL(named(dialog, name))));
    };
    EXPECT_EQ(label("program1_label"), "Engrave");
    EXPECT_EQ(label("program2_label"), "keep");
    EXPECT_EQ(label("program12_label"), "Clean up");
}

TEST_F(DialogEntriesGui, AMissingTopLabelEndsTheProgram) {
    // This style runs the test binary anew for the child instead of going on from a bare fork,
    // which is unreliable once a process has threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    makeTopDialog(3);
    // The exit happens in the child process, so the suite goes on. The number in the message is
    // the label's, counted from 1.
    EXPECT_EXIT(updateTopProgramLabels(), testing::ExitedWithCode(1), "Error: Cannot find top 3 label !");
}

}  // namespace
