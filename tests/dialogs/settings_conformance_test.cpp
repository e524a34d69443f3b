// The whole settings dialog checked at once under Xvfb, as the settings logic meets it: every registered
// name resolves to the widget that bears it, once; the frames, connections and mnemonic links of all nine
// pages; a name's suffix tells its widget's kind; and every name the logic forms, the administrator
// lock's list included, is there with a kind the logic can use.
#include <gtest/gtest.h>

#include "settings/protected_widgets.h"
#include "tests/dialogs/registered_names.h"
#include "tests/dialogs/settings_dialog_fixture.h"
#include "tests/support/dialogs/signal_connections.h"
#include "tests/support/dialogs/widget_readers.h"
#include "tests/support/gui/warning_catcher.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using testsupport::widgetName;

namespace {

// A name's suffix and the kind its widget is; the names listed after it are the exceptions.
const struct {
    const char* suffix;
    GType (*type)();
} kSuffixKinds[] = {
    {"_spinbutton", gtk_spin_button_get_type},
    {"_checkbutton", gtk_check_button_get_type},
    {"_radiobutton", gtk_radio_button_get_type},
    {"_entry", gtk_entry_get_type},
    {"_combo", gtk_combo_get_type},
    {"_label", gtk_label_get_type},
    {"_button", gtk_button_get_type},
    {"_frame", gtk_frame_get_type},
};
// The title label of the Outputs frame bears the frame's name.
const std::set<std::string> kSuffixExceptions = {"outputs_frame"};

bool endsWith(const std::string& name, const std::string& suffix) {
    return name.size() > suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The kind a name's suffix promises; 0 when the suffix promises none.
GType kindPromised(const std::string& name) {
    for (const auto& kind : kSuffixKinds) {
        if (endsWith(name, kind.suffix)) {
            return kind.type();
        }
    }
    return 0;
}

// Every name of the list with each %d replaced by each number from first to last.
std::vector<std::string> numberedNames(const std::vector<std::string>& patterns, int first, int last) {
    std::vector<std::string> names;
    for (int n = first; n <= last; ++n) {
        for (std::string name : patterns) {
            name.replace(name.find("%d"), 2, std::to_string(n));
            names.push_back(name);
        }
    }
    return names;
}

// The names the settings logic forms from a number that the lock's list does not hold.
std::vector<std::string> formedNames() {
    std::vector<std::string> names;
    for (const auto& [patterns, first, last] : std::vector<std::tuple<std::vector<std::string>, int, int>>{
             {{"tool%d_active_checkbutton", "mcode%d_spinbutton"}, 1, 5},
             {{"alarm%d_active_checkbutton"}, 0, 12},
             {{"logfunc%d_combo"}, 0, 9},
             {{"hpgl_pen%d_spinbutton"}, 1, 8},
             {{"units%d_label"}, 1, 59},
         }) {
        const std::vector<std::string> more = numberedNames(patterns, first, last);
        names.insert(names.end(), more.begin(), more.end());
    }
    return names;
}

}  // namespace

class SettingsLayoutConformanceGui : public SettingsDialogTest {};

TEST_F(SettingsLayoutConformanceGui, EveryNameResolvesToItsOwnWidgetOnce) {
    const std::vector<GtkWidget*> widgets = testsupport::namedWidgets(dialog_);
    EXPECT_EQ(widgets.size(), 2674u + 1);
    std::set<std::string> names;
    int frames = 0, markupTitles = 0;
    for (GtkWidget* widget : widgets) {
        const std::string name = widgetName(widget);
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_EQ(named(name), widget) << name;
        if (GTK_IS_FRAME(widget)) {
            ++frames;
            GtkWidget* title = gtk_frame_get_label_widget(GTK_FRAME(widget));
            markupTitles += title && gtk_label_get_use_markup(GTK_LABEL(title));
        }
    }
    EXPECT_EQ(frames, 87);
    EXPECT_EQ(markupTitles, 12);
}

TEST_F(SettingsLayoutConformanceGui, FortyFourConnectionsAndEightMnemonicLinksOnly) {
    const gulong first =
        testsupport::handlerCalling(dialog_, "delete_event", G_CALLBACK(gtk_widget_hide_on_delete));
    ASSERT_NE(first, 0u);
    std::map<std::string, int> bySignal;
    for (const testsupport::Connection& connection : testsupport::connectionsFrom(dialog_, first)) {
        ++bySignal[connection.signal];
    }
    // Page 0's four buttons, the three curve editors, the rotor set-up and OK, Apply, Cancel click.
    const std::map<std::string, int> expected = {
        {"delete-event", 1}, {"clicked", 11}, {"scroll-event", 7}, {"changed", 22}, {"expose-event", 3}};
    EXPECT_EQ(bySignal, expected);

    int links = 0;
    for (GtkWidget* widget : testsupport::widgetAndDescendants(dialog_)) {
        // A button's own caption activates the button; the links go from a label to another widget.
        GtkWidget* target = GTK_IS_LABEL(widget) ? gtk_label_get_mnemonic_widget(GTK_LABEL(widget)) : nullptr;
        links += target && !gtk_widget_is_ancestor(widget, target);
    }
    EXPECT_EQ(links, 8);
}

TEST_F(SettingsLayoutConformanceGui, ANamesSuffixGivesItsWidgetsKind) {
    for (GtkWidget* widget : testsupport::namedWidgets(dialog_)) {
        const std::string name = widgetName(widget);
        const GType promised = kindPromised(name);
        if (promised && !kSuffixExceptions.count(name)) {
            EXPECT_TRUE(G_TYPE_CHECK_INSTANCE_TYPE(widget, promised))
                << name << " is a " << G_OBJECT_TYPE_NAME(widget);
        }
    }
    EXPECT_TRUE(GTK_IS_LABEL(named("outputs_frame")));
}

TEST_F(SettingsLayoutConformanceGui, EveryFormedNameResolvesWithAKindTheLogicCanUse) {
    testsupport::WarningCatcher warnings;
    std::vector<std::string> names = formedNames();
    const std::vector<std::string> guarded = protectedWidgetNames();
    names.insert(names.end(), guarded.begin(), guarded.end());
    for (const std::string& name : names) {
        GtkWidget* widget = named(name);
        ASSERT_TRUE(widget) << name;
        const GType promised = kindPromised(name);
        const bool ruler = endsWith(name, "_hruler") || endsWith(name, "_vruler");
        EXPECT_TRUE(ruler ? GTK_IS_RULER(widget) : G_TYPE_CHECK_INSTANCE_TYPE(widget, promised))
            << name << " is a " << G_OBJECT_TYPE_NAME(widget);
    }
    for (const std::string& message : warnings.messages()) {
        EXPECT_EQ(message.find("Widget not found"), std::string::npos) << message;
    }
}

TEST_F(SettingsLayoutConformanceGui, TheLockGuards983RegisteredNamesAndLeavesTheEverydayOnesFree) {
    const std::vector<std::string> guarded = protectedWidgetNames();
    const std::set<std::string> unique(guarded.begin(), guarded.end());
    EXPECT_EQ(guarded.size(), 983u);
    EXPECT_EQ(unique.size(), guarded.size());
    EXPECT_EQ(unregisteredNames(dialog_, guarded), std::vector<std::string>{});

    std::vector<std::string> everyday = {"dxf2xml_entry", "server_url_entry", "admin_pass_button",
                                         "units_combo", "modbus_base_ip_addr_combo"};
    for (const std::string& name : numberedNames({"alarm%d_active_checkbutton"}, 0, 12)) {
        everyday.push_back(name);
    }
    for (const std::string& name : numberedNames({"hpgl_pen%d_spinbutton"}, 1, 8)) {
        everyday.push_back(name);
    }
    for (const std::string& name : everyday) {
        EXPECT_FALSE(unique.count(name)) << name;
    }
    // Every entry, spin button and toggle of the interface board page is guarded, the driver type's
    // entry through its combo.
    for (GtkWidget* widget : testsupport::widgetAndDescendants(named("vbox14"))) {
        const std::string name = widgetName(widget);
        const bool value = GTK_IS_ENTRY(widget) || GTK_IS_TOGGLE_BUTTON(widget);
        if (value && named(name) == widget && name != "driver_type_combo_entry") {
            EXPECT_TRUE(unique.count(name)) << name;
        }
    }
}

TEST_F(SettingsLayoutConformanceGui, TheDumpEqualsItsGoldenFile) {
    // Kept beside this file; after a deliberate change of the layout, the new dump (artifacts/layouts)
    // replaces it.
    const std::filesystem::path golden =
        std::filesystem::path(__FILE__).parent_path() / "golden" / "settings_dialog.dump";
    std::ifstream file(golden);
    ASSERT_TRUE(file) << golden;
    std::ostringstream expected;
    expected << file.rdbuf();
    EXPECT_EQ(testsupport::dumpDialog(dialog_), expected.str());
}

TEST_F(SettingsLayoutConformanceGui, TheLockGuardsEveryValueWidgetOfTheMachinesOwnFrames) {
    const std::vector<std::string> list = protectedWidgetNames();
    const std::set<std::string> guarded(list.begin(), list.end());
    const std::vector<GtkWidget*> all = testsupport::namedWidgets(dialog_);
    const std::set<GtkWidget*> registered(all.begin(), all.end());
    // Each container's fields, check and radio buttons, rulers and buttons are on the list but its
    // exceptions.
    const struct {
        const char* container;
        std::set<std::string> free;
    } kGuardedAreas[] = {
        {"alignment2",
         {"mirror_x_checkbutton", "mirror_y_checkbutton", "mirror_z_checkbutton", "offset_x_spinbutton",
          "offset_y_spinbutton", "offset_z_spinbutton", "rotate_xy_checkbutton"}},
        {"frame19", {"head_active_checkbutton"}},
        {"frame1", {"tool1_active_checkbutton"}},
        {"frame32", {"tool2_active_checkbutton"}},
        {"frame33", {"tool3_active_checkbutton"}},
        {"frame34", {"tool4_active_checkbutton"}},
        {"frame35", {"tool5_active_checkbutton"}},
        {"vbox5", {}},
        {"vbox4", {}},
    };
    int checked = 0;
    for (const auto& area : kGuardedAreas) {
        for (GtkWidget* widget : testsupport::widgetAndDescendants(named(area.container))) {
            const std::string name = widgetName(widget);
            const bool value = GTK_IS_ENTRY(widget) || GTK_IS_BUTTON(widget) || GTK_IS_RULER(widget);
            if (value && registered.count(widget) && !area.free.count(name)) {
                EXPECT_TRUE(guarded.count(name)) << area.container << ": " << name;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 400);
}
