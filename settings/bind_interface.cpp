// The bindings of the "Interface Board" page: the controller interface, the QorBUS serial and network
// settings with the extra I/O card, the Modbus and MELSEC peripheral buses and the pulse-mode card.
#include "settings/settings_binding_pages.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace interface_bindings {
namespace {

using P = QorControlPrefs;

// The driver by its translated name; any other text is the Null Driver. Choosing one also marks the
// board as version 1.0.
void fillDriverType(BindingSite& site) {
    site.setComboList("driver_type_combo", P::driverTypeNames());
    site.setEntryText(site.row.widget.pattern, site.prefs.driverTypeName());
}

void applyDriverType(BindingSite& site) {
    site.prefs.setDriverTypeByName(site.entryText(site.row.widget.pattern).c_str());
}

int heldToInt(long value) {
    return int(std::clamp<long>(value, INT_MIN, INT_MAX));
}

// A number shown as decimal text and read back from its leading digits, 0 when it has none.
void fillDecimalText(BindingSite& site) {
    site.setEntryText(site.row.widget.pattern, std::to_string(site.intKey()).c_str());
}

void applyDecimalText(BindingSite& site) {
    const std::string text = site.entryText(site.row.widget.pattern);
    site.intKey() = heldToInt(std::strtol(text.c_str(), nullptr, 10));
}

// The parallel port's base address as four hexadecimal digits; a text that starts with none keeps the
// stored address.
void fillHexadecimalText(BindingSite& site) {
    char text[16];
    std::snprintf(text, sizeof text, "%04x", unsigned(site.intKey()));
    site.setEntryText(site.row.widget.pattern, text);
}

void applyHexadecimalText(BindingSite& site) {
    const std::string text = site.entryText(site.row.widget.pattern);
    char* end = nullptr;
    const unsigned long address = std::strtoul(text.c_str(), &end, 16);
    if (end != text.c_str()) {
        site.intKey() = int(std::min<unsigned long>(address, INT_MAX));
    }
}

Binding decimalTextRow(const char* entry, PrefKey key) {
    return customRow(entry, BoundKind::Entry, key, fillDecimalText, applyDecimalText);
}

BindingTable interfaceRows() {
    return {
        customRow("driver_type_combo_entry", BoundKind::Entry, prefKey<&P::driver_type>(), fillDriverType,
                  applyDriverType)
            .uses("driver_type_combo", BoundKind::Combo),
        textRow("qorbus_serialport_entry", prefKey<&P::qorbus_serialport>()),
        textRow("qorbus_%d_ipaddr_entry", prefKey<&P::qorbus_ipaddr>()).each(0, 9),
        textRow("qorbus_broadcast_ipaddr_entry", prefKey<&P::qorbus_ipaddr>()).at(10),
        numberRow("qorbus_udp_port_spinbutton", prefKey<&P::qorbus_udp_port>(), BindRule::Integer),
        numberRow("qorbus_n_cards_spinbutton", prefKey<&P::qorbus_udp_ncards>(), BindRule::Integer),
        flagRow("auto_reenable_drives_checkbutton", prefKey<&P::qorbus_auto_reenable_drives>()),
        textRow("reset_drives_script_entry", prefKey<&P::reset_drives_script>()),
        textRow("rearm_drives_script_entry", prefKey<&P::rearm_drives_script>()),
        flagRow("enable_extra_qorbus_io_card_checkbutton", prefKey<&P::enable_qorbus_extra_io_card>()),
        textRow("extra_qorbus_io_card_port_entry", prefKey<&P::qorbus_extra_io_card_serialport>()),

        flagRow("enable_modbus_checkbutton", prefKey<&P::modbus_enabled>()),
        textRow("modbus_serialport_entry", prefKey<&P::modbus_serialport>()),
        decimalTextRow("modbus_baudrate_entry", prefKey<&P::modbus_baudrate>()),
        decimalTextRow("modbus_base_io_addr_entry", prefKey<&P::modbus_base_io_addr>()),
        textRow("modbus_in%d_entry", prefKey<&P::modbus_inputs>()).each(100, 107, -100),
        textRow("modbus_out%d_entry", prefKey<&P::modbus_outputs>()).each(108, 115, -108),

        flagRow("enable_melsecnet_checkbutton", prefKey<&P::melsecnet_enabled>()),
        textRow("melsecnet_serialport_entry", prefKey<&P::melsecnet_serialport>()),
        decimalTextRow("melsecnet_baudrate_entry", prefKey<&P::melsecnet_baudrate>()),
        // Each address field keeps 39 characters of a longer text.
        textRow("melsecnet_io%d_entry", prefKey<&P::melsecnet_io_addrs>()).each(200, 223, -200),

        // The pulse-mode card, whose frames the dialog never shows.
        flagRow("positive_pulse_edge_radiobutton", prefKey<&P::active_pulse_edge>())
            .partner("negative_pulse_edge_radiobutton"),
        flagRow("positive_outputs_radiobutton", prefKey<&P::outputs_polarity>())
            .partner("negative_outputs_radiobutton"),
        flagRow("quadrature_radiobutton", prefKey<&P::quadrature_mode>()).partner("step_dir_radiobutton"),
        customRow("interface_board_address_entry", BoundKind::Entry, prefKey<&P::interface_base_port>(),
                  fillHexadecimalText, applyHexadecimalText),
        flagRow("ibpp_extended_outputs_checkbutton", prefKey<&P::ibpp_extended_outputs>()),
    };
}

}  // namespace
}  // namespace interface_bindings

const BindingTable& interfaceBoardBindings() {
    static const BindingTable rows = interface_bindings::interfaceRows();
    return rows;
}
