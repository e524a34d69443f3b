/*
 * Expands each table row into one BindingSite per pair of numbers and calls the row's fill or
 * apply function there. The row factories choose that pair of functions, and the modifiers return
 * altered copies of a row. The functions find widgets by formatted name and reach the record
 * through the site's type-checked accessors. A memo kept on the dialog carries what fill showed to
 * the later apply, so fill must come first if untouched converted numbers and cut texts are to
 * keep their stored values.
 */
#include "settings/settings_binding.h"

#include "app/widget_lookup.h"

#include <map>

namespace {

using settings_rules::convertsUnits;

// What fill showed, per widget name, so apply can tell a widget the operator left alone: the value of
// every spin button shown through showSpin and the text of every entry that cut its stored text. It
// lives on the dialog as object data, so a dialog made again starts without one.
struct BindingMemo {
    std::map<std::string, double> shownNumbers;
    std::map<std::string, std::string> cutTexts;
};

constexpr const char* kBindingMemoKey = "qor-binding-memo";

// Makes the memo on first request and gives it to the dialog, whose object data deletes it through
// the destroy callback. Callers only borrow the reference.
BindingMemo& bindingMemo(GtkWidget* dialog) {
    auto* memo = static_cast<BindingMemo*>(g_object_get_data(G_OBJECT(dialog), kBindingMemoKey));
    if (!memo) {
        memo = new BindingMemo;
        g_object_set_data_full(G_OBJECT(dialog), kBindingMemoKey, memo,
                               [](gpointer data) { delete static_cast<BindingMemo*>(data); });
    }
    return *memo;
}

void* bindingElement(const BindingSite& site) {
    // A row made with PrefKey{} has no at function, and at answers null outside the field. Both
    // end in g_error, which aborts, so callers never receive null.
    void* field = site.row.key.at ? site.row.key.at(site.prefs, site.index, site.subindex) : nullptr;
    if (!field) {
        g_error("settings binding %s: no preference at index %d, %d", site.row.widget.pattern, site.index,
                site.subindex);
    }
    return field;
}

// The type test must precede the accessors' static_cast, which would otherwise read or write the
// field as the wrong type.
void* bindingTypedElement(const BindingSite& site, PrefKey::Type type) {
    if (site.row.key.type != type) {
        g_error("settings binding %s: its preference is of another type", site.row.widget.pattern);
    }
    return bindingElement(site);
}

double keyNumber(const BindingSite& site) {
    switch (site.row.key.type) {
        case PrefKey::Type::Bool:
            return site.flagKey() ? 1 : 0;
        case PrefKey::Type::Int:
            return site.intKey();
        // A Text key or an empty one also lands here and aborts in doubleKey's type check.
        default:
            return site.doubleKey();
    }
}

void setKeyNumber(const BindingSite& site, double value) {
    switch (site.row.key.type) {
        case PrefKey::Type::Bool:
            site.flagKey() = value != 0;
            break;
        case PrefKey::Type::Int:
            site.intKey() = settings_rules::spinInt(value);
            break;
        default:
            site.doubleKey() = value;
    }
}

bool hasWidget(const BindingSite& site, const char* pattern) {
    return pattern && site.widget(pattern);
}

void fillNumber(BindingSite& site) {
    const char* spin = site.row.widget.pattern;
    site.showSpin(spin, settings_rules::shownNumber(site.row.rule, keyNumber(site), site.lengthUnits()));
}

void applyNumber(BindingSite& site) {
    const char* spin = site.row.widget.pattern;
    // A converted number shows rounded to the button's digits, and storing it back would shift the
    // preference. With a factor of 25.4, a stored 10 shows as 0.394 at three digits and would
    // return as about 10.008. Unconverted numbers are simply read again.
    if (convertsUnits(site.row.rule) && site.spinUnchanged(spin)) {
        return;
    }
    setKeyNumber(site, settings_rules::storedNumber(site.row.rule, site.spinValue(spin), site.lengthUnits()));
}

void fillFlag(BindingSite& site) {
    const bool value = site.flagKey();
    site.setActive(site.row.widget.pattern, value);
    // Clearing the active radio button of a group does not select another one, so a false value
    // has to activate the partner. A row without a partner is a plain on/off button.
    if (site.row.partnerName && !value) {
        site.setActive(site.row.partnerName, true);
    }
}

void applyFlag(BindingSite& site) {
    site.flagKey() = site.isActive(site.row.widget.pattern);
}

void fillText(BindingSite& site) {
    const std::string name = site.name(site.row.widget.pattern);
    GtkWidget* entry = site.widget(site.row.widget.pattern);
    const char* stored = site.textKey();
    gtk_entry_set_text(GTK_ENTRY(entry), stored);
    const int limit = gtk_entry_get_max_length(GTK_ENTRY(entry));
    BindingMemo& memo = bindingMemo(site.dialog());
    // A maximum length of 0 means no limit. The limit counts characters, not bytes, hence
    // g_utf8_strlen. With a limit of 10, a stored text of 14 characters shows its first 10, and
    // those are noted.
    if (limit > 0 && g_utf8_strlen(stored, -1) > limit) {
        memo.cutTexts[name] = gtk_entry_get_text(GTK_ENTRY(entry));
    } else {
        // Drops the note of an earlier fill, which could otherwise make apply skip a text that now
        // fits.
        memo.cutTexts.erase(name);
    }
}

void applyText(BindingSite& site) {
    const std::string text = site.entryText(site.row.widget.pattern);
    const BindingMemo& memo = bindingMemo(site.dialog());
    const auto cut = memo.cutTexts.find(site.name(site.row.widget.pattern));
    // The entry still holds the cut text, so writing it would lose the stored tail. Any edit makes
    // the two differ, and the entry's text then replaces the whole stored one.
    if (cut != memo.cutTexts.end() && cut->second == text) {
        return;
    }
    settings_rules::copyTextN(site.textKey(), site.row.key.textSize, text.c_str());
}

// One stored integer carries both the check button's state and the spin button's number, so both
// widgets are set from the same value.
void fillOptional(BindingSite& site) {
    const int stored = site.intKey();
    site.setActive(site.row.checkName, settings_rules::optionalActive(stored));
    site.showSpin(site.row.widget.pattern, settings_rules::optionalShown(stored, site.row.negativeAsZero));
}

void applyOptional(BindingSite& site) {
    const double spin = site.spinValue(site.row.widget.pattern);
    // A spin value of 2.7 is cut to 2 for a truncating row and rounded to 3 otherwise.
    const int number =
        site.row.truncatedRead ? settings_rules::truncatedInt(spin) : settings_rules::spinInt(spin);
    site.intKey() = settings_rules::optionalStored(site.isActive(site.row.checkName), number);
}

// Codes are compared exactly as doubles, so a character code such as 'A' matches a stored 65. The
// first match wins. With no match and no otherwiseName, the buttons stay as they were.
void fillRadio(BindingSite& site) {
    const double value = keyNumber(site);
    for (const RadioCode& code : site.row.codes) {
        if (code.code == value) {
            site.setActive(code.widget, true);
            return;
        }
    }
    if (site.row.otherwiseName) {
        site.setActive(site.row.otherwiseName, true);
    }
}

void applyRadio(BindingSite& site) {
    // Filled in the order of codes, so the position firstActive answers is also the index of the
    // code to store.
    std::vector<bool> active;
    for (const RadioCode& code : site.row.codes) {
        active.push_back(site.isActive(code.widget));
    }
    const int chosen = settings_rules::firstActive(active);
    if (chosen >= 0) {
        setKeyNumber(site, site.row.codes[chosen].code);
    } else if (!site.row.keepWhenNoneActive) {
        setKeyNumber(site, site.row.noneActiveValue);
    }
}

// Leaves both number ranges at 0 to 0, so a row without modifiers yields a single site with index
// and subindex 0.
Binding bindingOf(BindRule rule, const char* widget, BoundKind kind, PrefKey key, BindingFunction fill,
                  BindingFunction apply) {
    Binding row;
    row.rule = rule;
    row.key = key;
    row.widget = {widget, kind};
    row.customFill = fill;
    row.customApply = apply;
    return row;
}

// Every widget the row's rule needs must be there, or the row is skipped (lookup_widget has warned).
bool bindingWidgetsThere(const BindingSite& site) {
    const Binding& row = site.row;
    if (row.widget.pattern && !hasWidget(site, row.widget.pattern)) {
        return false;
    }
    if (row.checkName && !hasWidget(site, row.checkName)) {
        return false;
    }
    // The partner, the otherwise button and the widgets in further are not required here;
    // setActive ignores a missing button.
    for (const RadioCode& code : row.codes) {
        if (!hasWidget(site, code.widget)) {
            return false;
        }
    }
    return true;
}

// Both ranges include their last number, and the second runs fastest: each(1, 5).sub(0, 2) gives
// 15 sites per row. Apply relies on this fixed order, because later rows may read what earlier
// ones stored.
template <typename Visit>
void forEachSite(GtkWidget* dialog, QorControlPrefs& prefs, const BindingTable& rows, Visit visit) {
    for (const Binding& row : rows) {
        for (int number = row.first; number <= row.last; ++number) {
            for (int subNumber = row.subFirst; subNumber <= row.subLast; ++subNumber) {
                BindingSite site(dialog, prefs, row, number, subNumber);
                visit(site);
            }
        }
    }
}

// Replaces at most two %d, so "tool%d_activate%d" with 2 and 1 gives "tool2_activate1". A pattern
// without %d comes back unchanged, whatever the numbers.
std::string formattedName(const char* pattern, int number, int subNumber) {
    std::string name = pattern;
    const int numbers[] = {number, subNumber};
    std::size_t from = 0;
    for (int value : numbers) {
        const std::size_t at = name.find("%d", from);
        if (at == std::string::npos) {
            break;
        }
        const std::string digits = std::to_string(value);
        name.replace(at, 2, digits);
        // Continues behind the inserted digits so that the second number goes to the next %d.
        from = at + digits.size();
    }
    return name;
}

}  // namespace

// Works on a copy, like the other modifiers, so calls can be chained inside a table's initializer.
// For example, each(1, 12, -1) names widgets 1 to 12 and reaches elements 0 to 11.
Binding Binding::each(int firstNumber, int lastNumber, int offset) const {
    Binding row = *this;
    row.first = firstNumber;
    row.last = lastNumber;
    row.indexOffset = offset;
    return row;
}

// There is no offset here: the second number is itself the subindex, so an array counted from 0
// needs widget names counted from 0.
Binding Binding::sub(int firstNumber, int lastNumber) const {
    Binding row = *this;
    row.subFirst = firstNumber;
    row.subLast = lastNumber;
    return row;
}

// Uses one-number ranges, and resets any offset given earlier to 0.
Binding Binding::at(int index, int subindex) const {
    return each(index, index).sub(subindex, subindex);
}

// Keeps only the pointer, as the other name fields do, so the text must outlive the row; string
// literals do.
Binding Binding::partner(const char* radio) const {
    Binding row = *this;
    row.partnerName = radio;
    return row;
}

Binding Binding::negativeShownAsZero() const {
    Binding row = *this;
    row.negativeAsZero = true;
    return row;
}

Binding Binding::truncating() const {
    Binding row = *this;
    row.truncatedRead = true;
    return row;
}

Binding Binding::fillOtherwise(const char* radio) const {
    Binding row = *this;
    row.otherwiseName = radio;
    return row;
}

// Also switches off keepWhenNoneActive, without which the value would be ignored.
Binding Binding::applyOtherwise(double value) const {
    Binding row = *this;
    row.keepWhenNoneActive = false;
    row.noneActiveValue = value;
    return row;
}

// Adds to the list on each call. Only boundWidgets reads the list here; fill and apply do not
// check these widgets.
Binding Binding::uses(const char* pattern, BoundKind kind) const {
    Binding row = *this;
    row.further.push_back({pattern, kind});
    return row;
}

Binding numberRow(const char* spin, PrefKey key, BindRule rule) {
    return bindingOf(rule, spin, BoundKind::Spin, key, fillNumber, applyNumber);
}

Binding flagRow(const char* button, PrefKey key) {
    return bindingOf(BindRule::Flag, button, BoundKind::Toggle, key, fillFlag, applyFlag);
}

Binding textRow(const char* entry, PrefKey key) {
    return bindingOf(BindRule::Text, entry, BoundKind::Entry, key, fillText, applyText);
}

Binding optionalRow(const char* check, const char* spin, PrefKey key) {
    Binding row =
        bindingOf(BindRule::OptionalNumber, spin, BoundKind::Spin, key, fillOptional, applyOptional);
    row.checkName = check;
    return row;
}

Binding radioRow(PrefKey key, std::vector<RadioCode> codes) {
    // There is no main widget, so bindingWidgetsThere checks the button of each code instead.
    Binding row = bindingOf(BindRule::RadioCode, nullptr, BoundKind::Toggle, key, fillRadio, applyRadio);
    row.codes = std::move(codes);
    return row;
}

// Both functions are called without a null test, so a row that has nothing to do in one direction
// still needs an empty function for it.
Binding customRow(const char* widget, BoundKind kind, PrefKey key, BindingFunction fill,
                  BindingFunction apply) {
    return bindingOf(BindRule::Plain, widget, kind, key, fill, apply);
}

// Holds references to the record and the row, so a site must not outlive either; forEachSite makes
// a new one for each visit.
BindingSite::BindingSite(GtkWidget* dialog, QorControlPrefs& prefs, const Binding& row, int number,
                         int subNumber)
    : prefs(prefs),
      row(row),
      number(number),
      subNumber(subNumber),
      index(number + row.indexOffset),
      subindex(subNumber),
      dialog_(dialog) {}

std::string BindingSite::name(const char* pattern) const {
    return formattedName(pattern, number, subNumber);
}

GtkWidget* BindingSite::widget(const char* pattern) const {
    return lookup_widget(dialog_, name(pattern).c_str());
}

bool& BindingSite::flagKey() const {
    return *static_cast<bool*>(bindingTypedElement(*this, PrefKey::Type::Bool));
}

int& BindingSite::intKey() const {
    return *static_cast<int*>(bindingTypedElement(*this, PrefKey::Type::Int));
}

double& BindingSite::doubleKey() const {
    return *static_cast<double*>(bindingTypedElement(*this, PrefKey::Type::Double));
}

char* BindingSite::textKey() const {
    return static_cast<char*>(bindingTypedElement(*this, PrefKey::Type::Text));
}

double BindingSite::spinValue(const char* pattern) const {
    GtkWidget* spin = widget(pattern);
    return spin ? gtk_spin_button_get_value(GTK_SPIN_BUTTON(spin)) : 0;
}

void BindingSite::showSpin(const char* pattern, double value) const {
    GtkWidget* spin = widget(pattern);
    if (spin) {
        gtk_spin_button_set_value(GTK_SPIN_BUTTON(spin), value);
        // Notes the value read back, not the one passed in, because the button limits it to its
        // range: 150 in a button ending at 100 is noted as 100.
        bindingMemo(dialog_).shownNumbers[name(pattern)] = gtk_spin_button_get_value(GTK_SPIN_BUTTON(spin));
    }
}

// The comparison is given the button's digits, since GTK may parse the displayed text again and so
// round the value without an edit. Without a note or a button the answer is false, and the caller
// reads the widget.
bool BindingSite::spinUnchanged(const char* pattern) const {
    GtkWidget* spin = widget(pattern);
    const BindingMemo& memo = bindingMemo(dialog_);
    const auto noted = memo.shownNumbers.find(name(pattern));
    return spin && noted != memo.shownNumbers.end() &&
           settings_rules::showsSame(gtk_spin_button_get_value(GTK_SPIN_BUTTON(spin)), noted->second,
                                     int(gtk_spin_button_get_digits(GTK_SPIN_BUTTON(spin))));
}

bool BindingSite::isActive(const char* pattern) const {
    GtkWidget* button = widget(pattern);
    return button && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button));
}

void BindingSite::setActive(const char* pattern, bool active) const {
    if (GtkWidget* button = widget(pattern)) {
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button), active);
    }
}

std::string BindingSite::entryText(const char* pattern) const {
    GtkWidget* entry = widget(pattern);
    return entry ? gtk_entry_get_text(GTK_ENTRY(entry)) : "";
}

void BindingSite::setEntryText(const char* pattern, const char* text) const {
    if (GtkWidget* entry = widget(pattern)) {
        gtk_entry_set_text(GTK_ENTRY(entry), text);
    }
}

void BindingSite::setComboList(const char* pattern, const std::vector<std::string>& texts) const {
    if (GtkWidget* combo = widget(pattern)) {
        setComboTexts(combo, texts);
    }
}

void setComboTexts(GtkWidget* combo, const std::vector<std::string>& texts) {
    GtkEntry* entry = GTK_ENTRY(GTK_COMBO(combo)->entry);
    // Copied because setting the list can change the entry's text, which frees the string GTK
    // returned.
    const std::string kept = gtk_entry_get_text(entry);
    GList* list = nullptr;
    for (const std::string& text : texts) {
        // The list only borrows the texts. GTK copies them into its list items, so g_list_free
        // below releases just the links.
        list = g_list_append(list, const_cast<char*>(text.c_str()));
    }
    gtk_combo_set_popdown_strings(GTK_COMBO(combo), list);
    g_list_free(list);
    gtk_entry_set_text(entry, kept.c_str());
}

void fillBindings(GtkWidget* dialog, QorControlPrefs& prefs, const BindingTable& rows) {
    forEachSite(dialog, prefs, rows, [](BindingSite& site) {
        if (bindingWidgetsThere(site)) {
            site.row.customFill(site);
        }
    });
}

// Each site reads length_units from the record afresh, so a row that stores a new unit must come
// after the rows whose lengths were shown in the old one.
void applyBindings(GtkWidget* dialog, QorControlPrefs& prefs, const BindingTable& rows) {
    forEachSite(dialog, prefs, rows, [](BindingSite& site) {
        if (bindingWidgetsThere(site)) {
            site.row.customApply(site);
        }
    });
}

// Needs no dialog and may list a name twice: a button that is both a code's and the otherwise
// button appears for each role, and a name without %d repeats for every number.
std::vector<NamedWidget> boundWidgets(const BindingTable& rows) {
    std::vector<NamedWidget> named;
    for (const Binding& row : rows) {
        std::vector<BoundWidget> widgets = row.further;
        if (row.widget.pattern) {
            widgets.push_back(row.widget);
        }
        for (const char* toggle : {row.partnerName, row.checkName, row.otherwiseName}) {
            if (toggle) {
                widgets.push_back({toggle, BoundKind::Toggle});
            }
        }
        for (const RadioCode& code : row.codes) {
            widgets.push_back({code.widget, BoundKind::Toggle});
        }
        for (int number = row.first; number <= row.last; ++number) {
            for (int subNumber = row.subFirst; subNumber <= row.subLast; ++subNumber) {
                for (const BoundWidget& widget : widgets) {
                    named.push_back({formattedName(widget.pattern, number, subNumber), widget.kind});
                }
            }
        }
    }
    return named;
}

// The GTK type tests accept derived widgets: check and radio buttons pass as Toggle, and a spin
// button also passes as Entry. A null widget fits no kind.
bool widgetFitsKind(GtkWidget* widget, BoundKind kind) {
    switch (kind) {
        case BoundKind::Spin:
            return GTK_IS_SPIN_BUTTON(widget);
        case BoundKind::Toggle:
            return GTK_IS_TOGGLE_BUTTON(widget);
        case BoundKind::Entry:
            return GTK_IS_ENTRY(widget);
        case BoundKind::Combo:
            return GTK_IS_COMBO(widget);
    }
    return false;
}
