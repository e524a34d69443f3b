// Widget value binding: dialogs with many fields are filled from and read back into program records
// through tables of UIValue rows, each binding one named widget to one field. The table walk knows no
// GTK; it calls the fill and read handlers that main installs (installGtkUIValueHandlers), so tables can
// be walked without a display.
#pragma once

#include <cstdint>
#include <string>

typedef struct _GtkWidget GtkWidget;

enum UIValueKind { kUIEnd = 0, kUIInt, kUIFloat, kUIDouble, kUIBool, kUIString };

// One table row. A name holding "%d" with first < last binds a family of widgets (name1, name2, ...),
// member i to the field stride bytes after member i - 1 (the kind's size when stride is 0 or less).
struct UIValue {
    int kind = kUIEnd;           // UIValueKind; kUIEnd ends the table
    const char* name = nullptr;  // the widget's name, with at most one "%d"
    void* data = nullptr;        // the bound int, float, double, one-byte bool or char array
    double min = 0;              // limits; a radio button stands for the values min .. max
    double max = 0;              // strings: the most bytes kept, data holds max + 1
    double scale = 1;            // float and double: the widget shows value / scale
    int int_value = 0;           // working values: int and bool kinds,
    double value = 0;            // float and double kinds,
    std::string text = "";       // and strings; the only values of a row without data
    bool visible = true;         // filling shows the widget, or hides it when false
    bool sensitive = true;       // filling sets the widget's sensitivity to this
    uint16_t first = 0;          // the family's first index
    uint16_t last = 0;           // the family's end, not included
    int16_t stride = 0;          // bytes between the members' data
};

typedef bool (*UIValueHandler)(GtkWidget* window, UIValue* row);

extern UIValueHandler g_ui_fill_handler;
extern UIValueHandler g_ui_read_handler;

void setUIValueHandlers(UIValueHandler fill, UIValueHandler read);

// Fill or read every widget the table binds, up to count rows or the row of kind kUIEnd; true when all
// succeeded. A row that fails is reported on stderr and the walk goes on. No handler or table: false.
bool fillUIValues(GtkWidget* window, UIValue* table, int count);
bool readUIValues(GtkWidget* window, UIValue* table, int count);

// The index of the row of that name, or -1 (reported on stderr when the name is not in the table).
int findUIValue(const char* name, const UIValue* table, int count);

// Puts text into the widget called name, or into each member start .. end - 1 when start < end and the
// name holds "%d". The fill handler must be installed.
bool setUILabel(GtkWidget* window, const char* name, const char* text, int end, int start);
