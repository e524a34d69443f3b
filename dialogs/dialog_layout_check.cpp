// The build check: what would make a layout build otherwise than written. The builder itself skips
// such rows (it cannot fail); the tests of every window run this check.
#include "dialogs/dialog_layout.h"
#include "dialogs/layout_refs.h"

#include <set>

namespace {

// The kinds accepted for the first row, which has no parent to go into.
bool isToplevelKind(WidgetKind kind) {
    return kind == WidgetKind::Window || kind == WidgetKind::Dialog;
}

bool isRadioKind(WidgetKind kind) {
    return kind == WidgetKind::RadioButton || kind == WidgetKind::ImageRadioButton;
}

// The kind a row's parent must have, for the kinds that their parent makes or places specially.
bool parentFits(const DialogNode& row, const DialogNode& parent) {
    // These kinds are decided by their parent alone; their cell, action and tab settings are not
    // looked at.
    switch (row.kind) {
        case WidgetKind::DialogBox:
        case WidgetKind::DialogActionArea:
            return parent.kind == WidgetKind::Dialog;
        case WidgetKind::ComboEntry:
            return parent.kind == WidgetKind::Combo;
        default:
            break;
    }
    // The first setting that applies decides: a row in a cell needs a table, even if it also has a
    // tab text.
    if (row.place.inCell) {
        return parent.kind == WidgetKind::Table;
    }
    if (row.place.isAction) {
        return parent.kind == WidgetKind::DialogActionArea;
    }
    // A row without a tab text fits a parent of any kind at this point; one with a tab text needs
    // a notebook.
    return !*row.texts.tab || parent.kind == WidgetKind::Notebook;
}

// Gathers the problems of one layout, in the order the checks run. It keeps a reference to the
// layout, which has to outlive it, and refs_ turns a name or key into a row index, negative when
// there is none.
class LayoutChecker {
  public:
    explicit LayoutChecker(const DialogLayout& layout) : layout_(layout), refs_(layout.nodes()) {}

    std::vector<std::string> problems() {
        // Assigning rather than appending starts the list afresh, so a second call does not repeat
        // the first one's lines.
        problems_ = layout_.addProblems();
        checkToplevel();
        checkNamesOnce();
        // Row 0 is left to checkToplevel, since it must have no parent and checkRow would report
        // that.
        for (int i = 1; i < int(layout_.nodes().size()); ++i) {
            checkRow(i);
        }
        checkSideRows();
        return problems_;
    }

  private:
    void report(const std::string& what, const char* ref) { problems_.push_back(what + ": " + ref); }

    void checkToplevel() {
        const auto& nodes = layout_.nodes();
        // The empty test has to come first, as the other two read nodes[0].
        if (nodes.empty() || !isToplevelKind(nodes[0].kind) || *nodes[0].parent) {
            problems_.push_back("the first row is no toplevel");
        }
    }

    // Every name a window gets from its tables, generated ones aside, is its own.
    void checkNamesOnce() {
        // One set serves names, keys, title, tab and inner names alike, so a key equal to another
        // row's tab name is reported. A name used three times gives two lines.
        std::set<std::string> seen;
        for (const DialogNode& row : layout_.nodes()) {
            const char* const names[] = {row.name,
                                         row.key,
                                         row.texts.titleName,
                                         row.texts.tabName,
                                         row.texts.inner[0],
                                         row.texts.inner[1],
                                         row.texts.inner[2],
                                         row.texts.inner[3]};
            for (const char* name : names) {
                if (*name && !seen.insert(name).second) {
                    report("name used twice", name);
                }
            }
        }
    }

    void checkRow(int i) {
        const DialogNode& row = layout_.nodes()[i];
        const char* shown = *row.name ? row.name : *row.key ? row.key : "(unnamed)";
        const int parent = refs_.find(row.parent);
        // The parent's index has to be smaller than the row's own: row 4 naming row 6, or itself,
        // is reported. The kind is compared only when this holds, so a negative index is not used
        // to read the nodes.
        if (parent < 0 || parent >= i) {
            report("a parent not made before its child", shown);
        } else if (!parentFits(row, layout_.nodes()[parent])) {
            report("a parent of the wrong kind", shown);
        }
        if (*row.texts.group) {
            const int leader = refs_.find(row.texts.group);
            // The leader has to come earlier because a radio button joins a group that already
            // exists. An empty group skips the test.
            if (leader < 0 || leader >= i || !isRadioKind(layout_.nodes()[leader].kind)) {
                report("a radio leader that is no radio button before it", shown);
            }
        }
    }

    // Position does not matter here, unlike for parents, because side rows are applied to widgets
    // already made.
    void checkNamed(const char* ref, const char* table) {
        if (refs_.find(ref) < 0) {
            report(std::string(table) + " row naming no widget", ref);
        }
    }

    void checkSideRows() {
        for (const SignalRow& row : layout_.signals()) {
            checkNamed(row.widget, "signal");
            // Empty data means the handler gets no widget as user data, so there is nothing to
            // look up.
            if (*row.data) {
                checkNamed(row.data, "signal");
            }
        }
        for (const AcceleratorRow& row : layout_.accelerators()) {
            checkNamed(row.widget, "accelerator");
        }
        for (const MnemonicRow& row : layout_.mnemonics()) {
            checkNamed(row.label, "mnemonic");
            checkNamed(row.widget, "mnemonic");
        }
        for (const FocusRow& row : layout_.focus()) {
            checkNamed(row.widget, "focus");
        }
    }

    const DialogLayout& layout_;
    LayoutRefs refs_;
    std::vector<std::string> problems_;
};

}  // namespace

// The checker lives only for this call; the returned list holds its own copies of the texts and
// does not depend on the layout.
std::vector<std::string> checkDialogLayout(const DialogLayout& layout) {
    return LayoutChecker(layout).problems();
}
