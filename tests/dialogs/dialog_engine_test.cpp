// The dialog engine on real widgets under Xvfb: toy windows built from tables and read back from the
// live tree, real close requests, keys and wheel turns, the handlers it connects, the catalogue, and
// the build check of bad tables.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/pixmaps.h"
#include "app/widget_lookup.h"
#include "dialogs/dialog_builder.h"
#include "dialogs/dialog_handlers.h"
#include "tests/dialogs/gone_flag.h"
#include "tests/dialogs/test_catalogue.h"
#include "tests/dialogs/toy_dialogs.h"
#include "tests/support/dialogs/dialog_dump.h"
#include "tests/support/dialogs/event_senders.h"
#include "tests/support/dialogs/handler_recorder.h"
#include "tests/support/dialogs/widget_readers.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/gui/main_loop.h"
#include "tests/support/gui/warning_catcher.h"

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

using testsupport::adjustmentOfWidget;
using testsupport::captionOf;
using testsupport::comboItemsOf;
using testsupport::labelTextOf;
using testsupport::tooltipOf;
using testsupport::widgetName;

namespace {

// Matches whole strings only, so an entry that merely includes the text does not count.
bool contains(const std::vector<std::string>& list, const std::string& text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

}  // namespace

// Fixture that owns the windows its test builds: build() records each one in built_, and
// TearDown() destroys them all. named() searches the window built last, so a test that builds two
// windows can reach the first one only through its own pointer and lookup_widget.
class DialogEngineGui : public testsupport::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        // The static's initialiser runs once per process, so the directory is added one time
        // however many tests use the fixture. The comma expression supplies the bool, whatever the
        // call itself gives back.
        static const bool pixmapsAdded = (add_pixmap_directory(QOR_PIXMAPS_DIR), true);
        (void)pixmapsAdded;
    }
    void TearDown() override {
        // GTK keeps its own reference to a toplevel, and a hidden one stays in memory until it is
        // destroyed, so dropping the pointers would not free these windows. A test must not
        // destroy a window it got from build(), or this loop would destroy it a second time.
        for (GtkWidget* window : built_) {
            gtk_widget_destroy(window);
        }
    }

    GtkWidget* build(const DialogLayout& layout) {
        GtkWidget* window = buildDialog(layout);
        // Recorded before the test sees the window: a failed ASSERT leaves the test at once, and
        // TearDown() must still know what to destroy.
        built_.push_back(window);
        return window;
    }
    GtkWidget* toy() { return build(toyDialogLayout()); }
    GtkWidget* named(const char* name) { return lookup_widget(built_.back(), name); }

    std::vector<GtkWidget*> built_;
};

TEST_F(DialogEngineGui, EveryNamedWidgetIsFoundFromInsideItselfUnderItsOwnUniqueName) {
    GtkWidget* dialog = toy();
    std::set<std::string> names;
    for (GtkWidget* widget : testsupport::namedWidgets(dialog)) {
        // insert() reports false in second when the name is already in the set, so two widgets
        // sharing a name fail here with that name as the message.
        EXPECT_TRUE(names.insert(widgetName(widget)).second) << widgetName(widget);
        for (GtkWidget* inside : testsupport::widgetAndDescendants(widget)) {
            // The search starts at the widget itself and then at each of its descendants, and has
            // to end at the very same pointer. Another widget of the same name would not do.
            EXPECT_EQ(lookup_widget(inside, gtk_widget_get_name(widget)), widget)
                << widgetName(widget) << " from a " << G_OBJECT_TYPE_NAME(inside);
        }
    }
    // Every widget of the tree has a name of its own (the combo's parts and list aside), generated
    // names beside the written "label2".
    const std::vector<std::string> expected = {"toy_dialog",
                                               "dialog_vbox90",
                                               "speed_spinbutton",
                                               "label2",
                                               "name_entry",
                                               "units_combo",
                                               "units_combo_entry",
                                               "mode_a_radiobutton",
                                               "mode_b_radiobutton",
                                               "enable_checkbutton",
                                               "home_button",
                                               "missing_image",
                                               "tool1_button",
                                               "tool2_spinbutton",
                                               "tool3_spinbutton",
                                               "toy_notebook",
                                               "first_tab_label",
                                               "dialog_action_area90",
                                               "cancelbutton90",
                                               "okbutton90",
                                               "label1",
                                               "label3"};
    for (const std::string& name : expected) {
        // A missing name is reported by itself here. The list holds 22 names, a selection of those
        // collected; extra widgets are caught by the count below.
        EXPECT_TRUE(names.count(name)) << name;
    }
    EXPECT_EQ(labelTextOf(named("label2")), "mm/s");
    // Adding or removing a named row in the toy layout changes this total, and the number has to
    // be changed with it.
    EXPECT_EQ(names.size(), 52u);

    // A combo's list item hangs in the popup window, outside the tree.
    GtkWidget* combo = named("units_combo");
    // The returned list is a fresh one that the caller frees; the items in it still belong to the
    // combo's list.
    GList* items = gtk_container_get_children(GTK_CONTAINER(GTK_COMBO(combo)->list));
    // The empty first text counts as an item too. The check is an ASSERT because the next lines
    // read through items, which would be null for an empty list.
    ASSERT_EQ(g_list_length(items), 3u);
    // Both lookups have to cross from the popup into the dialog: the first stops at the combo, the
    // second goes on to the toplevel.
    EXPECT_EQ(lookup_widget(GTK_WIDGET(items->data), "units_combo"), combo);
    EXPECT_EQ(lookup_widget(GTK_WIDGET(items->data), "toy_dialog"), dialog);
    g_list_free(items);
}

TEST_F(DialogEngineGui, TheLiveTreeIsWhatTheRowsSay) {
    GtkWidget* dialog = toy();
    GtkWidget* speed = named("speed_spinbutton");
    GtkAdjustment* adjustment = adjustmentOfWidget(speed);
    EXPECT_DOUBLE_EQ(adjustment->value, 250);
    EXPECT_DOUBLE_EQ(adjustment->lower, 1);
    EXPECT_DOUBLE_EQ(adjustment->upper, 10000);
    EXPECT_DOUBLE_EQ(adjustment->page_increment, 10);
    EXPECT_EQ(gtk_spin_button_get_digits(GTK_SPIN_BUTTON(speed)), 1u);
    EXPECT_TRUE(gtk_spin_button_get_numeric(GTK_SPIN_BUTTON(speed)));
    const testsupport::TableCell field = testsupport::tableCellOf(speed);
    EXPECT_EQ(field.left, 1u);
    // Expand and fill let the field take up spare width, while zero for the vertical options keeps
    // it at its requested height.
    EXPECT_EQ(field.xOptions, GTK_EXPAND | GTK_FILL);
    EXPECT_EQ(field.yOptions, 0);

    // The row label: right-aligned, centre-justified, its mnemonic on the field; the frame's title.
    GtkWidget* speedLabel =
        gtk_label_get_mnemonic_widget(GTK_LABEL(named("label1"))) == speed ? named("label1") : nullptr;
    // The pointer is null unless the mnemonic of label1 leads to the spin button. Stopping here
    // keeps the alignment calls below from being given a null widget.
    ASSERT_TRUE(speedLabel);
    gfloat xAlign, yAlign;
    gtk_misc_get_alignment(GTK_MISC(speedLabel), &xAlign, &yAlign);
    EXPECT_EQ(xAlign, 1.0f);
    // Justification places the lines of a text relative to each other, and alignment places the
    // whole text in its cell, so the two are set and checked separately.
    EXPECT_EQ(gtk_label_get_justify(GTK_LABEL(speedLabel)), GTK_JUSTIFY_CENTER);
    // The frame is found by climbing from the field, which also proves that the field sits inside
    // it.
    GtkWidget* frame = gtk_widget_get_ancestor(speed, GTK_TYPE_FRAME);
    EXPECT_EQ(labelTextOf(gtk_frame_get_label_widget(GTK_FRAME(frame))), "Head:");

    GtkWidget* entry = named("name_entry");
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "Head");
    EXPECT_EQ(gtk_entry_get_max_length(GTK_ENTRY(entry)), 16);
    EXPECT_EQ(tooltipOf(entry), "The head's name.");
    // The window remembers its focus widget while it is still hidden, so this can be read without
    // showing the dialog.
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(dialog)), entry);
    // The empty text has to survive as an item of its own in first place. The parentheses around
    // the vector keep the preprocessor from splitting the macro's arguments at the commas in the
    // braces.
    EXPECT_EQ(comboItemsOf(named("units_combo")), (std::vector<std::string>{"", "mm", "in"}));
    // With the entry closed to typing, the user can only choose one of the listed items.
    EXPECT_FALSE(gtk_editable_get_editable(GTK_EDITABLE(named("units_combo_entry"))));
    EXPECT_EQ(tooltipOf(named("units_combo_entry")), "Length unit.");

    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(named("mode_b_radiobutton"))));
    EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(named("mode_a_radiobutton"))));
    // Radio buttons of one group share a single list, so comparing the two list pointers is enough
    // to prove they belong together.
    EXPECT_EQ(gtk_radio_button_get_group(GTK_RADIO_BUTTON(named("mode_a_radiobutton"))),
              gtk_radio_button_get_group(GTK_RADIO_BUTTON(named("mode_b_radiobutton"))));
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(named("home_button")));
    // The flag belongs to each widget alone: this one is marked visible although its toplevel, two
    // lines down, is not yet shown.
    EXPECT_TRUE(GTK_WIDGET_VISIBLE(named("enable_checkbutton")));
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(dialog));

    // The action area: responses, and every button can be the default; OK holds it.
    GtkWidget* ok = named("okbutton90");
    EXPECT_EQ(gtk_dialog_get_response_for_widget(GTK_DIALOG(dialog), named("cancelbutton90")),
              GTK_RESPONSE_CANCEL);
    EXPECT_EQ(gtk_dialog_get_response_for_widget(GTK_DIALOG(dialog), ok), GTK_RESPONSE_OK);
    EXPECT_TRUE(GTK_WIDGET_CAN_DEFAULT(named("cancelbutton90")));
    // Being able to be the default and being the default are separate flags. Several buttons may
    // have the first, but a window has one default widget at a time.
    EXPECT_TRUE(GTK_WIDGET_HAS_DEFAULT(ok));

    // The notebook's tabs, made after their pages.
    GtkNotebook* notebook = GTK_NOTEBOOK(named("toy_notebook"));
    EXPECT_EQ(gtk_notebook_get_tab_label(notebook, gtk_notebook_get_nth_page(notebook, 0)),
              named("first_tab_label"));
    // The underscore is part of the text that is read back, so expected label texts here are
    // written with it.
    EXPECT_EQ(labelTextOf(named("first_tab_label")), "_First");
    EXPECT_EQ(labelTextOf(gtk_notebook_get_tab_label(notebook, gtk_notebook_get_nth_page(notebook, 1))),
              "Second");
}

TEST_F(DialogEngineGui, ImageButtonsAndANumberedFamilyAreWrittenOutMemberByMember) {
    // The returned pointer is not needed, since named() finds the window through built_.
    toy();
    GtkWidget* home = named("home_button");
    // The button's content is nested: an alignment holds a box, and the box holds the image
    // followed by the label. The checks below go down one level at a time.
    GtkWidget* alignment = gtk_bin_get_child(GTK_BIN(home));
    ASSERT_TRUE(GTK_IS_ALIGNMENT(alignment));
    // A horizontal scale of zero keeps the picture and text at their natural width in the middle
    // of a wider button.
    EXPECT_EQ(GTK_ALIGNMENT(alignment)->xscale, 0.0f);
    GList* parts = gtk_container_get_children(GTK_CONTAINER(gtk_bin_get_child(GTK_BIN(alignment))));
    ASSERT_EQ(g_list_length(parts), 2u);
    EXPECT_EQ(gtk_image_get_storage_type(GTK_IMAGE(parts->data)), GTK_IMAGE_STOCK);
    EXPECT_EQ(labelTextOf(GTK_WIDGET(parts->next->data)), "_Home");
    g_list_free(parts);

    // One entry per member of the family. Number, row and code rise together, so tool 2 sits in
    // row 1 with code 12. The third member's lower limit of -10 is the exception, which shows that
    // one member can differ from the rest.
    const struct {
        const char* button;
        const char* spin;
        guint row;
        const char* caption;
        const char* tooltip;
        double lower;
    } members[] = {
        {"tool1_button", "tool1_spinbutton", 0, "Tool 1", "Code 11.", -100},
        {"tool2_button", "tool2_spinbutton", 1, "Tool 2", "Code 12.", -100},
        {"tool3_button", "tool3_spinbutton", 2, "Tool 3", "Code 13.", -10},
    };
    for (const auto& member : members) {
        SCOPED_TRACE(member.button);
        GtkWidget* button = named(member.button);
        EXPECT_EQ(testsupport::tableCellOf(button).top, member.row);
        EXPECT_EQ(testsupport::tableCellOf(button).xOptions, GTK_FILL);
        EXPECT_EQ(testsupport::tableCellOf(named(member.spin)).top, member.row);
        EXPECT_EQ(tooltipOf(button), member.tooltip);
        EXPECT_DOUBLE_EQ(adjustmentOfWidget(named(member.spin))->lower, member.lower);
        // The caption sits on a label somewhere inside the button, so each descendant is compared
        // without assuming a depth. labelTextOf is therefore also handed widgets that are not
        // labels, starting with the button itself.
        bool captioned = false;
        for (GtkWidget* inside : testsupport::widgetAndDescendants(button)) {
            captioned = captioned || labelTextOf(inside) == member.caption;
        }
        EXPECT_TRUE(captioned);
    }
}

TEST_F(DialogEngineGui, NoHandlerRunsWhileBuildingAndEachSignalCallsItsNamedHandlerOnce) {
    // The recorder has to exist before the build. Without one, the toy's rows naming these
    // handlers connect nothing, as ARowNamingAHandlerNotBuiltConnectsNothingAndIsListed shows.
    testsupport::HandlerRecorder recorder;
    GtkWidget* dialog = toy();
    EXPECT_TRUE(recorder.calls().empty());  // though radio, spin and entry states were set

    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(named("enable_checkbutton")), TRUE);
    // Turning the button from off to on emits toggled once. The size is asserted first because the
    // next lines index into the list.
    ASSERT_EQ(recorder.calls().size(), 1u);
    EXPECT_EQ(recorder.calls()[0].handler, "on_enable_checkbutton_toggled");
    // The handler's data is the dialog here, whereas the tool button's handler below gets null.
    EXPECT_EQ(recorder.calls()[0].data, dialog);

    gtk_button_clicked(GTK_BUTTON(named("tool2_button")));
    ASSERT_EQ(recorder.calls().size(), 2u);
    EXPECT_EQ(recorder.calls()[1].handler, "on_tool_button_clicked");
    EXPECT_EQ(recorder.calls()[1].data, nullptr);
}

TEST_F(DialogEngineGui, ACloseRequestHidesTheWindowWhichKeepsItsValues) {
    testsupport::HandlerRecorder recorder;
    GtkWidget* dialog = toy();
    bool gone = false;
    // A weak reference reports the end of the dialog through gone without keeping it alive, so the
    // test cannot hide a destruction by holding on to the object.
    g_object_weak_ref(G_OBJECT(dialog), noteGone, &gone);
    ASSERT_TRUE(testsupport::showAsBuilt(dialog));
    // 42 differs from the 250 the window is built with, so a window that was reset or built anew
    // would give itself away after the close.
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(named("speed_spinbutton")), 42);

    // GTK destroys a window on a close request unless a handler stops it, so hiding alone would
    // not be enough for the window to survive.
    testsupport::sendDelete(dialog);
    EXPECT_FALSE(gone);
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(dialog));
    gtk_widget_show(dialog);
    EXPECT_DOUBLE_EQ(gtk_spin_button_get_value(GTK_SPIN_BUTTON(named("speed_spinbutton"))), 42);
    // Showing the window again must not reveal a child that was built hidden, which showing the
    // whole tree would do.
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(named("home_button")));
    // The flag is a local variable. If the reference stayed registered, the destroy in TearDown()
    // would write to it after the test function has returned.
    g_object_weak_unref(G_OBJECT(dialog), noteGone, &gone);
}

TEST_F(DialogEngineGui, EscapeClicksTheCancelButtonWhichHidesItsWindow) {
    // Present from the start, so that a click on OK would have been recorded and the empty list at
    // the end means something.
    testsupport::HandlerRecorder recorder;
    GtkWidget* dialog = toy();
    ASSERT_TRUE(testsupport::showAsBuilt(dialog));
    ASSERT_TRUE(testsupport::sendKey(dialog, GDK_Escape));
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(dialog));
    EXPECT_TRUE(recorder.calls().empty());  // OK was not clicked
}

TEST_F(DialogEngineGui, TheWheelOverASpinButtonThatSwallowsItChangesNothing) {
    testsupport::HandlerRecorder recorder;
    toy();
    ASSERT_TRUE(testsupport::showAsBuilt(built_.back()));
    GtkWidget* blocked = named("speed_spinbutton");
    // This second spin button is the control. Without it, a wheel event that reached no widget at
    // all would also leave 250 standing and the test would pass for the wrong reason.
    GtkWidget* open = named("tool1_spinbutton");
    // A true result means that the event was handled, here by being swallowed before the spin
    // button could step.
    EXPECT_TRUE(testsupport::sendScroll(blocked, GDK_SCROLL_UP));
    testsupport::sendScroll(open, GDK_SCROLL_UP);
    EXPECT_DOUBLE_EQ(gtk_spin_button_get_value(GTK_SPIN_BUTTON(blocked)), 250);
    EXPECT_DOUBLE_EQ(gtk_spin_button_get_value(GTK_SPIN_BUTTON(open)),
                     0.1);  // the wheel does reach spin buttons
    EXPECT_TRUE(recorder.calls().empty());
}

TEST_F(DialogEngineGui, ARowNamingAHandlerNotBuiltConnectsNothingAndIsListed) {
    toy();
    GtkWidget* check = named("enable_checkbutton");
    const guint toggled = g_signal_lookup("toggled", G_OBJECT_TYPE(check));
    // Only the signal id is matched, so a handler of any function or data would be found. Zero
    // means there is none.
    EXPECT_EQ(g_signal_handler_find(check, G_SIGNAL_MATCH_ID, toggled, 0, nullptr, nullptr, nullptr), 0u);
    const guint scroll = g_signal_lookup("scroll_event", GTK_TYPE_WIDGET);
    EXPECT_NE(g_signal_handler_find(named("speed_spinbutton"), G_SIGNAL_MATCH_ID, scroll, 0, nullptr, nullptr,
                                    nullptr),
              0u);  // GTK's own handlers are always there

    const std::vector<std::string>& unbound = unboundDialogHandlers();
    EXPECT_TRUE(contains(unbound, "on_enable_checkbutton_toggled"));
    EXPECT_TRUE(contains(unbound, "on_tool_button_clicked"));
    // This function comes from GTK itself, so rows naming it can be connected without a recorder.
    EXPECT_FALSE(contains(unbound, "gtk_widget_hide"));
    // Counted rather than merely found: the handler must be listed a single time, even though this
    // process may build the toy dialog in several tests.
    EXPECT_EQ(std::count(unbound.begin(), unbound.end(), "on_mode_radiobutton_toggled"), 1);
}

TEST_F(DialogEngineGui, AWindowWithoutTooltipsOrKeysHasNeitherObject) {
    // Built first, so named() will search the toy dialog once that exists. The quiet window is
    // therefore read through its own pointer.
    GtkWidget* quiet = build(quietWindowLayout());
    EXPECT_EQ(g_object_get_data(G_OBJECT(quiet), "tooltips"), nullptr);
    // GLib represents an empty list by a null pointer, so this says that the window has no
    // accelerator group.
    EXPECT_EQ(gtk_accel_groups_from_object(G_OBJECT(quiet)), nullptr);
    EXPECT_EQ(lookup_widget(quiet, "close_button")->parent, lookup_widget(quiet, "vbox1"));

    // The counterpart: the same two reads do find something on a window with tooltips and keys, so
    // the null results above are not due to a wrong key.
    GtkWidget* dialog = toy();
    EXPECT_TRUE(GTK_IS_TOOLTIPS(g_object_get_data(G_OBJECT(dialog), "tooltips")));
    EXPECT_EQ(g_slist_length(gtk_accel_groups_from_object(G_OBJECT(dialog))), 1u);
}

TEST_F(DialogEngineGui, TextsComeThroughTheCatalogueAndAnEmptyTextStaysEmpty) {
    // The catalogue has to be in place before the build, because texts are fetched while the
    // widgets are being made.
    testsupport::TestCatalogue catalogue;
    GtkWidget* dialog = toy();
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Jouet d'essai :");
    GtkWidget* frame = gtk_widget_get_ancestor(named("speed_spinbutton"), GTK_TYPE_FRAME);
    EXPECT_EQ(labelTextOf(gtk_frame_get_label_widget(GTK_FRAME(frame))), "Tête :");
    // The first item stays empty because it is not looked up; gettext would answer the empty text
    // with the catalogue's header. "in" has no translation and comes back as written.
    EXPECT_EQ(comboItemsOf(named("units_combo")), (std::vector<std::string>{"", "millimètres", "in"}));
    EXPECT_EQ(tooltipOf(named("name_entry")), "Le nom de la tête.");
    bool translatedMember = false;
    for (GtkWidget* inside : testsupport::widgetAndDescendants(named("tool2_button"))) {
        translatedMember = translatedMember || labelTextOf(inside) == "Outil 2";
    }
    EXPECT_TRUE(translatedMember);
    // Names are keys for the lookup, not text for the user, so they must be the same in every
    // language.
    EXPECT_EQ(widgetName(named("tool2_button")), "tool2_button");
}

TEST_F(DialogEngineGui, AMissingPixmapLeavesAnEmptyImageAndOneWarning) {
    // Made before the build, since that is when the missing file is noticed.
    testsupport::WarningCatcher warnings;
    toy();
    EXPECT_EQ(gtk_image_get_storage_type(GTK_IMAGE(named("missing_image"))), GTK_IMAGE_EMPTY);
    // Comparing the whole list also fails on a second warning, not just on a missing one.
    EXPECT_EQ(warnings.messages(), std::vector<std::string>{"Couldn't find pixmap file: no_such_icon.xpm"});
}

TEST_F(DialogEngineGui, TheBuildCheckFindsRowsThatWouldBuildOtherwise) {
    EXPECT_EQ(checkDialogLayout(toyDialogLayout()), std::vector<std::string>{});
    EXPECT_EQ(checkDialogLayout(quietWindowLayout()), std::vector<std::string>{});

    using K = WidgetKind;
    // The smallest sound layout, which each case spoils with one faulty addition. The tables are
    // static, so the lambdas below can use them without capturing anything.
    static constexpr DialogNode kBase[] = {widgetRow(K::Window, "bad_window"),
                                           widgetRow(K::VBox, "vbox1").in("bad_window")};
    static constexpr DialogNode kTwice[] = {widgetRow(K::Label, "vbox1").in("bad_window")};
    // The label comes before the box it names as its parent. The box does exist in the finished
    // layout, so the fault is the order alone.
    static constexpr DialogNode kLate[] = {widgetRow(K::Label, "early_label").in("late_box"),
                                           widgetRow(K::HBox, "late_box").in("vbox1")};
    // A cell position makes sense only in a table, and vbox1 is a box.
    static constexpr DialogNode kCell[] = {widgetRow(K::Label, "cell_label").in("vbox1").attach(0, 1, 0, 1)};
    // The named leader exists and stands earlier, but it is not a radio button, so the kind has to
    // be checked as well as the name.
    static constexpr DialogNode kRadio[] = {
        widgetRow(K::RadioButton, "b_radiobutton").in("vbox1").group("vbox1")};
    static constexpr DialogNode kMember[] = {widgetRow(K::Label, "row%d_label").in("vbox1")};
    // The difference names an entry pattern, while the family it is added to has only a label
    // pattern to change.
    static constexpr FamilyDifference kStray[] = {{1, 1, widgetRow(K::Label, "row%d_entry")}};
    static constexpr SignalRow kSignal[] = {{"nope_button", "clicked", "gtk_widget_hide", "bad_window"}};
    // Here the widget is known and the signal's data object is not, so the problem must name the
    // data object.
    static constexpr SignalRow kData[] = {{"vbox1", "map", "gtk_widget_hide", "nope_window"}};
    static constexpr AcceleratorRow kKey[] = {{"nope_button", "clicked", GDK_Escape}};
    static constexpr MnemonicRow kLink[] = {{"nope_label", "vbox1"}};
    static constexpr FocusRow kFocus[] = {{"nope_entry", true, false}};
    const struct {
        std::function<void(DialogLayout&)> spoil;
        const char* problem;
    } cases[] = {
        {[](DialogLayout& l) { l.add(kTwice); }, "name used twice: vbox1"},
        {[](DialogLayout& l) { l.add(kLate); }, "a parent not made before its child: early_label"},
        {[](DialogLayout& l) { l.add(kCell); }, "a parent of the wrong kind: cell_label"},
        {[](DialogLayout& l) { l.add(kRadio); },
         "a radio leader that is no radio button before it: b_radiobutton"},
        {[](DialogLayout& l) {
             // The family makes row1_label and row2_label, which are sound by themselves; the
             // difference is the one fault.
             l.add(kMember, Family{1, 2}, kStray);
         },
         "a family difference names no row of its family: row%d_entry"},
        {[](DialogLayout& l) { l.add(kSignal); }, "signal row naming no widget: nope_button"},
        {[](DialogLayout& l) { l.add(kData); }, "signal row naming no widget: nope_window"},
        {[](DialogLayout& l) { l.add(kKey); }, "accelerator row naming no widget: nope_button"},
        {[](DialogLayout& l) { l.add(kLink); }, "mnemonic row naming no widget: nope_label"},
        {[](DialogLayout& l) { l.add(kFocus); }, "focus row naming no widget: nope_entry"},
    };
    // Each case starts from a fresh copy of the base, so faults do not add up. The whole list is
    // compared, which also rules out follow-up problems.
    for (const auto& c : cases) {
        DialogLayout layout;
        layout.add(kBase);
        c.spoil(layout);
        EXPECT_EQ(checkDialogLayout(layout), std::vector<std::string>{c.problem});
    }
    // This layout starts with a label whose parent does not exist either, so other problems may be
    // reported beside the expected one. That is why it is searched for instead of compared.
    DialogLayout headless;
    headless.add(kMember);
    EXPECT_TRUE(contains(checkDialogLayout(headless), "the first row is no toplevel"));
}

TEST_F(DialogEngineGui, ItsScreenshotAndDumpAreSaved) {
    testsupport::HandlerRecorder recorder;
    GtkWidget* dialog = toy();
    const std::string dump = testsupport::dumpDialog(dialog);
    // Only the first line is compared. Its fields are divided by tabs, and the one between the
    // type and the title is empty.
    EXPECT_EQ(dump.substr(0, dump.find('\n')), "toy_dialog\tGtkDialog\t\ttitle=Toy Dialog:");
    EXPECT_NE(dump.find("units_combo\tGtkCombo\t"), std::string::npos);
    // The empty item is written with quotes, so it can be told from no item at all.
    EXPECT_NE(dump.find("\titem=\"\"\titem=mm\titem=in"), std::string::npos);
    EXPECT_NE(dump.find("speed_spinbutton\tGtkSpinButton\t"), std::string::npos);
    // The cell gives left, right, top and bottom edges: column 1 to 2 and row 0 to 1.
    EXPECT_NE(dump.find("\trange=1..10000\tvalue=250\tstep=1\tpage=10\tdigits=1\tcell=1,2,0,1"),
              std::string::npos);
    EXPECT_NE(dump.find("home_button\tGtkButton\t"), std::string::npos);
    EXPECT_TRUE(testsupport::saveDialogLayout(dialog));
}

TEST(DialogLayoutFamily, OnlyAFamilyThatNamesItsMembersFillsInTheirNames) {
    // The doubled percent sign must come out as a single one without the s after it being filled
    // in, so the text shows that the pattern is expanded exactly once.
    static constexpr DialogNode kRows[] = {widgetRow(WidgetKind::Label, "%s_row%d_label").text("%s %d%%s")};
    static constexpr const char* const kAxes[] = {"x", "y"};
    DialogLayout named;
    named.add(kRows, namedMembers(kAxes));
    // Two axis names give two rows, numbered from 1, so the second has y for its name and 2 for
    // its number.
    ASSERT_EQ(named.nodes().size(), 2u);
    EXPECT_STREQ(named.nodes()[1].name, "y_row2_label");
    // "%s %d%%s" becomes "y 2%s": the name, the number, then the escaped percent sign with its s
    // left alone.
    EXPECT_STREQ(named.nodes()[1].texts.text, "y 2%s");
    DialogLayout numbered;
    numbered.add(kRows, Family{1, 1});
    // A family that only numbers its members fills in %d and leaves %s as it stands, instead of
    // reading a name that is not there.
    EXPECT_STREQ(numbered.nodes()[0].name, "%s_row1_label");
}
