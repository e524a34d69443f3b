// Row patterns that the table, tool and alarm pages of the settings dialog share beyond those of
// settings_rows.h: the pieces of a row's group box, and the two departures from the row pattern those
// pages make most. Each page file keeps its own tables in a namespace of its own inside form_rows, so
// the unity build meets no private name of one page in another.
#pragma once

#include "dialogs/settings_rows.h"

namespace settings_layout {
namespace form_rows {

constexpr int kExpandFill = GTK_EXPAND | GTK_FILL;

// A label that keeps GTK's own (left) justification where the row pattern centres it.
constexpr DialogNode leftJustified(DialogNode label) {
    label.look.justify = -1;
    return label;
}

// A spin button that takes any typed character, not only a number.
constexpr DialogNode takingText(DialogNode spin) {
    spin.look.numeric = false;
    return spin;
}

// A field attached in column 1 that takes no spare width.
constexpr DialogNode narrowField(WidgetKind kind, const char* name, const char* table, int row) {
    return rowField(kind, name, table, row).options(GTK_FILL, 0);
}

// In a row's box, labels and check buttons keep their size; spin buttons are numeric and take the
// box's spare width.
constexpr DialogNode boxLabel(const char* box, const char* text) {
    return widgetRow(K::Label).in(box).pack(false, false).text(text);
}
constexpr DialogNode boxCheck(const char* name, const char* box, const char* caption) {
    return boxButton(K::CheckButton, name, box, caption);
}
constexpr DialogNode boxSpin(const char* name, const char* box, double value, double lower, double upper,
                             double step, double page, int digits) {
    return widgetRow(K::SpinButton, name)
        .in(box)
        .pack(true, true)
        .adjust(value, lower, upper, step, page)
        .digits(digits)
        .numeric();
}

}  // namespace form_rows
}  // namespace settings_layout
