// The console set-up under Xvfb: the 80 rows added to the dialog's tables, read back by walking the
// tree (the row captions are not registered) and by name, then the whole command on the preferences
// fixture: filled from the preferences, run modally while a timeout edits it and answers, read back
// only on OK.
#include <gtest/gtest.h>

#include "commands/console_icon_names.h"
#include "dialogs/console_dialogs.h"
#include "dialogs/dialog_registry.h"
#include "settings/console_setup.h"
#include "tests/dialogs/operating_dialog_fixture.h"
#include "tests/dialogs/test_catalogue.h"
#include "tests/support/control/scoped_prefs.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

using testsupport::captionOf;
using testsupport::labelTextOf;
using testsupport::tableCellOf;
using testsupport::widgetName;

namespace {

// The widgets of a table's rows below its title and headings, by row, in column order.
std::map<guint, std::vector<GtkWidget*>> rowsOf(GtkWidget* table) {
    std::map<guint, std::vector<GtkWidget*>> rows;
    // GTK takes a plain C callback here, so the lambda cannot capture anything and gets the map
    // through the data pointer.
    gtk_container_forall(
        GTK_CONTAINER(table),
        [](GtkWidget* child, gpointer data) {
            const testsupport::TableCell cell = tableCellOf(child);
            // Rows 0 and 1 are the title and the headings. Subtracting 2 turns a table row into
            // the index used in the widget names: table row 41 becomes key 39.
            if (cell.top >= 2) {
                auto& row = (*static_cast<std::map<guint, std::vector<GtkWidget*>>*>(data))[cell.top - 2];
                // The children need not come in column order. If column 3 comes first, the row
                // grows to four entries with nulls before it, which later children fill; taking
                // the larger size keeps a later column 0 from cutting the row short. A column
                // without a widget before the last one found stays null, which callers must check.
                row.resize(std::max<std::size_t>(row.size(), cell.left + 1));
                row[cell.left] = child;
            }
        },
        &rows);
    return rows;
}

// What a run of the set-up does once the dialog is on the screen: act on it, then answer it.
class SetupRunScript {
  public:
    // Only starts a 10 ms timer; nothing runs until a main loop turns, which the command's modal
    // run provides. The timer holds this object's address, so the object must stay in place, which
    // is why copying is deleted, and must outlive the timer.
    explicit SetupRunScript(std::function<void(GtkWidget*)> actAndAnswer)
        : actAndAnswer_(std::move(actAndAnswer)), source_(g_timeout_add(10, step, this)) {}
    // A script that never got to run still has its timer, which would otherwise call step on a
    // dead object. Zero means that the timer has already ended itself and there is nothing to
    // remove.
    ~SetupRunScript() {
        if (source_) {
            g_source_remove(source_);
        }
    }
    SetupRunScript(const SetupRunScript&) = delete;
    SetupRunScript& operator=(const SetupRunScript&) = delete;

    bool ran() const { return ran_; }

  private:
    static gboolean step(gpointer self) {
        auto* script = static_cast<SetupRunScript*>(self);
        GtkWidget* dialog = g_console_setup_dialog;
        // The dialog outlives a run and is only hidden, so its existence does not show that the
        // command has opened it. Mapped does: by then the fields are filled and the modal run is
        // waiting for an answer.
        if (dialog && GTK_WIDGET_MAPPED(dialog)) {
            // Returning FALSE removes the timer, so its id is cleared to keep the destructor from
            // removing it a second time.
            script->source_ = 0;
            script->ran_ = true;
            script->actAndAnswer_(dialog);
            return FALSE;
        }
        // At 10 ms a round, the 501st round comes after five seconds or more. ran_ stays false, so
        // the caller's assertion fails, and Cancel keeps the run from storing anything. While
        // there is no dialog there is nothing to answer, and the timer goes on.
        if (++script->rounds_ > 500 && dialog) {
            script->source_ = 0;  // never shown: end the run without OK
            gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
            return FALSE;
        }
        // TRUE keeps the timer going for another look.
        return TRUE;
    }

    std::function<void(GtkWidget*)> actAndAnswer_;
    guint source_;
    int rounds_ = 0;
    bool ran_ = false;
};

// Row widgets are numbered from 0: "label_entry_%d" with 3 looks up label_entry_3, the entry of
// the fourth row.
GtkWidget* in(GtkWidget* dialog, const char* format, int index) {
    return lookup_widget(dialog, numberedName(format, index).c_str());
}

void setText(GtkWidget* dialog, const char* format, int index, const std::string& text) {
    gtk_entry_set_text(GTK_ENTRY(in(dialog, format, index)), text.c_str());
}

std::string textOf(GtkWidget* dialog, const char* format, int index) {
    return gtk_entry_get_text(GTK_ENTRY(in(dialog, format, index)));
}

// A copy by value of the seven console arrays in the preferences, so that a test can take one
// before a run and compare it with another made afterwards. A new console preference has to be
// added to both the constructor and the comparison, or a change to it goes unnoticed.
struct ConsoleRows {
    std::vector<bool> buttonEnabled, inputEnabled;
    std::vector<std::optional<std::string>> buttonLabel, inputLabel;
    std::vector<int> output, icon, input;

    explicit ConsoleRows(const QorControlPrefs& p)
        : buttonEnabled(std::begin(p.console_btn_enabled), std::end(p.console_btn_enabled)),
          inputEnabled(std::begin(p.console_input_enabled), std::end(p.console_input_enabled)),
          buttonLabel(std::begin(p.console_btn_label), std::end(p.console_btn_label)),
          inputLabel(std::begin(p.console_input_label), std::end(p.console_input_label)),
          output(std::begin(p.console_btn_output_nr), std::end(p.console_btn_output_nr)),
          icon(std::begin(p.console_btn_icon_type), std::end(p.console_btn_icon_type)),
          input(std::begin(p.console_input_nr), std::end(p.console_input_nr)) {}
    bool operator==(const ConsoleRows& o) const {
        return buttonEnabled == o.buttonEnabled && inputEnabled == o.inputEnabled &&
               buttonLabel == o.buttonLabel && inputLabel == o.inputLabel && output == o.output &&
               icon == o.icon && input == o.input;
    }
};

}  // namespace

class ConsoleSetupDialogGui : public testsupport::GuiTest {
  protected:
    void TearDown() override {
        // The dialog is a global that the command keeps between runs. It is destroyed here so that
        // the next test builds its own, and the pointer is cleared because destroying a widget
        // leaves it pointing at the old one.
        if (g_console_setup_dialog) {
            gtk_widget_destroy(g_console_setup_dialog);
            g_console_setup_dialog = nullptr;
        }
    }
    // The dialog with its rows, as the command's first use builds it.
    GtkWidget* buildWithRows() {
        // The global must be set first: the row builder works on it and does nothing while it is
        // null.
        g_console_setup_dialog = create_console_setup_dialog();
        buildConsoleSetupTables();
        return g_console_setup_dialog;
    }
    // Runs the command while script edits and answers the dialog; whether the script got to run.
    bool runCommand(std::function<void(GtkWidget*)> script) {
        // The timer has to be in place before the command, which does not return until the dialog
        // has been answered.
        SetupRunScript run(std::move(script));
        on_console_setup_activate(nullptr, nullptr);
        // Whatever the answer, and also when the fill was broken off, no dialog may be left on the
        // screen.
        EXPECT_FALSE(g_console_setup_dialog && GTK_WIDGET_VISIBLE(g_console_setup_dialog));
        // False when the command came back without showing the dialog; the leftover timer then
        // goes with run.
        return run.ran();
    }

    testsupport::ScopedPrefs prefs_;
};

TEST_F(ConsoleSetupDialogGui, FortyButtonRowsOfFiveAndFortyInputRowsOfFour) {
    buildConsoleSetupTables();  // no dialog yet: nothing
    EXPECT_EQ(g_console_setup_dialog, nullptr);
    GtkWidget* dialog = buildWithRows();

    // One entry per table, its three lists parallel and indexed by column. The number of names
    // also serves as the expected column count.
    const struct {
        const char* table;
        std::vector<const char*> names;  // by column; the caption's is named only
        std::vector<GType> types;
        std::vector<GtkAttachOptions> xOptions;
    } tables[] = {
        {"buttons_table",
         {"button_label_%d", "label_entry_%d", "output_spinbutton_%d", "icon_combo_%d", "btn_enabled_%d"},
         {GTK_TYPE_LABEL, GTK_TYPE_ENTRY, GTK_TYPE_SPIN_BUTTON, GTK_TYPE_COMBO, GTK_TYPE_CHECK_BUTTON},
         {GTK_FILL, GtkAttachOptions(GTK_EXPAND | GTK_FILL), GtkAttachOptions(GTK_EXPAND | GTK_FILL),
          GtkAttachOptions(GTK_EXPAND | GTK_FILL), GTK_FILL}},
        {"inputs_table",
         {"input_label_%d", "input_entry_%d", "input_spinbutton_%d", "input_enabled_%d"},
         {GTK_TYPE_LABEL, GTK_TYPE_ENTRY, GTK_TYPE_SPIN_BUTTON, GTK_TYPE_CHECK_BUTTON},
         {GTK_FILL, GtkAttachOptions(GTK_EXPAND | GTK_FILL), GtkAttachOptions(GTK_EXPAND | GTK_FILL),
          GTK_FILL}},
    };
    for (const auto& expected : tables) {
        SCOPED_TRACE(expected.table);
        GtkWidget* table = lookup_widget(dialog, expected.table);
        guint rows, columns;
        gtk_table_get_size(GTK_TABLE(table), &rows, &columns);
        // The title, the headings and 40 rows.
        EXPECT_EQ(rows, 42u);
        EXPECT_EQ(columns, expected.names.size());
        const auto found = rowsOf(table);
        ASSERT_EQ(found.size(), 40u);
        for (const auto& [index, row] : found) {
            SCOPED_TRACE(index);
            // The size alone does not prove a full row, since a missing middle column leaves a
            // null behind; the assertion on each widget below catches that.
            ASSERT_EQ(row.size(), expected.names.size());
            for (std::size_t column = 0; column < row.size(); ++column) {
                const std::string name = numberedName(expected.names[column], int(index));
                GtkWidget* widget = row[column];
                ASSERT_TRUE(widget) << name;
                EXPECT_EQ(widgetName(widget), name);
                EXPECT_EQ(G_OBJECT_TYPE(widget), expected.types[column]) << name;
                EXPECT_TRUE(GTK_WIDGET_VISIBLE(widget)) << name;
                EXPECT_EQ(tableCellOf(widget).xOptions, expected.xOptions[column]) << name;
                EXPECT_EQ(tableCellOf(widget).xPadding + tableCellOf(widget).yPadding, 0u) << name;
                // The captions are named but not registered; the rest are found by name.
                EXPECT_EQ(g_object_get_data(G_OBJECT(dialog), name.c_str()), column == 0 ? nullptr : widget);
            }
        }
    }
    // Captions count in groups of four from 1. Table row 41 is index 39: 39 / 4 + 1 is 10 and 39 %
    // 4 + 1 is 4, so "10:4". Table row 11 is index 9, which gives "3:2".
    EXPECT_EQ(labelInCell(lookup_widget(dialog, "buttons_table"), 0, 2), "Button 1:1");
    EXPECT_EQ(labelInCell(lookup_widget(dialog, "buttons_table"), 0, 41), "Button 10:4");
    EXPECT_EQ(labelInCell(lookup_widget(dialog, "inputs_table"), 0, 11), "Input 3:2");
    EXPECT_EQ(gtk_label_get_justify(GTK_LABEL(rowsOf(lookup_widget(dialog, "buttons_table"))[5][0])),
              GTK_JUSTIFY_LEFT);

    GtkWidget* combo = in(dialog, "icon_combo_%d", 17);
    // The entry inside the combo has its own registered name, which is how the tests below read
    // and set an icon.
    EXPECT_EQ(in(dialog, "icon_combo_entry_%d", 17), GTK_COMBO(combo)->entry);
    // Equal in content and order to the table of icon names, so a position in the list is also a
    // position in that table.
    EXPECT_EQ(testsupport::comboItemsOf(combo),
              std::vector<std::string>(std::begin(g_console_icon_names), std::end(g_console_icon_names)));
    gint width, height;
    gtk_widget_get_size_request(combo, &width, &height);
    EXPECT_EQ(width, 120);
    EXPECT_EQ(height, 24);
    // The list's popup window hangs in no tree; a lookup from it still reaches the dialog.
    EXPECT_EQ(lookup_widget(GTK_COMBO(combo)->popwin, "okbutton1"), lookup_widget(dialog, "okbutton1"));
    // The same holds for a widget of the rows, not just for one made by the dialog's creator.
    EXPECT_EQ(lookup_widget(GTK_COMBO(combo)->popwin, "label_entry_3"), in(dialog, "label_entry_%d", 3));
    EXPECT_EQ(captionOf(in(dialog, "btn_enabled_%d", 0)), "Enabled");
    EXPECT_EQ(captionOf(in(dialog, "input_enabled_%d", 39)), "Enabled");

    for (const char* spinName : {"output_spinbutton_%d", "input_spinbutton_%d"}) {
        SCOPED_TRACE(spinName);
        GtkSpinButton* spin = GTK_SPIN_BUTTON(in(dialog, spinName, 0));
        GtkAdjustment* adjustment = gtk_spin_button_get_adjustment(spin);
        // A fresh spin button shows 1, though its range starts at 0.
        EXPECT_EQ(adjustment->value, 1);
        EXPECT_EQ(adjustment->lower, 0);
        EXPECT_EQ(adjustment->upper, 1000);
        EXPECT_EQ(adjustment->step_increment, 1);
        EXPECT_EQ(adjustment->page_increment, 1);
        EXPECT_TRUE(gtk_spin_button_get_numeric(spin));
        EXPECT_EQ(gtk_spin_button_get_digits(spin), 0u);
        // Starts from the upper bound, because a single step wraps only from there. Without
        // wrapping the value would stay at 1000.
        gtk_spin_button_set_value(spin, 1000);
        gtk_spin_button_spin(spin, GTK_SPIN_STEP_FORWARD, 1);
        EXPECT_EQ(gtk_spin_button_get_value(spin), 0);  // 1000 + 1 wraps round
    }
}

TEST_F(ConsoleSetupDialogGui, ItFillsFromThePreferencesAndOkStoresWhatWasEdited) {
    // Rows 0, 4 and 5 of the outputs and row 8 of the inputs are given values; row 1 keeps its
    // defaults, to show what an unset row looks like.
    prefs_->console_btn_label[0] = "Clamp";
    prefs_->console_btn_output_nr[0] = 905;
    prefs_->console_btn_icon_type[0] = 3;
    prefs_->console_btn_enabled[0] = true;
    prefs_->console_btn_icon_type[4] = 99;  // no icon has that type: shown as none
    prefs_->console_btn_icon_type[5] = -1;
    prefs_->console_input_label[8] = "Door";
    prefs_->console_input_nr[8] = 12;
    prefs_->console_input_enabled[8] = true;
    // Long enough to show that neither the entry nor the way back into the preferences cuts a
    // label.
    const std::string longLabel(2000, 'L');

    std::map<std::string, std::string> shown;
    // The script runs inside this call, so capturing by reference is fine. What the fields show is
    // collected before the edits and compared after the run.
    ASSERT_TRUE(runCommand([&](GtkWidget* dialog) {
        shown = {{"label 0", textOf(dialog, "label_entry_%d", 0)},
                 {"label 1", textOf(dialog, "label_entry_%d", 1)},
                 {"icon 0", textOf(dialog, "icon_combo_entry_%d", 0)},
                 {"icon 1", textOf(dialog, "icon_combo_entry_%d", 1)},
                 {"icon 4", textOf(dialog, "icon_combo_entry_%d", 4)},
                 {"icon 5", textOf(dialog, "icon_combo_entry_%d", 5)},
                 {"input label 8", textOf(dialog, "input_entry_%d", 8)},
                 {"output 0", textOf(dialog, "output_spinbutton_%d", 0)},
                 {"input 8", textOf(dialog, "input_spinbutton_%d", 8)}};
        EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(in(dialog, "btn_enabled_%d", 0))));
        EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(in(dialog, "btn_enabled_%d", 1))));

        setText(dialog, "label_entry_%d", 0, "");  // cleared: no label
        setText(dialog, "label_entry_%d", 2, longLabel);
        setText(dialog, "icon_combo_entry_%d", 1, "Vent");
        setText(dialog, "icon_combo_entry_%d", 2, "Arrow");  // not one of the names
        // Matches no icon name either, and is far longer than one; it must be read back as type 0
        // like any other unknown text.
        setText(dialog, "icon_combo_entry_%d", 3, std::string(300, 'x'));
        gtk_spin_button_set_value(GTK_SPIN_BUTTON(in(dialog, "output_spinbutton_%d", 3)), 1000);
        // The step from 1000 wraps to 0, and 0 is what must be stored for row 3 below.
        gtk_spin_button_spin(GTK_SPIN_BUTTON(in(dialog, "output_spinbutton_%d", 3)), GTK_SPIN_STEP_FORWARD,
                             1);
        // Index 39 is the last row of both tables, so the edits here and below show that the
        // reading reaches the end.
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(in(dialog, "btn_enabled_%d", 39)), TRUE);
        setText(dialog, "input_entry_%d", 39, "Air");
        gtk_spin_button_set_value(GTK_SPIN_BUTTON(in(dialog, "input_spinbutton_%d", 39)), 913);
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(in(dialog, "input_enabled_%d", 8)), FALSE);
        // The click answers the dialog, which ends the modal run; the command reads the fields
        // only after that.
        gtk_button_clicked(GTK_BUTTON(lookup_widget(dialog, "okbutton1")));
    }));
    EXPECT_EQ(shown, (std::map<std::string, std::string>{{"label 0", "Clamp"},
                                                         {"label 1", ""},
                                                         {"icon 0", "Top Arrow"},
                                                         {"icon 1", "None"},
                                                         {"icon 4", "None"},
                                                         {"icon 5", "None"},
                                                         {"input label 8", "Door"},
                                                         {"output 0", "905"},
                                                         {"input 8", "12"}}));

    // An emptied entry is stored as no label at all, not as an empty string.
    EXPECT_FALSE(prefs_->console_btn_label[0].has_value());
    EXPECT_FALSE(prefs_->console_btn_label[1].has_value());  // left empty: still none
    EXPECT_EQ(prefs_->console_btn_label[2], longLabel);
    EXPECT_EQ(prefs_->console_btn_output_nr[0], 905);
    EXPECT_EQ(prefs_->console_btn_icon_type[0], 3);
    // "Vent" was typed into the entry, and the type stored is the one whose name it is.
    EXPECT_EQ(prefs_->console_btn_icon_type[1], 13);
    EXPECT_EQ(prefs_->console_btn_icon_type[2], 0);
    EXPECT_EQ(prefs_->console_btn_icon_type[3], 0);
    // Nobody edited row 4. Its 99 was shown as "None", and OK reads that name back as 0, so a type
    // without an icon does not survive an OK.
    EXPECT_EQ(prefs_->console_btn_icon_type[4], 0);
    EXPECT_EQ(prefs_->console_btn_output_nr[3], 0);
    EXPECT_TRUE(prefs_->console_btn_enabled[0]);
    EXPECT_TRUE(prefs_->console_btn_enabled[39]);
    EXPECT_EQ(prefs_->console_input_label[39], "Air");
    EXPECT_EQ(prefs_->console_input_nr[39], 913);
    // Only the check box of this row was changed, so its label and number must come back as they
    // went in.
    EXPECT_EQ(prefs_->console_input_label[8], "Door");
    EXPECT_EQ(prefs_->console_input_nr[8], 12);
    EXPECT_FALSE(prefs_->console_input_enabled[8]);

    // The next opening shows what was stored, in the same dialog.
    GtkWidget* first = g_console_setup_dialog;
    // Cancel is enough here, since this run only looks at what the fill put in the fields.
    ASSERT_TRUE(runCommand([&](GtkWidget* dialog) {
        EXPECT_EQ(textOf(dialog, "label_entry_%d", 2), longLabel);
        EXPECT_EQ(textOf(dialog, "icon_combo_entry_%d", 1), "Vent");
        EXPECT_EQ(textOf(dialog, "label_entry_%d", 0), "");
        gtk_button_clicked(GTK_BUTTON(lookup_widget(dialog, "cancelbutton1")));
    }));
    // The second run used the dialog of the first instead of building another.
    EXPECT_EQ(g_console_setup_dialog, first);
}

TEST_F(ConsoleSetupDialogGui, IconsAreShownAndMatchedByTheirTranslatedNames) {
    // Must be in force before the command runs, because the first run builds the dialog and its
    // captions and icon names are translated by then.
    testsupport::TestCatalogue catalogue;
    prefs_->console_btn_icon_type[0] = 13;
    prefs_->console_btn_icon_type[1] = 10;
    std::vector<std::string> shown;
    ASSERT_TRUE(runCommand([&](GtkWidget* dialog) {
        shown = {textOf(dialog, "icon_combo_entry_%d", 0), textOf(dialog, "icon_combo_entry_%d", 1),
                 textOf(dialog, "icon_combo_entry_%d", 2)};
        EXPECT_EQ(labelInCell(lookup_widget(dialog, "buttons_table"), 0, 41), "Bouton 10:4");
        setText(dialog, "icon_combo_entry_%d", 0, "Vent");  // the untranslated name is no name here
        setText(dialog, "icon_combo_entry_%d", 2, "Couper");
        gtk_button_clicked(GTK_BUTTON(lookup_widget(dialog, "okbutton1")));
    }));
    EXPECT_EQ(shown, (std::vector<std::string>{"Ventilation", "Couper", "Aucune"}));
    // The row held 13 and was shown as "Ventilation". Typing "Vent" matches none of the translated
    // names, so the type falls back to 0 instead of staying 13.
    EXPECT_EQ(prefs_->console_btn_icon_type[0], 0);
    EXPECT_EQ(prefs_->console_btn_icon_type[1], 10);
    // "Couper" typed into an untouched row gives the same type 10 that was shown under that name
    // in row 1.
    EXPECT_EQ(prefs_->console_btn_icon_type[2], 10);
}

TEST_F(ConsoleSetupDialogGui, CancelAndTheWindowsCloseChangeNothing) {
    prefs_->console_btn_label[6] = "Spray";
    prefs_->console_input_nr[6] = 7;
    // Taken after the two values above are set, so they are part of what must survive.
    const ConsoleRows before(*prefs_);
    const std::pair<const char*, std::function<void(GtkWidget*)>> answers[] = {
        {"Cancel", [](GtkWidget* d) { gtk_button_clicked(GTK_BUTTON(lookup_widget(d, "cancelbutton1"))); }},
        {"close", [](GtkWidget* d) { testsupport::sendDelete(d); }},
    };
    for (const auto& [how, answer] : answers) {
        SCOPED_TRACE(how);
        // The copy in the capture list is needed because C++17 lambdas cannot capture a structured
        // binding by name.
        ASSERT_TRUE(runCommand([&, answer = answer](GtkWidget* dialog) {
            // Each of the 40 rows is edited in four fields, so if even one row were read back
            // after either answer, the comparison below would differ.
            for (int i = 0; i < 40; ++i) {
                setText(dialog, "label_entry_%d", i, "edited");
                setText(dialog, "icon_combo_entry_%d", i, "Stop");
                gtk_spin_button_set_value(GTK_SPIN_BUTTON(in(dialog, "input_spinbutton_%d", i)), 500);
                gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(in(dialog, "input_enabled_%d", i)), TRUE);
            }
            // The last step, since it ends the modal run that is showing the dialog.
            answer(dialog);
        }));
        EXPECT_TRUE(ConsoleRows(*prefs_) == before);
        ASSERT_TRUE(GTK_IS_DIALOG(g_console_setup_dialog));  // hidden, never destroyed
    }
}

TEST_F(ConsoleSetupDialogGui, AMissingRowWidgetEndsTheFillBeforeAnythingIsShown) {
    // Built beforehand so that a name can be removed; the command then finds this dialog and uses
    // it.
    GtkWidget* dialog = buildWithRows();
    // Setting null data removes the name from the dialog, while the spin button itself stays in
    // the table.
    g_object_set_data(G_OBJECT(dialog), "output_spinbutton_7", nullptr);  // as if never registered
    prefs_->console_btn_label[6] = "Six";
    prefs_->console_btn_label[8] = "Eight";
    prefs_->console_btn_output_nr[7] = 77;
    const ConsoleRows before(*prefs_);

    // Has to exist before the command, whose warning it collects.
    testsupport::WarningCatcher warnings;
    // False is the expected result: the dialog is never mapped, so the script gets no chance to
    // answer. If it were shown after all, the OK would end the run and the test would fail instead
    // of hanging.
    EXPECT_FALSE(runCommand([](GtkWidget* d) { gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK); }));
    EXPECT_EQ(warnings.messages(), std::vector<std::string>{"Widget not found: output_spinbutton_7"});
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(dialog));
    // The fill goes through the rows in order. Row 6 came before the gap and has its label, while
    // rows 7 and 8 stay as they were built.
    EXPECT_EQ(textOf(dialog, "label_entry_%d", 6), "Six");
    EXPECT_EQ(textOf(dialog, "label_entry_%d", 7), "");  // the row with the gap is not touched
    EXPECT_EQ(textOf(dialog, "label_entry_%d", 8), "");
    // The broken-off run stores nothing either: the 77 of row 7, which never reached a field, is
    // still there.
    EXPECT_TRUE(ConsoleRows(*prefs_) == before);
}

TEST_F(ConsoleSetupDialogGui, ItsScreenshotWithTheRowsAndItsDumpAreSaved) {
    // Built without the command, so the sample values go straight into the first row's widgets and
    // no modal run is needed.
    GtkWidget* dialog = buildWithRows();
    setText(dialog, "label_entry_%d", 0, "Clamp");
    setText(dialog, "icon_combo_entry_%d", 0, "Top Arrow");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(in(dialog, "btn_enabled_%d", 0)), TRUE);
    EXPECT_TRUE(testsupport::saveDialogLayout(dialog));
}
