// Page 8 of the settings dialog, "Interface Board", read back from the live tree under Xvfb: its named
// widgets and hidden frames, how its spin buttons and combo entries take keys, the names the settings
// logic forms, the hidden mnemonic, and screenshots of the page with its dump.
#include <gtest/gtest.h>

#include "tests/dialogs/settings_shown_page.h"
#include "tests/support/dialogs/widget_readers.h"

#include <set>
#include <string>
#include <vector>

using testsupport::labelTextOf;
using testsupport::widgetName;

namespace {

// Counted from 0, so this is the last of the nine tabs.
constexpr int kInterfacePage = 8;
// Both are built hidden, while the widgets inside them are not, and both count towards the page's
// named widgets.
const char* const kHiddenFrames[] = {"frame39", "frame57"};

}  // namespace

class SettingsLayoutInterfaceGui : public SettingsShownPageTest {
  protected:
    // The page's widgets registered under their own names, its tab label included.
    std::vector<GtkWidget*> registeredIn(GtkWidget* root) {
        const std::vector<GtkWidget*> all = testsupport::namedWidgets(dialog_);
        // The set makes the membership test quick; the walk further down decides the order, so the
        // result follows the tree under root. Widgets without a registered name, such as the parts
        // GTK creates itself, are passed over.
        const std::set<GtkWidget*> registered(all.begin(), all.end());
        std::vector<GtkWidget*> found;
        for (GtkWidget* widget : testsupport::widgetAndDescendants(root)) {
            if (registered.count(widget)) {
                found.push_back(widget);
            }
        }
        return found;
    }
    // Keys typed at the end of a field's text.
    std::string typedAtEnd(const std::string& name, const std::string& keys) {
        // Returns the text as it stands after the last key, with no Return and no change of focus.
        // A spin button has therefore not yet turned this text into a value.
        focusAtEnd(name);
        type(keys);
        return textOf(name);
    }
};

TEST_F(SettingsLayoutInterfaceGui, NineFramesHold197NamedWidgetsOf21InTheHiddenFrames) {
    // The tab label belongs to the notebook and is not a descendant of vbox14, so it is counted by
    // a walk of its own and added.
    EXPECT_EQ(registeredIn(named("vbox14")).size() + registeredIn(named("label999")).size(), 197u);
    size_t inHidden = 0;
    for (const char* frame : kHiddenFrames) {
        // The walk starts at the frame, so the frame itself is part of the count along with its
        // content.
        inHidden += registeredIn(named(frame)).size();
    }
    EXPECT_EQ(inHidden, 21u);

    const std::vector<std::string> titles = {"Control Interface Type:",
                                             "Serial Port QorBUS Settings:",
                                             "UDP/IP over Ethernet QorBUS Settings:",
                                             "Extra QorBUS IO Card:",
                                             "ModBUS peripheral BUS connection:",
                                             "MelSecNet peripheral BUS connection:",
                                             "Frequency/Direction Mode Interface Parameters:",
                                             "QorControl IB card settings:"};
    std::vector<std::string> shown;
    for (GtkWidget* frame : settings_page::framesOf(named("vbox14"))) {
        shown.push_back(settings_page::frameTitle(frame));
    }
    // Comparing the lists as a whole checks the order and the number of the titles as well as
    // their wording.
    EXPECT_EQ(shown, titles);
    EXPECT_TRUE(
        gtk_label_get_use_markup(GTK_LABEL(gtk_frame_get_label_widget(GTK_FRAME(named("frame_1234"))))));
    // The frame's child is an alignment whose left padding of 12 pixels indents the content under
    // the title.
    GtkAlignment* indent = GTK_ALIGNMENT(gtk_bin_get_child(GTK_BIN(named("frame_1234"))));
    guint top, bottom, left, right;
    gtk_alignment_get_padding(indent, &top, &bottom, &left, &right);
    EXPECT_EQ(left, 12u);
}

TEST_F(SettingsLayoutInterfaceGui, TheParallelPortFramesStayHiddenAndTakeNoHeightUntilShown) {
    showPage(kInterfacePage);
    for (const char* frame : kHiddenFrames) {
        EXPECT_FALSE(GTK_WIDGET_VISIBLE(named(frame))) << frame;
        // Their content is shown, so showing a frame would make it appear whole.
        EXPECT_TRUE(GTK_WIDGET_VISIBLE(gtk_bin_get_child(GTK_BIN(named(frame))))) << frame;
    }
    // Measured while both frames are hidden. A box leaves hidden children out of its size request,
    // so the difference after showing one is the height it adds.
    GtkRequisition page;
    gtk_widget_size_request(named("vbox14"), &page);
    gtk_widget_show(named("frame57"));
    GtkRequisition grown;
    gtk_widget_size_request(named("vbox14"), &grown);
    // Only the growth is checked, because the exact height depends on font and theme.
    EXPECT_GT(grown.height, page.height);
    // The starting states the settings logic's first filling replaces.
    EXPECT_TRUE(settings_page::isActive(named("step_dir_radiobutton")));
    EXPECT_TRUE(settings_page::isActive(named("negative_pulse_edge_radiobutton")));
    EXPECT_TRUE(settings_page::isActive(named("negative_outputs_radiobutton")));
}

TEST_F(SettingsLayoutInterfaceGui, AltIReachesOnlyTheTabNeverTheHiddenAddressEntry) {
    show();
    // The label is fetched by its cell in the frame's table, the first row and column.
    GtkWidget* addressLabel = settings_page::cellAt(gtk_bin_get_child(GTK_BIN(named("frame39"))), 0, 0);
    EXPECT_EQ(gtk_label_get_mnemonic_widget(GTK_LABEL(addressLabel)), named("interface_board_address_entry"));
    // Alt+I goes round the tabs "_Interpolation" and "_Interface Board", the visible targets.
    std::set<int> pages;
    // Two targets need two presses for one round. Four go round twice, which would also reach a
    // third target if the entry had become one.
    for (int press = 0; press < 4; ++press) {
        altKey(GDK_i);
        EXPECT_TRUE(testsupport::pumpUntil([] { return !gtk_events_pending(); }));
        EXPECT_NE(gtk_window_get_focus(GTK_WINDOW(dialog_)), named("interface_board_address_entry"));
        // A set, because it does not matter which of the two pages comes first.
        pages.insert(currentPage());
    }
    EXPECT_EQ(pages, (std::set<int>{4, kInterfacePage}));
}

TEST_F(SettingsLayoutInterfaceGui, SpinButtonsWrapStopAndTakeLettersAsWritten) {
    showPage(kInterfacePage);
    // Each row gives the field, the value before the key, the key and the value expected after it.
    // The number of cards goes round from 10 to 1, whereas the port stays at 65535.
    expectKeySteps({
        {"qorbus_n_cards_spinbutton", 10, GDK_Up, 1},
        {"qorbus_n_cards_spinbutton", 1, GDK_Down, 10},
        {"qorbus_udp_port_spinbutton", 65535, GDK_Up, 65535},
        {"qorbus_udp_port_spinbutton", 1, GDK_Down, 1},
    });
    expectLettersRefused("qorbus_n_cards_spinbutton");
    gtk_entry_set_text(GTK_ENTRY(named("qorbus_udp_port_spinbutton")), "2005");
    // Unlike the field above, this one takes letters, so they appear in the text after the "2005"
    // set just before.
    EXPECT_EQ(typedAtEnd("qorbus_udp_port_spinbutton", "ab"), "2005ab");
}

TEST_F(SettingsLayoutInterfaceGui, SerialPortsTakeAnyDeviceListedEntriesRefuseTyping) {
    showPage(kInterfacePage);
    const struct {
        const char* entry;
        std::vector<std::string> items;
    } listed[] = {
        {"driver_type_combo_entry", {"None", ""}},
        {"modbus_baudrate_entry", {"9600", "19200", "38400", "57600", "115200"}},
        {"modbus_base_io_addr_entry", {"100", "250", "400"}},
        {"melsecnet_baudrate_entry", {"9600", "19200"}},
    };
    for (const auto& c : listed) {
        SCOPED_TRACE(c.entry);
        // A GtkCombo is a box that holds its entry, so the entry's parent is the combo itself.
        GtkWidget* combo = named(c.entry)->parent;
        EXPECT_EQ(testsupport::comboItemsOf(combo), c.items);
        // Together the two flags tell the combo to accept neither a value missing from its list
        // nor an empty one.
        EXPECT_TRUE(GTK_COMBO(combo)->value_in_list);
        EXPECT_FALSE(GTK_COMBO(combo)->ok_if_empty);
        expectLettersRefused(c.entry);
    }
    for (const char* entry : {"qorbus_serialport_entry", "extra_qorbus_io_card_port_entry",
                              "modbus_serialport_entry", "melsecnet_serialport_entry"}) {
        SCOPED_TRACE(entry);
        EXPECT_FALSE(GTK_COMBO(named(entry)->parent)->value_in_list);
        // Emptied first so that the expected text is exactly what was typed, whatever the entry
        // held before.
        gtk_entry_set_text(GTK_ENTRY(named(entry)), "");
        EXPECT_EQ(typedAtEnd(entry, "/dev/xy"), "/dev/xy");
    }
}

TEST_F(SettingsLayoutInterfaceGui, AddressEntriesFollowTheirNumbersAndTakeAnyLength) {
    // The names the settings logic forms, each after the label that shows its number.
    std::vector<std::pair<std::string, std::string>> pairs;
    // Gives 24 pairs, from "melsecnet_io200_entry" with " 200:" to "melsecnet_io223_entry" with "
    // 223:".
    for (int io = 200; io <= 223; ++io) {
        pairs.push_back({"melsecnet_io" + std::to_string(io) + "_entry", " " + std::to_string(io) + ":"});
    }
    for (int offset = 0; offset <= 15; ++offset) {
        // The label has two digits, so numbers below 10 get a leading zero: 7 becomes "07" and 12
        // stays "12".
        const std::string digits = (offset < 10 ? "0" : "") + std::to_string(offset);
        // The first eight are inputs and the rest outputs, but the number runs on: offset 7 gives
        // "modbus_in107_entry" with " B+07:", offset 8 gives "modbus_out108_entry" with " B+08:".
        pairs.push_back(
            {std::string(offset < 8 ? "modbus_in" : "modbus_out") + std::to_string(100 + offset) + "_entry",
             " B+" + digits + ":"});
    }
    for (const auto& [name, label] : pairs) {
        SCOPED_TRACE(name);
        GtkWidget* entry = named(name);
        // Stops the test for a missing name, because the entry's parent is read next.
        ASSERT_TRUE(entry && GTK_IS_ENTRY(entry));
        GList* siblings = gtk_container_get_children(GTK_CONTAINER(entry->parent));
        const int at = g_list_index(siblings, entry);
        // The label is the sibling directly before the entry, so an entry must not be the first
        // child of its box.
        EXPECT_EQ(labelTextOf(GTK_WIDGET(g_list_nth_data(siblings, at - 1))), label);
        g_list_free(siblings);
        EXPECT_STREQ(textOf(name), "");
    }
    // Three MELSEC rows of eight, one under the other.
    EXPECT_EQ(testsupport::tableCellOf(named("melsecnet_io216_entry")->parent).top, 4u);

    showPage(kInterfacePage);
    const std::string address(1000, '7');
    gtk_entry_set_text(GTK_ENTRY(named("melsecnet_io223_entry")), "");
    // The thousand digits are typed, not set, so the entry's handling of keys is checked for a
    // limit too.
    EXPECT_EQ(typedAtEnd("melsecnet_io223_entry", address), address);
}

TEST_F(SettingsLayoutInterfaceGui, ThePageIsSavedAsScreenshotsWithItsDump) {
    const std::string pageLines = savePageDump("vbox14", "label999", "settings_dialog_page8.dump");
    // The newline before and the tab after the name make sure that it is the whole first field of
    // a line, not part of a longer name.
    EXPECT_NE(pageLines.find("\nmelsecnet_io223_entry\t"), std::string::npos);
    // How many pictures it takes depends on the height of the page, so the test asks for at least
    // one.
    EXPECT_GE(savePageScreens(kInterfacePage, "settings_dialog_page8_part"), 1);
}
