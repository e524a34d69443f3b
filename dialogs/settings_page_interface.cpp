// Page 8 of the settings dialog, "Interface Board": the driver type, the QorBUS serial and network
// settings with the extra IO card, the Modbus and MELSEC peripheral buses, and the two parallel-port
// frames that are built and filled but never shown. The settings logic fills and reads every named
// widget; the builder only gives the lists and start texts.
#include "dialogs/settings_form_rows.h"
#include "dialogs/settings_pages.h"

namespace settings_layout::form_rows::interface_page {
namespace {

// The first row of kQorbusRows makes the page root under this key, and the title and each
// pageFrame on the page name it as their parent. Sharing one constant keeps them attached to the
// same box if the key changes.
constexpr const char* kPage = "vbox14";

// A row label that keeps GTK's justification, as most of this page's do.
constexpr DialogNode plainRowLabel(const char* table, int row, const char* text) {
    // The "Input Address:", "Output Address:" and "IO Address:" rows call rowLabel directly
    // instead, so a change here does not reach them.
    return leftJustified(rowLabel(table, row, text));
}

// The entry of a serial port combo: any device name, the list only a help.
constexpr DialogNode serialEntry(const char* name, const char* combo) {
    // The entry is left writable and the combos it goes into are not marked listedOnly, so a
    // device missing from the list, such as /dev/ttyUSB2, can still be typed. The combo argument
    // has to repeat the key or name of the combo row exactly, since that is how the entry finds
    // its parent.
    return widgetRow(K::ComboEntry, name).in(combo).widthChars(32).tooltip("Serial port interface.");
}

// A field of a bus row's box, packed at the start without expand.
constexpr DialogNode boxed(const DialogNode& row, const char* box) {
    // Works on a copy of the row, so callers can go on chaining a border, items or a width onto
    // the result. Without expand, the fields in a box keep their requested width instead of
    // sharing out the spare space, which is what lets eight address entries sit side by side.
    return row.in(box).pack(false, true);
}

// A combo whose entry shows a listed value and takes no typing.
constexpr DialogNode listedEntry(const char* name, const char* combo, int width, const char* tooltip) {
    // The callers also mark the combo itself listedOnly. The two settings go together: one stops
    // typing in the entry, the other limits the combo to its items.
    return widgetRow(K::ComboEntry, name).in(combo).readOnly().widthChars(width).tooltip(tooltip);
}

// The label before an address entry and the entry, in their row's box; the label's key lets a member
// move it.
constexpr DialogNode addressLabel(const char* key, const char* box, const char* text) {
    // The key is a template when the row belongs to a family: "melsec_io%d_label" gives each
    // number its own label, which a FamilyDifference can then replace for part of the range.
    return widgetRow(K::Label).keyed(key).in(box).pack(false, false).text(text).justify(GTK_JUSTIFY_CENTER);
}
// Unlike its label, the entry has a name, because the settings logic looks it up to fill and read
// it. The name therefore needs a %d or %c in a family, or all members would share one.
constexpr DialogNode addressEntry(const char* name, const char* box, const char* tooltip) {
    return boxed(widgetRow(K::Entry, name), box).widthChars(8).tooltip(tooltip);
}

constexpr const char* kDriverTypes[] = {"None", ""};
// Linux device paths and Windows COM names stand in one list, with no choice by platform. Since
// serialEntry accepts typing, this list limits nothing.
constexpr const char* kQorbusPorts[] = {
    "/dev/ttyS0",    "/dev/ttyS1", "/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyACM0", "/dev/qorplc",
    "/dev/qordrive", "COM1:",      "COM2:",        "COM3:",        "COM4:"};
// Not a copy of kQorbusPorts: it leads with /dev/ttyS1 instead of /dev/ttyS0 and offers
// /dev/qorplc2 where the other has /dev/qorplc. Keep the two lists apart when editing either.
constexpr const char* kExtraCardPorts[] = {
    "/dev/ttyS1",   "/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyACM0",
    "/dev/qorplc2", "COM1:",      "COM2:",        "COM3:",        "COM4:"};
constexpr const char* kModbusPorts[] = {
    "/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/modbus",
    "COM1:",      "COM2:",      "COM3:",        "COM4:"};
// The baud rate entry is read-only, so a rate can be picked by the operator only if it is listed
// here.
constexpr const char* kModbusBauds[] = {"9600", "19200", "38400", "57600", "115200"};
// The sixteen Modbus points are numbered from the chosen base B: inputs at B+0 to B+7, outputs at
// B+8 to B+15. Base 100 gives 100 to 115, 250 gives 250 to 265 and 400 gives 400 to 415, so none
// of them meets the MELSEC numbers 200 to 223. Check a new base against that range too.
constexpr const char* kModbusBases[] = {"100", "250", "400"};
constexpr const char* kMelsecPorts[] = {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB0", "/dev/ttyUSB1",
                                        "COM1:",      "COM2:",      "COM3:",        "COM4:"};
// Shorter than the Modbus list, and just as binding, because this baud rate entry is read-only as
// well.
constexpr const char* kMelsecBauds[] = {"9600", "19200"};

// The UDP table is declared here with 16 rows but filled from three arrays: the card count in row
// 0, the cards in rows 1 to 10 from kCardRows, and rows 11 to 15 from kQorbusTailRows. The spin
// button's upper limit of 10 matches the ten members of kCards, so allowing more cards means
// changing the limit, the family, the tail's row numbers and the table size together. With wrap,
// stepping up from 10 returns to 1.
constexpr DialogNode kQorbusRows[] = {
    pageRoot(kPage, "_Interface Board", "label999").border(2),
    pageTitle(kPage, "Interface Board:"),

    pageFrame(kPage, "Control Interface Type:").named("frame38").pack(false, true, 2).border(2),
    widgetRow(K::Table).keyed("interface_type_table").in("frame38").cells(1, 3).border(2),
    widgetRow(K::Label)
        .keyed("interface_type_label")
        .in("interface_type_table")
        .attach(0, 1, 0, 1)
        .options(GTK_FILL, 0)
        .text("Interface _Type:")
        .mnemonic()
        .justify(GTK_JUSTIFY_CENTER)
        .align(0, 0.5),
    rowField(K::Combo, "driver_type_combo", "interface_type_table", 0).items(kDriverTypes).listedOnly(),
    widgetRow(K::ComboEntry, "driver_type_combo_entry")
        .in("driver_type_combo")
        .readOnly()
        .tooltip("Interface Board Driver type used."),
    widgetRow(K::Label).in("interface_type_table").rowUnit(0).text(" ").options(kExpandFill, 0).justify(-1),

    pageFrame(kPage, "Serial Port QorBUS Settings:").named("frame63").border(2),
    widgetRow(K::Table).keyed("qorbus_serial_table").in("frame63").cells(1, 2).border(3),
    plainRowLabel("qorbus_serial_table", 0, "Serial Port:"),
    rowField(K::Combo, "", "qorbus_serial_table", 0)
        .keyed("qorbus_serialport_combo")
        .options(GTK_FILL, 0)
        .border(2)
        .items(kQorbusPorts),
    serialEntry("qorbus_serialport_entry", "qorbus_serialport_combo"),

    pageFrame(kPage, "UDP/IP over Ethernet QorBUS Settings:").named("frame62").border(2),
    widgetRow(K::Table).keyed("qorbus_udp_table").in("frame62").cells(16, 2).border(3),
    plainRowLabel("qorbus_udp_table", 0, "Number of cards:"),
    spinField("qorbus_n_cards_spinbutton", "qorbus_udp_table", 0, 1, 1, 10, 1, 1, 0)
        .options(GTK_FILL, 0)
        .wrap()
        .tooltip("Total number of cards netwoked using QorBUS UDP."),
};

// Card N's address in row N + 1.
constexpr Family kCards{0, 9, 1, 1};
// Expanded once per member of kCards: member 0 becomes "Card 0 IP Address:" with
// qorbus_0_ipaddr_entry in row 1, and member 9 lands in row 10. All ten rows are built whatever
// the card count says, and all begin with the same start text.
constexpr DialogNode kCardRows[] = {
    plainRowLabel("qorbus_udp_table", 1, "Card %d IP Address:"),
    rowField(K::Entry, "qorbus_%d_ipaddr_entry", "qorbus_udp_table", 1)
        .text("192.168.0.100")
        .widthChars(64)
        .tooltip("IP Address for UDP/IP over ethernet."),
};

// Row 11 is the first one free after the last card. In the extra card frame the table goes into
// the alignment and not into the frame, since a GTK frame holds a single child. The serial combo
// there has only a key; the named widget for the settings logic is its entry.
constexpr DialogNode kQorbusTailRows[] = {
    plainRowLabel("qorbus_udp_table", 11, "Broadcast IP Address:"),
    rowField(K::Entry, "qorbus_broadcast_ipaddr_entry", "qorbus_udp_table", 11)
        .text("192.168.0.255")
        .widthChars(64)
        .tooltip("Broadcast IP Address used to synchronize all axies."),
    plainRowLabel("qorbus_udp_table", 12, "UDP/IP Port:"),
    takingText(spinField("qorbus_udp_port_spinbutton", "qorbus_udp_table", 12, 2005, 1, 65535, 1, 1, 0))
        .tooltip("UDP port number."),
    plainRowLabel("qorbus_udp_table", 13, "Emergency recovery:"),
    rowField(K::CheckButton, "auto_reenable_drives_checkbutton", "qorbus_udp_table", 13)
        .options(GTK_FILL, 0)
        .text("Automaticaly re-enable drives after Emergency Reset")
        .tooltip("Requires updated BLDC QorDrive boards."),
    plainRowLabel("qorbus_udp_table", 14, "Reset-drives script:"),
    rowField(K::Entry, "reset_drives_script_entry", "qorbus_udp_table", 14)
        .text("reset_drives.sh")
        .invisibleChar(0x2022)
        .tooltip("Shell script executed before homing to reset drive errors"),
    plainRowLabel("qorbus_udp_table", 15, "Rearm-drives script:"),
    rowField(K::Entry, "rearm_drives_script_entry", "qorbus_udp_table", 15)
        .text("rearm_drives.sh")
        .invisibleChar(0x2022)
        .tooltip("Shell script executed before re-enabling drives to clear any overflows, etc."),

    pageFrame(kPage, "Extra QorBUS IO Card:").named("frame_1234").border(2).titleMarkup(),
    frameIndent("extra_card_alignment", "frame_1234"),
    widgetRow(K::Table).keyed("extra_card_table").in("extra_card_alignment").cells(2, 2).border(3),
    rowField(K::CheckButton, "enable_extra_qorbus_io_card_checkbutton", "extra_card_table", 0)
        .options(GTK_FILL, 0)
        .text("Enable Extra QorBus IO Card (IO mapped from 300)")
        .tooltip("Enable extra IO Card."),
    plainRowLabel("extra_card_table", 1, "Serial Port:"),
    rowField(K::Combo, "", "extra_card_table", 1)
        .keyed("extra_card_port_combo")
        .options(GTK_FILL, 0)
        .border(2)
        .items(kExtraCardPorts),
    serialEntry("extra_qorbus_io_card_port_entry", "extra_card_port_combo"),
};

// The boxes in rows 3 and 4 are created empty; kModbusInputRows and kModbusOutputRows fill them by
// key. The base number's combo is spelled with "ip" and its entry with "io", so the entry's parent
// argument must keep the combo's spelling.
constexpr DialogNode kModbusRows[] = {
    pageFrame(kPage, "ModBUS peripheral BUS connection:").named("frame60").pack(false, false).border(1),
    widgetRow(K::Table).keyed("modbus_table").in("frame60").cells(5, 2),
    rowField(K::CheckButton, "enable_modbus_checkbutton", "modbus_table", 0)
        .options(GTK_FILL, 0)
        .text("Enable ModBUS BUS serial interface.")
        .tooltip("Enable Modbus BUS Connection."),
    plainRowLabel("modbus_table", 1, "Serial Port:"),
    rowBox("modbus_port_box", "modbus_table", 1),
    boxed(widgetRow(K::Combo, "modbus_serialport_combo"), "modbus_port_box").border(2).items(kModbusPorts),
    serialEntry("modbus_serialport_entry", "modbus_serialport_combo"),
    widgetRow(K::Label).in("modbus_port_box").pack(false, false).text("  Baud Rate:"),
    boxed(widgetRow(K::Combo, "modbus_baudrate_combo"), "modbus_port_box").items(kModbusBauds).listedOnly(),
    listedEntry("modbus_baudrate_entry", "modbus_baudrate_combo", 8, "Communication speed"),
    plainRowLabel("modbus_table", 2, "Base I/O Number:"),
    rowBox("modbus_base_box", "modbus_table", 2),
    widgetRow(K::Combo, "modbus_base_ip_addr_combo")
        .in("modbus_base_box")
        .pack(true, true)
        .items(kModbusBases)
        .listedOnly(),
    listedEntry("modbus_base_io_addr_entry", "modbus_base_ip_addr_combo", 6,
                "Number of the First Modbus Input in qorcontrol"),
    widgetRow(K::Label)
        .in("modbus_base_box")
        .pack(true, true)
        .text("(Note: Base IO Number must be higher than total number of base driver inputs or outputs + "
              "PLC vars.)")
        .align(0, 0.5),
    rowLabel("modbus_table", 3, "Input Address:"),
    rowBox("modbus_in_box", "modbus_table", 3),
    rowLabel("modbus_table", 4, "Output Address:"),
    rowBox("modbus_out_box", "modbus_table", 4),
};

// The entries' names carry 100 plus the offset from the base the operator chooses.
constexpr const char* kModbusTooltip = "ID:[R]ADDR[:ONVALUE:OFFVALUE]";
// %d takes the member number and %c that number plus 100. Member 3 gets the label " B+03:" and the
// entry modbus_in103_entry; with base 250 it stands for I/O 253, while its widget name stays the
// same.
constexpr Family kModbusInputs{0, 7, 100};
constexpr DialogNode kModbusInputRows[] = {
    addressLabel("modbus_in%d_label", "modbus_in_box", " B+0%d:"),
    addressEntry("modbus_in%c_entry", "modbus_in_box", kModbusTooltip),
};
// Outputs continue the count where the inputs stop, so both share one base. Member 12 gets "
// B+12:" and modbus_out112_entry, which is I/O 412 when the base is 400.
constexpr Family kModbusOutputs{8, 15, 100};
// Kept as a constant of its own so that kTwoDigitOffsets can derive its replacement from it, with
// the same key and box and only the text changed.
constexpr DialogNode kModbusOutputLabel = addressLabel("modbus_out%d_label", "modbus_out_box", " B+%d:");
constexpr DialogNode kModbusOutputRows[] = {
    kModbusOutputLabel,
    addressEntry("modbus_out%c_entry", "modbus_out_box", kModbusTooltip),
};
// Members 8 and 9 need the leading zero written out, or they would read " B+8:" beside the inputs'
// " B+07:". From 10 on the plain template already has two digits.
constexpr FamilyDifference kTwoDigitOffsets[] = {{8, 9, kModbusOutputLabel.text(" B+0%d:")}};

// Only rows 0 and 1 of the five-row table are filled here; kMelsecAddressRowRows supplies rows 2
// to 4.
constexpr DialogNode kMelsecRows[] = {
    pageFrame(kPage, "MelSecNet peripheral BUS connection:").named("frame61").border(1),
    widgetRow(K::Table).keyed("melsec_table").in("frame61").cells(5, 2),
    rowField(K::CheckButton, "enable_melsecnet_checkbutton", "melsec_table", 0)
        .options(GTK_FILL, 0)
        .text("Enable MelSecNet serial interface.")
        .tooltip("Enable Modbus BUS Connection (Even Parity, 7 bits, 1 stop bit, Dedicated Protocol 1)"),
    plainRowLabel("melsec_table", 1, "Serial Port:"),
    rowBox("melsec_port_box", "melsec_table", 1),
    boxed(widgetRow(K::Combo, "melsecnet_serialport_combo"), "melsec_port_box").border(2).items(kMelsecPorts),
    serialEntry("melsecnet_serialport_entry", "melsecnet_serialport_combo"),
    widgetRow(K::Label).in("melsec_port_box").pack(false, false).text("  Baud Rate:"),
    boxed(widgetRow(K::Combo, "melsecnet_baudrate_combo"), "melsec_port_box")
        .items(kMelsecBauds)
        .listedOnly(),
    listedEntry("melsecnet_baudrate_entry", "melsecnet_baudrate_combo", 8,
                "Communication speed (7 bits, Even Parity, 1 Stop Bit, Dedicated Protocol 1)"),
};

// The three address rows of eight I/O numbers each, 200 to 223.
constexpr Family kMelsecAddressRows{0, 2, 0, 1};
// The row moves down by one for each member, so members 0, 1 and 2 give table rows 2, 3 and 4 with
// the boxes melsec_io_box0, melsec_io_box1 and melsec_io_box2.
constexpr DialogNode kMelsecAddressRowRows[] = {
    rowLabel("melsec_table", 2, "IO Address:"),
    rowBox("melsec_io_box%d", "melsec_table", 2),
};
// The member number is the I/O number itself, so label and entry both use %d, and no base or
// offset is added as on the Modbus side.
constexpr Family kMelsecAddresses{200, 223};
// Placed in the first box, which is right for 200 to 207 only; kMelsecAddressBoxes moves the
// others.
constexpr DialogNode kMelsecLabel = addressLabel("melsec_io%d_label", "melsec_io_box0", " %d:");
constexpr DialogNode kMelsecEntry = addressEntry("melsecnet_io%d_entry", "melsec_io_box0", "ID:ADDR");
// The label comes before its entry because a box shows its children in the order they are packed.
constexpr DialogNode kMelsecAddressPair[] = {kMelsecLabel, kMelsecEntry};
// Eight numbers go to a box, so the box is (number - 200) / 8 rounded down: 214 gives 14 / 8, box
// 1. Label and entry each need a line per range; moving just one would part a number from its
// field. Without these lines all 24 pairs would crowd into the first row.
constexpr FamilyDifference kMelsecAddressBoxes[] = {
    {208, 215, kMelsecLabel.in("melsec_io_box1")},
    {208, 215, kMelsecEntry.in("melsec_io_box1")},
    {216, 223, kMelsecLabel.in("melsec_io_box2")},
    {216, 223, kMelsecEntry.in("melsec_io_box2")},
};

// A radio button of the parallel-port frame, in its cell without options.
constexpr DialogNode portRadio(const char* name, int column, int row, const char* caption,
                               const char* tooltip) {
    // Each button takes one cell: column 2, row 3 attaches from 2 to 3 and from 3 to 4. A caller
    // can override the options afterwards, as the quadrature button does. The second button of a
    // pair joins the first by name, so the first is listed ahead of it. For edge and polarity the
    // second is marked active; the pulse mode pair marks neither, and GTK then starts with the
    // first button of the group on.
    return widgetRow(K::RadioButton, name)
        .in("parallel_port_table")
        .attach(column, column + 1, row, row + 1)
        .options(0, 0)
        .text(caption)
        .tooltip(tooltip);
}
// Written as bare hex digits, with the "Hex" label beside the combo giving the base. The entry is
// not read-only, so another address can be entered.
constexpr const char* kParallelPortAddresses[] = {"0378", "0278", "CC00", ""};

// The parallel-port interface the builder never shows: the settings logic still fills and reads it, so
// an Apply keeps its preferences as they were.
constexpr DialogNode kParallelPortRows[] = {
    pageFrame(kPage, "Frequency/Direction Mode Interface Parameters:")
        .named("frame39")
        .pack(false, true, 2)
        .border(2)
        .hidden(),
    widgetRow(K::Table).keyed("parallel_port_table").in("frame39").cells(4, 4).border(2),
    widgetRow(K::Label)
        .keyed("parallel_port_address_label")
        .in("parallel_port_table")
        .rowLabel(0)
        .text("_Interface board base port address:")
        .mnemonic(),
    widgetRow(K::Combo, "interface_board_address_combo")
        .in("parallel_port_table")
        .attach(1, 3, 0, 1)
        .options(kExpandFill, 0)
        .items(kParallelPortAddresses),
    widgetRow(K::ComboEntry, "interface_board_address_entry")
        .in("interface_board_address_combo")
        .tooltip("Parallel port base address (on board LPT1, LPT2 or PCI card)."),
    widgetRow(K::Label)
        .in("parallel_port_table")
        .attach(3, 4, 0, 1)
        .options(kExpandFill, 0)
        .text("Hex")
        .justify(GTK_JUSTIFY_CENTER)
        .align(0, 0.5),
    plainRowLabel("parallel_port_table", 1, "Pulse mode:"),
    portRadio("step_dir_radiobutton", 1, 1, "Step/Direction", "Direction & Frequency Pulse Mode"),
    portRadio("quadrature_radiobutton", 2, 1, "A/B Quadrature", "Channel A/B Quadrature Pulse Mode")
        .options(GTK_FILL, 0)
        .group("step_dir_radiobutton"),
    plainRowLabel("parallel_port_table", 2, "Step Pulse Active Edge:"),
    portRadio("positive_pulse_edge_radiobutton", 1, 2, "Positive", "Steps occour on positive edges."),
    portRadio("negative_pulse_edge_radiobutton", 2, 2, "Negative", "Steps occour on negative edges.")
        .group("positive_pulse_edge_radiobutton")
        .active(),
    plainRowLabel("parallel_port_table", 3, "Output's Polarity:"),
    portRadio("positive_outputs_radiobutton", 1, 3, "Positive", "Outputs active high."),
    portRadio("negative_outputs_radiobutton", 2, 3, "Negative", "Outputs active low.")
        .group("positive_outputs_radiobutton")
        .active(),

    pageFrame(kPage, "QorControl IB card settings:").named("frame57").border(2).hidden(),
    widgetRow(K::Table).keyed("ib_card_table").in("frame57").cells(1, 2).border(3),
    widgetRow(K::Label)
        .in("ib_card_table")
        .attach(0, 1, 0, 1)
        .options(GTK_FILL, 0)
        .text("Extended Outputs:")
        .align(0, 0.5),
    rowField(K::CheckButton, "ibpp_extended_outputs_checkbutton", "ib_card_table", 0)
        .options(GTK_FILL, 0)
        .text("Use the last 4 Step/Direction line pairs as extended outputs 8 to 15.")
        .tooltip("The QorControl IB card has an option to use the last 4 step and direction lines as 5V "
                 "digital outputs."),
};

}  // namespace
}  // namespace settings_layout::form_rows::interface_page

// Rows name their parents by key, so the calls go from containers to contents. The order also sets
// how the frames follow each other down the page, as they are packed into one box.
void addInterfaceBoardPage(DialogLayout& layout) {
    using namespace settings_layout::form_rows::interface_page;
    // The page root is the first row of kQorbusRows, so this call comes before all the others. The
    // cards and the tail then go into the UDP table that the same array creates.
    layout.add(kQorbusRows).add(kCardRows, kCards).add(kQorbusTailRows);
    // kModbusRows first, because it makes modbus_in_box and modbus_out_box for the two address
    // families.
    layout.add(kModbusRows).add(kModbusInputRows, kModbusInputs);
    // The third argument swaps in the zero-padded label for members 8 and 9; the remaining members
    // use the rows as written.
    layout.add(kModbusOutputRows, kModbusOutputs, kTwoDigitOffsets);
    layout.add(kMelsecRows).add(kMelsecAddressRowRows, kMelsecAddressRows);
    // Has to follow the address rows, which create the three boxes that these 24 pairs are placed
    // in.
    layout.add(kMelsecAddressPair, kMelsecAddresses, kMelsecAddressBoxes);
    // Both frames in this array are hidden, so they take no room on the page, but their widgets
    // exist and can be found by name. Dropping this call would leave the settings logic without
    // them.
    layout.add(kParallelPortRows);
}
