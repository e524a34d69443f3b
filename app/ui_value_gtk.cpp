/*
 * Moves one row's value between a widget and the program field the row binds. Both directions look
 * the widget up by name, take a pair of functions by the row's kind, and let these choose the GTK
 * call by testing the widget's class. The value passes through the row's working value, so a row
 * without data can still carry one. The table walk reaches this code through the handlers
 * installGtkUIValueHandlers sets, so that call has to come before a table is filled or read.
 */
#include "app/ui_value_gtk.h"

#include <gtk/gtk.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/widget_lookup.h"

namespace {

// The integer part of x, held within int's range.
int integerPart(double x) {
    // fmin and fmax drop a NaN operand, so without this test NaN would come out as INT_MAX.
    if (std::isnan(x)) {
        return 0;
    }
    // The limits come before the cast, because converting a double outside int's range is
    // undefined: 3e9 gives 2147483647, and -2.7 gives -2.
    return static_cast<int>(std::trunc(std::fmax(INT_MIN, std::fmin(INT_MAX, x))));
}

bool inRange(const UIValue* row, double x) {
    return row->min <= x && x <= row->max;
}

GtkWidget* rowWidget(GtkWidget* window, const UIValue* row) {
    return window && row->name ? lookup_widget(window, row->name) : nullptr;
}

bool isActive(GtkWidget* widget) {
    return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget));
}

void setActive(GtkWidget* widget, bool active) {
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), active);
}

bool fillInt(GtkWidget* widget, UIValue* row) {
    if (row->data) {
        // A bool field is one byte; reading it as an int would take in the bytes of its
        // neighbours.
        row->int_value =
            row->kind == kUIBool ? *static_cast<unsigned char*>(row->data) : *static_cast<int*>(row->data);
    }
    const int v = row->int_value;
    if (GTK_IS_SPIN_BUTTON(widget)) {
        gtk_spin_button_set_value(GTK_SPIN_BUTTON(widget), v);
    } else if (GTK_IS_RANGE(widget)) {
        gtk_range_set_value(GTK_RANGE(widget), v);
    } else if (GTK_IS_RADIO_BUTTON(widget)) {
        // A radio button is also a toggle button by class, so it is tested first; otherwise each
        // nonzero value would switch it on. With min and max both 2 it goes active for 2 alone.
        setActive(widget, inRange(row, v));
    } else if (GTK_IS_TOGGLE_BUTTON(widget)) {
        setActive(widget, v != 0);
    } else if (GTK_IS_COMBO_BOX(widget)) {
        gtk_combo_box_set_active(GTK_COMBO_BOX(widget), v);
    } else {
        fprintf(stderr, "%s: Wrong int widget type\n", row->name);
        return false;
    }
    return true;
}

bool fillFloat(GtkWidget* widget, UIValue* row) {
    if (row->data) {
        row->value =
            row->kind == kUIFloat ? *static_cast<float*>(row->data) : *static_cast<double*>(row->data);
    }
    if (GTK_IS_SPIN_BUTTON(widget)) {
        // The division mirrors the product in widgetValue: a field of 0.5 with scale 0.01 shows as
        // 50 and reads back as 0.5. The scale must not be 0.
        gtk_spin_button_set_value(GTK_SPIN_BUTTON(widget), row->value / row->scale);
    } else if (GTK_IS_RANGE(widget)) {
        gtk_range_set_value(GTK_RANGE(widget), row->value / row->scale);
    } else if (GTK_IS_RADIO_BUTTON(widget)) {
        // The limits are in the field's units, so the value is compared unscaled.
        setActive(widget, inRange(row, row->value));
    } else {
        fprintf(stderr, "%s: Wrong flt widget type\n", row->name);
        return false;
    }
    return true;
}

bool fillText(GtkWidget* widget, UIValue* row) {
    if (row->data) {
        // The copy runs up to the terminating zero, which the field must therefore hold.
        row->text = static_cast<const char*>(row->data);
    }
    if (GTK_IS_ENTRY(widget)) {
        gtk_entry_set_text(GTK_ENTRY(widget), row->text.c_str());
    } else if (GTK_IS_LABEL(widget)) {
        gtk_label_set_text(GTK_LABEL(widget), row->text.c_str());
    } else {
        fprintf(stderr, "%s: Wrong str widget type\n", row->name);
        return false;
    }
    return true;
}

// What a widget gives for a row: a value, nothing (an inactive radio button leaves the row's field to
// the active button of its group), or, for a widget of another kind, a failure.
enum class Reading { kValue, kNothing, kWrongWidget };

Reading widgetInt(GtkWidget* widget, const UIValue* row, int* v) {
    if (GTK_IS_SPIN_BUTTON(widget)) {
        *v = gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(widget));
    } else if (GTK_IS_RANGE(widget)) {
        *v = integerPart(gtk_range_get_value(GTK_RANGE(widget)));
    } else if (GTK_IS_RADIO_BUTTON(widget)) {
        *v = integerPart((row->min + row->max) * 0.5);
        // v is set even when the button is inactive, so the caller has to look at the result
        // first. An active button for 1 .. 4 gives 2.5, cut to 2.
        return isActive(widget) ? Reading::kValue : Reading::kNothing;
    } else if (GTK_IS_TOGGLE_BUTTON(widget)) {
        *v = isActive(widget) ? 1 : 0;
    } else if (GTK_IS_COMBO_BOX(widget)) {
        *v = gtk_combo_box_get_active(GTK_COMBO_BOX(widget));
    } else {
        return Reading::kWrongWidget;
    }
    return Reading::kValue;
}

bool readInt(GtkWidget* widget, UIValue* row) {
    int v = 0;
    const Reading reading = widgetInt(widget, row, &v);
    if (reading != Reading::kValue) {
        // An inactive radio button counts as success and returns before the row or its field is
        // touched, so the order in which a group's buttons are read does not matter.
        return reading == Reading::kNothing;
    }
    // A row left at the default limits 0 .. 0 reads as 0 whatever the widget holds, so a check box
    // needs a max of at least 1. A combo box with nothing chosen gives -1, which a min of 0 turns
    // into 0.
    row->int_value = v < row->min ? integerPart(row->min) : v > row->max ? integerPart(row->max) : v;
    if (row->data && row->kind == kUIBool) {
        *static_cast<unsigned char*>(row->data) = row->int_value != 0;
    } else if (row->data) {
        *static_cast<int*>(row->data) = row->int_value;
    }
    return true;
}

Reading widgetValue(GtkWidget* widget, const UIValue* row, double* v) {
    if (GTK_IS_SPIN_BUTTON(widget)) {
        *v = gtk_spin_button_get_value(GTK_SPIN_BUTTON(widget)) * row->scale;
    } else if (GTK_IS_RANGE(widget)) {
        *v = gtk_range_get_value(GTK_RANGE(widget)) * row->scale;
    } else if (GTK_IS_RADIO_BUTTON(widget)) {
        *v = (row->min + row->max) * 0.5;
        return isActive(widget) ? Reading::kValue : Reading::kNothing;
    } else {
        return Reading::kWrongWidget;
    }
    return Reading::kValue;
}

bool readFloat(GtkWidget* widget, UIValue* row) {
    double v = 0;
    const Reading reading = widgetValue(widget, row, &v);
    if (reading != Reading::kValue) {
        return reading == Reading::kNothing;
    }
    // The limits apply after scaling: 250 in the widget with scale 0.01 is 2.5, and a max of 2
    // makes it 2.
    row->value = v < row->min ? row->min : v > row->max ? row->max : v;
    if (row->data && row->kind == kUIFloat) {
        *static_cast<float*>(row->data) = static_cast<float>(row->value);
    } else if (row->data) {
        *static_cast<double*>(row->data) = row->value;
    }
    return true;
}

// Entries hold UTF-8: a cut goes back to the start of the character it would split.
size_t textCut(const std::string& text, size_t limit) {
    if (text.size() <= limit) {
        return text.size();
    }
    // The early return leaves text longer than limit, so text[limit], the first byte cut off,
    // exists. For the bytes 61 C3 A9 and limit 2, A9 continues a character, so the cut moves to 1
    // and only the first letter stays.
    while (limit > 0 && (static_cast<unsigned char>(text[limit]) & 0xC0) == 0x80) {
        --limit;
    }
    return limit;
}

// The integer part of max bounds both the cut and the copy: data holds that many bytes and the
// terminator, so a max below 1 copies nothing.
bool readText(GtkWidget* widget, UIValue* row) {
    // Labels can be filled but not read, so a row bound to one fails here.
    if (!GTK_IS_ENTRY(widget)) {
        return false;
    }
    row->text = gtk_entry_get_text(GTK_ENTRY(widget));
    const int limit = integerPart(row->max);
    // Without a positive limit the working text keeps the whole entry and the field stays as it
    // was.
    if (limit > 0) {
        row->text.resize(textCut(row->text, limit));
        if (row->data) {
            memcpy(row->data, row->text.c_str(), row->text.size() + 1);
        }
    }
    return true;
}

// How each kind of row is filled into and read from its widget.
struct KindHandlers {
    bool (*fill)(GtkWidget* widget, UIValue* row);
    bool (*read)(GtkWidget* widget, UIValue* row);
};

// Bool shares the int functions and float the double ones; they look at row->kind again to access
// the field at its right width. kUIEnd and unknown kinds give null, which both callers test for.
const KindHandlers* kindHandlers(int kind) {
    static const KindHandlers kNumbers{fillInt, readInt};
    static const KindHandlers kFractions{fillFloat, readFloat};
    static const KindHandlers kTexts{fillText, readText};
    switch (kind) {
        case kUIInt:
        case kUIBool:
            return &kNumbers;
        case kUIFloat:
        case kUIDouble:
            return &kFractions;
        case kUIString:
            return &kTexts;
        default:
            return nullptr;
    }
}

}  // namespace

void installGtkUIValueHandlers() {
    setUIValueHandlers(fillGtkUIValue, readGtkUIValue);
}

bool fillGtkUIValue(GtkWidget* window, UIValue* row) {
    GtkWidget* widget = rowWidget(window, row);
    if (!widget) {
        return false;
    }
    // Hiding comes before the fill and showing after it, so a change of content is not seen on a
    // widget that is going away or just appearing.
    if (!row->visible) {
        gtk_widget_hide(widget);
    }
    gtk_widget_set_sensitive(widget, row->sensitive);
    const KindHandlers* kind = kindHandlers(row->kind);
    if (!kind || !kind->fill(widget, row)) {
        return false;
    }
    if (row->visible) {
        gtk_widget_show(widget);
    }
    return true;
}

void readCommittedUIValues(GtkWidget* window, UIValue* rows, int count) {
    // The loop covers exactly count rows and does not stop at a kUIEnd row, so count must not go
    // past the named rows. All spin buttons are committed before the first one is read, so changes
    // that one commit causes in another widget are read too.
    for (int i = 0; i < count; ++i) {
        GtkWidget* widget = lookup_widget(window, rows[i].name);
        if (widget && GTK_IS_SPIN_BUTTON(widget)) {
            gtk_spin_button_update(GTK_SPIN_BUTTON(widget));
        }
    }
    readUIValues(window, rows, count);
}

bool readGtkUIValue(GtkWidget* window, UIValue* row) {
    GtkWidget* widget = rowWidget(window, row);
    const KindHandlers* kind = kindHandlers(row->kind);
    // The order of the tests matters: the read function expects a widget that exists.
    return widget && kind && kind->read(widget, row);
}
