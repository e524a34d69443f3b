/*
 * Turns a built window into text and saves that text beside a picture. dumpDialog walks the named
 * widgets and has addTexts, addNumbers and addPlace fill one DumpLine per widget, so the order of
 * those calls fixes the order of the keys. saveDialogLayout takes the dump before it shows the
 * window, so the text holds the state the builder left. showAsBuilt shields hidden widgets with
 * GTK's no-show-all flag while the window is shown, then clears the flag again.
 */
#include "tests/support/dialogs/dialog_dump.h"

#include "tests/support/dialogs/widget_readers.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/gui/main_loop.h"
#include "tests/support/gui/saved_picture.h"
#include "tests/support/temp_dir.h"

#include <cstdio>
#include <filesystem>
#include <vector>

namespace testsupport {
namespace {

// Escaping the backslash as well keeps the result unambiguous: a real tab becomes \t, while a
// backslash followed by t becomes \\t.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c == '\\' ? "\\\\" : c == '\t' ? "\\t" : c == '\n' ? "\\n" : std::string(1, c);
    }
    return out;
}

// %g keeps six significant digits and drops trailing zeros: 0.50 gives 0.5 and 1234567 gives
// 1.23457e+06, so values that differ only beyond the sixth digit look alike.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

class DumpLine {
  public:
    explicit DumpLine(GtkWidget* widget)
        : line_(escaped(widgetName(widget)) + '\t' + G_OBJECT_TYPE_NAME(widget) + '\t' +
                escaped(widgetName(widget->parent))) {}

    void add(const char* key, const std::string& value) {
        // An empty value leaves out the key as well, so callers can pass on a reader's result
        // without testing it first.
        if (!value.empty()) {
            line_ += std::string("\t") + key + '=' + escaped(value);
        }
    }
    void flag(const char* word, bool set) {
        if (set) {
            line_ += std::string("\t") + word;
        }
    }
    const std::string& text() const { return line_; }

  private:
    std::string line_;
};

std::string titleOf(GtkWidget* widget) {
    if (GTK_IS_WINDOW(widget)) {
        const char* title = gtk_window_get_title(GTK_WINDOW(widget));
        return title ? title : "";
    }
    return GTK_IS_FRAME(widget) ? labelTextOf(gtk_frame_get_label_widget(GTK_FRAME(widget))) : "";
}

void addTexts(DumpLine& line, GtkWidget* widget) {
    line.add("title", titleOf(widget));
    line.add("label", labelTextOf(widget));
    line.add("caption", captionOf(widget));
    if (GTK_IS_TOOL_BUTTON(widget) && gtk_tool_button_get_label(GTK_TOOL_BUTTON(widget))) {
        line.add("caption", gtk_tool_button_get_label(GTK_TOOL_BUTTON(widget)));
    }
    line.add("tooltip", tooltipOf(widget));
    if (GTK_IS_COMBO(widget)) {
        for (const std::string& item : comboItemsOf(widget)) {
            // add() would drop an empty item, so it is written as two quotes and the list keeps
            // its length and order.
            line.add("item", item.empty() ? std::string("\"\"") : item);
        }
    }
    // A spin button is an entry too, but its content is already covered by the value and digits
    // from addNumbers.
    if (GTK_IS_ENTRY(widget) && !GTK_IS_SPIN_BUTTON(widget)) {
        line.add("text", gtk_entry_get_text(GTK_ENTRY(widget)));
    }
}

void addNumbers(DumpLine& line, GtkWidget* widget) {
    if (GtkAdjustment* adjustment = adjustmentOfWidget(widget)) {
        line.add("range", number(adjustment->lower) + ".." + number(adjustment->upper));
        line.add("value", number(adjustment->value));
        line.add("step", number(adjustment->step_increment));
        line.add("page", number(adjustment->page_increment));
    }
    if (GTK_IS_SPIN_BUTTON(widget)) {
        line.add("digits", std::to_string(gtk_spin_button_get_digits(GTK_SPIN_BUTTON(widget))));
    }
    if (GTK_IS_SCALE(widget)) {
        line.add("digits", std::to_string(gtk_scale_get_digits(GTK_SCALE(widget))));
    }
    if (GTK_IS_RULER(widget)) {
        gdouble lower, upper, position, maxSize;
        gtk_ruler_get_range(GTK_RULER(widget), &lower, &upper, &position, &maxSize);
        line.add("range", number(lower) + ".." + number(upper) + " at " + number(position) + " max " +
                              number(maxSize));
    }
    if (GTK_IS_TOGGLE_BUTTON(widget)) {
        line.add("active", gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget)) ? "1" : "0");
    }
}

void addPlace(DumpLine& line, GtkWidget* widget) {
    GtkWidget* parent = widget->parent;
    if (parent && GTK_IS_BOX(parent)) {
        const BoxPacking p = boxPackingOf(widget);
        // A child packed at the end with expand on, fill off and padding 4 gives pack=1/0/4/end.
        line.add("pack", std::to_string(p.expand) + "/" + std::to_string(p.fill) + "/" +
                             std::to_string(p.padding) + (p.packType == GTK_PACK_END ? "/end" : ""));
    }
    if (parent && GTK_IS_TABLE(parent)) {
        const TableCell c = tableCellOf(widget);
        // The edges are grid lines, not a position and a span: a child over the first two columns
        // of the second row gives 0,2,1,2. The x and y options are printed as the number of their
        // combined flags.
        line.add("cell", std::to_string(c.left) + "," + std::to_string(c.right) + "," +
                             std::to_string(c.top) + "," + std::to_string(c.bottom) + " x" +
                             std::to_string(c.xOptions) + " y" + std::to_string(c.yOptions));
    }
    gint width = -1, height = -1;
    gtk_widget_get_size_request(widget, &width, &height);
    // GTK reports -1 for a side without a request, so a widget with only its width set to 120
    // gives size=120x-1.
    if (width != -1 || height != -1) {
        line.add("size", std::to_string(width) + "x" + std::to_string(height));
    }
    // A toplevel has no parent and is never flagged, since it is normally not yet shown when the
    // dump is taken.
    line.flag("hidden", parent && !GTK_WIDGET_VISIBLE(widget));
    // This reads the widget's own flag, so a child that is greyed out only through its parent is
    // not marked.
    line.flag("insensitive", !GTK_WIDGET_SENSITIVE(widget));
}

// Widgets left hidden must stay so through gtk_widget_show_all.
std::vector<GtkWidget*> keepHiddenOnes(GtkWidget* toplevel) {
    std::vector<GtkWidget*> hidden;
    for (GtkWidget* widget : widgetAndDescendants(toplevel)) {
        // Widgets that already carry the no-show-all flag are left out of the list, because
        // showAsBuilt clears the flag on all that are in it and would lose their own setting.
        if (widget != toplevel && !GTK_WIDGET_VISIBLE(widget) && !gtk_widget_get_no_show_all(widget)) {
            gtk_widget_set_no_show_all(widget, TRUE);
            hidden.push_back(widget);
        }
    }
    return hidden;
}

}  // namespace

std::string dumpDialog(GtkWidget* toplevel) {
    std::string dump;
    for (GtkWidget* widget : namedWidgets(toplevel)) {
        DumpLine line(widget);
        addTexts(line, widget);
        addNumbers(line, widget);
        addPlace(line, widget);
        dump += line.text() + '\n';
    }
    return dump;
}

bool showAsBuilt(GtkWidget* toplevel) {
    const std::vector<GtkWidget*> hidden = keepHiddenOnes(toplevel);
    const bool shown = showAndPaint(toplevel);
    // Cleared even when showing failed, so the window keeps no trace of the call.
    for (GtkWidget* widget : hidden) {
        gtk_widget_set_no_show_all(widget, FALSE);
    }
    return shown;
}

testing::AssertionResult saveDialogLayout(GtkWidget* toplevel) {
    const std::string folder = artifactPath("layouts");
    std::filesystem::create_directories(folder);
    const std::string base = folder + "/" + gtk_widget_get_name(toplevel);
    // Written before the window is shown, so the dump is there to read even if showing or the
    // picture fails.
    if (!writeFile(base + ".dump", dumpDialog(toplevel))) {
        return testing::AssertionFailure() << base << ".dump was not written";
    }
    if (!showAsBuilt(toplevel)) {
        return testing::AssertionFailure() << base << ": the window was not shown";
    }
    return savePicture(toplevel, base + ".png");
}

}  // namespace testsupport
