/*
 * Builds a GTK window from a layout's tables. The widget tree is made in one pass over the rows,
 * and the work that refers to widgets by name follows once the tree stands: signals, mnemonics,
 * registration, focus. Titles of frames and tabs are held back until the contents of their
 * container are made. A row whose parent is missing is left out, and links that name it are passed
 * over. The finished window is returned without being shown.
 */
#include "dialogs/dialog_builder.h"

#include "app/widget_lookup.h"
#include "dialogs/dialog_build_context.h"
#include "dialogs/dialog_handlers.h"
#include "dialogs/refused_accelerators.h"

#include <algorithm>

namespace {

// Only a frame's title is a label widget made here; a title on another kind of row does not wait.
// A tab text counts on any kind.
bool titleComesLater(const DialogNode& row) {
    return (row.kind == WidgetKind::Frame && *row.texts.title) || *row.texts.tab;
}

class DialogBuild {
  public:
    explicit DialogBuild(const DialogLayout& layout) : context_(layout), rows_(layout.nodes()) {}

    GtkWidget* run() {
        // Must come before the tree, since makeRow already attaches tooltips and accelerators to
        // these objects.
        makeTooltipsAndAccelGroup();
        makeTree();
        connectSignals();
        linkMnemonics();
        registerAll();
        giveFocusAndDefault();
        if (context_.accelGroup) {
            gtk_window_add_accel_group(GTK_WINDOW(context_.toplevel), context_.accelGroup);
            // The window holds its own reference to the group, so dropping this one leaves the
            // group to live as long as the window does.
            g_object_unref(context_.accelGroup);
            answerRefusedAccelerators(context_.toplevel, context_.layout.accelerators());
        }
        return context_.toplevel;
    }

  private:
    void makeTooltipsAndAccelGroup() {
        // Any row with a tooltip leads to the object being made, so setTooltip never meets a null
        // one.
        if (std::any_of(rows_.begin(), rows_.end(),
                        [](const DialogNode& row) { return *row.texts.tooltip; })) {
            context_.tooltips = gtk_tooltips_new();
        }
        if (context_.layout.keepsAccelGroup() || !context_.layout.accelerators().empty()) {
            context_.accelGroup = gtk_accel_group_new();
        }
    }

    void makeTree() {
        for (int i = 0; i < int(rows_.size()); ++i) {
            finishTitlesBefore(i);
            makeRow(i);
        }
        // No row follows the last one, so this call finishes the titles still waiting.
        finishTitlesBefore(int(rows_.size()));
    }

    void makeRow(int i) {
        const DialogNode& row = rows_[i];
        GtkWidget* parent = i == 0 ? nullptr : context_.rowWidget(row.parent);
        // The row's slot in widgets stays null, so rows inside it find no parent either and the
        // whole branch is left out.
        if (i > 0 && !parent) {
            return;
        }
        GtkWidget* widget = makeRowWidget(context_, row, parent);
        context_.widgets[i] = widget;
        if (i == 0) {
            context_.toplevel = widget;
        }
        // The toplevel is not shown here, which lets the caller fill it first.
        context_.adopt(widget, row.name, kindPrefix(row.kind), i > 0 && !row.look.hidden);
        placeRowWidget(widget, parent, row);
        fillRowWidget(context_, widget, row);
        applyRowSettings(context_, widget, row);
        setTooltip(widget, row.texts.tooltip);
        addAccelerators(widget, i);
        if (titleComesLater(row)) {
            waitingTitles_.push_back(i);
        }
    }

    void setTooltip(GtkWidget* widget, const char* tooltip) {
        if (!*tooltip) {
            return;
        }
        // A tool item has no window of its own to notice the pointer, so its tip goes through the
        // call made for tool items.
        if (GTK_IS_TOOL_ITEM(widget)) {
            gtk_tool_item_set_tooltip(GTK_TOOL_ITEM(widget), context_.tooltips, context_.shown(tooltip),
                                      nullptr);
        } else {
            gtk_tooltips_set_tip(context_.tooltips, widget, context_.shown(tooltip), nullptr);
        }
    }

    void addAccelerators(GtkWidget* widget, int i) {
        for (const AcceleratorRow& key : context_.layout.accelerators()) {
            if (context_.refs.find(key.widget) == i) {
                gtk_widget_add_accelerator(widget, key.signal, context_.accelGroup, key.key,
                                           GdkModifierType(key.modifiers), GTK_ACCEL_VISIBLE);
            }
        }
    }

    // Climbs from row i through its parents. A row is not inside itself, and a parent name that no
    // row has ends the climb with false.
    bool isInside(int i, int container) const {
        for (int at = i; at > 0;) {
            at = context_.refs.find(rows_[at].parent);
            if (at == container) {
                return true;
            }
            if (at < 0) {
                return false;
            }
        }
        return false;
    }

    // Makes the titles of the frames and pages whose content ends before row i.
    void finishTitlesBefore(int i) {
        // The list works as a stack with the innermost container last. With frame 3 holding frame
        // 4 and label 6, and frame 4 holding label 5, frame 4 gets its title before row 6 is made,
        // while frame 3 goes on waiting.
        while (!waitingTitles_.empty() && (i == int(rows_.size()) || !isInside(i, waitingTitles_.back()))) {
            finishTitle(waitingTitles_.back());
            waitingTitles_.pop_back();
        }
    }

    void finishTitle(int i) {
        const DialogNode& row = rows_[i];
        GtkWidget* holder = context_.widgets[i];
        if (*row.texts.tab) {
            const bool plain = row.texts.plainTab;
            const char* text = context_.shown(row.texts.tab);
            GtkWidget* label = plain ? gtk_label_new(text) : gtk_label_new_with_mnemonic(text);
            context_.adopt(label, row.texts.tabName, "label", true);
            if (!plain) {
                gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_CENTER);
            }
            // The page already sits in its notebook by now, so its parent is the notebook that
            // needs the label.
            gtk_notebook_set_tab_label(GTK_NOTEBOOK(holder->parent), holder, label);
            return;
        }
        const char* title = context_.shown(row.texts.title);
        GtkWidget* label =
            row.texts.titleMnemonic ? gtk_label_new_with_mnemonic(title) : gtk_label_new(title);
        context_.adopt(label, row.texts.titleName, "label", true);
        gtk_label_set_use_markup(GTK_LABEL(label), row.texts.titleMarkup);
        gtk_frame_set_label_widget(GTK_FRAME(holder), label);
    }

    void connectSignals() {
        for (const SignalRow& row : context_.layout.signals()) {
            GtkWidget* widget = context_.rowWidget(row.widget);
            GtkWidget* data = *row.data ? context_.rowWidget(row.data) : nullptr;
            // Data that is named but was not made cancels the connection, so a handler is not
            // called with null where it expects a widget.
            if (widget && (data || !*row.data)) {
                connectNamedHandler(widget, row.signal, row.handler, data, row.flags);
            }
        }
    }

    void linkMnemonics() {
        for (const MnemonicRow& row : context_.layout.mnemonics()) {
            GtkWidget* label = context_.rowWidget(row.label);
            GtkWidget* target = context_.rowWidget(row.widget);
            if (label && target && GTK_IS_LABEL(label)) {
                gtk_label_set_mnemonic_widget(GTK_LABEL(label), target);
            }
        }
    }

    void registerAll() {
        for (const auto& [name, widget] : context_.made) {
            registerWidget(context_.toplevel, widget, name.c_str());
        }
        if (context_.tooltips) {
            registerWidget(context_.toplevel, context_.tooltips, "tooltips");
        }
    }

    void giveFocusAndDefault() {
        // The last row that asks for focus or default wins. GTK grants the default only to a
        // widget that can be default and is inside a window, so this follows the tree.
        for (const FocusRow& row : context_.layout.focus()) {
            GtkWidget* widget = context_.rowWidget(row.widget);
            if (widget && row.focus) {
                gtk_widget_grab_focus(widget);
            }
            if (widget && row.isDefault) {
                gtk_widget_grab_default(widget);
            }
        }
    }

    BuildContext context_;
    // Refers into the caller's layout, which must outlive the build.
    const std::vector<DialogNode>& rows_;
    std::vector<int> waitingTitles_;
};

}  // namespace

GtkWidget* buildDialog(const DialogLayout& layout) {
    // Without a first row there is no toplevel to return, so callers get null for an empty layout.
    if (layout.nodes().empty()) {
        return nullptr;
    }
    return DialogBuild(layout).run();
}
