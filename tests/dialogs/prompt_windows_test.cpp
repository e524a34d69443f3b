// The message, question and value windows read back from their live trees under Xvfb: the windows'
// settings, their widgets, buttons, focus and default, the keys through their accelerator groups
// (with the radial adjustment's beside them), the value field's range, missing icons, screenshots.
#include <gtest/gtest.h>

#include "app/pixmaps.h"
#include "dialogs/live_adjust_dialogs.h"
#include "dialogs/prompt_windows.h"
#include "tests/dialogs/built_windows.h"
#include "tests/support/dialogs/dialog_dump.h"
#include "tests/support/dialogs/event_senders.h"
#include "tests/support/dialogs/widget_readers.h"
#include "tests/support/gui/warning_catcher.h"
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using testsupport::labelTextOf;

namespace {

// Checks the three small windows that ask or tell the operator something, each described by one
// row of kPromptWindows: its builder, its settings and the buttons with a special part. Most tests
// walk that table or one of their own, build a fresh window for each row and compare the live
// widgets with it. Keys and clicks are judged by two things: the handler names in recorder_ and
// whether the window is still visible. The test of missing icons swaps the global pixmap search
// list for a thinner folder, which has to be in place before the windows are built.
struct PromptWindow {
    WindowCreator create;
    DialogLayout (*layout)();
    const char* name;
    const char* title;
    int width, height;
    // Whether the window asks for key press events; just the message window does.
    bool keyMask;
    const char* iconName;  // none: ""
    GdkWindowTypeHint typeHint;
    bool urgent;
    // The widget that has the focus at first and the default button need not be the same: in the
    // value window typing goes to the field while OK is the default.
    const char* focus;
    const char* isDefault;
    // The button that holds the Escape accelerator. In the question and value windows it is
    // Cancel, apart from the default button, so Escape cannot confirm.
    const char* escapeButton;
    std::vector<const char*> names;
};

// The message window differs from the other two in asking for keys, having an icon, the dialog
// type hint and the urgency hint. Its one button is focus, default and Escape button together.
const PromptWindow kPromptWindows[] = {
    {create_message_dialog,
     messageDialogLayout,
     "message_dialog",
     "Message:",
     360,
     140,
     true,
     "gtk-dialog-info",
     GDK_WINDOW_TYPE_HINT_DIALOG,
     true,
     "message_ok_button",
     "message_ok_button",
     "message_ok_button",
     {"message_dialog", "vbox5", "hbox2", "stop_pixmap", "info_pixmap", "info_label", "hbuttonbox5",
      "message_ok_button"}},
    {create_question_dialog,
     questionDialogLayout,
     "question_dialog",
     "Question:",
     360,
     140,
     false,
     "",
     GDK_WINDOW_TYPE_HINT_NORMAL,
     false,
     "yes_button",
     "yes_button",
     "cancel_button",
     {"question_dialog", "vbox22", "hbox16", "pixmap4", "question_label", "hbuttonbox16", "yes_button",
      "no_button", "cancel_button"}},
    {create_value_dialog,
     valueDialogLayout,
     "value_dialog",
     "Enter value ?",
     360,
     100,
     false,
     "",
     GDK_WINDOW_TYPE_HINT_NORMAL,
     false,
     "value_spinbutton",
     "value_ok_button",
     "value_cancel_button",
     {"value_dialog", "vbox12", "hbox3", "pixmap2", "vbox13", "value_label", "value_spinbutton",
      "value_entry", "hbuttonbox11", "value_ok_button", "value_cancel_button"}},
};

// Every button of the three rows, in its row's order.
const struct {
    const char* button;
    const char* row;
    // Counted from 0 among the row's children, so Yes, No and Cancel are 0, 1 and 2.
    int index;
    // The blanks belong to the caption: the question's is "Cancel" and the value window's is
    // "Cancel ".
    const char* caption;
    const char* tooltip;
} kPromptButtons[] = {
    {"message_ok_button", "hbuttonbox5", 0, " CLOSE (ESC) ", "Close this window."},
    {"yes_button", "hbuttonbox16", 0, " Yes ", "Confirm YES."},
    {"no_button", "hbuttonbox16", 1, " No ", "Confirm No."},
    {"cancel_button", "hbuttonbox16", 2, "Cancel", "Cancel."},
    {"value_ok_button", "hbuttonbox11", 0, " OK ", "Confirm value."},
    {"value_cancel_button", "hbuttonbox11", 1, "Cancel ", "Cancel operation."},
};

GdkWindowTypeHint typeHintOf(GtkWidget* window) {
    return gtk_window_get_type_hint(GTK_WINDOW(window));
}

// The pixmap folder without some of its files, in place of the program's for as long as it lives.
class PixmapsWithout {
  public:
    // Keeps the head of the current search list, then copies the wanted files. Building a window
    // inside this object's life finds just these copies.
    explicit PixmapsWithout(const std::vector<std::string>& missing) : saved_(g_pixmap_directories) {
        namespace fs = std::filesystem;
        for (const fs::directory_entry& file : fs::directory_iterator(QOR_PIXMAPS_DIR)) {
            const std::string name = file.path().filename().string();
            // A file is copied when its name is not in the list; the comparison takes the whole
            // file name with its extension.
            if (std::find(missing.begin(), missing.end(), name) == missing.end()) {
                fs::copy_file(file.path(), folder_.file(name));
            }
        }
        // The list is emptied first so that the new folder starts a list of its own. Otherwise the
        // full folder could still be searched and the missing icons found there.
        g_pixmap_directories = nullptr;
        add_pixmap_directory(folder_.path().c_str());
    }
    ~PixmapsWithout() {
        // Frees the list made here together with its strings, then puts the old one back
        // untouched. The temporary folder goes after this body, when the members are destroyed, so
        // the global list no longer names it by then.
        g_list_free_full(g_pixmap_directories, g_free);
        g_pixmap_directories = saved_;
    }
    // A copy would free the same list a second time and restore the old one twice.
    PixmapsWithout(const PixmapsWithout&) = delete;
    PixmapsWithout& operator=(const PixmapsWithout&) = delete;

  private:
    testsupport::TempDir folder_;
    // Borrowed, not owned: the old list is put back and never freed here.
    GList* saved_;
};

}  // namespace

class PromptWindowsLayoutGui : public BuiltWindowsTest {};

TEST_F(PromptWindowsLayoutGui, EachWindowIsAModalCentredWindowWithItsOwnSettings) {
    for (const PromptWindow& expected : kPromptWindows) {
        SCOPED_TRACE(expected.name);
        GtkWidget* window = build(expected.create);
        ASSERT_TRUE(GTK_IS_WINDOW(window));
        EXPECT_FALSE(GTK_IS_DIALOG(window));  // its caller waits until it hides, never for a response
        // The builder leaves the window hidden, and its caller decides when to show it.
        EXPECT_FALSE(GTK_WIDGET_VISIBLE(window));
        EXPECT_EQ(GTK_WINDOW(window)->type, GTK_WINDOW_TOPLEVEL);
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), expected.title);
        EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(window)));
        GtkWindowPosition position;
        g_object_get(window, "window-position", &position, nullptr);
        EXPECT_EQ(position, GTK_WIN_POS_CENTER);
        gint width, height;
        gtk_window_get_default_size(GTK_WINDOW(window), &width, &height);
        EXPECT_EQ(width, expected.width);
        EXPECT_EQ(height, expected.height);
        // Checked in both directions, so a key mask added to the question or value window fails as
        // well.
        EXPECT_EQ((gtk_widget_get_events(window) & GDK_KEY_PRESS_MASK) != 0, expected.keyMask);
        const char* icon = gtk_window_get_icon_name(GTK_WINDOW(window));
        // GTK returns null when no icon name is set, and a std::string cannot be made from null,
        // so null becomes "".
        EXPECT_EQ(std::string(icon ? icon : ""), expected.iconName);
        EXPECT_EQ(typeHintOf(window), expected.typeHint);
        EXPECT_EQ(bool(gtk_window_get_urgency_hint(GTK_WINDOW(window))), expected.urgent);

        expectRegisteredAsThemselves(window, expected.names);
        EXPECT_TRUE(GTK_IS_TOOLTIPS(g_object_get_data(G_OBJECT(window), "tooltips")));
        for (GtkWidget* widget : testsupport::namedWidgets(window)) {
            // Showing the window does not show its children, so a child the builder left hidden
            // would be missing on the screen. The window itself is the exception, being hidden
            // still.
            EXPECT_TRUE(widget == window || GTK_WIDGET_VISIBLE(widget)) << testsupport::widgetName(widget);
        }
        EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(window)), named(window, expected.focus));
        EXPECT_TRUE(GTK_WIDGET_HAS_DEFAULT(named(window, expected.isDefault)));
        EXPECT_EQ(checkDialogLayout(expected.layout()), std::vector<std::string>{});
    }
    // Building the three windows must call no handler.
    EXPECT_TRUE(recorder_.calls().empty());
}

TEST_F(PromptWindowsLayoutGui, ButtonsKeepTheBlanksOfTheirCaptionsAndCanAllBeTheDefault) {
    for (const PromptWindow& window : kPromptWindows) {
        // The three windows have to exist before the loop over the buttons, as windowOf searches
        // them through built_.
        build(window.create);
    }
    // Finds the window that a button belongs to by asking each one for data under the button's
    // name; the button table therefore needs no window column.
    auto windowOf = [&](const char* button) {
        for (GtkWidget* window : built_) {
            if (g_object_get_data(G_OBJECT(window), button)) {
                return window;
            }
        }
        // The cast gives both returns the type GtkWidget*. A bare nullptr would have another type
        // and the lambda would not compile.
        return static_cast<GtkWidget*>(nullptr);
    };
    for (const auto& expected : kPromptButtons) {
        SCOPED_TRACE(expected.button);
        GtkWidget* window = windowOf(expected.button);
        ASSERT_TRUE(window);
        GtkWidget* button = named(window, expected.button);
        EXPECT_EQ(button->parent, named(window, expected.row));
        EXPECT_EQ(testsupport::indexInParent(button), expected.index);
        EXPECT_EQ(testsupport::captionOf(button), expected.caption);
        // An underscore in a caption would become a mnemonic mark; the captions in the table
        // contain none.
        EXPECT_TRUE(gtk_button_get_use_underline(GTK_BUTTON(button)));
        EXPECT_EQ(testsupport::tooltipOf(button), expected.tooltip);
        // This says that a button may be made the default; which one is the default is checked
        // with the window's settings.
        EXPECT_TRUE(GTK_WIDGET_CAN_DEFAULT(button));
        GtkWidget* row = named(window, expected.row);
        EXPECT_EQ(gtk_button_box_get_layout(GTK_BUTTON_BOX(row)), GTK_BUTTONBOX_SPREAD);
        EXPECT_EQ(gtk_box_get_spacing(GTK_BOX(row)), 20);
    }
}

TEST_F(PromptWindowsLayoutGui, TheTextsAndIconsSitBesideEachOtherAboveTheButtons) {
    GtkWidget* message = build(create_message_dialog);
    EXPECT_EQ(labelTextOf(named(message, "info_label")), "Error !");
    EXPECT_EQ(gtk_label_get_justify(GTK_LABEL(named(message, "info_label"))), GTK_JUSTIFY_CENTER);
    const struct {
        const char* image;
        bool fill;
    } icons[] = {{"stop_pixmap", false}, {"info_pixmap", true}};
    for (const auto& icon : icons) {
        GtkWidget* image = named(message, icon.image);
        // A pixbuf inside means that the icon's file was found and loaded; a missing file leaves
        // the image empty.
        EXPECT_EQ(gtk_image_get_storage_type(GTK_IMAGE(image)), GTK_IMAGE_PIXBUF) << icon.image;
        const testsupport::BoxPacking packing = testsupport::boxPackingOf(image);
        EXPECT_FALSE(packing.expand);
        EXPECT_EQ(packing.fill, icon.fill) << icon.image;
        gint xPad, yPad;
        gtk_misc_get_padding(GTK_MISC(image), &xPad, &yPad);
        EXPECT_EQ(xPad, 10);
        EXPECT_EQ(yPad, 2);
    }
    EXPECT_EQ(gtk_container_get_border_width(GTK_CONTAINER(named(message, "hbuttonbox5"))), 2u);

    GtkWidget* question = build(create_question_dialog);
    EXPECT_EQ(labelTextOf(named(question, "question_label")), "Question ?");
    // Position 1 puts the text directly after the icon at 0.
    EXPECT_EQ(testsupport::indexInParent(named(question, "question_label")), 1);

    GtkWidget* value = build(create_value_dialog);
    GtkWidget* prompt = named(value, "value_label");
    EXPECT_EQ(labelTextOf(prompt), "_Please enter a value ?");
    // The letter after the underscore in "_Please" becomes the mnemonic, stored as the lower-case
    // key.
    EXPECT_EQ(gtk_label_get_mnemonic_keyval(GTK_LABEL(prompt)), guint(GDK_p));
    const testsupport::BoxPacking fields = testsupport::boxPackingOf(named(value, "vbox13"));
    // The box of fields takes spare room in its parent, while the button row below keeps to its
    // own size.
    EXPECT_TRUE(fields.expand && fields.fill);
    EXPECT_EQ(fields.padding, 4u);
    const testsupport::BoxPacking buttons = testsupport::boxPackingOf(named(value, "hbuttonbox11"));
    EXPECT_FALSE(buttons.expand);
    EXPECT_TRUE(buttons.fill);
    GtkWidget* entry = named(value, "value_entry");
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "");
    // An entry can be set to hide what is typed; this one shows it and accepts changes.
    EXPECT_TRUE(gtk_entry_get_visibility(GTK_ENTRY(entry)));
    EXPECT_TRUE(gtk_editable_get_editable(GTK_EDITABLE(entry)));
}

TEST_F(PromptWindowsLayoutGui, KeysActThroughTheAcceleratorGroupsAndEscapeNeverAnswers) {
    const struct {
        WindowCreator create;
        guint key;
        // False where the key must hide the window, true where it must leave it open.
        bool staysShown;
        // The recorded names in the order of the calls. For the keypad's left arrow on the radial
        // dialog, the window's key handler comes first and the button's click second, so a key
        // goes on to the accelerators after the handler has seen it.
        std::vector<std::string> handlers;
    } cases[] = {
        // The question window hides through Cancel; Yes and No stay silent.
        {create_question_dialog, GDK_Escape, false, {}},
        {create_message_dialog, GDK_Escape, false, {"on_message_dialog_key_press_event"}},
        {create_value_dialog, GDK_Escape, false, {}},
        {create_radial_adjustment_dialog, GDK_Escape, false, {"on_radial_adjustment_dialog_key_press_event"}},
        {create_radial_adjustment_dialog,
         GDK_KP_Left,
         true,
         {"on_radial_adjustment_dialog_key_press_event", "on_left_button_clicked"}},
        {create_radial_adjustment_dialog,
         GDK_KP_Right,
         true,
         {"on_radial_adjustment_dialog_key_press_event", "on_right_button_clicked"}},
        {create_radial_adjustment_dialog,
         GDK_KP_Up,
         true,
         {"on_radial_adjustment_dialog_key_press_event", "on_clear_button_clicked"}},
        // The Z dialog has no keys of its own: the keypad's arrows only reach its key handler.
        {create_manual_offset_dialog, GDK_KP_Up, true, {"on_manual_offset_dialog_key_press_event"}},
    };
    for (const auto& c : cases) {
        // Each case gets a new window, so an earlier key that hid one cannot affect the next; the
        // radial dialog is built four times.
        GtkWidget* window = build(c.create);
        SCOPED_TRACE(std::string(gtk_widget_get_name(window)) + " " + gdk_keyval_name(c.key));
        // The record runs on over the cases, and this count separates the present key's calls from
        // the earlier ones.
        const std::size_t before = recorder_.calls().size();
        ASSERT_TRUE(showAndPress(window, c.key));
        EXPECT_EQ(bool(GTK_WIDGET_VISIBLE(window)), c.staysShown);
        EXPECT_EQ(handlersSince(before), c.handlers);
    }
    for (const PromptWindow& prompt : kPromptWindows) {
        GtkWidget* window = build(prompt.create);
        // One accelerator for Escape in the window and one on the expected button: together they
        // tie the key to that button.
        EXPECT_EQ(acceleratorsFor(window, GDK_Escape), 1) << prompt.name;
        GList* closures = gtk_widget_list_accel_closures(named(window, prompt.escapeButton));
        EXPECT_EQ(g_list_length(closures), 1u) << prompt.name;
        // The list is the caller's to free; the closures in it still belong to the button.
        g_list_free(closures);
    }
}

TEST_F(PromptWindowsLayoutGui, TheMessageWindowHandsItsKeysToItsKeyHandler) {
    GtkWidget* message = build(create_message_dialog);
    // Ctrl with keypad plus is the main window's speed key.
    ASSERT_TRUE(showAndPress(message, GDK_KP_Add, GDK_CONTROL_MASK));
    // The key has no accelerator in this window, yet the handler receives it, and the window stays
    // open.
    EXPECT_EQ(handlersSince(), std::vector<std::string>{"on_message_dialog_key_press_event"});
    EXPECT_TRUE(GTK_WIDGET_VISIBLE(message));

    GtkWidget* question = build(create_question_dialog);
    GtkWidget* value = build(create_value_dialog);
    // The key above has already left one call in the record, so the clicks are counted from here.
    const std::size_t before = recorder_.calls().size();
    gtk_button_clicked(GTK_BUTTON(named(question, "yes_button")));
    gtk_button_clicked(GTK_BUTTON(named(question, "no_button")));
    gtk_button_clicked(GTK_BUTTON(named(value, "value_ok_button")));
    // Yes and No share one handler, so their two clicks give the same name twice; the value
    // window's OK has its own.
    EXPECT_EQ(handlersSince(before),
              (std::vector<std::string>{"on_yes_button_clicked", "on_yes_button_clicked",
                                        "on_value_ok_button_clicked"}));
}

TEST_F(PromptWindowsLayoutGui, TheValueFieldTakesAnyNumberOfTwentyDigitsAndRefusesLetters) {
    GtkWidget* window = build(create_value_dialog);
    GtkSpinButton* spin = GTK_SPIN_BUTTON(named(window, "value_spinbutton"));
    GtkAdjustment* adjustment = gtk_spin_button_get_adjustment(spin);
    EXPECT_DOUBLE_EQ(adjustment->value, 1);
    // The limits are a one with twenty zeros on either side of zero, and the field starts at 1.
    EXPECT_DOUBLE_EQ(adjustment->lower, -1e20);
    EXPECT_DOUBLE_EQ(adjustment->upper, 1e20);
    EXPECT_DOUBLE_EQ(adjustment->step_increment, 0.5);
    EXPECT_DOUBLE_EQ(adjustment->page_increment, 1);
    // Four decimals are shown, which is why each expected text below ends in four digits after the
    // point.
    EXPECT_EQ(gtk_spin_button_get_digits(spin), 4u);
    EXPECT_TRUE(gtk_spin_button_get_numeric(spin));
    EXPECT_EQ(testsupport::tooltipOf(GTK_WIDGET(spin)), "Please answer the question here.");
    // Typed keys go to the widget with the focus, which in this window is the value field from the
    // start.
    ASSERT_TRUE(testsupport::showAsBuilt(window));

    // Typed over the whole text, or after it.
    const struct {
        const char* typed;
        // True replaces the old text, false adds to its end. The last case depends on this and on
        // its order: it types after the "12.5000" that the case before it left.
        bool over;
        double value;
        const char* shown;
    } cases[] = {
        {"-100000000000000000000", true, -1e20, "-100000000000000000000.0000"},
        {"100000000000000000000", true, 1e20, "100000000000000000000.0000"},
        {"300000000000000000000", true, 1e20, "100000000000000000000.0000"},  // held at the top
        {"-12.3456", true, -12.3456, "-12.3456"},
        {"12.5x", true, 12.5, "12.5000"},  // the letter is refused as it is typed
        {"abc", false, 12.5, "12.5000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Selecting from 0 to -1 marks the whole text, and the first key replaces it. From -1 to
        // -1 nothing is selected and the cursor goes to the end.
        gtk_editable_select_region(GTK_EDITABLE(spin), c.over ? 0 : -1, -1);
        for (const char* key = c.typed; *key; ++key) {
            ASSERT_TRUE(testsupport::sendKey(window, gdk_unicode_to_keyval(*key)));
        }
        // Typing changes the text alone; the update reads it as a number, holds it within the
        // limits and writes it back with four decimals. So "300000000000000000000" becomes 1e20,
        // and "12.5x", typed as "12.5", becomes "12.5000".
        gtk_spin_button_update(spin);
        EXPECT_DOUBLE_EQ(gtk_spin_button_get_value(spin), c.value);
        // A double holds 1e20 exactly, so its long text ends in true zeros with no rounding
        // digits.
        EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(spin)), c.shown);
    }
    EXPECT_TRUE(recorder_.calls().empty());
}

TEST_F(PromptWindowsLayoutGui, MissingIconsLeaveEmptyImagesAndOneWarningEach) {
    // It must come before the first build and last to the end of the test, since the search list
    // is put back when it is destroyed.
    PixmapsWithout pixmaps({"question.xpm", "bigstop.xpm"});
    const struct {
        WindowCreator create;
        const char* emptyImage;
        const char* warning;
    } cases[] = {
        {create_message_dialog, "stop_pixmap", "Couldn't find pixmap file: bigstop.xpm"},
        {create_question_dialog, "pixmap4", "Couldn't find pixmap file: question.xpm"},
        {create_value_dialog, "pixmap2", "Couldn't find pixmap file: question.xpm"},
    };
    for (const auto& c : cases) {
        // A new catcher for each window, so that its list holds that window's warnings and not
        // those of earlier ones.
        testsupport::WarningCatcher warnings;
        GtkWidget* window = build(c.create);
        SCOPED_TRACE(gtk_widget_get_name(window));
        // Exactly one warning: the message window's other icon is still in the folder and must not
        // add a second.
        EXPECT_EQ(warnings.messages(), std::vector<std::string>{c.warning});
        EXPECT_EQ(gtk_image_get_storage_type(GTK_IMAGE(named(window, c.emptyImage))), GTK_IMAGE_EMPTY);
        // A missing picture must not keep the window from appearing.
        EXPECT_TRUE(testsupport::showAsBuilt(window));
        // The window is modal and holds GTK's grab while it is shown; hiding it lets go before the
        // next one appears.
        gtk_widget_hide(window);
    }
    // The message window was built first, so it is built_[0]. Its other icon was copied and must
    // have loaded, which shows that the thinner folder is really being searched.
    EXPECT_EQ(gtk_image_get_storage_type(GTK_IMAGE(named(built_[0], "info_pixmap"))), GTK_IMAGE_PIXBUF);
}

TEST_F(PromptWindowsLayoutGui, TheirScreenshotsAreSavedBesideTheirDumps) {
    for (const PromptWindow& prompt : kPromptWindows) {
        // A fresh window is saved for each row, and the name tells which one failed while the
        // others are still saved.
        EXPECT_TRUE(testsupport::saveDialogLayout(build(prompt.create))) << prompt.name;
    }
}
