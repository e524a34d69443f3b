// Row patterns of the small settings dialogs (vision, shared working area, command server, tool
// elevation, line parameters): the stock buttons of a GtkDialog's action area, the form's title, and
// form rows whose labels keep GTK's left justification (the settings dialog's pages centre theirs,
// dialogs/settings_rows.h).
#pragma once

#include "dialogs/dialog_node.h"

namespace dialog_form {

// A stock button of a GtkDialog's action area; it ends the creator's run of the dialog with its response.
constexpr DialogNode actionButton(const char* name, const char* area, const char* stock, int response) {
    return widgetRow(WidgetKind::StockButton, name).in(area).stock(stock).response(response);
}

// The form's title across the three columns of row 0.
constexpr DialogNode formTitle(const char* table, const char* text) {
    return widgetRow(WidgetKind::Label)
        .in(table)
        .attach(0, 3, 0, 1)
        .options(GTK_EXPAND | GTK_FILL, 0)
        .text(text);
}

// A row's label in column 0 and its unit in column 2, as the row pattern aligns them, left-justified.
constexpr DialogNode plainRowLabel(const char* table, int row, const char* text) {
    return widgetRow(WidgetKind::Label).in(table).rowLabel(row).justify(GTK_JUSTIFY_LEFT).text(text);
}
constexpr DialogNode plainRowUnit(const char* table, int row, const char* text) {
    return widgetRow(WidgetKind::Label).in(table).rowUnit(row).justify(GTK_JUSTIFY_LEFT).text(text);
}

}  // namespace dialog_form
