// The settings dialog's bindings: each row ties widgets of the dialog to one preference of
// QorControlPrefs by a rule of settings/settings_rules.h. Fill shows every row's preference in its
// widgets when the dialog opens; apply reads the widgets back into the preferences, row by row in table
// order, and writes each value into the record at once.
//
// How a page plugs in: a page file settings/bind_<page>.cpp defines its table function declared in
// settings/settings_binding_pages.h (one static BindingTable built at first use) and adds one line,
// its function's name, to the list in settings/settings_binding_pages.cpp. Rows, for example:
//
//   using P = QorControlPrefs;
//   numberRow("x_max_acc_spinbutton", prefKey<&P::x_max_acc>(), BindRule::Acceleration),
//   numberRow("limit_minx_spinbutton", prefKey<&P::limit_min, &point3d::x>(), BindRule::Length),
//   numberRow("tool%d_radius_spinbutton", prefKey<&P::tool_radius>(), BindRule::Length).each(1, 5),
//   numberRow("tool%d_activate%d_output_spinbutton", prefKey<&P::tool_activate_output>(),
//             BindRule::Integer).each(1, 5).sub(0, 2),
//   numberRow("area%d_coord_spinbutton", prefKey<&P::vacuum_area_coords>(), BindRule::Length)
//       .each(1, 12, -1),                                          // key index = number - 1
//   numberRow("head_down_delay_spinbutton", prefKey<&P::tool_activate_delay>(), BindRule::Plain)
//       .at(0, 0),                                                 // a fixed index, no %d
//   flagRow("mode_3d_radiobutton", prefKey<&P::enable_mode_3d>()).partner("mode_2d_radiobutton"),
//   textRow("machine_name_entry", prefKey<&P::machine_name>()),    // N from the buffer: 511 of 512
//   optionalRow("enable_homeready_checkbutton", "homeready_input_spinbutton",
//               prefKey<&P::ready_for_home_input>()),             // .negativeShownAsZero(), .truncating()
//   radioRow(prefKey<&P::lathe_axis>(), {{"lathe_none_radiobutton", ' '}, {"lathe_a_radiobutton", 'A'}, ...})
//       .fillOtherwise("lathe_none_radiobutton"),                  // .applyOtherwise(0): none active
//
// A key is a member pointer (with a point's coordinate as a second one); arrays take the row's index,
// two-level arrays the index and the subindex. A %d in a widget name is the row's number (each), a second
// %d its subnumber (sub); the key's index is the number plus the offset given to each.
//
// Special rules are customRow(widget pattern, kind, fill, apply) with two functions of a BindingSite,
// which reads and sets widgets by name or %d pattern (formatted with the site's numbers) and reaches the
// record through site.prefs at site.index. A value read after another: put the row after that value's
// row; apply has already stored the earlier one in the record, so the function reads it from there
// (default_coordsys after auto_z_control, tool_intensity after tool_spindle_nr). Name every further
// widget a special rule touches with .uses(pattern, kind), so the conformance check finds it.
#pragma once

#include "config/qorcontrol_prefs.h"
#include "settings/settings_rules.h"

#include <gtk/gtk.h>

#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

// What a bound widget must be for its rule to read it.
enum class BoundKind { Spin, Toggle, Entry, Combo };

// A preference as the bindings reach it: its field's type and where the field's element lies in a record.
struct PrefKey {
    enum class Type { None, Bool, Int, Double, Text };
    Type type = Type::None;
    std::size_t textSize = 0;  // a Text key's buffer, terminator included
    // The element at index and subindex, or null when they lie outside the field.
    void* (*at)(QorControlPrefs& prefs, int index, int subindex) = nullptr;
};

namespace binding_key {

template <typename T>
constexpr bool isIndexed = std::is_array_v<T> && !std::is_same_v<std::remove_extent_t<T>, char>;

template <typename Leaf>
constexpr PrefKey::Type typeOf() {
    if constexpr (std::is_same_v<Leaf, bool>) {
        return PrefKey::Type::Bool;
    } else if constexpr (std::is_same_v<Leaf, int>) {
        return PrefKey::Type::Int;
    } else if constexpr (std::is_same_v<Leaf, double>) {
        return PrefKey::Type::Double;
    } else {
        static_assert(std::is_array_v<Leaf> && std::is_same_v<std::remove_extent_t<Leaf>, char>,
                      "a bound preference is a bool, an int, a double, a point's coordinate or a text");
        return PrefKey::Type::Text;
    }
}

// The field's element: arrays of numbers or texts take index, arrays of arrays index and subindex.
template <typename Field>
auto* element(Field& field, int index, int subindex) {
    if constexpr (isIndexed<Field>) {
        using Inner = std::remove_extent_t<Field>;
        const bool inside = index >= 0 && std::size_t(index) < std::extent_v<Field>;
        if constexpr (isIndexed<Inner>) {
            const bool subInside = subindex >= 0 && std::size_t(subindex) < std::extent_v<Inner>;
            return inside && subInside ? &field[index][subindex] : nullptr;
        } else {
            return inside ? &field[index] : nullptr;
        }
    } else {
        return &field;
    }
}

template <typename Field>
using Leaf = std::remove_pointer_t<decltype(element(std::declval<Field&>(), 0, 0))>;

}  // namespace binding_key

// The key of a preference field, or of one coordinate of a point field.
template <auto Member, auto Coordinate = nullptr>
PrefKey prefKey() {
    using Field = std::remove_reference_t<decltype(std::declval<QorControlPrefs&>().*Member)>;
    using Leaf = binding_key::Leaf<Field>;
    PrefKey key;
    if constexpr (std::is_null_pointer_v<decltype(Coordinate)>) {
        key.type = binding_key::typeOf<Leaf>();
        key.textSize = key.type == PrefKey::Type::Text ? sizeof(Leaf) : 0;
        key.at = [](QorControlPrefs& prefs, int index, int subindex) -> void* {
            return binding_key::element(prefs.*Member, index, subindex);
        };
    } else {
        static_assert(std::is_same_v<Leaf, point3d>, "a coordinate belongs to a point field");
        key.type = PrefKey::Type::Double;
        key.at = [](QorControlPrefs& prefs, int index, int subindex) -> void* {
            point3d* point = binding_key::element(prefs.*Member, index, subindex);
            return point ? &(point->*Coordinate) : nullptr;
        };
    }
    return key;
}

// One widget of a row in the dialog, its %d still to be formatted.
struct BoundWidget {
    const char* pattern;
    BoundKind kind;
};

// A radio button and the value stored while it is the first active one.
struct RadioCode {
    const char* widget;
    double code;
};

class BindingSite;
using BindingFunction = void (*)(BindingSite& site);

struct Binding {
    BindRule rule = BindRule::Plain;
    PrefKey key;
    // The widget the rule reads: the spin button of a number or optional number, the button of a flag,
    // the entry of a text; a special rule's own.
    BoundWidget widget{nullptr, BoundKind::Spin};
    int first = 0, last = 0, indexOffset = 0;  // the numbers of the first %d
    int subFirst = 0, subLast = 0;             // of the second %d (the key's subindex)
    const char* partnerName = nullptr;         // flag: the radio made active when clear
    const char* checkName = nullptr;           // optional number: its check button
    bool negativeAsZero = false;               // optional number: a negative number shows as 0
    bool truncatedRead = false;                // optional number: the spin value cut, not rounded
    std::vector<RadioCode> codes;              // radio code
    const char* otherwiseName = nullptr;       // radio code: the button for a value of no code
    bool keepWhenNoneActive = true;            // radio code: apply with no code's button active
    double noneActiveValue = 0;
    BindingFunction customFill = nullptr;
    BindingFunction customApply = nullptr;
    std::vector<BoundWidget> further;  // the other widgets a special rule reads or sets

    // The numbers the first %d takes, the key's index being number + indexOffset.
    Binding each(int firstNumber, int lastNumber, int offset = 0) const;
    // The numbers of the second %d, which are the key's subindex.
    Binding sub(int firstNumber, int lastNumber) const;
    // A fixed index and subindex for a name without %d.
    Binding at(int index, int subindex = 0) const;
    Binding partner(const char* radio) const;
    Binding negativeShownAsZero() const;
    Binding truncating() const;
    Binding fillOtherwise(const char* radio) const;
    Binding applyOtherwise(double value) const;
    Binding uses(const char* pattern, BoundKind kind) const;
};

using BindingTable = std::vector<Binding>;

// A spin button under one of the number rules (Plain to Angle).
Binding numberRow(const char* spin, PrefKey key, BindRule rule);
Binding flagRow(const char* button, PrefKey key);
Binding textRow(const char* entry, PrefKey key);
Binding optionalRow(const char* check, const char* spin, PrefKey key);
Binding radioRow(PrefKey key, std::vector<RadioCode> codes);
// A special rule; key may be PrefKey{} when its functions reach several fields themselves.
Binding customRow(const char* widget, BoundKind kind, PrefKey key, BindingFunction fill,
                  BindingFunction apply);

// One row at one of its numbers, as a special rule's functions see it.
class BindingSite {
  public:
    BindingSite(GtkWidget* dialog, QorControlPrefs& prefs, const Binding& row, int number, int subNumber);

    QorControlPrefs& prefs;
    const Binding& row;
    const int number, subNumber;  // the widget name's numbers
    const int index, subindex;    // the key's

    GtkWidget* dialog() const { return dialog_; }
    double lengthUnits() const { return prefs.length_units; }
    // The widget's name: pattern with its %d replaced by number, then subNumber.
    std::string name(const char* pattern) const;
    GtkWidget* widget(const char* pattern) const;

    // The row's key at this site; a key of another type, or none, is a fault of the table and aborts.
    bool& flagKey() const;
    int& intKey() const;
    double& doubleKey() const;
    char* textKey() const;

    // Widgets by name or pattern; a missing widget reads as 0, false or "" and takes nothing.
    double spinValue(const char* pattern) const;
    // Sets a spin button and notes what it shows, for spinUnchanged.
    void showSpin(const char* pattern, double value) const;
    // Whether the spin button still shows what fill showed.
    bool spinUnchanged(const char* pattern) const;
    bool isActive(const char* pattern) const;
    void setActive(const char* pattern, bool active) const;
    std::string entryText(const char* pattern) const;
    void setEntryText(const char* pattern, const char* text) const;
    // A combo's list of texts (its entry keeps its text).
    void setComboList(const char* pattern, const std::vector<std::string>& texts) const;

  private:
    GtkWidget* dialog_;
};

// A combo's list of texts; its entry keeps its text.
void setComboTexts(GtkWidget* combo, const std::vector<std::string>& texts);

// Shows every row's preference in its widgets, noting what each unit-converted number and cut text showed.
void fillBindings(GtkWidget* dialog, QorControlPrefs& prefs, const BindingTable& rows);
// Reads every row's widgets back into the preferences, in table order. A unit-converted number that
// still shows what fill showed, and a text that fill showed cut at its entry's limit and is unchanged,
// keep their stored value. Lengths use prefs.length_units, the unit the dialog was showing.
void applyBindings(GtkWidget* dialog, QorControlPrefs& prefs, const BindingTable& rows);

// Every widget the rows name, formatted, with the kind its rule reads, for conformance checks.
struct NamedWidget {
    std::string name;
    BoundKind kind;
};
std::vector<NamedWidget> boundWidgets(const BindingTable& rows);
// Whether widget is of a kind that kind's rules can read.
bool widgetFitsKind(GtkWidget* widget, BoundKind kind);
