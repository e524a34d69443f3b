// The row patterns every page of the settings dialog shares: the page's root and title, its frames,
// and the form rows inside them (a row label, a field, a unit, a box of buttons). Page tables start
// their rows from these and add what departs from them. The pages' own tables live in this namespace
// too, each file's in an unnamed one inside it.
#pragma once

#include "dialogs/dialog_layout.h"

namespace settings_layout {

using K = WidgetKind;

// A page: its box in the notebook, its tab label made once the page's content is.
constexpr DialogNode pageRoot(const char* name, const char* tab, const char* tabName) {
    return widgetRow(K::VBox, name).in("notebook").tab(tab, tabName);
}

// The title at the top of a page.
constexpr DialogNode pageTitle(const char* page, const char* text) {
    return widgetRow(K::Label)
        .in(page)
        .pack(false, false)
        .text(text)
        .justify(GTK_JUSTIFY_CENTER)
        .miscPadding(0, 4);
}

// A frame of a page, one under the other.
constexpr DialogNode pageFrame(const char* page, const char* title) {
    return widgetRow(K::Frame).in(page).pack(false, true).title(title);
}

// A frame's content indented 12 pixels from the left, as several frames hold their table.
constexpr DialogNode frameIndent(const char* key, const char* frame) {
    return widgetRow(K::Alignment)
        .keyed(key)
        .in(frame)
        .align(0.5, 0.5)
        .scale(1, 1)
        .alignmentPadding(0, 0, 12, 0);
}

// A row's label, made plainly, right-aligned in column 0.
constexpr DialogNode rowLabel(const char* table, int row, const char* text) {
    return widgetRow(K::Label).in(table).rowLabel(row).text(text);
}

// A unit after a field, left-aligned in column 2.
constexpr DialogNode rowUnit(const char* table, int row, const char* text) {
    return widgetRow(K::Label).in(table).rowUnit(row).text(text);
}

// A field in column 1 (entries, spin buttons, combos).
constexpr DialogNode rowField(WidgetKind kind, const char* name, const char* table, int row) {
    return widgetRow(kind, name).in(table).rowField(row);
}

// A spin button as the pages make them: numeric, on its adjustment, with its digits.
constexpr DialogNode spinField(const char* name, const char* table, int row, double value, double lower,
                               double upper, double step, double page, int digits) {
    return rowField(K::SpinButton, name, table, row)
        .adjust(value, lower, upper, step, page)
        .digits(digits)
        .numeric();
}

// The box in a row's field cell that holds its check buttons or radio group.
constexpr DialogNode rowBox(const char* key, const char* table, int row) {
    return widgetRow(K::HBox).keyed(key).in(table).attach(1, 2, row, row + 1).options(GTK_FILL, GTK_FILL);
}

// A check or radio button in a row's box, packed at the start without expand or fill.
constexpr DialogNode boxButton(WidgetKind kind, const char* name, const char* box, const char* caption) {
    return widgetRow(kind, name).in(box).pack(false, false).text(caption);
}

// A button of a button row: a caption without mnemonic letter, and it can be the default.
constexpr DialogNode rowButton(const char* name, const char* box, const char* caption, const char* tooltip) {
    return widgetRow(K::Button, name).in(box).text(caption).canDefault().tooltip(tooltip);
}

}  // namespace settings_layout
