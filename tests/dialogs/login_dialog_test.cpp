// The server login dialog read back from its live tree under Xvfb: the form, the hidden password, the
// mnemonics, Enter in the fields, the responses of its buttons, a screenshot.
#include <gtest/gtest.h>

#include "dialogs/login_dialog.h"
#include "tests/dialogs/built_windows.h"
#include "tests/support/dialogs/dialog_dump.h"
#include "tests/support/dialogs/event_senders.h"
#include "tests/support/dialogs/widget_readers.h"

#include <string>
#include <vector>

using testsupport::labelTextOf;
using testsupport::tableCellOf;

namespace {

// Builds the login dialog afresh for each test and checks it as a user meets it: the form's cells
// and texts, the focus, the keys and the answers of its buttons. SetUp leaves the window in
// dialog_, and the short named() and focus() read from it. The buttons answer through GTK's
// "response" signal, which noteResponse appends to the vector passed as its user data, while Enter
// in a field shows up as a handler name in the recorder. Tests that type or compare positions on
// the screen must show the dialog first.
void noteResponse(GtkDialog*, gint response, gpointer responses) {
    static_cast<std::vector<int>*>(responses)->push_back(response);
}

// The label whose mnemonic goes to widget.
GtkWidget* labelFor(GtkWidget* widget) {
    // GTK returns a new list of labels it still owns, so the list is freed and the label is not. A
    // widget with no mnemonic label gives a null list and so nullptr, which the caller has to
    // check.
    GList* labels = gtk_widget_list_mnemonic_labels(widget);
    GtkWidget* label = labels ? GTK_WIDGET(labels->data) : nullptr;
    g_list_free(labels);
    return label;
}

}  // namespace

class LoginDialogLayoutGui : public BuiltWindowsTest {
  protected:
    void SetUp() override {
        BuiltWindowsTest::SetUp();
        dialog_ = build(create_login_dialog);
    }
    // This one-argument form hides the base's two-argument one, so the base has to be named in the
    // call.
    GtkWidget* named(const char* name) { return BuiltWindowsTest::named(dialog_, name); }
    // A window remembers its focus widget even while hidden, so this can be asked before the
    // dialog is shown.
    GtkWidget* focus() { return gtk_window_get_focus(GTK_WINDOW(dialog_)); }

    GtkWidget* dialog_ = nullptr;
};

TEST_F(LoginDialogLayoutGui, AModalDialogAsksForTheUserAndThePasswordUnderTheServersName) {
    ASSERT_TRUE(GTK_IS_DIALOG(dialog_));
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog_)), "Login into server:");
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog_)));
    GtkWindowPosition position;
    g_object_get(dialog_, "window-position", &position, nullptr);
    EXPECT_EQ(position, GTK_WIN_POS_CENTER);
    EXPECT_EQ(gtk_window_get_type_hint(GTK_WINDOW(dialog_)), GDK_WINDOW_TYPE_HINT_DIALOG);
    EXPECT_TRUE(gtk_window_get_resizable(GTK_WINDOW(dialog_)));
    expectRegisteredAsThemselves(
        dialog_, {"login_dialog", "dialog_vbox4", "dialog_action_area4", "server_name", "username_entry",
                  "password_entry", "cancelbutton2", "okbutton2"});
    // The registered boxes must be the ones GtkDialog made itself, not extra boxes packed inside
    // them.
    EXPECT_EQ(named("dialog_vbox4"), GTK_DIALOG(dialog_)->vbox);
    EXPECT_EQ(named("dialog_action_area4"), GTK_DIALOG(dialog_)->action_area);
    EXPECT_TRUE(GTK_IS_TOOLTIPS(g_object_get_data(G_OBJECT(dialog_), "tooltips")));
    EXPECT_EQ(acceleratorsFor(dialog_, GDK_Escape), -1);  // no accelerator group
    EXPECT_EQ(checkDialogLayout(loginDialogLayout()), std::vector<std::string>{});

    // The table's name is not in the list above, so it is reached through a child and then checked
    // to be registered under whatever name it has.
    GtkWidget* table = named("server_name")->parent;
    ASSERT_TRUE(GTK_IS_TABLE(table));
    EXPECT_EQ(table->parent, named("dialog_vbox4"));
    EXPECT_EQ(g_object_get_data(G_OBJECT(dialog_), gtk_widget_get_name(table)), table);
    guint rows, columns;
    // Both properties are unsigned integers written through the pointers, so the variables must be
    // guint; the null ends the list.
    g_object_get(table, "n-rows", &rows, "n-columns", &columns, nullptr);
    EXPECT_EQ(rows, 3u);
    EXPECT_EQ(columns, 2u);
    EXPECT_EQ(gtk_container_get_border_width(GTK_CONTAINER(table)), 8u);
    EXPECT_EQ(gtk_table_get_default_row_spacing(GTK_TABLE(table)), 4u);
    EXPECT_EQ(gtk_table_get_default_col_spacing(GTK_TABLE(table)), 4u);

    // The three labels stand at the left; the fields take the width, the password's cell the height too.
    const struct {
        // For the labels this comes from labelFor, so a row is right only if the mnemonic is tied
        // to the proper field.
        GtkWidget* widget;
        const char* text;  // none for the fields
        guint left, right, top;
        int xOptions, yOptions;
        const char* tooltip;
    } cells[] = {
        {named("server_name"), "Login into server: ", 0, 2, 0, GTK_FILL, 0, ""},
        {labelFor(named("username_entry")), "_Username: ", 0, 1, 1, GTK_FILL, 0, ""},
        {named("username_entry"), nullptr, 1, 2, 1, GTK_EXPAND | GTK_FILL, 0, "Enter you username here."},
        {labelFor(named("password_entry")), "_Password: ", 0, 1, 2, GTK_FILL, 0, ""},
        {named("password_entry"), nullptr, 1, 2, 2, GTK_EXPAND | GTK_FILL, GTK_EXPAND,
         "Enter your password here."},
    };
    for (const auto& cell : cells) {
        // labelFor gives nullptr when a field has no mnemonic label; the test stops here before
        // the parent is read.
        ASSERT_TRUE(cell.widget);
        SCOPED_TRACE(testsupport::widgetName(cell.widget));
        EXPECT_EQ(cell.widget->parent, table);
        EXPECT_EQ(g_object_get_data(G_OBJECT(dialog_), gtk_widget_get_name(cell.widget)), cell.widget);
        const testsupport::TableCell at = tableCellOf(cell.widget);
        EXPECT_EQ(at.left, cell.left);
        // The heading runs from column 0 to 2, across both columns; the others take one column
        // each.
        EXPECT_EQ(at.right, cell.right);
        EXPECT_EQ(at.top, cell.top);
        // Each cell is one row high: the password's begins at 2 and ends at 3, the table's last
        // edge.
        EXPECT_EQ(at.bottom, cell.top + 1);
        EXPECT_EQ(at.xOptions, cell.xOptions);
        EXPECT_EQ(at.yOptions, cell.yOptions);
        EXPECT_EQ(testsupport::tooltipOf(cell.widget), cell.tooltip);
        // The fields end here, since the checks below cast the widget to a label.
        if (!cell.text) {
            EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(cell.widget)), "");
            continue;
        }
        // The underscore is part of the text read back: "_Username: " makes U the letter used with
        // Alt.
        EXPECT_EQ(labelTextOf(cell.widget), cell.text);
        gfloat xAlign, yAlign;
        // 0 and 0.5 put the text at the left edge and halfway down its cell. Both are exact as
        // floats, so plain equality is enough.
        gtk_misc_get_alignment(GTK_MISC(cell.widget), &xAlign, &yAlign);
        EXPECT_EQ(xAlign, 0.0f);
        EXPECT_EQ(yAlign, 0.5f);
        // Justification arranges the lines of a label among themselves; the place of a single line
        // comes from the alignment above.
        EXPECT_EQ(gtk_label_get_justify(GTK_LABEL(cell.widget)), GTK_JUSTIFY_CENTER);
    }
    gint xPad, yPad;
    gtk_misc_get_padding(GTK_MISC(named("server_name")), &xPad, &yPad);
    EXPECT_EQ(xPad, 4);
    EXPECT_EQ(yPad, 4);
    // The dialog has not been shown yet, so this is the starting focus that the builder chose.
    EXPECT_EQ(focus(), named("username_entry"));
}

TEST_F(LoginDialogLayoutGui, CancelAndOkOnlyAnswerWithTheirResponses) {
    GtkWidget* area = named("dialog_action_area4");
    EXPECT_EQ(gtk_button_box_get_layout(GTK_BUTTON_BOX(area)), GTK_BUTTONBOX_END);
    std::vector<int> responses;
    // The signal passes the response number to noteResponse, with the vector's address as its last
    // argument.
    g_signal_connect(dialog_, "response", G_CALLBACK(noteResponse), &responses);
    const struct {
        const char* button;
        const char* stock;
        int response;
    } buttons[] = {
        {"cancelbutton2", "gtk-cancel", GTK_RESPONSE_CANCEL},
        {"okbutton2", "gtk-ok", GTK_RESPONSE_OK},
    };
    // Allocations are given out when the window is laid out; before that the two x positions could
    // not be compared.
    ASSERT_TRUE(testsupport::showAsBuilt(dialog_));
    EXPECT_LT(named("cancelbutton2")->allocation.x, named("okbutton2")->allocation.x);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(buttons[i].button);
        GtkWidget* button = named(buttons[i].button);
        EXPECT_EQ(button->parent, area);
        EXPECT_EQ(testsupport::captionOf(button), buttons[i].stock);
        EXPECT_TRUE(gtk_button_get_use_stock(GTK_BUTTON(button)));
        EXPECT_TRUE(GTK_WIDGET_CAN_DEFAULT(button));
        // Both buttons may become the default but neither is, not even OK.
        EXPECT_FALSE(GTK_WIDGET_HAS_DEFAULT(button));
        gtk_button_clicked(GTK_BUTTON(button));
        // The newest entry belongs to this click: the list is {CANCEL} after the first button and
        // {CANCEL, OK} after the second.
        EXPECT_EQ(responses.back(), buttons[i].response);
    }
    EXPECT_TRUE(recorder_.calls().empty());
}

TEST_F(LoginDialogLayoutGui, AltWithTheLabelsLettersMovesTheFocusAndEnterActivatesTheField) {
    ASSERT_TRUE(testsupport::showAsBuilt(dialog_));
    // The focus starts in the user name, so going to the password first makes both key presses
    // real moves.
    ASSERT_TRUE(testsupport::sendKey(dialog_, GDK_p, GDK_MOD1_MASK));
    EXPECT_EQ(focus(), named("password_entry"));
    ASSERT_TRUE(testsupport::sendKey(dialog_, GDK_Return));
    ASSERT_TRUE(testsupport::sendKey(dialog_, GDK_u, GDK_MOD1_MASK));
    EXPECT_EQ(focus(), named("username_entry"));
    ASSERT_TRUE(testsupport::sendKey(dialog_, GDK_Return));
    // The handlers come in the order of the two Enters, password first, which also shows that each
    // field has its own.
    EXPECT_EQ(handlersSince(),
              (std::vector<std::string>{"on_login_password_entry_activate", "on_username_entry_activate"}));
    // With the handlers recorded instead of run, Enter by itself must not close the dialog.
    EXPECT_TRUE(GTK_WIDGET_VISIBLE(dialog_));
}

TEST_F(LoginDialogLayoutGui, ThePasswordNeverShowsInClear) {
    GtkEntry* password = GTK_ENTRY(named("password_entry"));
    EXPECT_FALSE(gtk_entry_get_visibility(password));
    EXPECT_TRUE(gtk_entry_get_visibility(GTK_ENTRY(named("username_entry"))));
    ASSERT_TRUE(testsupport::showAsBuilt(dialog_));
    gtk_widget_grab_focus(GTK_WIDGET(password));
    for (char key : std::string("s3cret")) {
        ASSERT_TRUE(testsupport::sendKey(dialog_, gdk_unicode_to_keyval(key)));
    }
    // The entry keeps the real text; what is hidden is the drawing of it.
    EXPECT_STREQ(gtk_entry_get_text(password), "s3cret");
    // The layout holds the characters that are put on the screen, so it is searched and not the
    // entry's text.
    const std::string shown = pango_layout_get_text(gtk_entry_get_layout(password));
    // Without this an empty layout would pass the search below, as nothing can be found in it.
    EXPECT_FALSE(shown.empty());
    for (char key : std::string("s3cret")) {
        EXPECT_EQ(shown.find(key), std::string::npos) << key;
    }
}

TEST_F(LoginDialogLayoutGui, ItsScreenshotIsSavedBesideItsDump) {
    EXPECT_TRUE(testsupport::saveDialogLayout(dialog_));
}
