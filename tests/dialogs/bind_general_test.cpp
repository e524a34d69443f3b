// The General Setup and Table Dimensions bindings on the real settings dialog, and what holds for every
// row of the five pages these tables bind: each named widget is there with a kind its rule reads, an open
// then apply without edits changes no key, texts and numbers beyond their widgets are held to them.
#include <gtest/gtest.h>

#include "settings/settings_rules.h"
#include "tests/dialogs/bind_pages_fixture.h"
#include "tests/support/dialogs/widget_readers.h"
#include "tests/support/gui/warning_catcher.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <set>

namespace {

using bind_pages::BindCase;
using bind_pages::P;

// Each bound key with its value, exact, labelled with its row's widget and index; then the fields the
// special rules write beside their row's key.
std::vector<std::string> boundKeyValues(P& prefs) {
    // Values are kept as labelled text, so two snapshots compare in one expectation and a
    // difference names the widget and index it belongs to.
    std::vector<std::string> values;
    // The address comes untyped, and the key's declared type alone decides how it is read; a row
    // declared with the wrong type would read the wrong bytes.
    auto add = [&](const std::string& label, PrefKey::Type type, void* at) {
        // 64 characters are ample for a bool, an int or a double with 17 significant digits. Texts
        // don't pass through this buffer.
        char text[64] = "";
        switch (type) {
            case PrefKey::Type::Bool:
                std::snprintf(text, sizeof text, "%d", int(*static_cast<bool*>(at)));
                break;
            case PrefKey::Type::Int:
                std::snprintf(text, sizeof text, "%d", *static_cast<int*>(at));
                break;
            case PrefKey::Type::Double:
                // 17 significant digits tell any two different doubles apart, so even a change in
                // the last bit from converting units back and forth is seen.
                std::snprintf(text, sizeof text, "%.17g", *static_cast<double*>(at));
                break;
            default:
                // A text is appended whole and returns early; going through the 64-character
                // buffer would cut it and hide changes near its end.
                values.push_back(label + "=" + static_cast<char*>(at));
                return;
        }
        values.push_back(label + "=" + text);
    };
    for (const BindingTable* table : bind_pages::tables()) {
        for (const Binding& row : *table) {
            // A row without a key accessor runs no rounds, since there is no address to read. Both
            // ends of the number and sub ranges are included.
            for (int number = row.first; row.key.at && number <= row.last; ++number) {
                for (int sub = row.subFirst; sub <= row.subLast; ++sub) {
                    // A row may have no widget pattern; it is then labelled "radio", because
                    // building a string from a null pointer is undefined.
                    const std::string label = std::string(row.widget.pattern ? row.widget.pattern : "radio") +
                                              "[" + std::to_string(number) + "," + std::to_string(sub) + "]";
                    // The label carries the widget's number while the key is reached by that
                    // number plus the row's offset, so the two can differ by design.
                    add(label, row.key.type, row.key.at(prefs, number + row.indexOffset, sub));
                }
            }
        }
    }
    add("auto_park", PrefKey::Type::Bool, &prefs.auto_park);
    add("dynamic_park", PrefKey::Type::Bool, &prefs.dynamic_park);
    // Tools count from 1 here, so slot 0 of these arrays is left out of the snapshot.
    for (int tool = 1; tool < P::kTools; ++tool) {
        add("ready_status" + std::to_string(tool), PrefKey::Type::Bool, &prefs.tool_ready_input_status[tool]);
        add("second_head" + std::to_string(tool), PrefKey::Type::Bool, &prefs.tool_use_2nd_head[tool]);
        add("both_heads" + std::to_string(tool), PrefKey::Type::Bool, &prefs.tool_use_both_heads[tool]);
    }
    return values;
}

// Joins the named widgets of the tables in table order. setAtRandom draws its numbers in this
// order, so with a fixed seed, moving a row changes which value each later widget gets.
std::vector<NamedWidget> allBoundWidgets() {
    std::vector<NamedWidget> all;
    for (const BindingTable* table : bind_pages::tables()) {
        const std::vector<NamedWidget> named = boundWidgets(*table);
        all.insert(all.end(), named.begin(), named.end());
    }
    return all;
}

// Millimetres in one display unit: millimetre, centimetre and inch.
constexpr double kLengthUnits[] = {1.0, 10.0, 25.4};

class SettingsBindGeneralGui : public SettingsBindTest {
  protected:
    // Every bound widget set at random within its range: spin values on the digits they show, texts of
    // any printable characters.
    void setAtRandom(std::mt19937& random) {
        // The kind is taken from the live widget and not from its row. Widgets are set one after
        // another, so where setting one changes another, the later one has the last word.
        for (const NamedWidget& bound : allBoundWidgets()) {
            GtkWidget* widget = named(bound.name);
            // This test must come before the entry test: a GtkSpinButton is also a GtkEntry and
            // would otherwise be given random text.
            if (GTK_IS_SPIN_BUTTON(widget)) {
                GtkAdjustment* range = gtk_spin_button_get_adjustment(GTK_SPIN_BUTTON(widget));
                // The scale follows the digits on display: two digits give 100, so 1.2345 is set
                // as 1.23. Without the rounding the widget could hold digits it doesn't show.
                const double scale = std::pow(10.0, gtk_spin_button_get_digits(GTK_SPIN_BUTTON(widget)));
                const double value =
                    std::uniform_real_distribution<double>(range->lower, range->upper)(random);
                gtk_spin_button_set_value(GTK_SPIN_BUTTON(widget), std::round(value * scale) / scale);
            } else if (GTK_IS_TOGGLE_BUTTON(widget)) {
                // Radio buttons are toggle buttons too. GTK keeps one of a group active, so
                // switching off the active one has no effect and the group still holds a choice.
                gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), random() % 2);
            } else if (GTK_IS_ENTRY(widget)) {
                // Lengths run from 0 to 59, so empty texts occur as well.
                std::string text(random() % 60, ' ');
                for (char& c : text) {
                    // 95 characters from the blank on are the printable ASCII range, 32 to 126.
                    c = char(' ' + random() % 95);
                }
                gtk_entry_set_text(GTK_ENTRY(widget), text.c_str());
            }
        }
    }
};

// Looks up every widget the tables name and compares its real type with the kind its row reads, so
// that a renamed or replaced widget is found here by name and not in a later fill or apply.
TEST_F(SettingsBindGeneralGui, EveryBoundWidgetIsThereWithAKindItsRuleReads) {
    // Created before the first look-up so that the warnings raised during the whole loop are
    // collected.
    testsupport::WarningCatcher warnings;
    const std::vector<NamedWidget> bound = allBoundWidgets();
    // Guards the loop below: with empty tables it would pass without checking anything.
    EXPECT_GT(bound.size(), 500u);
    for (const NamedWidget& widget : bound) {
        GtkWidget* found = named(widget.name);
        // An assertion, because the next line inspects the widget and has no use for a null one.
        ASSERT_TRUE(found) << widget.name;
        EXPECT_TRUE(widgetFitsKind(found, widget.kind)) << widget.name;
    }
    EXPECT_TRUE(warnings.messages().empty());
    // The dialog's fill and apply walk these pages first, in this order.
    const std::vector<BindingPage>& pages = settingsBindingPages();
    // An assertion, since the lines below index up to pages[3].
    ASSERT_GE(pages.size(), 4u);
    // The pages are functions that return tables; their addresses are compared, so this tests
    // identity and order and not the tables' content.
    EXPECT_EQ(pages[0], &generalSetupBindings);
    EXPECT_EQ(pages[1], &tableDimensionsBindings);
    EXPECT_EQ(pages[2], &toolParameterBindings);
    EXPECT_EQ(pages[3], &dynamicsBindings);
}

// For toggles, 1 means active and 0 inactive. The coordinate system is stored as its G number
// minus 53: G56 is 3 and G53 is 0, but with automatic Z on G53 is stored as 1 and shows as 54 on
// reopening. Cases with no edits test what the dialog makes of a stored value by itself, as when
// the unknown lathe axis 'D' is stored as a blank, character 32.
TEST_F(SettingsBindGeneralGui, GeneralAndTableRowsStoreAndShowAsThePartsSay) {
    const std::vector<BindCase> cases = {
        {"G53 with automatic Z is G54",
         nullptr,
         {{"auto_z_control_checkbutton", 1}, {"default_coordsys_spinbutton", 53}},
         [](const P& p) { EXPECT_EQ(p.default_coordsys, 1); },
         {{"default_coordsys_spinbutton", 54}}},
        {"G53 without automatic Z",
         [](P& p) { p.default_coordsys = 3; },
         {{"auto_z_control_checkbutton", 0}, {"default_coordsys_spinbutton", 53}},
         [](const P& p) { EXPECT_EQ(p.default_coordsys, 0); },
         {{"default_coordsys_spinbutton", 53}}},
        {"G56 stays G56 with automatic Z",
         nullptr,
         {{"auto_z_control_checkbutton", 1}, {"default_coordsys_spinbutton", 56}},
         [](const P& p) { EXPECT_EQ(p.default_coordsys, 3); },
         {{"default_coordsys_spinbutton", 56}}},
        {"a lathe axis D shows none and stores a blank",
         [](P& p) { p.lathe_axis = 'D'; },
         {},
         [](const P& p) { EXPECT_EQ(p.lathe_axis, 32); },
         {{"lathe_none_radiobutton", 1}}},
        {"lathe axis B",
         nullptr,
         {{"lathe_b_radiobutton", 1}},
         [](const P& p) { EXPECT_EQ(p.lathe_axis, 'B'); },
         {{"lathe_b_radiobutton", 1}, {"lathe_none_radiobutton", 0}}},
        {"10 in is 254 mm",
         [](P& p) { p.length_units = 25.4; },
         {{"origin_x_spinbutton", 10}},
         [](const P& p) { EXPECT_EQ(p.home_pos.x, 254.0); },
         {{"origin_x_spinbutton", 10}}},
        {"6 m/min is 100 mm/s",
         nullptr,
         {{"mat_roll_speed_spinbutton", 6}},
         [](const P& p) { EXPECT_NEAR(p.roll_speed, 100.0, 1e-12); },
         {{"mat_roll_speed_spinbutton", 6}}},
        {"100 mm/s shows as 6 m/min",
         [](P& p) { p.roll_speed = 100; },
         {},
         [](const P& p) { EXPECT_EQ(p.roll_speed, 100.0); },
         {{"mat_roll_speed_spinbutton", 6}}},
        {"park at home",
         [](P& p) { p.auto_park = p.dynamic_park = true; },
         {{"park_home_radiobutton", 1}},
         [](const P& p) { EXPECT_FALSE(p.auto_park || p.dynamic_park); },
         {{"park_home_radiobutton", 1}}},
        {"static park",
         nullptr,
         {{"park_static_radiobutton", 1}},
         [](const P& p) { EXPECT_TRUE(p.auto_park && !p.dynamic_park); },
         {{"park_static_radiobutton", 1}}},
        {"dynamic park",
         nullptr,
         {{"park_dynamic_radiobutton", 1}},
         [](const P& p) { EXPECT_TRUE(!p.auto_park && p.dynamic_park); },
         {{"park_dynamic_radiobutton", 1}}},
        {"a dynamic park wins over a static one",
         [](P& p) { p.auto_park = p.dynamic_park = true; },
         {},
         [](const P& p) { EXPECT_TRUE(!p.auto_park && p.dynamic_park); },
         {{"park_dynamic_radiobutton", 1}}},
        {"descending tool order",
         nullptr,
         {{"tool_sort_desc_radiobutton", 1}},
         [](const P& p) { EXPECT_EQ(p.tool_order, 2); },
         {{"tool_sort_desc_radiobutton", 1}}},
        {"partner radios: 2D, G43 offsets, restart with G0, full CNC, Y roll, XY roll motor",
         [](P& p) {
             // All six flags start true and each chosen button is the one that means false. Were a
             // flag false from the start, a button with no effect would go unnoticed.
             p.enable_mode_3d = p.auto_cnc_tool_offsets = p.cnc_restart_to_last_line = true;
             p.auto_cnc_tool_management = p.roll_x_direction = p.roll_z_axis_motor = true;
         },
         {{"mode_2d_radiobutton", 1},
          {"cnc_toff_g43_radiobutton", 1},
          {"cnc_restart_g0_radiobutton", 1},
          {"full_cnc_radiobutton", 1},
          {"mat_roll_y_radiobutton", 1},
          {"mat_roll_xy_axis_motor_radiobutton", 1}},
         [](const P& p) {
             EXPECT_FALSE(p.enable_mode_3d || p.auto_cnc_tool_offsets || p.cnc_restart_to_last_line);
             EXPECT_FALSE(p.auto_cnc_tool_management || p.roll_x_direction || p.roll_z_axis_motor);
         },
         {{"mode_2d_radiobutton", 1},
          {"full_cnc_radiobutton", 1},
          {"mat_roll_xy_axis_motor_radiobutton", 1}}},
        {"pens, M codes and the tools' automatic Z by number",
         nullptr,
         {{"hpgl_pen8_spinbutton", 5}, {"mcode3_spinbutton", 77}, {"tool5_azc_checkbutton", 1}},
         [](const P& p) {
             // Here the widget's number is the array index itself: pen 8 is slot 8 and M code 3 is
             // slot 3. Tool 4 is checked as well, to catch a write that lands one slot too low.
             EXPECT_EQ(p.hpgl_pens[8], 5);
             EXPECT_EQ(p.tool_cnc_mcode[3], 77);
             EXPECT_TRUE(p.tool_auto_milling_z[5]);
             EXPECT_FALSE(p.tool_auto_milling_z[4]);
         },
         {{"hpgl_pen8_spinbutton", 5}, {"mcode3_spinbutton", 77}}},
        {"a clearance and the park C angle are shown as stored whatever the unit",
         [](P& p) { p.length_units = 25.4; },
         {{"auto_z_clearance_spinbutton", 2}, {"park_c_spinbutton", 90}},
         [](const P& p) {
             // With inches selected, a converted 2 would be stored as 50.8 and the angle of 90 as
             // 2286; both must stay as entered.
             EXPECT_EQ(p.auto_z_clearance, 2.0);
             EXPECT_EQ(p.park_c_pos, 90.0);
         },
         {}},
        {"texts",
         nullptr,
         {{"machine_name_entry", 0, "Line 2"}, {"dxf2xml_entry", 0, "dxf2xml -q"}},
         [](const P& p) {
             // Text rows leave the number slot at 0 and carry their value in the third place.
             EXPECT_STREQ(p.machine_name, "Line 2");
             EXPECT_STREQ(p.dxf2xml_cmd, "dxf2xml -q");
         },
         {{"machine_name_entry", 0, "Line 2"}}},
    };
    runCases(cases);
}

// Open then apply without edits: every key of these pages stays exactly as it was, from the defaults and
// from a random record the widgets themselves made, in each display unit.
TEST_F(SettingsBindGeneralGui, OpenThenApplyChangesNoKey) {
    // A fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937 random(118);
    for (double units : kLengthUnits) {
        SCOPED_TRACE(units);
        {
            // First round, from the defaults. The snapshot is taken before the first fill, so the
            // defaults themselves have to survive showing and applying.
            testsupport::ScopedPrefs prefs;
            prefs->length_units = units;
            const std::vector<std::string> before = boundKeyValues(*prefs);
            fill(*prefs);
            apply(*prefs);
            EXPECT_EQ(boundKeyValues(*prefs), before);
        }
        // Second round, on another record, created after the first has gone out of scope.
        testsupport::ScopedPrefs prefs;
        prefs->length_units = units;
        fill(*prefs);
        setAtRandom(random);
        // This apply turns the random widget values into a record the dialog can produce. The
        // snapshot follows it because rules such as G53 with automatic Z may replace what was set;
        // only from here on must nothing change.
        apply(*prefs);
        const std::vector<std::string> before = boundKeyValues(*prefs);
        fill(*prefs);
        apply(*prefs);
        EXPECT_EQ(boundKeyValues(*prefs), before);
    }
}

// 600 characters in every entry: each key keeps what fits its buffer and its entry, terminated.
TEST_F(SettingsBindGeneralGui, LongTextsAreHeldToTheirKeys) {
    testsupport::ScopedPrefs prefs;
    fill(*prefs);
    // Running digits make each position recognisable within its ten, so a text that starts in the
    // wrong place differs as well as one of the wrong length.
    std::string digits;
    while (digits.size() < 600) {
        digits += "0123456789";
    }
    for (const NamedWidget& bound : allBoundWidgets()) {
        // Chosen by the row's kind and not by GTK type, since spin buttons also count as entries
        // for GTK.
        if (bound.kind == BoundKind::Entry) {
            gtk_entry_set_text(GTK_ENTRY(named(bound.name)), digits.c_str());
        }
    }
    apply(*prefs);
    const struct {
        const char* entry;
        const char* key;
    } kept[] = {
        {"machine_name_entry", prefs->machine_name},
        {"server_url_entry", prefs->userver_url},
        {"tool1_caption_entry", prefs->tool_caption[1]},
        {"tool_enable_script_entry", prefs->tool_enable_script},
        {"on_pause_disable_outputs_entry", prefs->on_pause_disable_outputs},
        {"mat_roll_cnc_program_entry", prefs->roll_cnc_program},
    };
    for (const auto& text : kept) {
        // The entry holds what it takes; the key what its buffer takes of that.
        const std::string shown = gtk_entry_get_text(GTK_ENTRY(named(text.entry)));
        EXPECT_EQ(text.key, shown.substr(0, 511)) << text.entry;
    }
    // From the same 600 characters a caption keeps 255 and a command 511, so the limits differ
    // between keys.
    EXPECT_EQ(std::string(prefs->tool_caption[5]).size(), 255u);
    EXPECT_EQ(std::string(prefs->dxf2xml_cmd).size(), 511u);
}

// A stored text longer than its entry takes survives an apply that leaves the entry alone.
TEST_F(SettingsBindGeneralGui, StoredTextLongerThanItsEntryIsKept) {
    testsupport::ScopedPrefs prefs;
    // 19 + 480 + 3 = 502 characters: more than the entry takes, yet within what the key can hold.
    const std::string script = "/opt/line2/scripts/" + std::string(480, 's') + ".sh";
    // Written straight into the record, since the entry could not take the whole text.
    settings_rules::copyTextN(prefs->tool_enable_script, sizeof prefs->tool_enable_script, script.c_str());
    fill(*prefs);
    // The premise of the test: if the entry showed the whole script, an apply that simply copied
    // the entry back would pass too.
    ASSERT_LT(std::string(gtk_entry_get_text(GTK_ENTRY(named("tool_enable_script_entry")))).size(),
              script.size());
    apply(*prefs);
    // Copying the shortened entry back would lose the end of the path, including its ".sh".
    EXPECT_EQ(prefs->tool_enable_script, script);
}

// Rows whose stored value is not simply their widget's bound: at the top of the range they store
// 0. The loop below passes over them and they are checked by themselves after it.
const std::set<std::string> kCorrectedLimits = {"intensity_min_range_spinbutton",
                                                "sp2_intensity_min_range_spinbutton",
                                                "intensity_min_range2_spinbutton"};

// Values beyond each spin button's range are held to it: every number row stores its widget's bound,
// the special rules theirs. In inches, so lengths convert; first above every range, then below.
TEST_F(SettingsBindGeneralGui, NumbersBeyondTheirRangesAreClamped) {
    testsupport::ScopedPrefs prefs;
    prefs->length_units = 25.4;
    // A row made only to obtain the fill function that numberRow gives its rows. Comparing
    // customFill with it picks out the number rows; a row with another fill has its own rule and
    // is not held to the general check.
    const BindingFunction numberFill = numberRow("", PrefKey{}, BindRule::Plain).customFill;
    for (double beyond : {1e9, -1e9}) {
        SCOPED_TRACE(beyond);
        fill(*prefs);
        for (const NamedWidget& bound : allBoundWidgets()) {
            if (GTK_IS_SPIN_BUTTON(named(bound.name))) {
                // GTK clamps the value to the spin button's range, so the widget ends up on its
                // upper or lower bound.
                gtk_spin_button_set_value(GTK_SPIN_BUTTON(named(bound.name)), beyond);
            }
        }
        // Switched on after the fill, which would otherwise set them back from the record, and
        // before the apply, for the pressure of tool 1 and the intensity of tool 2 checked at the
        // end.
        for (const char* check : {"tool1_enable_z_pressure_checkbutton", "tool2_force_spindle_checkbutton"}) {
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(named(check)), TRUE);
        }
        apply(*prefs);
        for (const BindingTable* table : bind_pages::tables()) {
            for (const Binding& row : *table) {
                // The fill test stands in the loop condition, so a row of another sort runs no
                // rounds.
                for (int number = row.first; row.customFill == numberFill && number <= row.last; ++number) {
                    for (int sub = row.subFirst; sub <= row.subLast; ++sub) {
                        // Binds the dialog, the record and one numbered instance of the row, so
                        // that the widget and its key are found by the same numbers.
                        BindingSite site(dialog_, *prefs, row, number, sub);
                        if (kCorrectedLimits.count(row.widget.pattern)) {
                            continue;
                        }
                        GtkAdjustment* range =
                            gtk_spin_button_get_adjustment(GTK_SPIN_BUTTON(site.widget(row.widget.pattern)));
                        const double bound = beyond > 0 ? range->upper : range->lower;
                        // Number rows are read as an int or a double according to their key;
                        // reading with the wrong accessor would give a meaningless number.
                        const double stored =
                            row.key.type == PrefKey::Type::Int ? site.intKey() : site.doubleKey();
                        // The stored value is converted back to the displayed unit before
                        // comparing: 2540 mm is held against a bound of 100 in. The tolerance
                        // grows with the bound, 0.00006 for 60000, and does not fall below 1e-9
                        // for small ones.
                        EXPECT_NEAR(settings_rules::shownNumber(row.rule, stored, 25.4), bound,
                                    1e-9 * std::max(1.0, std::fabs(bound)))
                            << site.name(row.widget.pattern);
                    }
                }
            }
        }
        // A lower limit at its range's top is no lower limit.
        EXPECT_EQ(prefs->intensity_min_lim, 0);
        EXPECT_EQ(prefs->sp2_intensity_min_lim, 0);
        EXPECT_EQ(prefs->intensity_min_lim2, 0);
        // 6 is G59 and 0 is G53, counted from 53 as elsewhere.
        EXPECT_EQ(prefs->default_coordsys, beyond > 0 ? 6 : 0);
        EXPECT_EQ(prefs->tool_z_pressure_range[1], beyond > 0 ? 5.0 : 0.0);
        // The intensity is stored as a share of intensity_range, so the expected value divides by
        // the range found in the record after this same apply.
        EXPECT_EQ(prefs->tool_intensity[2], beyond > 0 ? 60000.0 / prefs->intensity_range : 0.0);
    }
}

// The preferences are left untouched, so the pictures show both pages with their defaults.
TEST_F(SettingsBindGeneralGui, PagesShownFromTheDefaults) {
    savePageImages({{0, "settings_dialog_general.png"}, {1, "settings_dialog_table.png"}});
}

}  // namespace
