/*
 * Fills spin buttons with stored numbers their range would otherwise clamp, by stretching the
 * range just before the value is set.
 */
#include "settings/bind_io_ranges.h"

#include <algorithm>

void showWholeNumber(const BindingSite& site, const char* pattern, double value) {
    GtkWidget* spin = site.widget(pattern);
    if (!spin) {
        return;
    }
    GtkAdjustment* range = gtk_spin_button_get_adjustment(GTK_SPIN_BUTTON(spin));
    if (value < range->lower || value > range->upper) {
        // Just the bound that value passes moves: with a range of 0 to 9, 10 gives 0 to 10 and -1
        // gives -1 to 9.
        gtk_spin_button_set_range(GTK_SPIN_BUTTON(spin), std::min(value, range->lower),
                                  std::max(value, range->upper));
    }
    site.showSpin(pattern, value);
}

void fillWholeNumber(BindingSite& site) {
    showWholeNumber(site, site.row.widget.pattern, site.intKey());
}

void fillWholeOptional(BindingSite& site) {
    site.setActive(site.row.checkName, settings_rules::optionalActive(site.intKey()));
    showWholeNumber(site, site.row.widget.pattern, site.intKey());
}

Binding withFill(Binding row, BindingFunction fill) {
    row.customFill = fill;
    return row;
}
