// The pen-to-tool dialog under Xvfb: its 207 names read back from the live tree with their kinds and
// settings, then the command on the real main window, run modally while a script edits and answers:
// the compensation sides both ways, spin buttons clamping what the table holds, OK storing, Cancel
// and the window's close, and the units label of the first opening.
#include <gtest/gtest.h>

#include "dialogs/import_draw_tool_dialog.h"
#include "tests/dialogs/import_tool_run.h"
#include "tests/dialogs/registered_names.h"
#include "tests/support/dialogs/event_senders.h"
#include "tests/support/dialogs/widget_readers.h"
#include "tests/support/gui/main_loop.h"
#include "tests/support/gui/saved_picture.h"

#include <gdk/gdkkeysyms.h>

#include <map>
#include <string>
#include <vector>

using testsupport::captionOf;
using testsupport::labelTextOf;
using testsupport::tableCellOf;
using testsupport::tooltipOf;
using testsupport::widgetName;

namespace {

// Two kinds of test share the dialog that g_import_draw_tool_dialog points to. The first two build
// it directly, so they see the rows as constructed, before a table has filled them. The others
// fill the preferences' table, pass steps to runDialog, and compare the table afterwards through
// rowsText. Each step works on the live widgets and ends by pressing a button or closing the
// window, which returns control to the command. The expected strings and numbers therefore cover
// both directions: table to widgets at opening, widgets to table at OK.
constexpr int kRows = ImportToolTable::kRows;

// The widgets of the 20 rows, in column order, with their spin buttons' numbers (value of row 0).
const struct {
    // A printf pattern whose one %d takes the row number, counted from 0, so the last row's names
    // end in 19. An entry's position in the array is also its column in tool_table, which the
    // first test checks against the left edge of the cell.
    const char* format;
    // GType numbers are handed out at run time when a class is registered, so the table holds the
    // functions that return them, not the numbers.
    GType (*type)();
    // For check buttons and combo boxes these stay 0 and are not compared. Two columns depart from
    // them by row: the pen's value is the row number plus one, and the last row's tool has 0 as
    // its lower limit.
    double value, lower, upper, step, page;
    guint digits;
    bool wraps;
    const char* tooltip;  // row 0's
} kRowWidgets[] = {
    {"enable_%d_checkbutton", gtk_check_button_get_type, 0, 0, 0, 0, 0, 0, false, "Activate this table row"},
    {"pen_nr_%d_spinbutton", gtk_spin_button_get_type, 1, 0, 100, 1, 1, 0, true,
     "HPGL Black Pen (0 = all remaining pens)"},
    {"tool_nr_%d_spinbutton", gtk_spin_button_get_type, 1, 1, 40, 1, 1, 0, true, "Tool used"},
    {"combobox%d", gtk_combo_box_get_type, 0, 0, 0, 0, 0, 0, false, ""},
    {"depth_%d_spinbutton", gtk_spin_button_get_type, 0, -10000, 10000, 0.1, 1, 5, false,
     "Depth relative to GZ54-Z"},
    {"n_pass_%d_spinbutton", gtk_spin_button_get_type, 1, 1, 100, 1, 1, 0, true, "N Passes."},
    {"adv_speed_%d_spinbutton", gtk_spin_button_get_type, 10, 0, 1000, 1, 10, 3, false, "Advance feed rate."},
    {"desc_speed_%d_spinbutton", gtk_spin_button_get_type, 10, 0, 1000, 1, 10, 3, false, "Descending speed."},
    {"fill_%d_checkbutton", gtk_check_button_get_type, 0, 0, 0, 0, 0, 0, false, "Fill closed polygons."},
};

// Each entry gives a name, the kind, the name of the widget it stands in and the caption. These 27
// entries and the 9 widgets in each of 20 rows make up the 207. A widget added to the dialog needs
// an entry here or in kRowWidgets, or the counts in the first test fail.
const PlacedWidget kOtherWidgets[] = {
    {"frame73", gtk_frame_get_type, "dialog_vbox9", ""},
    {"label16386", gtk_label_get_type, "frame73", "Import Drawing Tool Settings:"},
    {"scrolledwindow3", gtk_scrolled_window_get_type, "frame73", ""},
    {"viewport1", gtk_viewport_get_type, "scrolledwindow3", ""},
    {"tool_table", gtk_table_get_type, "viewport1", ""},
    {"button37", gtk_button_get_type, "tool_table", "Status"},
    {"button6", gtk_button_get_type, "tool_table", "Pen Nr."},
    {"button7", gtk_button_get_type, "tool_table", "Tool Nr."},
    {"button38", gtk_button_get_type, "tool_table", "Comp."},
    {"button11", gtk_button_get_type, "tool_table", "Z Depth"},
    {"button12", gtk_button_get_type, "tool_table", "N. Pass"},
    {"button13", gtk_button_get_type, "tool_table", "Avd. Sp."},
    {"button15", gtk_button_get_type, "tool_table", "Desc Sp."},
    {"button14", gtk_button_get_type, "tool_table", "Fill"},
    {"label16460", gtk_label_get_type, "tool_table", " "},
    {"label16426", gtk_label_get_type, "tool_table", " "},
    {"label16427", gtk_label_get_type, "tool_table", " "},
    {"label16461", gtk_label_get_type, "tool_table", " "},
    {"units", gtk_label_get_type, "tool_table", "mm"},
    {"label16429", gtk_label_get_type, "tool_table", " "},
    {"label16424", gtk_label_get_type, "tool_table", "M/min"},
    {"label16425", gtk_label_get_type, "tool_table", "M/min"},
    {"label16430", gtk_label_get_type, "tool_table", " "},
    {"cancelbutton6", gtk_button_get_type, "dialog_action_area9", ""},
    {"okbutton6", gtk_button_get_type, "dialog_action_area9", ""},
    {"save_button", gtk_button_get_type, "dialog_action_area9", "Save Table..."},
    {"load_button", gtk_button_get_type, "dialog_action_area9", "Load File..."},
};

// Indexed by row, not by pen number: row 0 is Black although its pen starts at 1. It has seven
// entries, so an index of 7 or more would read past the end.
const char* const kPenColours[] = {"Black", "Red", "Yellow", "Green", "Cyan", "Blue", "Magenta"};

// Rows 0 to 6 name a colour and the later ones use the general text. Row 6, for example, gives
// "HPGL Magenta Pen (0 = all remaining pens)", and row 7 gives "HPGL Pen (0 = all remaining
// pens)".
std::string penTooltip(int row) {
    return row < 7 ? std::string("HPGL ") + kPenColours[row] + " Pen (0 = all remaining pens)"
                   : "HPGL Pen (0 = all remaining pens)";
}

// The format must hold exactly one %d, because a single int is passed. The longest name made here,
// "desc_speed_19_spinbutton", has 24 characters and so fits the buffer; snprintf would cut a
// longer one short instead of overrunning it.
std::string numbered(const char* format, int i) {
    char name[64];
    std::snprintf(name, sizeof name, format, i);
    return name;
}

}  // namespace

// The names are gathered while the widgets are checked, then compared with the dialog's own
// registrations from both sides: none of the expected names may be unregistered, and the total may
// not exceed them by more than the three containers.
TEST_F(ImportToolDialogGui, All207NamesAreFoundWithTheirKindsAndTheRowsStartAsBuilt) {
    // Built without the command, so no table has been copied into the rows. The advance speed is
    // 10 here, for instance, while a run on an untouched table shows 100.
    GtkWidget* dialog = g_import_draw_tool_dialog = create_import_draw_tool_dialog();
    EXPECT_EQ(widgetName(dialog), "import_draw_tool_dialog");
    EXPECT_EQ(G_OBJECT_TYPE(dialog), GTK_TYPE_DIALOG);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Import Drawing Tool Settings:");
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog)));
    EXPECT_EQ(gtk_window_get_type_hint(GTK_WINDOW(dialog)), GDK_WINDOW_TYPE_HINT_DIALOG);
    gint width, height;
    gtk_window_get_default_size(GTK_WINDOW(dialog), &width, &height);
    EXPECT_EQ(std::make_pair(width, height), std::make_pair(700, 450));
    EXPECT_FALSE(gtk_accel_groups_from_object(G_OBJECT(dialog)));
    EXPECT_TRUE(g_object_get_data(G_OBJECT(dialog), "tooltips"));
    EXPECT_TRUE(closeOnlyHides(dialog));
    // GtkDialog creates its box and action area itself. The dialog's code has to register them
    // under these names, as a lookup by name would not find them otherwise.
    EXPECT_EQ(lookup_widget(dialog, "dialog_vbox9"), GTK_DIALOG(dialog)->vbox);
    EXPECT_EQ(lookup_widget(dialog, "dialog_action_area9"), GTK_DIALOG(dialog)->action_area);

    std::vector<std::string> names;
    for (const PlacedWidget& w : kOtherWidgets) {
        names.push_back(w.name);
        GtkWidget* widget = expectPlaced(dialog, w);
        // Picks out the header buttons by their parent, since the four buttons of the action area
        // are in the same list but have no table cell to read. The headers fill table row 0, which
        // is why dialog row i is expected at top i + 1.
        if (widget && widget->parent == lookup_widget(dialog, "tool_table") && GTK_IS_BUTTON(widget)) {
            EXPECT_EQ(tableCellOf(widget).top, 0u) << w.name;
            EXPECT_EQ(gtk_button_get_relief(GTK_BUTTON(widget)), GTK_RELIEF_HALF) << w.name;
        }
    }
    for (int i = 0; i < kRows; ++i) {
        for (guint column = 0; column < std::size(kRowWidgets); ++column) {
            const auto& w = kRowWidgets[column];
            const std::string name = numbered(w.format, i);
            SCOPED_TRACE(name);
            names.push_back(name);
            GtkWidget* widget = lookup_widget(dialog, name.c_str());
            // Must be an ASSERT: the lines below use the widget, and a missing one would crash the
            // program instead of failing the test.
            ASSERT_TRUE(widget);
            EXPECT_EQ(G_OBJECT_TYPE(widget), w.type());
            EXPECT_EQ(tableCellOf(widget).left, column);
            EXPECT_EQ(tableCellOf(widget).top, guint(i + 1));
            // Three cases: the pen column has a text for each row, the enable column repeats its
            // text in all rows, and the remaining columns have theirs in row 0 only. The depth
            // button of row 5 is thus expected to have an empty tooltip.
            const std::string tooltip = column == 1 ? penTooltip(i) : column == 0 || i == 0 ? w.tooltip : "";
            EXPECT_EQ(tooltipOf(widget), tooltip);
            if (!GTK_IS_SPIN_BUTTON(widget)) {
                continue;
            }
            GtkAdjustment* range = gtk_spin_button_get_adjustment(GTK_SPIN_BUTTON(widget));
            const double value = column == 1 ? i + 1 : w.value;
            // Only the last row accepts tool 0; in the rows above it the range starts at 1. This
            // decides what a stored 0 turns into when the dialog shows it.
            const double lower = column == 2 && i == kRows - 1 ? 0 : w.lower;
            // Compared as one vector, so a failure prints all six numbers together. The page size
            // has to be 0, because GTK takes it off the highest value that a user can reach.
            EXPECT_EQ(std::vector<double>({range->value, range->lower, range->upper, range->step_increment,
                                           range->page_increment, range->page_size}),
                      std::vector<double>({value, lower, w.upper, w.step, w.page, 0}));
            EXPECT_EQ(gtk_spin_button_get_digits(GTK_SPIN_BUTTON(widget)), w.digits);
            // Numeric mode makes the entry refuse letters as they are typed.
            EXPECT_TRUE(gtk_spin_button_get_numeric(GTK_SPIN_BUTTON(widget)));
            EXPECT_EQ(bool(gtk_spin_button_get_wrap(GTK_SPIN_BUTTON(widget))), w.wraps);
        }
        EXPECT_EQ(captionOf(rowWidget(dialog, "enable_%d_checkbutton", i)), "Active");
        // Row 0 differs from the others: its caption ends in four spaces and its button has a
        // border of 1.
        EXPECT_EQ(captionOf(rowWidget(dialog, "fill_%d_checkbutton", i)), i == 0 ? "Fill    " : "Fill");
        EXPECT_EQ(gtk_container_get_border_width(GTK_CONTAINER(rowWidget(dialog, "fill_%d_checkbutton", i))),
                  i == 0 ? 1u : 0u);
        // No item is chosen until a table is shown. That is different from item 0, which reads
        // NONE.
        EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(rowWidget(dialog, "combobox%d", i))), -1);
    }
    EXPECT_EQ(names.size(), 207u);
    EXPECT_EQ(unregisteredNames(dialog, names), std::vector<std::string>{});
    // Besides the 207: the dialog itself, its box and its action area.
    EXPECT_EQ(testsupport::namedWidgets(dialog).size(), 207u + 3);

    GtkTreeModel* items = gtk_combo_box_get_model(GTK_COMBO_BOX(rowWidget(dialog, "combobox%d", 7)));
    std::vector<std::string> texts;
    GtkTreeIter iter;
    // Collects the list in model order, because the item numbers used by the other tests depend on
    // it: 0 is NONE, 1 LEFT, 2 RIGHT, 3 OUTSIDE and 4 INSIDE.
    for (gboolean more = gtk_tree_model_get_iter_first(items, &iter); more;
         more = gtk_tree_model_iter_next(items, &iter)) {
        gchar* text = nullptr;
        // The model returns a newly allocated copy of the string, so each one is freed after it
        // has been added to the vector.
        gtk_tree_model_get(items, &iter, 0, &text, -1);
        texts.push_back(text);
        g_free(text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"NONE", "LEFT", "RIGHT", "OUTSIDE", "INSIDE"}));

    // The action area in packing order, with the responses the command's run tells them apart by.
    const std::vector<std::pair<std::string, int>> actions = {{"cancelbutton6", GTK_RESPONSE_CANCEL},
                                                              {"okbutton6", GTK_RESPONSE_OK},
                                                              {"save_button", 0},
                                                              {"load_button", 0}};
    for (const auto& [name, response] : actions) {
        GtkWidget* button = lookup_widget(dialog, name.c_str());
        // Packed at the area's end one after the other: the first stands last of its children.
        EXPECT_EQ(testsupport::indexInParent(button), int(actions.size()) - 1 - (&name - &actions[0].first))
            << name;
        EXPECT_EQ(gtk_dialog_get_response_for_widget(GTK_DIALOG(dialog), button), response) << name;
        EXPECT_TRUE(GTK_WIDGET_CAN_DEFAULT(button)) << name;
    }
    EXPECT_EQ(tooltipOf(lookup_widget(dialog, "save_button")), "Save table to file.");
}

// A wrapping button jumps to the far limit only when it is spun from exactly its own limit, so
// most cases start there. Setting a value never wraps; it is clamped to the range.
TEST_F(ImportToolDialogGui, PenToolAndPassesWrapAtTheirLimitsAndTheDepthStops) {
    GtkWidget* dialog = g_import_draw_tool_dialog = create_import_draw_tool_dialog();
    // Each case sets `from`, spins once and expects `after`. The two tool cases going backward
    // differ in where the range starts: row 0 wraps from 1 to 40, and row 19 wraps from 0 to 40.
    const struct {
        const char* format;
        int row;
        double from;
        GtkSpinType direction;
        double after;
    } spins[] = {
        {"pen_nr_%d_spinbutton", 4, 100, GTK_SPIN_STEP_FORWARD, 0},
        {"tool_nr_%d_spinbutton", 0, 40, GTK_SPIN_STEP_FORWARD, 1},
        {"tool_nr_%d_spinbutton", 0, 1, GTK_SPIN_STEP_BACKWARD, 40},
        {"tool_nr_%d_spinbutton", 19, 0, GTK_SPIN_STEP_BACKWARD, 40},
        {"n_pass_%d_spinbutton", 2, 100, GTK_SPIN_STEP_FORWARD, 1},
        {"depth_%d_spinbutton", 3, 10000, GTK_SPIN_STEP_FORWARD, 10000},
        {"depth_%d_spinbutton", 3, -10000, GTK_SPIN_STEP_BACKWARD, -10000},
        {"adv_speed_%d_spinbutton", 3, 1000, GTK_SPIN_STEP_FORWARD, 1000},
    };
    for (const auto& s : spins) {
        SCOPED_TRACE(numbered(s.format, s.row) + " from " + std::to_string(s.from));
        GtkSpinButton* spin = GTK_SPIN_BUTTON(rowWidget(dialog, s.format, s.row));
        gtk_spin_button_set_value(spin, s.from);
        // An increment of 0 tells GTK to use the adjustment's own step, which is 1 for the pen and
        // 0.1 for the depth.
        gtk_spin_button_spin(spin, s.direction, 0);
        EXPECT_EQ(gtk_spin_button_get_value(spin), s.after);
    }
}

TEST_F(ImportToolDialogGui, CompensationSidesShowByTheTableAndOkStoresThemBack) {
    // The five known sides are mixed with 5, 7 and -3, which no item stands for. Those three show
    // as NONE, and OK then stores them as 0, so the original number is lost even if the user did
    // not touch the row.
    const int sides[] = {5, 0, -1, 1, 2, -2, 7, -3};
    for (int i = 0; i < int(std::size(sides)); ++i) {
        table().rows[i].comp_side = sides[i];
    }
    // These rows start at 1 (RIGHT) so that a later 0 can only come from the dialog. With 0 as the
    // start, rows 10 and 11 would pass even if OK stored nothing.
    for (int i = 8; i < kRows; ++i) {
        table().rows[i].comp_side = 1;
    }
    std::vector<std::string> shown;
    EXPECT_EQ(runDialog({[&](GtkWidget* dialog) {
                  for (int i = 0; i < 8; ++i) {
                      shown.push_back(comboText(dialog, i));
                  }
                  for (int item = -1; item <= 4; ++item) {  // rows 10 to 15: no item, then each one
                      // Item -1 goes to row 10 and item 4 to row 15. Having no item stores 0, just
                      // as NONE does, so rows 10 and 11 end alike.
                      gtk_combo_box_set_active(GTK_COMBO_BOX(rowWidget(dialog, "combobox%d", 11 + item)),
                                               item);
                  }
                  press(dialog, "okbutton6");
              }}),
              1u);
    EXPECT_EQ(shown, (std::vector<std::string>{"NONE", "NONE", "LEFT", "RIGHT", "OUTSIDE", "INSIDE", "NONE",
                                               "NONE"}));
    std::vector<int> stored;
    for (const ImportToolRow& row : table().rows) {
        stored.push_back(row.comp_side);
    }
    EXPECT_EQ(stored, (std::vector<int>{0, 0, -1, 1, 2, -2, 0, 0, 1, 1, 0, 0, -1, 1, 2, -2, 1, 1, 1, 1}));
}

TEST_F(ImportToolDialogGui, SpinButtonsClampWhatTheTableHoldsAndOkStoresTheEdits) {
    ImportToolRow& first = table().rows[0];
    // In field order: enabled, pen, tool, side, depth, passes, advance, descent, fill. Pen 150,
    // tool 50, 0 passes and advance 2000 are outside their ranges and show as 100, 40, 1 and 1000;
    // the depth and the descent are within theirs.
    first = {true, 150, 50, 0, -2.5, 0, 2000, 12.25, true};
    table().rows[1].tool_nr = -4;
    table().rows[2].depth = -20000;
    std::map<std::string, std::string> shown;
    EXPECT_EQ(runDialog({[&](GtkWidget* dialog) {
                  // Read before any edit, so the map holds what the table alone produced. The
                  // texts also show the digits of each column: five decimals for depths, three for
                  // speeds.
                  shown = {{"pen 0", shownText(dialog, "pen_nr_%d_spinbutton", 0)},
                           {"tool 0", shownText(dialog, "tool_nr_%d_spinbutton", 0)},
                           {"depth 0", shownText(dialog, "depth_%d_spinbutton", 0)},
                           {"passes 0", shownText(dialog, "n_pass_%d_spinbutton", 0)},
                           {"advance 0", shownText(dialog, "adv_speed_%d_spinbutton", 0)},
                           {"descent 0", shownText(dialog, "desc_speed_%d_spinbutton", 0)},
                           {"tool 1", shownText(dialog, "tool_nr_%d_spinbutton", 1)},
                           {"depth 2", shownText(dialog, "depth_%d_spinbutton", 2)},
                           {"tool 18", shownText(dialog, "tool_nr_%d_spinbutton", 18)},
                           {"tool 19", shownText(dialog, "tool_nr_%d_spinbutton", 19)},
                           {"pen 19", shownText(dialog, "pen_nr_%d_spinbutton", 19)}};
                  EXPECT_TRUE(gtk_toggle_button_get_active(
                      GTK_TOGGLE_BUTTON(rowWidget(dialog, "enable_%d_checkbutton", 0))));
                  EXPECT_TRUE(gtk_toggle_button_get_active(
                      GTK_TOGGLE_BUTTON(rowWidget(dialog, "fill_%d_checkbutton", 0))));
                  // Each edit goes to a different row and column, so a value stored in the wrong
                  // field or row shows up as a mismatch in two places.
                  setSpin(dialog, "pen_nr_%d_spinbutton", 3, 77);
                  gtk_toggle_button_set_active(
                      GTK_TOGGLE_BUTTON(rowWidget(dialog, "enable_%d_checkbutton", 4)), TRUE);
                  setSpin(dialog, "depth_%d_spinbutton", 6, -3.25);
                  setSpin(dialog, "n_pass_%d_spinbutton", 7, 9);
                  setSpin(dialog, "adv_speed_%d_spinbutton", 8, 12.5);
                  setSpin(dialog, "desc_speed_%d_spinbutton", 9, 7);
                  gtk_toggle_button_set_active(
                      GTK_TOGGLE_BUTTON(rowWidget(dialog, "fill_%d_checkbutton", 19)), TRUE);
                  // The window has to be painted before its picture is taken, and both must happen
                  // before OK hides it.
                  EXPECT_TRUE(testsupport::showAndPaint(dialog));
                  EXPECT_TRUE(testsupport::savePicture(
                      dialog, testsupport::artifactPath("import_draw_tool_dialog.png")));
                  press(dialog, "okbutton6");
              }}),
              1u);
    EXPECT_EQ(shown, (std::map<std::string, std::string>{{"pen 0", "100"},
                                                         {"tool 0", "40"},
                                                         {"depth 0", "-2.50000"},
                                                         {"passes 0", "1"},
                                                         {"advance 0", "1000.000"},
                                                         {"descent 0", "12.250"},
                                                         {"tool 1", "1"},
                                                         {"depth 2", "-10000.00000"},
                                                         {"tool 18", "1"},
                                                         {"tool 19", "0"},
                                                         {"pen 19", "20"}}));
    std::vector<std::string> expected;
    for (int i = 0; i < kRows; ++i) {
        // The row text that OK writes for an untouched row: pens count from 1, and the tool is 1
        // except in the last row, whose button allows 0. Row 1 needs no line of its own below,
        // since its tool -4 is clamped to 1 and so equals this default.
        expected.push_back(rowText({false, i + 1, i == kRows - 1 ? 0 : 1, 0, 0, 1, 100, 100, false}));
    }
    expected[0] = "1 100 40 0 -2.5 1 1000 12.25 1";
    expected[2] = "0 3 1 0 -10000 1 100 100 0";
    expected[3] = "0 77 1 0 0 1 100 100 0";
    expected[4] = "1 5 1 0 0 1 100 100 0";
    expected[6] = "0 7 1 0 -3.25 1 100 100 0";
    expected[7] = "0 8 1 0 0 9 100 100 0";
    expected[8] = "0 9 1 0 0 1 12.5 100 0";
    expected[9] = "0 10 1 0 0 1 100 7 0";
    expected[19] = "0 20 0 0 0 1 100 100 1";
    EXPECT_EQ(rowsText(table()), expected);
}

// Every way out ends the dialog in one run; only OK stores. Escape and the window's close cancel
// as the Cancel button does, and the next opening shows the table, not the dropped edits.
TEST_F(ImportToolDialogGui, OkStoresAndCancelEscapeAndTheCloseButtonEndTheDialogUnstored) {
    // OK writes back what the rows show, so a tool 0 in the first 19 rows would come back as 1.
    // Starting from 1 leaves the edited pen as the only difference a case can make.
    ImportToolTable shownAsHeld;  // tools the rows show unclamped
    for (int i = 0; i < kRows - 1; ++i) {
        shownAsHeld.rows[i].tool_nr = 1;
    }
    const std::vector<std::string> before = rowsText(shownAsHeld);
    const auto editPen = [](GtkWidget* dialog) { setSpin(dialog, "pen_nr_%d_spinbutton", 0, 55); };
    const struct {
        const char* how;
        std::vector<ImportStep> steps;
        // The text of row 0 after the run, or null where the table must be unchanged.
        const char* storedRow0;
    } cases[] = {
        {"Cancel",
         {[&](GtkWidget* d) {
             editPen(d);
             press(d, "cancelbutton6");
         }},
         nullptr},
        {"OK",
         {[&](GtkWidget* d) {
             editPen(d);
             press(d, "okbutton6");
         }},
         "0 55 1 0 0 1 100 100 0"},
        {"the close button",
         {[&](GtkWidget* d) {
             EXPECT_EQ(shownText(d, "pen_nr_%d_spinbutton", 0), "1");  // the table, not the last edits
             editPen(d);
             testsupport::sendDelete(d);
         }},
         nullptr},
        {"Escape",
         {[&](GtkWidget* d) {
             EXPECT_EQ(shownText(d, "pen_nr_%d_spinbutton", 0), "1");
             editPen(d);
             EXPECT_TRUE(testsupport::sendKey(d, GDK_Escape));
         }},
         nullptr},
    };
    // The registry holds the address of the global pointer, not the dialog itself, so the entry is
    // valid before the first opening has built anything.
    EXPECT_EQ(g_dialog_registry[13], &g_import_draw_tool_dialog);
    GtkWidget* built = nullptr;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        *prefs_->import_tool_table = shownAsHeld;
        // The count is of the steps that ran. A smaller one would mean the dialog ended, or never
        // opened, before the script was through.
        EXPECT_EQ(runDialog(c.steps), c.steps.size());
        std::vector<std::string> expected = before;
        if (c.storedRow0) {
            expected[0] = c.storedRow0;
        }
        EXPECT_EQ(rowsText(table()), expected);
        ASSERT_TRUE(GTK_IS_DIALOG(g_import_draw_tool_dialog));  // hidden, never destroyed
        // On the first pass there is nothing to compare with, so the pointer is checked against
        // itself. From the second on, it must be the dialog the first pass built; because the
        // widgets are reused, old edits would show unless the table were copied in again.
        EXPECT_EQ(g_import_draw_tool_dialog, built ? built : g_import_draw_tool_dialog);
        built = g_import_draw_tool_dialog;
    }

    prefs_->import_tool_table.reset();  // no table: nothing is shown
    // The step is there to answer a dialog that opens against expectation; a count of 0 proves
    // that it did not run.
    EXPECT_EQ(runDialog({[](GtkWidget* d) { press(d, "cancelbutton6"); }}), 0u);
}

TEST_F(ImportToolDialogGui, TheUnitsLabelKeepsTheUnitOfTheFirstOpening) {
    // Must be set before the first opening, which fixes the label: 10 gives "cm".
    prefs_->length_units = 10;
    table().rows[5].depth = 1.5;
    std::vector<std::string> shown;
    const auto readAndCancel = [&](GtkWidget* d) {
        shown.push_back(labelTextOf(lookup_widget(d, "units")));
        shown.push_back(shownText(d, "depth_%d_spinbutton", 5));  // as stored, never converted
        press(d, "cancelbutton6");
    };
    runDialog({readAndCancel});
    // Changed between the runs, yet the second opening still reads "cm", and the depth has the
    // same text. Code that relies on the label must not expect it to follow the preference.
    prefs_->length_units = 25.4;
    runDialog({readAndCancel});
    EXPECT_EQ(shown, (std::vector<std::string>{"cm", "1.50000", "cm", "1.50000"}));
}
