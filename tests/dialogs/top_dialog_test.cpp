// The top programs dialog read back from the live tree under Xvfb: the keypad of program buttons as
// built, the group that loads nothing while it is built, the connections in their order, the close
// conventions, and the buttons that keep their captions without icons.
#include <gtest/gtest.h>

#include "dialogs/top_dialog.h"
#include "tests/dialogs/gone_flag.h"
#include "tests/dialogs/operating_dialog_fixture.h"
#include "tests/dialogs/registered_names.h"

#include <algorithm>
#include <string>
#include <vector>

using testsupport::labelTextOf;
using testsupport::tableCellOf;
using testsupport::tooltipOf;
using testsupport::widgetName;

namespace {

// One program button as the keypad must show it: its number in the widget names, its cell in the
// table, and the texts on and over it.
struct ProgramButton {
    // Not the digit on the key: program 7 sits on key 4 and is captioned "Program 4".
    int number;
    // The top and left edges of the button's cell; the button covers just that one cell.
    guint row, column;
    const char* caption;
    const char* tooltip;
};

// Laid out like a numeric keypad: the operators in row 1, then 7 to 9, 4 to 6 and 1 to 3 in rows 2
// to 4. Program 4, at row 2 and column 0, is therefore the key "7".
const ProgramButton kPrograms[] = {
    {1, 1, 1, "Program /", "Numeric keypad /"},
    {2, 1, 2, "Program *", "Numeric keypad *"},
    {3, 1, 3, "Program -", "Numeric keypad -"},
    {4, 2, 0, "Program 7", "7"},
    {5, 2, 1, "Program 8", "8"},
    {6, 2, 2, "Program 9", "9"},
    {7, 3, 0, "Program 4", "4"},
    {8, 3, 1, "Program 5", "5"},
    {9, 3, 2, "Program 6", "6"},
    {10, 4, 0, "Program 1", "1"},
    {11, 4, 1, "Program 2", "2"},
    {12, 4, 2, "Program 3", "3"},
};

// The order in which the "toggled" connections must appear, beginning with program 7. It follows
// neither the numbers nor the rows from the top, so it is written out here.
const int kMadeOrder[] = {7, 8, 9, 10, 11, 12, 4, 5, 6, 3, 2, 1};

// Builds the registered name from the number, so programButton(7) gives "program7_radiobutton";
// programLabel does the same for the label inside it.
std::string programButton(int number) {
    return "program" + std::to_string(number) + "_radiobutton";
}

std::string programLabel(int number) {
    return "program" + std::to_string(number) + "_label";
}

}  // namespace

class TopDialogLayoutGui : public OperatingDialogTest<create_top_dialog> {
  protected:
    // Reads the button's state by program number, not by the digit in its caption.
    bool isActive(int number) {
        return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(named(programButton(number))));
    }
};

TEST_F(TopDialogLayoutGui, AllEightyTwoWidgetsAreRegisteredAndTheNamedOnesFindThemselves) {
    EXPECT_EQ(checkDialogLayout(topDialogLayout()), std::vector<std::string>{});
    EXPECT_EQ(buildWarnings_, std::vector<std::string>{});
    const std::vector<GtkWidget*> widgets = testsupport::namedWidgets(dialog_);
    EXPECT_EQ(widgets.size(), 82u);
    for (GtkWidget* widget : widgets) {
        // A widget whose name was also given to a second one could not find itself here, since a
        // lookup returns a single widget.
        EXPECT_EQ(named(widgetName(widget)), widget) << widgetName(widget);
    }
    std::vector<std::string> names = {"top_dialog",        "dialog_vbox1", "dialog_action_area1",
                                      "top_buttons_table", "button2",      "button3",
                                      "button4",           "button5",      "closebutton1"};
    // Adds a button and a label for each of the 12 programs to the nine names above, 33 in all.
    for (const ProgramButton& program : kPrograms) {
        names.push_back(programButton(program.number));
        names.push_back(programLabel(program.number));
    }
    EXPECT_EQ(unregisteredNames(dialog_, names), std::vector<std::string>{});
    EXPECT_TRUE(GTK_IS_TOOLTIPS(g_object_get_data(G_OBJECT(dialog_), "tooltips")));
    EXPECT_EQ(g_slist_length(gtk_accel_groups_from_object(G_OBJECT(dialog_))), 1u);

    ASSERT_TRUE(GTK_IS_DIALOG(dialog_));
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog_)), "Top");
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog_)));
    EXPECT_TRUE(gtk_dialog_get_has_separator(GTK_DIALOG(dialog_)));
    GtkWindowPosition position;
    g_object_get(dialog_, "window-position", &position, nullptr);
    EXPECT_EQ(position, GTK_WIN_POS_CENTER);
    EXPECT_EQ(gtk_window_get_type_hint(GTK_WINDOW(dialog_)), GDK_WINDOW_TYPE_HINT_DIALOG);

    GtkTable* table = GTK_TABLE(named("top_buttons_table"));
    // Homogeneous cells share one size, so the keys stay equal and Start, over four rows, is as
    // tall as four of them with their gaps.
    EXPECT_TRUE(gtk_table_get_homogeneous(table));
    guint rows, columns;
    g_object_get(table, "n-rows", &rows, "n-columns", &columns, nullptr);
    EXPECT_EQ(rows, 6u);
    EXPECT_EQ(columns, 4u);
    EXPECT_EQ(gtk_container_get_border_width(GTK_CONTAINER(table)), 8u);
    EXPECT_EQ(gtk_table_get_default_row_spacing(table), 8u);
    EXPECT_EQ(gtk_table_get_default_col_spacing(table), 8u);
    const testsupport::BoxPacking packing = testsupport::boxPackingOf(GTK_WIDGET(table));
    EXPECT_TRUE(packing.expand && packing.fill);
    EXPECT_EQ(packing.padding, 1u);
}

TEST_F(TopDialogLayoutGui, TheProgramButtonsSitOnTheKeypadHoldingTheirLabels) {
    // GTK returns the group's own list, which belongs to the radio buttons, so it must not be
    // freed, unlike the child list further down.
    GSList* group = gtk_radio_button_get_group(GTK_RADIO_BUTTON(named(programButton(1))));
    EXPECT_EQ(g_slist_length(group), 12u);
    for (const ProgramButton& program : kPrograms) {
        SCOPED_TRACE(program.caption);
        GtkWidget* button = named(programButton(program.number));
        ASSERT_TRUE(GTK_IS_RADIO_BUTTON(button));
        EXPECT_NE(g_slist_find(group, button), nullptr);
        // With the mode off, a radio button is drawn as a push button that stays pressed, without
        // the round indicator.
        EXPECT_FALSE(gtk_toggle_button_get_mode(GTK_TOGGLE_BUTTON(button)));
        // Program 7 alone is active at the start; in the table above that is the key "4".
        EXPECT_EQ(isActive(program.number), program.number == 7);
        EXPECT_EQ(tooltipOf(button), program.tooltip);
        EXPECT_FALSE(GTK_WIDGET_CAN_DEFAULT(button));
        const testsupport::TableCell cell = tableCellOf(button);
        EXPECT_EQ(cell.left, program.column);
        EXPECT_EQ(cell.right, program.column + 1);
        EXPECT_EQ(cell.top, program.row);
        EXPECT_EQ(cell.bottom, program.row + 1);
        EXPECT_EQ(cell.xOptions, GTK_FILL);
        EXPECT_EQ(cell.yOptions, 0);

        GtkWidget* label = named(programLabel(program.number));
        ASSERT_TRUE(GTK_IS_LABEL(label));
        // The label must be inside the button, at whatever depth, not beside it in the table.
        EXPECT_TRUE(gtk_widget_is_ancestor(label, button));
        EXPECT_EQ(labelTextOf(label), program.caption);
        EXPECT_TRUE(gtk_label_get_use_underline(GTK_LABEL(label)));
        GList* row = gtk_container_get_children(GTK_CONTAINER(label->parent));
        // The label shares its box with one other child. The length is asserted first because the
        // next line reads the first child as an image.
        ASSERT_EQ(g_list_length(row), 2u);
        EXPECT_NE(gtk_image_get_storage_type(GTK_IMAGE(row->data)), GTK_IMAGE_EMPTY);  // save.xpm
        // Only the list is freed; the image and the label stay with their box.
        g_list_free(row);
    }
    EXPECT_TRUE(recorder_.calls().empty());  // program 7 was made active before anything was connected
}

TEST_F(TopDialogLayoutGui, StartPauseStopAndNumLockFillTheirKeys) {
    // The four keys that are not programs. Right and bottom are the edges past the cell: Start,
    // from 2 to 6, covers rows 2 to 5 of column 3, and Pause, from 0 to 2, covers columns 0 and 1.
    const struct {
        const char* name;
        const char* caption;
        guint left, right, top, bottom;
        int yOptions;
        // Num Lock is the one key here that may not become the default button.
        bool canDefault;
    } buttons[] = {
        {"button5", "Num Lock", 0, 1, 1, 2, GTK_EXPAND | GTK_FILL, false},
        {"button2", "Start", 3, 4, 2, 6, GTK_EXPAND | GTK_FILL, true},
        {"button4", "Pause", 0, 2, 5, 6, 0, true},
        {"button3", "Stop", 2, 3, 5, 6, 0, true},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        GtkWidget* button = named(b.name);
        const testsupport::TableCell cell = tableCellOf(button);
        EXPECT_EQ(cell.left, b.left);
        EXPECT_EQ(cell.right, b.right);
        EXPECT_EQ(cell.top, b.top);
        EXPECT_EQ(cell.bottom, b.bottom);
        EXPECT_EQ(cell.xOptions, GTK_FILL);
        EXPECT_EQ(int(cell.yOptions), b.yOptions);
        EXPECT_EQ(GTK_WIDGET_CAN_DEFAULT(button) != 0, b.canDefault);
        EXPECT_FALSE(GTK_WIDGET_HAS_DEFAULT(button));
        // The caption may be the button's own or sit in a label within it, so both places are
        // searched and a match in either is enough.
        bool captioned = testsupport::captionOf(button) == b.caption;
        for (GtkWidget* inside : testsupport::widgetAndDescendants(button)) {
            captioned = captioned || labelTextOf(inside) == b.caption;
        }
        EXPECT_TRUE(captioned);
    }
    EXPECT_EQ(tooltipOf(named("button5")), "Not Used");
    EXPECT_EQ(tooltipOf(named("button2")), "Start executing program (+ / Enter).");
    GtkWidget* close = named("closebutton1");
    EXPECT_EQ(gtk_dialog_get_response_for_widget(GTK_DIALOG(dialog_), close), GTK_RESPONSE_CLOSE);
    EXPECT_TRUE(GTK_WIDGET_CAN_DEFAULT(close));
    EXPECT_EQ(tooltipOf(close), "Close this window.");

    // A click on Num Lock must reach no handler, in line with its "Not Used" tooltip.
    gtk_button_clicked(GTK_BUTTON(named("button5")));
    EXPECT_TRUE(recorder_.calls().empty());
}

TEST_F(TopDialogLayoutGui, ChoosingAProgramTogglesTheOneItLeavesAndItself) {
    gtk_button_clicked(GTK_BUTTON(named(programButton(7))));  // already active: nothing changes
    EXPECT_TRUE(recorder_.calls().empty());
    EXPECT_TRUE(isActive(7));

    // A click on another button of the group changes two of them: the one that was active goes off
    // and the clicked one comes on, and each emits "toggled".
    gtk_button_clicked(GTK_BUTTON(named(programButton(1))));
    EXPECT_TRUE(isActive(1));
    EXPECT_FALSE(isActive(7));
    ASSERT_EQ(recorder_.calls().size(), 2u);
    std::vector<GObject*> toggled;
    for (const testsupport::HandlerCall& call : recorder_.calls()) {
        EXPECT_EQ(call.handler, "on_program_radiobutton_toggled");
        EXPECT_EQ(call.data, nullptr);
        // The emitters are kept in call order, so the comparison below also fixes the sequence:
        // first program 7, which is left, then program 1.
        toggled.push_back(call.emitter);
    }
    // The handler loads only for the button that became active.
    EXPECT_EQ(toggled,
              (std::vector<GObject*>{G_OBJECT(named(programButton(7))), G_OBJECT(named(programButton(1)))}));
}

// Three connections on the window, one "toggled" for each of the 12 programs and four "clicked"
// make the nineteen.
TEST_F(TopDialogLayoutGui, NineteenConnectionsAreMadeInTheirOrder) {
    std::vector<testsupport::Connection> expected = {{"top_dialog", "delete-event"},
                                                     {"top_dialog", "key-press-event"},
                                                     {"top_dialog", "key-release-event"}};
    for (int number : kMadeOrder) {
        expected.push_back({programButton(number), "toggled"});
    }
    // The order of the connections, not of the button numbers: Stop, Pause, Start, then Close.
    for (const char* button : {"button3", "button4", "button2", "closebutton1"}) {
        expected.push_back({button, "clicked"});
    }
    EXPECT_EQ(connections(), expected);
    // The connection list gives only the widget and the signal, so this adds that Close calls
    // gtk_widget_hide on the dialog; 0 would mean that no such handler was found.
    EXPECT_NE(
        testsupport::handlerCalling(named("closebutton1"), "clicked", G_CALLBACK(gtk_widget_hide), dialog_),
        0u);

    show();
    // The one key is expected twice under the press handler's name; the window has a connection
    // for the press and another for the release.
    ASSERT_TRUE(testsupport::sendKey(dialog_, GDK_KP_Divide));
    // Close is not clicked here, since it would hide the dialog; the next test covers it.
    for (const char* button : {"button3", "button4", "button2"}) {
        gtk_button_clicked(GTK_BUTTON(named(button)));
    }
    EXPECT_EQ(recordedHandlers(recorder_),
              (std::vector<std::string>{"on_top_dialog_key_press_event", "on_top_dialog_key_press_event",
                                        "on_button3_clicked", "on_button4_clicked", "on_button2_clicked"}));
}

TEST_F(TopDialogLayoutGui, CloseEscapeAndTheCloseRequestHideTheDialogWhichSurvives) {
    bool gone = false;
    // A weak reference tells when the dialog goes away without keeping it alive, so it cannot hide
    // a destruction from the check below.
    g_object_weak_ref(G_OBJECT(dialog_), noteGone, &gone);
    show();
    gtk_button_clicked(GTK_BUTTON(named("closebutton1")));
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(dialog_));
    // Shown again before each way of closing; on a dialog that is already hidden, the next check
    // would pass without proving anything.
    show();
    ASSERT_TRUE(testsupport::sendKey(dialog_, GDK_Escape));
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(dialog_));
    show();
    // Left to itself, GTK destroys a window on a delete event, so the dialog must answer this one
    // by hiding.
    testsupport::sendDelete(dialog_);
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(dialog_));
    EXPECT_FALSE(gone);
    // Taken back before the local flag goes out of scope; otherwise destroying the dialog later
    // would write through a dangling pointer.
    g_object_weak_unref(G_OBJECT(dialog_), noteGone, &gone);
}

TEST_F(TopDialogLayoutGui, WithoutItsIconTheProgramButtonsKeepTheirLabels) {
    // The folder list is global, so it is kept and put back right after the build. Doing that
    // before the checks means a failed assertion cannot leave it null for later tests.
    GList* folders = g_pixmap_directories;
    g_pixmap_directories = nullptr;
    // Has to exist before the dialog is built, as the messages come during the build.
    testsupport::WarningCatcher warnings;
    // The fixture's first dialog was built with its icons, so a second one is made without the
    // folders and takes its place in dialog_.
    dialog_ = create_top_dialog();
    built_.push_back(dialog_);
    g_pixmap_directories = folders;

    for (const ProgramButton& program : kPrograms) {
        GtkWidget* label = named(programLabel(program.number));
        ASSERT_TRUE(GTK_IS_LABEL(label)) << program.number;
        EXPECT_TRUE(gtk_widget_is_ancestor(label, named(programButton(program.number))));
        EXPECT_EQ(labelTextOf(label), program.caption);
    }
    // One message for each of the 12 program buttons. Only this exact text is counted, so other
    // warnings do not disturb the result.
    EXPECT_EQ(std::count(warnings.messages().begin(), warnings.messages().end(),
                         std::string("Couldn't find pixmap file: save.xpm")),
              12);
}

TEST_F(TopDialogLayoutGui, ItsScreenshotAndDumpAreSaved) {
    // Passes when the save reports success; the picture is not compared with anything in this
    // test.
    EXPECT_TRUE(testsupport::saveDialogLayout(dialog_));
}
