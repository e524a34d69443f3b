/*
 * Writes numbered families out as ordinary rows. For each member, addMembers picks the row through
 * templateFor and hands it to memberRow, which fills in the placeholders through member and, for
 * widget rows, moves the table cells. Texts holding a '%' are rebuilt and stored in memberTexts_,
 * and the rows point into it, so they are valid only while the layout lives.
 */
#include "dialogs/dialog_layout.h"

#include <libintl.h>

#include <algorithm>
#include <cstring>

namespace {

// The family placeholders: "%d" the number, "%c" the code, "%s" the member's name (in a family that
// names its members: memberName), "%%" a '%'; any other '%' stays.
std::string withMemberNumbers(const char* text, int number, int code, const char* memberName) {
    std::string out;
    for (const char* c = text; *c; ++c) {
        const char next = c[1];
        // At the last character next is the terminating zero, so a trailing '%' is no placeholder
        // and is copied as it stands.
        const bool placeholder = next == 'd' || next == 'c' || next == '%' || (next == 's' && memberName);
        if (*c != '%' || !placeholder) {
            out += *c;
            continue;
        }
        if (next == 's') {
            out += memberName;
        } else {
            out += next == '%' ? std::string("%") : std::to_string(next == 'd' ? number : code);
        }
        // Steps over the placeholder's second character, so output is not expanded again: "%%d"
        // becomes "%d", not a '%' followed by the number.
        ++c;
    }
    return out;
}

// The name counts before the key, and a row with neither matches nothing. Templates are compared
// before expansion, so a difference has to spell "%d" just as the template does.
bool sameRowName(const DialogNode& a, const DialogNode& b) {
    const char* nameA = *a.name ? a.name : a.key;
    const char* nameB = *b.name ? b.name : b.key;
    return *nameA && std::strcmp(nameA, nameB) == 0;
}

}  // namespace

const char* catalogueText(const char* domain, const char* text) {
    return dgettext(domain, text);
}

void DialogLayout::noteStrayDifferences(RowSpan<DialogNode> rows, RowSpan<FamilyDifference> differences) {
    for (const FamilyDifference& difference : differences) {
        const bool known = std::any_of(rows.begin(), rows.end(), [&](const DialogNode& row) {
            return sameRowName(row, difference.node);
        });
        if (!known) {
            addProblems_.push_back(std::string("a family difference names no row of its family: ") +
                                   (*difference.node.name ? difference.node.name : difference.node.key));
        }
    }
}

DialogLayout& DialogLayout::translateWith(TextLookup lookup) {
    lookup_ = lookup;
    return *this;
}

DialogLayout& DialogLayout::keepAccelGroup() {
    keepAccelGroup_ = true;
    return *this;
}

// A text without '%' keeps the caller's pointer, so such strings have to outlive the layout.
const char* DialogLayout::member(const char* text, int number, const Family& family) {
    if (!std::strchr(text, '%')) {
        return text;
    }
    // With first 1, member 3 has index 2 and takes the third name. Past the end of the names it
    // gets null, which leaves "%s" as written.
    const int index = number - family.first;
    const char* memberName = index < family.names.count ? family.names.texts[index] : nullptr;
    memberTexts_.push_back(withMemberNumbers(text, number, number + family.codeOffset, memberName));
    return memberTexts_.back().c_str();
}

// Both ends of the range are included, and where ranges overlap the earlier difference wins.
const DialogNode& DialogLayout::templateFor(const DialogNode& node, int number,
                                            RowSpan<FamilyDifference> differences) {
    for (const FamilyDifference& difference : differences) {
        if (number >= difference.first && number <= difference.last && sameRowName(node, difference.node)) {
            return difference.node;
        }
    }
    return node;
}

DialogNode DialogLayout::memberRow(const DialogNode& node, int number, const Family& family) {
    DialogNode row = node;
    for (const char** text :
         {&row.name, &row.key, &row.parent, &row.texts.text, &row.texts.tooltip, &row.texts.title,
          &row.texts.titleName, &row.texts.tab, &row.texts.tabName, &row.texts.group, &row.texts.inner[0],
          &row.texts.inner[1], &row.texts.inner[2], &row.texts.inner[3]}) {
        *text = member(*text, number, family);
    }
    // With first 1 and rowStep 2, member 3 is two steps on, so cells from top 1 to bottom 2 move
    // to 5 and 6. A difference's row is moved too, so its cells are written as for the first
    // member.
    const int steps = number - family.first;
    row.place.top += steps * family.rowStep;
    row.place.bottom += steps * family.rowStep;
    row.place.left += steps * family.columnStep;
    row.place.right += steps * family.columnStep;
    return row;
}

// The handler's name is not expanded: members share one handler and can be told apart by the
// widget or the data.
SignalRow DialogLayout::memberRow(const SignalRow& row, int number, const Family& family) {
    return {member(row.widget, number, family), row.signal, row.handler, member(row.data, number, family),
            row.flags};
}

AcceleratorRow DialogLayout::memberRow(const AcceleratorRow& row, int number, const Family& family) {
    return {member(row.widget, number, family), row.signal, row.key, row.modifiers};
}

MnemonicRow DialogLayout::memberRow(const MnemonicRow& row, int number, const Family& family) {
    return {member(row.label, number, family), member(row.widget, number, family)};
}

FocusRow DialogLayout::memberRow(const FocusRow& row, int number, const Family& family) {
    return {member(row.widget, number, family), row.focus, row.isDefault};
}
