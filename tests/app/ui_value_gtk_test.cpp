// The GTK handlers on real widgets: what filling shows and what reading stores, read back from the
// widgets and the record.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/ui_value_gtk.h"
#include "app/widget_lookup.h"
#include "tests/app/value_window.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/gui/main_loop.h"
#include "tests/support/gui/saved_picture.h"
#include "tests/support/gui/warning_catcher.h"

namespace {

using apptest::family;

// Gives each test a fresh window of value widgets, with helpers that find them by name and set or
// query them as an operator would.
class UIValueGtkGui : public testsupport::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        installGtkUIValueHandlers();
        window_ = apptest::makeValueWindow();
        gtk_widget_show_all(window_);
    }
    void TearDown() override {
        // gtest runs TearDown even when SetUp failed, and window_ is still null if that happened
        // before the window was made.
        if (window_) {
            gtk_widget_destroy(window_);
        }
    }

    GtkWidget* widget(const char* name) { return lookup_widget(window_, name); }
    void setSpin(const char* name, double v) { gtk_spin_button_set_value(GTK_SPIN_BUTTON(widget(name)), v); }
    void setActive(const char* name, bool active) {
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget(name)), active);
    }
    bool isActive(const char* name) { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget(name))); }

    GtkWidget* window_ = nullptr;
};

TEST_F(UIValueGtkGui, ASpinButtonShowsTheValueOverTheScaleAndReadsBackWithinTheLimits) {
    double field = 1.25;
    UIValue fill{kUIDouble, "x_spinbutton", &field, 0, 100, 0.1};
    ASSERT_TRUE(fillGtkUIValue(window_, &fill));
    EXPECT_DOUBLE_EQ(gtk_spin_button_get_value(GTK_SPIN_BUTTON(widget("x_spinbutton"))), 12.5);

    struct {
        double min, max, stored;
    } cases[] = {{0, 100, 1.25}, {0, 1, 1}, {2, 100, 2}};
    for (const auto& c : cases) {
        setSpin("x_spinbutton", 12.5);
        // Outside all three ranges, so a read that stored nothing would be noticed.
        field = -1;
        UIValue read{kUIDouble, "x_spinbutton", &field, c.min, c.max, 0.1};
        EXPECT_TRUE(readGtkUIValue(window_, &read));
        EXPECT_DOUBLE_EQ(field, c.stored) << c.min << " .. " << c.max;
        EXPECT_DOUBLE_EQ(read.value, c.stored);
    }

    // The spin button still shows 12.5 from the last pass. A float row needs a real float behind
    // its pointer, and 1.25 has an exact float value, so plain equality is enough.
    float single = 0;
    UIValue narrow{kUIFloat, "x_spinbutton", &single, 0, 100, 0.1};
    EXPECT_TRUE(readGtkUIValue(window_, &narrow));
    EXPECT_EQ(single, 1.25f);
}

TEST_F(UIValueGtkGui, AnIntRowTakesTheWidgetsWholeNumberWithinTheLimits) {
    struct {
        const char* name;
        void (*show)(GtkWidget*);
        double min, max;
        int stored;
    } cases[] = {
        {"speed_hscale", [](GtkWidget* w) { gtk_range_set_value(GTK_RANGE(w), 7.9); }, 0, 100, 7},
        {"speed_hscale", [](GtkWidget* w) { gtk_range_set_value(GTK_RANGE(w), 60); }, 0, 50, 50},
        {"x_spinbutton", [](GtkWidget* w) { gtk_spin_button_set_value(GTK_SPIN_BUTTON(w), 7.6); }, 0, 100, 8},
        {"x_spinbutton", [](GtkWidget* w) { gtk_spin_button_set_value(GTK_SPIN_BUTTON(w), -3); }, -2.5, 9,
         -2},
        {"unit_combobox", [](GtkWidget* w) { gtk_combo_box_set_active(GTK_COMBO_BOX(w), 2); }, 0, 2, 2},
        {"unit_combobox", [](GtkWidget* w) { gtk_combo_box_set_active(GTK_COMBO_BOX(w), -1); }, -1, 2, -1},
        {"unit_combobox", [](GtkWidget* w) { gtk_combo_box_set_active(GTK_COMBO_BOX(w), -1); }, 0, 2, 0},
        {"enable_checkbutton", [](GtkWidget* w) { gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), 1); }, 0,
         1, 1},
    };
    for (const auto& c : cases) {
        c.show(widget(c.name));
        // None of the cases expects 99, so a row that stores nothing fails.
        int field = 99;
        UIValue read{kUIInt, c.name, &field, c.min, c.max};
        EXPECT_TRUE(readGtkUIValue(window_, &read));
        EXPECT_EQ(field, c.stored) << c.name << " " << c.min << " .. " << c.max;
    }
}

TEST_F(UIValueGtkGui, ABoolRowIsOneByte) {
    // The second byte stands guard: a read that wrote a whole int through the pointer would change
    // 0x55.
    unsigned char field[2] = {2, 0x55};  // any byte but 0 is true
    UIValue row{kUIBool, "enable_checkbutton", field, 0, 1};
    ASSERT_TRUE(fillGtkUIValue(window_, &row));
    EXPECT_TRUE(isActive("enable_checkbutton"));

    setActive("enable_checkbutton", false);
    ASSERT_TRUE(readGtkUIValue(window_, &row));
    EXPECT_EQ(field[0], 0);
    setActive("enable_checkbutton", true);
    ASSERT_TRUE(readGtkUIValue(window_, &row));
    EXPECT_EQ(field[0], 1);
    EXPECT_EQ(field[1], 0x55);
}

// Radio rows share one field, and each row's limits name the value its button stands for. Filling
// with 2 activates the second button. On reading, only the active button's row writes, so an
// inactive row cannot overwrite the choice, whatever the order of the rows.
TEST_F(UIValueGtkGui, RadioRowsShowAndStoreTheValueOfTheActiveButton) {
    int mode = 2;
    UIValue rows[] = {{kUIInt, "mode1_radiobutton", &mode, 1, 1}, {kUIInt, "mode2_radiobutton", &mode, 2, 2}};
    ASSERT_TRUE(fillUIValues(window_, rows, 2));
    EXPECT_FALSE(isActive("mode1_radiobutton"));
    EXPECT_TRUE(isActive("mode2_radiobutton"));

    mode = 9;
    EXPECT_TRUE(readGtkUIValue(window_, &rows[0]));  // inactive: stores nothing, and succeeds
    EXPECT_EQ(mode, 9);
    EXPECT_TRUE(readUIValues(window_, rows, 2));
    EXPECT_EQ(mode, 2);

    // When the limits differ, the active button stores their midpoint: (1.5 + 3.5) / 2 is 2.5.
    double level = 0;
    UIValue range{kUIDouble, "mode2_radiobutton", &level, 1.5, 3.5};
    EXPECT_TRUE(readGtkUIValue(window_, &range));
    EXPECT_EQ(level, 2.5);
}

// The limit counts bytes without the terminating zero, so a field needs one byte more than the
// maximum: 10 and 10.9 both keep ten letters in eleven bytes. An integer part of 0 leaves the
// field alone, while the row's text still receives the full string. Each umlaut takes two bytes in
// UTF-8, so a limit of 5 keeps two of them, four bytes, rather than half of a third.
TEST_F(UIValueGtkGui, AStringReadKeepsAtMostTheIntegerPartOfMaxBytes) {
    struct {
        const char* shown;
        double max;
        size_t size;         // of the field
        const char* stored;  // none: the field is left alone
        const char* text;
    } cases[] = {
        {"ABCDEFGHIJKLMNO", 10, 11, "ABCDEFGHIJ", "ABCDEFGHIJ"},
        {"ABCDEFGHIJKLMNO", 10.9, 11, "ABCDEFGHIJ", "ABCDEFGHIJ"},
        {"ABCDEFGHIJKLMNO", 0.5, 1, nullptr, "ABCDEFGHIJKLMNO"},
        {"ABCDEFGHIJKLMNO", 0, 1, nullptr, "ABCDEFGHIJKLMNO"},
        {"short", 10, 11, "short", "short"},
        {"\u00e4\u00f6\u00fc\u00e4", 5, 6, "\u00e4\u00f6", "\u00e4\u00f6"},  // cut between characters
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.max);
        gtk_entry_set_text(GTK_ENTRY(widget("name_entry")), c.shown);
        std::vector<char> field(c.size, '#');  // on the heap, so a copy past it is caught
        UIValue read{kUIString, "name_entry", field.data(), 0, c.max};
        EXPECT_TRUE(readGtkUIValue(window_, &read));
        EXPECT_EQ(read.text, c.text);
        if (c.stored) {
            EXPECT_STREQ(field.data(), c.stored);
        } else {
            EXPECT_EQ(field[0], '#');
        }
        // Cutting affects only the stored copy; the entry goes on showing the full text.
        EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(widget("name_entry"))), c.shown);
    }
}

// The row's visibility and sensitivity reach the widget although both calls return false. A known
// kind on an unsuitable widget prints one message, from filling; the unknown kind 9 fails
// silently.
TEST_F(UIValueGtkGui, AWidgetOfTheWrongKindFailsWithVisibilityAndSensitivitySet) {
    struct {
        int kind;
        const char* name;
        const char* message;
    } cases[] = {
        {kUIInt, "caption_label", "caption_label: Wrong int widget type\n"},
        {kUIBool, "name_entry", "name_entry: Wrong int widget type\n"},
        {kUIDouble, "enable_checkbutton", "enable_checkbutton: Wrong flt widget type\n"},
        {kUIString, "unit_combobox", "unit_combobox: Wrong str widget type\n"},
        {9, "name_entry", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GtkWidget* w = widget(c.name);
        // name_entry comes up twice and its first row hides it, so it is shown again to make the
        // visibility check count for the second row too.
        gtk_widget_show(w);
        UIValue row{c.kind, c.name};
        row.visible = false;
        row.sensitive = false;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(fillGtkUIValue(window_, &row));
        EXPECT_FALSE(readGtkUIValue(window_, &row));  // reading fails without a word
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        EXPECT_FALSE(GTK_WIDGET_VISIBLE(w));
        EXPECT_FALSE(GTK_WIDGET_SENSITIVE(w));
    }
}

// Three failures but two warnings: with a null window the call fails before any lookup is
// reported.
TEST_F(UIValueGtkGui, ARowOfNoWidgetFails) {
    testsupport::WarningCatcher warnings;
    UIValue row{kUIInt, "nope"};
    EXPECT_FALSE(fillGtkUIValue(window_, &row));
    EXPECT_FALSE(readGtkUIValue(window_, &row));
    EXPECT_FALSE(fillGtkUIValue(nullptr, &row));
    EXPECT_EQ(warnings.messages(),
              (std::vector<std::string>{"Widget not found: nope", "Widget not found: nope"}));
}

// A round trip through all the widgets of the window, using the table functions instead of single
// rows.
TEST_F(UIValueGtkGui, AFilledWindowReadsBackItsRecord) {
    apptest::ValueRecord shown{12.5, {1.5, -2, 300}, 42, 2, 1, 1, "Plate 3"};
    // The table's rows point into the record, so the record must live as long as its table is in
    // use.
    std::vector<UIValue> fill = apptest::valueTable(shown);
    ASSERT_TRUE(fillUIValues(window_, fill.data(), fill.size()));
    ASSERT_TRUE(setUILabel(window_, "caption_label", "Filled from the record", 0, 0));

    ASSERT_TRUE(testsupport::showAndPaint(window_));
    EXPECT_TRUE(testsupport::savePicture(window_, testsupport::artifactPath("ui_values.png")));

    // The second record has a table of its own, so the first record's values can reach it only
    // through the widgets.
    apptest::ValueRecord read;
    std::vector<UIValue> back = apptest::valueTable(read);
    ASSERT_TRUE(readUIValues(window_, back.data(), back.size()));
    EXPECT_EQ(read.x, shown.x);
    // The axes are copied into vectors because comparing the bare arrays would compare their
    // addresses.
    EXPECT_EQ(std::vector<double>(read.axes, read.axes + 3), std::vector<double>(shown.axes, shown.axes + 3));
    EXPECT_EQ(read.speed, shown.speed);
    EXPECT_EQ(read.mode, shown.mode);
    EXPECT_EQ(read.enable, shown.enable);
    EXPECT_EQ(read.unit, shown.unit);
    EXPECT_STREQ(read.name, shown.name);
}

}  // namespace
