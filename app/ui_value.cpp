#include "app/ui_value.h"

#include <cfloat>
#include <cstdio>
#include <cstring>

UIValueHandler g_ui_fill_handler = nullptr;
UIValueHandler g_ui_read_handler = nullptr;

namespace {

constexpr size_t kMemberNameMax = 255;

bool namesFamily(const char* name) {
    return name && strstr(name, "%d");
}

// The name with the index in place of its "%d". Names come from tables and may hold other '%'s, so
// the name is never used as a format.
std::string memberName(const char* name, int index) {
    std::string member = name;
    member.replace(member.find("%d"), 2, std::to_string(index));
    return member.substr(0, kMemberNameMax);
}

// Bytes between the fields of consecutive members when the row gives no stride; strings have none.
int kindSize(int kind) {
    switch (kind) {
        case kUIInt:
            return sizeof(int);
        case kUIFloat:
            return sizeof(float);
        case kUIDouble:
            return sizeof(double);
        case kUIBool:
            return 1;
        default:
            return 0;
    }
}

// Calls the handler on a copy of the row for each member first .. last - 1, the copy's data moved by
// step bytes a member. Every member is handled, also after one failed.
bool handleMembers(GtkWidget* window, const UIValue& row, int first, int last, int step,
                   UIValueHandler handler) {
    bool ok = true;
    for (int i = first; i < last; ++i) {
        const std::string name = memberName(row.name, i);
        UIValue member = row;
        member.name = name.c_str();
        if (row.data) {
            member.data = static_cast<char*>(row.data) + (i - first) * step;
        }
        ok = handler(window, &member) && ok;
    }
    return ok;
}

bool handleRow(GtkWidget* window, UIValue& row, UIValueHandler handler) {
    if (row.first >= row.last || !namesFamily(row.name)) {
        return handler(window, &row);
    }
    const int step = row.stride > 0 ? row.stride : kindSize(row.kind);
    if (step == 0) {
        return true;  // a string family needs its stride
    }
    return handleMembers(window, row, row.first, row.last, step, handler);
}

bool walkTable(GtkWidget* window, UIValue* table, int count, UIValueHandler handler, const char* error) {
    if (!handler || !table) {
        return false;
    }
    bool result = true;
    for (int r = 0; r < count && table[r].kind != kUIEnd; ++r) {
        if (!handleRow(window, table[r], handler)) {
            fprintf(stderr, error, table[r].name ? table[r].name : "");
            result = false;
        }
    }
    return result;
}

}  // namespace

void setUIValueHandlers(UIValueHandler fill, UIValueHandler read) {
    g_ui_fill_handler = fill;
    g_ui_read_handler = read;
}

bool fillUIValues(GtkWidget* window, UIValue* table, int count) {
    return walkTable(window, table, count, g_ui_fill_handler, "Error filling UI value '%s'\n");
}

bool readUIValues(GtkWidget* window, UIValue* table, int count) {
    return walkTable(window, table, count, g_ui_read_handler, "Error reading UI value '%s'\n");
}

int findUIValue(const char* name, const UIValue* table, int count) {
    if (!name || !table) {
        return -1;
    }
    for (int r = 0; r < count && table[r].kind != kUIEnd; ++r) {
        if (table[r].name && strcmp(table[r].name, name) == 0) {
            return r;
        }
    }
    fprintf(stderr, "UIValue '%s' not found\n", name);
    return -1;
}

bool setUILabel(GtkWidget* window, const char* name, const char* text, int end, int start) {
    UIValue label{kUIString, name, nullptr, 0, FLT_MAX, 1, 0, 0, text ? text : ""};
    bool ok = false;
    if (g_ui_fill_handler) {
        ok = start < end && namesFamily(name) ? handleMembers(window, label, start, end, 0, g_ui_fill_handler)
                                              : g_ui_fill_handler(window, &label);
    }
    if (!ok) {
        fprintf(stderr, "Error setting UI label '%s'\n", name ? name : "");
    }
    return ok;
}
