// The settings dialog's frame, read back from the live tree under Xvfb: the window, the scrolled notebook
// with its nine tabs, the button row, the close request, Escape, the handlers it connects, the wheel,
// and screenshots of every page.
#include <gtest/gtest.h>

#include "tests/dialogs/gone_flag.h"
#include "tests/dialogs/settings_dialog_fixture.h"
#include "tests/support/dialogs/widget_readers.h"
#include "tests/support/gui/main_loop.h"
#include "tests/support/gui/saved_picture.h"

#include <set>
#include <string>
#include <vector>

using testsupport::labelTextOf;
using testsupport::widgetName;

namespace {

// One row holds what is expected of one notebook page, and its index in kTabs is the page number,
// so the tests can look up a row with the page they are reading.
struct Tab {
    // The widget name of the notebook's direct child. For page 1 this is the alignment
    // "alignment2", not the box inside it.
    const char* root;
    const char* label;
    const char* text;
    guint mnemonic;     // GDK_VoidSymbol: none
    const char* title;  // none: the page begins with its first frame
};

const Tab kTabs[] = {
    {"vbox10", "label1", "_General Setup", GDK_g, "General Setup:"},
    {"alignment2", "label2", "_Table Dimensions:", GDK_t, "Table Dimensions:"},
    {"vbox3", "label3", "Tool _Parameters", GDK_p, "Tool Parameters:"},
    {"vbox5", "label5", "_Dynamics", GDK_d, "Dynamics:"},
    {"vbox33", "label6", "_Interpolation", GDK_i, nullptr},
    {"vbox28", "label16431", "Input / Output", GDK_VoidSymbol, nullptr},
    {"vbox23", "lbl10a82", "Alarm _Sensors", GDK_s, "Alarm Sensors:"},
    {"vbox4", "label4", "_Axis Parameters", GDK_a, "Axis Parameters:"},
    {"vbox14", "label999", "_Interface Board", GDK_i, "Interface Board:"},
};

// The order is the order in the button row, because the index of a row here is compared with the
// button's place in its parent.
const struct {
    const char* name;
    const char* caption;
    const char* tooltip;
} kButtons[] = {
    {"ok_button", "OK", "Save settings and close this window."},
    {"apply_button", "Apply", "Apply current settings."},
    {"cancel_button", "Cancel", "Cancel current changes."},
};

// Gives null for an empty container. The list from gtk_container_get_children belongs to the
// caller but the widgets in it do not, so the list is freed and the child pointer stays usable as
// long as the container keeps the child.
GtkWidget* firstChild(GtkWidget* container) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(container));
    GtkWidget* first = children ? GTK_WIDGET(children->data) : nullptr;
    g_list_free(children);
    return first;
}

}  // namespace

// Adds nothing to the fixture. The class of its own gives these tests their own suite name.
class SettingsLayoutFrameGui : public SettingsDialogTest {};

TEST_F(SettingsLayoutFrameGui, TheWindowHoldsTheScrolledNotebookAboveTheButtonRow) {
    // The lookup by name and the fixture's pointer must lead to the same object, otherwise the
    // checks through named() and those through dialog_ would look at different windows.
    EXPECT_EQ(named("settings_dialog"), dialog_);
    EXPECT_TRUE(GTK_IS_WINDOW(dialog_));
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog_)), "Settings:");
    gint width, height;
    // This is the size asked for, not the current one, so it can be read although the test never
    // shows the window.
    gtk_window_get_default_size(GTK_WINDOW(dialog_), &width, &height);
    EXPECT_EQ(width, 760);
    EXPECT_EQ(height, 580);
    EXPECT_STREQ(gtk_window_get_icon_name(GTK_WINDOW(dialog_)), "gtk-preferences");
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog_)));
    GtkWindowPosition position;
    // GTK has no getter function for this setting, so it is read as a property. The closing
    // nullptr ends the variable argument list and must stay.
    g_object_get(dialog_, "window-position", &position, nullptr);
    EXPECT_EQ(position, GTK_WIN_POS_CENTER);
    EXPECT_TRUE(GTK_IS_TOOLTIPS(named("tooltips")));

    GtkWidget* scrolled = named("scrolledwindow2");
    // The nesting is checked from the inside out: scrolled window, vbox2, dialog, and further down
    // the viewport and the notebook.
    EXPECT_EQ(scrolled->parent, named("vbox2"));
    EXPECT_EQ(named("vbox2")->parent, dialog_);
    const testsupport::BoxPacking scrolledPacking = testsupport::boxPackingOf(scrolled);
    // With expand and fill the scrolled window takes the height that the button row, packed
    // without expand, leaves over.
    EXPECT_TRUE(scrolledPacking.expand && scrolledPacking.fill);
    EXPECT_FALSE(GTK_WIDGET_CAN_FOCUS(scrolled));
    GtkPolicyType horizontal, vertical;
    gtk_scrolled_window_get_policy(GTK_SCROLLED_WINDOW(scrolled), &horizontal, &vertical);
    EXPECT_EQ(horizontal, GTK_POLICY_AUTOMATIC);
    EXPECT_EQ(vertical, GTK_POLICY_AUTOMATIC);
    EXPECT_EQ(named("settings_viewport")->parent, scrolled);
    EXPECT_EQ(gtk_viewport_get_shadow_type(GTK_VIEWPORT(named("settings_viewport"))), GTK_SHADOW_NONE);
    EXPECT_EQ(named("notebook")->parent, named("settings_viewport"));
    EXPECT_TRUE(gtk_notebook_get_scrollable(GTK_NOTEBOOK(named("notebook"))));

    GtkWidget* row = named("hbuttonbox1");
    // Index 1 puts the row directly after the scrolled window in the box.
    EXPECT_EQ(testsupport::indexInParent(row), 1);
    const testsupport::BoxPacking rowPacking = testsupport::boxPackingOf(row);
    EXPECT_FALSE(rowPacking.expand);
    EXPECT_TRUE(rowPacking.fill);
    EXPECT_EQ(rowPacking.padding, 2u);
    EXPECT_EQ(gtk_container_get_border_width(GTK_CONTAINER(row)), 4u);
    EXPECT_EQ(gtk_button_box_get_layout(GTK_BUTTON_BOX(row)), GTK_BUTTONBOX_SPREAD);
    EXPECT_EQ(gtk_box_get_spacing(GTK_BOX(row)), 30);
    for (int i = 0; i < int(std::size(kButtons)); ++i) {
        SCOPED_TRACE(kButtons[i].name);
        GtkWidget* button = named(kButtons[i].name);
        EXPECT_EQ(button->parent, row);
        EXPECT_EQ(testsupport::indexInParent(button), i);
        EXPECT_EQ(testsupport::captionOf(button), kButtons[i].caption);
        EXPECT_TRUE(gtk_button_get_use_underline(GTK_BUTTON(button)));
        EXPECT_EQ(testsupport::tooltipOf(button), kButtons[i].tooltip);
        // Being able to become the default and being it are separate flags: the buttons may take
        // the default, but none of the three holds it after building.
        EXPECT_TRUE(GTK_WIDGET_CAN_DEFAULT(button));
        EXPECT_FALSE(GTK_WIDGET_HAS_DEFAULT(button));
    }
    // Nothing may have grabbed the focus while the dialog was being built.
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(dialog_)), nullptr);
    // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
    // differences found.
    EXPECT_EQ(checkDialogLayout(settingsDialogLayout()), std::vector<std::string>{});
}

TEST_F(SettingsLayoutFrameGui, NineTabsNameTheirPagesWithTheirMnemonicLetters) {
    GtkNotebook* notebook = GTK_NOTEBOOK(named("notebook"));
    // An assertion that stops the test, since the loop uses one index for both the pages and the
    // table.
    ASSERT_EQ(gtk_notebook_get_n_pages(notebook), int(std::size(kTabs)));
    for (int page = 0; page < int(std::size(kTabs)); ++page) {
        const Tab& tab = kTabs[page];
        SCOPED_TRACE(tab.label);
        GtkWidget* root = gtk_notebook_get_nth_page(notebook, page);
        EXPECT_EQ(widgetName(root), tab.root);
        GtkWidget* label = gtk_notebook_get_tab_label(notebook, root);
        EXPECT_EQ(label, named(tab.label));
        EXPECT_EQ(labelTextOf(label), tab.text);
        // GTK stores the mnemonic in lower case, so "Tool _Parameters" is expected to give GDK_p
        // although the label shows a capital P.
        EXPECT_EQ(gtk_label_get_mnemonic_keyval(GTK_LABEL(label)), tab.mnemonic);
        const bool plain = tab.mnemonic == GDK_VoidSymbol;
        // The tab without a mnemonic, "Input / Output", is also the one whose label is aligned
        // left; the other eight are centred.
        EXPECT_EQ(gtk_label_get_justify(GTK_LABEL(label)), plain ? GTK_JUSTIFY_LEFT : GTK_JUSTIFY_CENTER);

        // Page 1's box sits in an alignment that fills the page.
        GtkWidget* box = GTK_IS_ALIGNMENT(root) ? gtk_bin_get_child(GTK_BIN(root)) : root;
        ASSERT_TRUE(GTK_IS_VBOX(box));
        GtkWidget* first = firstChild(box);
        // Pages 4 and 5 have no title. Their box must not start with a label, and the title checks
        // further down are skipped for them.
        if (!tab.title) {
            EXPECT_FALSE(first && GTK_IS_LABEL(first));
            continue;
        }
        ASSERT_TRUE(first && GTK_IS_LABEL(first));
        EXPECT_EQ(labelTextOf(first), tab.title);
        EXPECT_EQ(gtk_label_get_justify(GTK_LABEL(first)), GTK_JUSTIFY_CENTER);
        gint xPad, yPad;
        gtk_misc_get_padding(GTK_MISC(first), &xPad, &yPad);
        EXPECT_EQ(xPad, 0);
        EXPECT_EQ(yPad, 4);
        // Without expand and fill the title keeps its natural height and leaves the remaining
        // space to what follows it.
        const testsupport::BoxPacking packing = testsupport::boxPackingOf(first);
        EXPECT_FALSE(packing.expand || packing.fill);
    }
    EXPECT_EQ(gtk_container_get_border_width(GTK_CONTAINER(named("vbox14"))), 2u);
    EXPECT_EQ(named("vbox7")->parent, named("alignment2"));
}

TEST_F(SettingsLayoutFrameGui, AltWithATabsLetterSwitchesToItsPage) {
    // GTK activates mnemonics only on mapped widgets, so the window has to be on screen before Alt
    // is pressed.
    show();
    EXPECT_EQ(currentPage(), 0);
    // The three letters used here occur once in kTabs, so each has one target. Each press leads to
    // a page other than the current one, so a key that did nothing would be noticed.
    EXPECT_TRUE(altKey(GDK_d));
    EXPECT_EQ(currentPage(), 3);
    EXPECT_TRUE(altKey(GDK_g));
    EXPECT_EQ(currentPage(), 0);
    EXPECT_TRUE(altKey(GDK_t));
    EXPECT_EQ(currentPage(), 1);
}

TEST_F(SettingsLayoutFrameGui, EscapeAndTheCloseRequestHideTheWindowWhichSurvives) {
    EXPECT_TRUE(recorder_.calls().empty());  // though the builder set values, texts and active buttons
    bool gone = false;
    // noteGone gets the address of a local variable, so the weak reference must be removed before
    // the test returns; otherwise destroying the dialog later would write to a variable that no
    // longer exists.
    g_object_weak_ref(G_OBJECT(dialog_), noteGone, &gone);
    show();
    ASSERT_TRUE(testsupport::sendKey(dialog_, GDK_Escape));
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(dialog_));
    // Shown again because Escape has just hidden the window; without this the check after the
    // close request would pass even if the request did nothing.
    show();
    // GTK destroys a window whose delete event nobody handles. That the flag stays false shows the
    // dialog's own handling prevents this.
    testsupport::sendDelete(dialog_);
    EXPECT_FALSE(gone);
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(dialog_));
    EXPECT_TRUE(recorder_.calls().empty());  // Cancel and the close request hide, nothing else
    g_object_weak_unref(G_OBJECT(dialog_), noteGone, &gone);

    // The counterpart to the empty call lists above: a click that has a handler is recorded, even
    // while the window is hidden.
    gtk_button_clicked(GTK_BUTTON(named("admin_pass_button")));
    ASSERT_EQ(recorder_.calls().size(), 1u);
    EXPECT_EQ(recorder_.calls()[0].handler, "on_admin_pass_button_clicked");
    EXPECT_EQ(recorder_.calls()[0].data, nullptr);
}

TEST_F(SettingsLayoutFrameGui, EachButtonCallsItsOwnHandler) {
    // The names are written out because a handler's name does not always follow from its button:
    // OK and Apply have "settings_" in theirs. Cancel is left out since it records no call.
    const struct {
        const char* button;
        const char* handler;
    } clicks[] = {
        {"change_admin_pass_button", "on_change_admin_pass_button_clicked"},
        {"save_profile_button", "on_save_profile_button_clicked"},
        {"load_profile_button", "on_load_profile_button_clicked"},
        {"ok_button", "on_settings_ok_button_clicked"},
        {"apply_button", "on_settings_apply_button_clicked"},
    };
    for (const auto& click : clicks) {
        gtk_button_clicked(GTK_BUTTON(named(click.button)));
        // Stops the test here because back() on an empty vector is undefined.
        ASSERT_FALSE(recorder_.calls().empty());
        EXPECT_EQ(recorder_.calls().back().handler, click.handler) << click.button;
    }
    // back() sees just the latest call, so a button that called two handlers would pass in the
    // loop; the total of five calls rules that out.
    EXPECT_EQ(recorder_.calls().size(), std::size(clicks));
}

TEST_F(SettingsLayoutFrameGui, TheWheelLeavesABlockedSpinButtonAndTurnsAnOpenOne) {
    show();
    for (const char* name : {"pool_timeout_spinbutton", "plt_resolution_spinbutton",
                             "auto_z_clearance_spinbutton", "default_coordsys_spinbutton"}) {
        GtkSpinButton* spin = GTK_SPIN_BUTTON(named(name));
        // The value is compared with itself before the scroll, not with a table, so exact equality
        // of the doubles is right.
        const double before = gtk_spin_button_get_value(spin);
        EXPECT_TRUE(testsupport::sendScroll(GTK_WIDGET(spin), GDK_SCROLL_UP)) << name;
        EXPECT_EQ(gtk_spin_button_get_value(spin), before) << name;
    }
    GtkSpinButton* pen = GTK_SPIN_BUTTON(named("hpgl_pen1_spinbutton"));
    testsupport::sendScroll(GTK_WIDGET(pen), GDK_SCROLL_UP);
    // The field starts at 1 with a step of 1, so one notch up gives 2.
    EXPECT_EQ(gtk_spin_button_get_value(pen), 2);  // the wheel does reach the spin buttons
    EXPECT_TRUE(recorder_.calls().empty());
}

TEST_F(SettingsLayoutFrameGui, RightAfterBuildingOnlyTheWindowAndTheFramesBuiltHiddenAreHidden) {
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(dialog_));
    // The pulse-mode spline parameters and the parallel-port interface.
    const std::set<std::string> hiddenFrames = {"frame79", "frame39", "frame57"};
    // The flag read here is the widget's own and says nothing about its ancestors, so widgets
    // inside a hidden frame still count as visible. The three frames are the exceptions expected,
    // besides the window checked above.
    for (GtkWidget* widget : testsupport::namedWidgets(dialog_)) {
        if (widget != dialog_) {
            EXPECT_EQ(GTK_WIDGET_VISIBLE(widget), !hiddenFrames.count(widgetName(widget)))
                << widgetName(widget);
        }
    }
}

TEST_F(SettingsLayoutFrameGui, ItsPagesAreSavedAsScreenshotsBesideItsDump) {
    // As the settings logic opens it: maximised, here on the whole screen.
    gtk_window_resize(GTK_WINDOW(dialog_), 1280, 1024);
    ASSERT_TRUE(testsupport::saveDialogLayout(dialog_));
    const std::string folder = testsupport::artifactPath("layouts");
    for (int page = 0; page < int(std::size(kTabs)); ++page) {
        gtk_notebook_set_current_page(GTK_NOTEBOOK(named("notebook")), page);
        // Switching the page queues resizes and redraws; the picture is taken once these events
        // are used up, so it does not show the previous page.
        EXPECT_TRUE(testsupport::pumpUntil([] { return !gtk_events_pending(); }));
        const std::string file = folder + "/settings_dialog_page" + std::to_string(page) + ".png";
        // A page that cannot be saved does not stop the loop, so the remaining pages still get
        // their pictures. The files are numbered from 0, as the pages are.
        EXPECT_TRUE(testsupport::savePicture(dialog_, file));
    }
}
