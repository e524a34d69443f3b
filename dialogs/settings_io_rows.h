// The row patterns of the "Input / Output" page. Its tables depart from the form rows of the other
// pages: every cell, fields included, is attached x FILL and y none unless a row says otherwise, and
// labels keep GTK's justification. The page's own namespace keeps these names and its files' private
// ones apart from the other pages', which share a unity build.
#pragma once

#include "dialogs/settings_rows.h"

namespace settings_layout::io_page {

constexpr int kExpandFill = GTK_EXPAND | GTK_FILL;
constexpr const char* kIoPage = "vbox28";

// A row's widget in the cell from column left to right of row top.
constexpr DialogNode inCell(const DialogNode& row, const char* table, int left, int right, int top) {
    return row.in(table).attach(left, right, top, top + 1).options(GTK_FILL, 0);
}

// A label standing right in its cell, as the row labels do.
constexpr DialogNode labelAt(const char* table, int column, int row, const char* text) {
    return inCell(widgetRow(K::Label).text(text), table, column, column + 1, row).align(1, 0.5);
}

// A label standing left in its cell (units and the labels the rows mark left).
constexpr DialogNode leftLabelAt(const char* table, int column, int row, const char* text) {
    return labelAt(table, column, row, text).align(0, 0.5);
}

// A length-unit label, whose text the settings logic replaces at every filling.
constexpr DialogNode unitAt(const char* name, const char* table, int row) {
    return inCell(widgetRow(K::Label, name).text("units"), table, 2, 3, row).align(0, 0.5);
}

// The box of a cell, holding its widgets packed from the start without expand or fill.
constexpr DialogNode boxAt(const char* key, const char* table, int left, int right, int row) {
    return inCell(widgetRow(K::HBox).keyed(key), table, left, right, row);
}

// A spin button on its adjustment; the rows add the numeric, wrap and snap flags they set.
constexpr DialogNode spinRow(const char* name, double value, double lower, double upper, double step,
                             double page, int digits) {
    return widgetRow(K::SpinButton, name).adjust(value, lower, upper, step, page).digits(digits);
}

// A coordinate in millimetres (or the length unit), as the measuring and detection frames have them.
constexpr DialogNode coordinateSpin(const char* name) {
    return spinRow(name, 0, -1000000, 1000000, 1, 1, 5).numeric();
}

constexpr DialogNode checkRow(const char* name, const char* caption) {
    return widgetRow(K::CheckButton, name).text(caption);
}

// A labelled member of a box of fields (" X:" and its spin button), the field taking the room left.
constexpr DialogNode boxLabel(const char* box, const char* text) {
    return widgetRow(K::Label).in(box).text(text);
}
constexpr DialogNode boxField(const DialogNode& field, const char* box) {
    return field.in(box).pack(true, true);
}

}  // namespace settings_layout::io_page
