// A window with one widget of each kind the value binding handles, registered under its name, and the
// record it binds: the value binding's tests fill and read it.
#pragma once

#include <gtk/gtk.h>

#include <vector>

#include "app/ui_value.h"

namespace apptest {

// spin buttons x_spinbutton and axis1_spinbutton .. axis3_spinbutton (one decimal), speed_hscale
// (0 .. 100), mode1_radiobutton and mode2_radiobutton (one group), enable_checkbutton, unit_combobox
// ("mm", "cm", "in"), name_entry and caption_label, each beside a label with its name. Not shown.
GtkWidget* makeValueWindow();

struct ValueRecord {
    double x = 0;  // shown in tenths
    double axes[3] = {};
    int speed = 0;
    int mode = 0;
    unsigned char enable = 0;
    int unit = 0;
    char name[11] = "";
};

// Binds every widget of the window (but the caption) to the record.
std::vector<UIValue> valueTable(ValueRecord& record);

UIValue family(UIValue row, uint16_t first, uint16_t last, int16_t stride = 0);

}  // namespace apptest
