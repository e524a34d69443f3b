// The auxiliary console and the frame of its set-up read back from the live tree under Xvfb: every name
// with its kind, the indicators' cells and placeholders, the toolbars' packing, the set-up's two
// scrolled pages, and both windows hiding (never going) when closed.
#include <gtest/gtest.h>

#include "dialogs/console_dialogs.h"
#include "tests/dialogs/operating_dialog_fixture.h"
#include "tests/dialogs/registered_names.h"

#include <string>
#include <utility>
#include <vector>

using testsupport::boxPackingOf;
using testsupport::captionOf;
using testsupport::labelTextOf;
using testsupport::tableCellOf;
using testsupport::widgetName;

namespace {

struct NamedKind {
    std::string name;
    GType type;
};

// Gives 56 names: 6 fixed ones, 10 toolbars and 40 indicators. The layout test compares this size
// with the number of named widgets, so a widget added to the dialog needs its entry here too.
std::vector<NamedKind> consoleNames() {
    std::vector<NamedKind> names = {{"console_dialog", GTK_TYPE_DIALOG},
                                    {"dialog_vbox2", GTK_TYPE_VBOX},
                                    {"vbox24", GTK_TYPE_VBOX},
                                    {"input_table", GTK_TYPE_TABLE},
                                    {"dialog_action_area2", GTK_TYPE_HBUTTON_BOX},
                                    {"closebutton2", GTK_TYPE_BUTTON}};
    for (int n = 1; n <= 10; ++n) {
        names.push_back({numberedName("toolbar%d", n), GTK_TYPE_TOOLBAR});
    }
    for (int n = 1; n <= 40; ++n) {
        names.push_back({numberedName("input%d", n), GTK_TYPE_CHECK_BUTTON});
    }
    return names;
}

// The 25 names of the set-up as its creator leaves it. The 80 rows are added by a separate call,
// so none of their widgets belong in this list.
const NamedKind kSetupNames[] = {
    {"console_setup_dialog", GTK_TYPE_DIALOG},
    {"dialog_vbox3", GTK_TYPE_VBOX},
    {"notebook1", GTK_TYPE_NOTEBOOK},
    {"scrolledwindow5", GTK_TYPE_SCROLLED_WINDOW},
    {"viewport3", GTK_TYPE_VIEWPORT},
    {"buttons_table", GTK_TYPE_TABLE},
    {"title_label", GTK_TYPE_LABEL},
    {"label1394", GTK_TYPE_LABEL},
    {"label1395", GTK_TYPE_LABEL},
    {"label1396", GTK_TYPE_LABEL},
    {"label1397", GTK_TYPE_LABEL},
    {"label1398", GTK_TYPE_LABEL},
    {"label17022", GTK_TYPE_LABEL},
    {"scrolledwindow6", GTK_TYPE_SCROLLED_WINDOW},
    {"viewport4", GTK_TYPE_VIEWPORT},
    {"inputs_table", GTK_TYPE_TABLE},
    {"label17023", GTK_TYPE_LABEL},
    {"label17024", GTK_TYPE_LABEL},
    {"label17025", GTK_TYPE_LABEL},
    {"label17026", GTK_TYPE_LABEL},
    {"label17027", GTK_TYPE_LABEL},
    {"label17029", GTK_TYPE_LABEL},
    {"dialog_action_area3", GTK_TYPE_HBUTTON_BOX},
    {"cancelbutton1", GTK_TYPE_BUTTON},
    {"okbutton1", GTK_TYPE_BUTTON},
};

// The names registered on the window that are missing or of another kind.
template <class Names>
std::vector<std::string> wrongNames(GtkWidget* window, const Names& names) {
    std::vector<std::string> wrong;
    for (const NamedKind& expected : names) {
        GtkWidget* widget = lookup_widget(window, expected.name.c_str());
        // The null test has to come first, since the other two read the widget. The type must
        // match exactly: a check button listed as a plain button is reported, although it derives
        // from one.
        if (!widget || widgetName(widget) != expected.name || G_OBJECT_TYPE(widget) != expected.type) {
            wrong.push_back(expected.name);
        }
    }
    return wrong;
}

}  // namespace

class ConsoleDialogLayoutGui : public OperatingDialogTest<create_console_dialog> {
  protected:
    // The base builds the console into dialog_; the set-up is the second window, so it is built
    // here once the base is ready.
    void SetUp() override {
        OperatingDialogTest::SetUp();
        setup_ = buildRecorded(create_console_setup_dialog, built_);
    }
    GtkWidget* inSetup(const char* name) { return lookup_widget(setup_, name); }

    GtkWidget* setup_ = nullptr;
};

TEST_F(ConsoleDialogLayoutGui, EveryNameOfBothWindowsIsRegisteredWithItsKind) {
    EXPECT_EQ(checkDialogLayout(consoleDialogLayout()), std::vector<std::string>{});
    EXPECT_EQ(checkDialogLayout(consoleSetupDialogLayout()), std::vector<std::string>{});
    EXPECT_EQ(buildWarnings_, std::vector<std::string>{});
    EXPECT_EQ(wrongNames(dialog_, consoleNames()), std::vector<std::string>{});
    EXPECT_EQ(wrongNames(setup_, kSetupNames), std::vector<std::string>{});
    // wrongNames finds missing or mistyped names but is blind to extra ones. Equal counts close
    // that gap: with all 56 expected names found and 56 named widgets in the tree, there is no
    // room for an unlisted one.
    EXPECT_EQ(testsupport::namedWidgets(dialog_).size(), consoleNames().size());
    EXPECT_EQ(testsupport::namedWidgets(setup_).size(), std::size(kSetupNames));
    // The whole list is compared, in order, so one more connected signal on the console fails here
    // as surely as a lost one.
    EXPECT_EQ(connections(), (std::vector<testsupport::Connection>{{"console_dialog", "delete-event"},
                                                                   {"closebutton2", "clicked"}}));
    // Building alone must not have set off a recorded handler.
    EXPECT_TRUE(recorder_.calls().empty());

    GtkWindow* console = GTK_WINDOW(dialog_);
    EXPECT_STREQ(gtk_window_get_title(console), "Aux Console");
    EXPECT_TRUE(gtk_window_get_modal(console));
    EXPECT_TRUE(gtk_window_get_urgency_hint(console));
    EXPECT_EQ(gtk_window_get_type_hint(console), GDK_WINDOW_TYPE_HINT_DIALOG);
    GtkWindowPosition position;
    // GTK 2 has a setter for this placement but no matching getter function, so it is read as a
    // property; the null ends the argument list.
    g_object_get(dialog_, "window-position", &position, nullptr);
    EXPECT_EQ(position, GTK_WIN_POS_CENTER);
    EXPECT_EQ(gtk_dialog_get_response_for_widget(GTK_DIALOG(dialog_), named("closebutton2")),
              GTK_RESPONSE_CLOSE);

    GtkWindow* setup = GTK_WINDOW(setup_);
    EXPECT_STREQ(gtk_window_get_title(setup), "Aux Console Setup:");
    EXPECT_FALSE(gtk_window_get_modal(setup));  // its caller runs it modally
    gint width, height;
    gtk_window_get_default_size(setup, &width, &height);
    // -1 means that no default width was set, so the width follows from what the contents request,
    // while the height starts at 400.
    EXPECT_EQ(width, -1);
    EXPECT_EQ(height, 400);
    EXPECT_EQ(gtk_dialog_get_response_for_widget(GTK_DIALOG(setup_), inSetup("cancelbutton1")),
              GTK_RESPONSE_CANCEL);
    EXPECT_EQ(gtk_dialog_get_response_for_widget(GTK_DIALOG(setup_), inSetup("okbutton1")), GTK_RESPONSE_OK);
}

TEST_F(ConsoleDialogLayoutGui, IndicatorsFillTheInsensitiveTableFourAcrossWithTheirPlaceholders) {
    GtkWidget* table = named("input_table");
    // This reads the table's own flag. GTK treats the children of an insensitive container as
    // insensitive too, so one flag keeps all 40 indicators from being clicked.
    EXPECT_FALSE(GTK_WIDGET_SENSITIVE(table));
    EXPECT_EQ(gtk_table_get_default_row_spacing(GTK_TABLE(table)), 1u);
    guint rows, columns;
    gtk_table_get_size(GTK_TABLE(table), &rows, &columns);
    EXPECT_EQ(rows, 10u);
    EXPECT_EQ(columns, 4u);
    EXPECT_FALSE(boxPackingOf(table).expand);
    for (int n = 1; n <= 40; ++n) {
        const std::string name = numberedName("input%d", n);
        SCOPED_TRACE(name);
        GtkWidget* input = named(name);
        ASSERT_TRUE(input);
        EXPECT_EQ(input->parent, table);
        const testsupport::TableCell cell = tableCellOf(input);
        // Names count from 1 and cells from 0, hence n - 1. For input34, 33 % 4 gives column 1 and
        // 33 / 4 gives row 8; input40 lands in column 3 of row 9, the last cell of the 10 by 4
        // table.
        EXPECT_EQ(cell.left, guint((n - 1) % 4));
        EXPECT_EQ(cell.right, cell.left + 1);
        EXPECT_EQ(cell.top, guint((n - 1) / 4));
        EXPECT_EQ(cell.bottom, cell.top + 1);
        EXPECT_EQ(cell.xOptions, GTK_FILL);
        // A placeholder caption is the widget's own name, but four of them end in tabs: input7,
        // input8 and input29 in one, input34 in two. The comparison is exact, so the tabs count.
        const std::string tabs = n == 34 ? "\t\t" : (n == 7 || n == 8 || n == 29) ? "\t" : "";
        EXPECT_EQ(captionOf(input), name + tabs);
    }
}

TEST_F(ConsoleDialogLayoutGui, TheFirstFourToolbarsShareTheSpareRoomAndNoneFills) {
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE(n);
        GtkWidget* toolbar = named(numberedName("toolbar%d", n));
        ASSERT_TRUE(toolbar);
        EXPECT_EQ(toolbar->parent, named("vbox24"));
        EXPECT_EQ(testsupport::indexInParent(toolbar), n - 1);  // stacked above the indicators
        // Expand without fill gives toolbars 1 to 4 a share of the spare height as empty space
        // around them, while the toolbars themselves keep the height they request.
        EXPECT_EQ(boxPackingOf(toolbar).expand, n <= 4);
        EXPECT_FALSE(boxPackingOf(toolbar).fill);
        EXPECT_EQ(gtk_container_get_border_width(GTK_CONTAINER(toolbar)), 1u);
        EXPECT_EQ(gtk_toolbar_get_style(GTK_TOOLBAR(toolbar)), GTK_TOOLBAR_BOTH);
        // GTK 2.24 answers its "tooltips" property here, which the deprecated switch leaves alone.
        EXPECT_FALSE(GTK_TOOLBAR(toolbar)->tooltips->enabled);
        // The creator leaves the toolbars empty; a button added there would fail this test.
        EXPECT_EQ(gtk_toolbar_get_n_items(GTK_TOOLBAR(toolbar)), 0);
    }
    // Positions count from 0, so 10 puts the table directly after the ten toolbars.
    EXPECT_EQ(testsupport::indexInParent(named("input_table")), 10);
}

TEST_F(ConsoleDialogLayoutGui, TheSetUpHasAnOutputAndAnInputPageThatScrollOnlyDownwards) {
    GtkNotebook* notebook = GTK_NOTEBOOK(inSetup("notebook1"));
    ASSERT_EQ(gtk_notebook_get_n_pages(notebook), 2);
    // Each page's scrolled window with the label that must be its tab, in page order, parallel to
    // the captions in tabs.
    const std::pair<const char*, const char*> pages[] = {{"scrolledwindow5", "label17022"},
                                                         {"scrolledwindow6", "label17023"}};
    const char* tabs[] = {"Output", "Input"};
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(tabs[page]);
        GtkWidget* window = inSetup(pages[page].first);
        EXPECT_EQ(gtk_notebook_get_nth_page(notebook, page), window);
        // Compares the widgets themselves; the next line compares the text, so a different label
        // with the same caption would still fail.
        EXPECT_EQ(gtk_notebook_get_tab_label(notebook, window), inSetup(pages[page].second));
        EXPECT_STREQ(gtk_notebook_get_tab_label_text(notebook, window), tabs[page]);
        GtkPolicyType horizontal, vertical;
        gtk_scrolled_window_get_policy(GTK_SCROLLED_WINDOW(window), &horizontal, &vertical);
        // With no horizontal bar the page must be wide enough for its table, and only the height
        // scrolls.
        EXPECT_EQ(horizontal, GTK_POLICY_NEVER);
        EXPECT_EQ(vertical, GTK_POLICY_AUTOMATIC);
        EXPECT_EQ(gtk_scrolled_window_get_shadow_type(GTK_SCROLLED_WINDOW(window)), GTK_SHADOW_IN);
    }
    EXPECT_EQ(inSetup("buttons_table")->parent, inSetup("viewport3"));
    EXPECT_EQ(inSetup("inputs_table")->parent, inSetup("viewport4"));

    // What differs between the two tables; headings must hold as many entries as columns says,
    // because the loop below indexes it by column.
    const struct {
        const char* table;
        guint columns;
        const char* title;
        std::vector<const char*> headings;
    } tables[] = {
        {"buttons_table",
         5,
         "Aux Console Setup: Output Buttons",
         {"Name:", "Label:", "Output:", "Icon:", "Status:"}},
        {"inputs_table", 4, "Aux Console Setup: Input Indicators", {"Name:", "Label:", "Input:", "Status:"}},
    };
    for (const auto& expected : tables) {
        SCOPED_TRACE(expected.table);
        GtkWidget* table = inSetup(expected.table);
        guint rows, columns;
        gtk_table_get_size(GTK_TABLE(table), &rows, &columns);
        // Row 0 holds the title and row 1 the headings. The set-up rows start at row 2, so the
        // table grows only when they are added.
        EXPECT_EQ(rows, 3u);
        EXPECT_EQ(columns, expected.columns);
        EXPECT_EQ(gtk_container_get_border_width(GTK_CONTAINER(table)), 2u);
        EXPECT_EQ(gtk_table_get_default_row_spacing(GTK_TABLE(table)), 2u);
        EXPECT_EQ(gtk_table_get_default_col_spacing(GTK_TABLE(table)), 2u);
        EXPECT_EQ(labelInCell(table, 0, 0), expected.title);
        for (guint column = 0; column < expected.columns; ++column) {
            EXPECT_EQ(labelInCell(table, column, 1), expected.headings[column]);
        }
    }
    const testsupport::TableCell title = tableCellOf(inSetup("title_label"));
    // A right edge of 5 takes the title to the end of the five-column output table; the input
    // table's title ends at 4 for the same reason.
    EXPECT_EQ(title.right, 5u);
    EXPECT_EQ(title.xOptions, GTK_EXPAND | GTK_FILL);
    gint xPad, yPad;
    gtk_misc_get_padding(GTK_MISC(inSetup("title_label")), &xPad, &yPad);
    EXPECT_EQ(xPad, 6);
    EXPECT_EQ(yPad, 4);
    EXPECT_EQ(tableCellOf(inSetup("label17024")).right, 4u);
    EXPECT_EQ(tableCellOf(inSetup("label1398")).xOptions, GTK_FILL);
}

// Closing hides a window and keeps it: shown again, it holds the same widgets with what they showed.
TEST_F(ConsoleDialogLayoutGui, TheCloseButtonAndTheWindowManagersCloseOnlyHideBothWindows) {
    // Each window is paired with one widget whose identity and text are compared before and after
    // the closings. The indicator has a caption and the title is a label, which is why the text is
    // read in two ways.
    const std::pair<GtkWidget*, const char*> windows[] = {{dialog_, "input3"}, {setup_, "title_label"}};
    for (const auto& [window, kept] : windows) {
        SCOPED_TRACE(widgetName(window));
        GtkWidget* widget = lookup_widget(window, kept);
        const std::string text = GTK_IS_LABEL(widget) ? labelTextOf(widget) : captionOf(widget);
        // Two rounds per window: the console is closed first by its button and then by a delete
        // event, the set-up by a delete event both times. The second round also shows that a
        // closed window can be opened and closed again.
        for (int close = 0; close < 2; ++close) {
            ASSERT_TRUE(testsupport::showAsBuilt(window));
            if (close == 0 && window == dialog_) {
                gtk_button_clicked(GTK_BUTTON(named("closebutton2")));
            } else {
                // GTK destroys a window whose delete event nobody handles, so a window that is
                // still there and merely invisible proves that the event was handled.
                testsupport::sendDelete(window);
            }
            EXPECT_FALSE(GTK_WIDGET_VISIBLE(window));
            ASSERT_TRUE(GTK_IS_WIDGET(window));
        }
        ASSERT_TRUE(testsupport::showAsBuilt(window));
        // The same pointer as before the closings, so the widget was kept and not built anew with
        // an equal caption.
        EXPECT_EQ(lookup_widget(window, kept), widget);
        EXPECT_EQ(GTK_IS_LABEL(widget) ? labelTextOf(widget) : captionOf(widget), text);
        // Leaves the window hidden before the next one is shown.
        gtk_widget_hide(window);
    }
    // Covers both windows and all their closings: none of it reached the recorder.
    EXPECT_TRUE(recorder_.calls().empty());
}

// The set-up's screenshot is saved with its rows, by its own tests.
TEST_F(ConsoleDialogLayoutGui, ItsScreenshotAndDumpAreSaved) {
    EXPECT_TRUE(testsupport::saveDialogLayout(dialog_));
}
