// A window's layout: its widget rows in tree order and its side tables (signals, accelerators,
// mnemonic links, focus and default), from which buildDialog makes the window. Numbered families are
// written out when they are added: a template of rows, the members' numbers, and a table of the rows
// that differ for some members.
//
// Side rows name widgets by their row's name or key.
#pragma once

#include "dialogs/dialog_node.h"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

// A signal connection, made after the whole tree exists. handler is a name: GTK's own
// ("gtk_widget_hide", "gtk_true") or one of the handler table's (dialogs/dialog_handlers.h); data names
// the widget passed as user data, flags are GConnectFlags (G_CONNECT_SWAPPED).
struct SignalRow {
    const char* widget;
    const char* signal;
    const char* handler;
    const char* data = "";
    int flags = 0;
};

// A key that emits a signal of a widget (VISIBLE), added right after the widget is made.
struct AcceleratorRow {
    const char* widget;
    const char* signal;
    guint key;
    int modifiers = 0;
};

// A label whose mnemonic activates (and that labels) a widget.
struct MnemonicRow {
    const char* label;
    const char* widget;
};

// A widget that grabs the focus, the default, or both, once everything is registered.
struct FocusRow {
    const char* widget;
    bool focus;
    bool isDefault;
};

// The members of a numbered family: "%d" in its rows is the number, "%c" the code (number plus
// codeOffset), "%s" the member's name where the family names its members (names, from first on: an
// axis's prefix); each member's table cells move rowStep rows and columnStep columns from the last's.
struct Family {
    int first;
    int last;
    int codeOffset = 0;
    int rowStep = 0;
    int columnStep = 0;
    TextList names = {};
};

// The family whose members 1 to N are known by these names.
template <std::size_t N>
constexpr Family namedMembers(const char* const (&names)[N]) {
    Family family{1, int(N)};
    family.names = TextList{names, int(N)};
    return family;
}

// A template row replaced, for the members first to last, by another one (found by its name or key as
// written in the template).
struct FamilyDifference {
    int first;
    int last;
    DialogNode node;
};

// A run of constant rows of one table.
template <class Row>
struct RowSpan {
    const Row* rows = nullptr;
    std::size_t count = 0;

    constexpr RowSpan() = default;
    template <std::size_t N>
    constexpr RowSpan(const Row (&table)[N]) : rows(table), count(N) {}
    const Row* begin() const { return rows; }
    const Row* end() const { return rows + count; }
};

// How the builder translates a text: (text domain, text) to the text shown.
using TextLookup = const char* (*)(const char* domain, const char* text);

// The text domain of every window's texts.
constexpr const char* kTextDomain = "qorcontrol";

// The catalogue's own lookup (dgettext), which every window but the settings dialog uses.
const char* catalogueText(const char* domain, const char* text);

class DialogLayout {
  public:
    DialogLayout() = default;
    DialogLayout(DialogLayout&&) = default;
    DialogLayout& operator=(DialogLayout&&) = default;
    DialogLayout(const DialogLayout&) = delete;
    DialogLayout& operator=(const DialogLayout&) = delete;

    // Rows of one of the tables: widget rows, or signal, accelerator, mnemonic or focus rows.
    template <class Row, std::size_t N>
    DialogLayout& add(const Row (&rows)[N]) {
        std::vector<Row>& table = tableOf(rows);
        table.insert(table.end(), rows, rows + N);
        return *this;
    }
    // A numbered family's rows, written out member by member.
    template <class Row, std::size_t N>
    DialogLayout& add(const Row (&rows)[N], const Family& family) {
        return addMembers(RowSpan<Row>(rows), family, {});
    }
    // ... where some members' rows differ from the template's.
    template <std::size_t N, std::size_t M>
    DialogLayout& add(const DialogNode (&rows)[N], const Family& family,
                      const FamilyDifference (&differences)[M]) {
        noteStrayDifferences(rows, differences);
        return addMembers(RowSpan<DialogNode>(rows), family, differences);
    }
    // Texts go through lookup instead of the catalogue's dgettext.
    DialogLayout& translateWith(TextLookup lookup);
    // The window gets its accelerator group even while no row adds a key (the main window's menus use it).
    DialogLayout& keepAccelGroup();

    const std::vector<DialogNode>& nodes() const { return nodes_; }
    const std::vector<SignalRow>& signals() const { return signals_; }
    const std::vector<AcceleratorRow>& accelerators() const { return accelerators_; }
    const std::vector<MnemonicRow>& mnemonics() const { return mnemonics_; }
    const std::vector<FocusRow>& focus() const { return focus_; }
    TextLookup lookup() const { return lookup_; }
    bool keepsAccelGroup() const { return keepAccelGroup_; }
    // What adding found wrong (a difference naming no template row); checkDialogLayout reports it.
    const std::vector<std::string>& addProblems() const { return addProblems_; }

  private:
    template <class Row>
    DialogLayout& addMembers(RowSpan<Row> rows, const Family& family, RowSpan<FamilyDifference> differences) {
        for (int number = family.first; number <= family.last; ++number) {
            for (const Row& row : rows) {
                tableOf(rows.rows).push_back(
                    memberRow(templateFor(row, number, differences), number, family));
            }
        }
        return *this;
    }
    std::vector<DialogNode>& tableOf(const DialogNode*) { return nodes_; }
    std::vector<SignalRow>& tableOf(const SignalRow*) { return signals_; }
    std::vector<AcceleratorRow>& tableOf(const AcceleratorRow*) { return accelerators_; }
    std::vector<MnemonicRow>& tableOf(const MnemonicRow*) { return mnemonics_; }
    std::vector<FocusRow>& tableOf(const FocusRow*) { return focus_; }
    // The row a member takes: the template's, or the difference that replaces it for this member.
    const DialogNode& templateFor(const DialogNode& node, int number, RowSpan<FamilyDifference> differences);
    template <class Row>
    const Row& templateFor(const Row& row, int, RowSpan<FamilyDifference>) {
        return row;
    }
    void noteStrayDifferences(RowSpan<DialogNode> rows, RowSpan<FamilyDifference> differences);
    // The text with the member's numbers in it; kept here when it changed.
    const char* member(const char* text, int number, const Family& family);
    DialogNode memberRow(const DialogNode& node, int number, const Family& family);
    SignalRow memberRow(const SignalRow& row, int number, const Family& family);
    AcceleratorRow memberRow(const AcceleratorRow& row, int number, const Family& family);
    MnemonicRow memberRow(const MnemonicRow& row, int number, const Family& family);
    FocusRow memberRow(const FocusRow& row, int number, const Family& family);

    std::vector<DialogNode> nodes_;
    std::vector<SignalRow> signals_;
    std::vector<AcceleratorRow> accelerators_;
    std::vector<MnemonicRow> mnemonics_;
    std::vector<FocusRow> focus_;
    std::deque<std::string> memberTexts_;  // a deque keeps its strings where they are as it grows
    std::vector<std::string> addProblems_;
    TextLookup lookup_ = catalogueText;
    bool keepAccelGroup_ = false;
};

// Everything wrong with a layout, one line each: a name or key used twice, a row whose parent is not
// made before it, a side row naming no widget, a first row that is no toplevel, a radio leader that is
// no radio button before it. Empty for a layout that builds as written.
std::vector<std::string> checkDialogLayout(const DialogLayout& layout);
