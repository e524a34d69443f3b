// Making a row's widget of its kind, and putting it into its parent.
#include "app/pixmaps.h"
#include "dialogs/dialog_build_context.h"

#include <algorithm>

namespace {

// What a maker may need, bundled so that all makers share one signature and fit one table. It
// holds references and lives only for the duration of a call. In makeRowWidget parent is the row's
// parent widget; fillRowWidget passes the button itself.
struct MakeArgs {
    BuildContext& context;
    const DialogNode& row;
    GtkWidget* parent;
};

using WidgetMaker = GtkWidget* (*)(const MakeArgs&);

// Ties a kind to its maker and its name prefix, so that a new kind is added in one place.
struct KindRow {
    WidgetKind kind;
    const char* prefix;  // of generated names
    WidgetMaker make;
};

// Decides only the default caption style in withMnemonic. The image buttons are absent because
// fillRowWidget gives them a mnemonic label in any case.
bool isButtonKind(WidgetKind kind) {
    return kind == WidgetKind::Button || kind == WidgetKind::CheckButton || kind == WidgetKind::RadioButton ||
           kind == WidgetKind::ToggleButton;
}

// Buttons take their caption with a mnemonic and labels theirs plainly, unless the row says otherwise.
bool withMnemonic(const DialogNode& row) {
    // The setting has three states: negative means the row says nothing, 0 asks for plain text,
    // and a positive value asks for a mnemonic. With a mnemonic an underscore marks the shortcut
    // letter; in plain text it is shown as an underscore.
    return row.texts.mnemonic >= 0 ? row.texts.mnemonic != 0 : isButtonKind(row.kind);
}

GtkObject* adjustmentOf(const NodeRange& range) {
    // The page size stays 0 because GTK limits the value to upper minus page size. With a range of
    // 0 to 40 a page size of 10 would stop the field at 30.
    return gtk_adjustment_new(range.value, range.lower, range.upper, range.step, range.page, 0);
}

// Takes the two GTK constructors of a widget type and calls the one that fits the row's caption
// style, so each captioned kind needs just one line in the table.
GtkWidget* captioned(const MakeArgs& a, GtkWidget* (*withMnemonicText)(const gchar*),
                     GtkWidget* (*withLabelText)(const gchar*)) {
    const char* caption = a.context.shown(a.row.texts.text);
    return withMnemonic(a.row) ? withMnemonicText(caption) : withLabelText(caption);
}

GtkWidget* imageOfRow(const MakeArgs& a) {
    // A pixmap wins over a stock icon when a row gives both; a row with neither gets an empty
    // image.
    if (*a.row.texts.pixmap) {
        return create_pixmap(a.context.toplevel, a.row.texts.pixmap);
    }
    if (*a.row.texts.stock) {
        return gtk_image_new_from_stock(a.row.texts.stock, GTK_ICON_SIZE_BUTTON);
    }
    return gtk_image_new();
}

GtkWidget* makeCombo(const MakeArgs& a) {
    GtkWidget* combo = gtk_combo_new();
    // lookup_widget climbs from the list's popup window, which hangs in no tree, to the combo.
    g_object_set_data(G_OBJECT(GTK_COMBO(combo)->popwin), "GladeParentKey", combo);
    const TextList& items = a.row.texts.items;
    // With no items the call is skipped, since gtk_combo_set_popdown_strings rejects a null list.
    if (items.count > 0) {
        GList* list = nullptr;
        for (int i = 0; i < items.count; ++i) {
            list = g_list_append(list, const_cast<char*>(a.context.shown(items.texts[i])));
        }
        gtk_combo_set_popdown_strings(GTK_COMBO(combo), list);
        // Frees only the list cells. The texts were never copied into the list, and the combo has
        // made its own labels from them by now.
        g_list_free(list);
    }
    return combo;
}

// Items are appended in table order, so the active index of the combo box equals the item's index
// in the row. No item is selected here.
GtkWidget* makeComboBoxText(const MakeArgs& a) {
    GtkWidget* combo = gtk_combo_box_new_text();
    for (int i = 0; i < a.row.texts.items.count; ++i) {
        gtk_combo_box_append_text(GTK_COMBO_BOX(combo), a.context.shown(a.row.texts.items.texts[i]));
    }
    return combo;
}

// The group of the row's leader; none for the first member.
GSList* radioGroupOf(const MakeArgs& a) {
    // The leader has to be built before the other members, so its row stands above theirs. The
    // group is fetched anew for each member because GTK changes the head of the list whenever a
    // button joins; a null group starts a new one.
    GtkWidget* leader = *a.row.texts.group ? a.context.rowWidget(a.row.texts.group) : nullptr;
    return leader ? gtk_radio_button_get_group(GTK_RADIO_BUTTON(leader)) : nullptr;
}

// Does not go through captioned, because the radio constructors also take the group.
GtkWidget* makeRadioButton(const MakeArgs& a) {
    GSList* group = radioGroupOf(a);
    const char* caption = a.context.shown(a.row.texts.text);
    return withMnemonic(a.row) ? gtk_radio_button_new_with_mnemonic(group, caption)
                               : gtk_radio_button_new_with_label(group, caption);
}

GtkWidget* makeAlignment(const MakeArgs& a) {
    const NodeLook& look = a.row.look;
    // Negative means not given, since 0 is a real value: an xAlign of 0 puts the child at the left
    // edge, while -1 becomes 0.5 and centres it. The default scale of 1 lets the child fill the
    // area.
    auto orDefault = [](float value, float fallback) { return value < 0 ? fallback : value; };
    return gtk_alignment_new(orDefault(look.xAlign, 0.5f), orDefault(look.yAlign, 0.5f),
                             orDefault(look.xScale, 1), orDefault(look.yScale, 1));
}

// Lambdas without captures convert to the plain function pointer of WidgetMaker. DialogBox,
// DialogActionArea and ComboEntry create nothing: they return a part the parent already owns, so
// their parent must be a dialog or a combo. Boxes turn a negative spacing, meaning not given, into
// 0.
const KindRow kKindRows[] = {
    {WidgetKind::Window, "window", [](const MakeArgs&) { return gtk_window_new(GTK_WINDOW_TOPLEVEL); }},
    {WidgetKind::Dialog, "dialog", [](const MakeArgs&) { return gtk_dialog_new(); }},
    {WidgetKind::DialogBox, "dialog_vbox", [](const MakeArgs& a) { return GTK_DIALOG(a.parent)->vbox; }},
    {WidgetKind::DialogActionArea, "dialog_action_area",
     [](const MakeArgs& a) { return GTK_DIALOG(a.parent)->action_area; }},
    {WidgetKind::ComboEntry, "combo_entry", [](const MakeArgs& a) { return GTK_COMBO(a.parent)->entry; }},
    {WidgetKind::VBox, "vbox",
     [](const MakeArgs& a) { return gtk_vbox_new(a.row.look.homogeneous, std::max(a.row.look.spacing, 0)); }},
    {WidgetKind::HBox, "hbox",
     [](const MakeArgs& a) { return gtk_hbox_new(a.row.look.homogeneous, std::max(a.row.look.spacing, 0)); }},
    {WidgetKind::HButtonBox, "hbuttonbox", [](const MakeArgs&) { return gtk_hbutton_box_new(); }},
    {WidgetKind::Table, "table",
     [](const MakeArgs& a) {
         return gtk_table_new(a.row.look.rows, a.row.look.columns, a.row.look.homogeneous);
     }},
    {WidgetKind::Frame, "frame", [](const MakeArgs&) { return gtk_frame_new(nullptr); }},
    {WidgetKind::Alignment, "alignment", makeAlignment},
    {WidgetKind::EventBox, "eventbox", [](const MakeArgs&) { return gtk_event_box_new(); }},
    {WidgetKind::HandleBox, "handlebox", [](const MakeArgs&) { return gtk_handle_box_new(); }},
    {WidgetKind::ScrolledWindow, "scrolledwindow",
     [](const MakeArgs&) { return gtk_scrolled_window_new(nullptr, nullptr); }},
    {WidgetKind::Viewport, "viewport", [](const MakeArgs&) { return gtk_viewport_new(nullptr, nullptr); }},
    {WidgetKind::Notebook, "notebook", [](const MakeArgs&) { return gtk_notebook_new(); }},
    {WidgetKind::Toolbar, "toolbar", [](const MakeArgs&) { return gtk_toolbar_new(); }},
    {WidgetKind::ToolItem, "toolitem", [](const MakeArgs&) { return GTK_WIDGET(gtk_tool_item_new()); }},
    {WidgetKind::MenuBar, "menubar", [](const MakeArgs&) { return gtk_menu_bar_new(); }},
    {WidgetKind::Button, "button",
     [](const MakeArgs& a) { return captioned(a, gtk_button_new_with_mnemonic, gtk_button_new_with_label); }},
    {WidgetKind::StockButton, "button",
     [](const MakeArgs& a) { return gtk_button_new_from_stock(a.row.texts.stock); }},
    {WidgetKind::ImageButton, "button", [](const MakeArgs&) { return gtk_button_new(); }},
    {WidgetKind::ImageToggleButton, "togglebutton", [](const MakeArgs&) { return gtk_toggle_button_new(); }},
    {WidgetKind::ImageRadioButton, "radiobutton",
     [](const MakeArgs& a) { return gtk_radio_button_new(radioGroupOf(a)); }},
    {WidgetKind::CheckButton, "checkbutton",
     [](const MakeArgs& a) {
         return captioned(a, gtk_check_button_new_with_mnemonic, gtk_check_button_new_with_label);
     }},
    {WidgetKind::RadioButton, "radiobutton", makeRadioButton},
    {WidgetKind::ToggleButton, "togglebutton",
     [](const MakeArgs& a) {
         return captioned(a, gtk_toggle_button_new_with_mnemonic, gtk_toggle_button_new_with_label);
     }},
    {WidgetKind::ToolButton, "toolbutton",
     [](const MakeArgs& a) {
         return GTK_WIDGET(gtk_tool_button_new(nullptr, a.context.shown(a.row.texts.text)));
     }},
    {WidgetKind::Label, "label",
     [](const MakeArgs& a) { return captioned(a, gtk_label_new_with_mnemonic, gtk_label_new); }},
    {WidgetKind::Image, "image", imageOfRow},
    {WidgetKind::Entry, "entry", [](const MakeArgs&) { return gtk_entry_new(); }},
    {WidgetKind::SpinButton, "spinbutton",
     [](const MakeArgs& a) {
         return gtk_spin_button_new(GTK_ADJUSTMENT(adjustmentOf(a.row.range)), a.row.range.climb,
                                    a.row.range.digits);
     }},
    {WidgetKind::Combo, "combo", makeCombo},
    {WidgetKind::ComboBoxText, "combobox", makeComboBoxText},
    {WidgetKind::HScale, "hscale",
     [](const MakeArgs& a) { return gtk_hscale_new(GTK_ADJUSTMENT(adjustmentOf(a.row.range))); }},
    {WidgetKind::HRuler, "hruler", [](const MakeArgs&) { return gtk_hruler_new(); }},
    {WidgetKind::VRuler, "vruler", [](const MakeArgs&) { return gtk_vruler_new(); }},
    {WidgetKind::DrawingArea, "drawingarea", [](const MakeArgs&) { return gtk_drawing_area_new(); }},
    {WidgetKind::Statusbar, "statusbar", [](const MakeArgs&) { return gtk_statusbar_new(); }},
    {WidgetKind::HSeparator, "hseparator", [](const MakeArgs&) { return gtk_hseparator_new(); }},
    {WidgetKind::VSeparator, "vseparator", [](const MakeArgs&) { return gtk_vseparator_new(); }},
};

// The kind must have a row in kKindRows, so a new WidgetKind needs its entry there before a dialog
// table uses it. The order of the rows does not matter.
const KindRow& kindRowOf(WidgetKind kind) {
    return *std::find_if(std::begin(kKindRows), std::end(kKindRows),
                         [kind](const KindRow& row) { return row.kind == kind; });
}

void packIntoBox(GtkWidget* widget, GtkWidget* box, const NodePlacement& place) {
    // Widgets packed at the end line up from the far edge inwards, so the first such row stands
    // outermost.
    auto pack = place.atEnd ? gtk_box_pack_end : gtk_box_pack_start;
    pack(GTK_BOX(box), widget, place.expand, place.fill, place.padding);
}

// The four numbers are cell edges, not cell counts: left 1, right 3, top 1 and bottom 2 cover
// columns 1 and 2 of row 1.
void attachToTable(GtkWidget* widget, GtkWidget* table, const NodePlacement& place) {
    gtk_table_attach(GTK_TABLE(table), widget, place.left, place.right, place.top, place.bottom,
                     place.xOptions, place.yOptions, place.xPadding, place.yPadding);
}

// The widgets a row makes of its own: it names and shows each and puts it into holder.
GtkWidget* addInner(BuildContext& context, GtkWidget* holder, GtkWidget* widget, const char* name,
                    const char* prefix) {
    context.adopt(widget, name, prefix, true);
    if (GTK_IS_BOX(holder)) {
        gtk_box_pack_start(GTK_BOX(holder), widget, FALSE, FALSE, 0);
    } else {
        gtk_container_add(GTK_CONTAINER(holder), widget);
    }
    return widget;
}

}  // namespace

const char* kindPrefix(WidgetKind kind) {
    return kindRowOf(kind).prefix;
}

// Only makes the widget or fetches it from its parent; placeRowWidget then puts it into the tree.
GtkWidget* makeRowWidget(BuildContext& context, const DialogNode& row, GtkWidget* parent) {
    return kindRowOf(row.kind).make(MakeArgs{context, row, parent});
}

void placeRowWidget(GtkWidget* widget, GtkWidget* parent, const DialogNode& row) {
    // These widgets already sit in their parent, and GTK refuses to add a widget that has one. A
    // top-level row has no parent to go into.
    const bool madeByParent = row.kind == WidgetKind::DialogBox || row.kind == WidgetKind::DialogActionArea ||
                              row.kind == WidgetKind::ComboEntry;
    if (!parent || madeByParent) {
        return;
    }
    // Tested first because the action area is itself a box. The row names the action area as its
    // parent, so the dialog is found by climbing from there; GtkDialog then packs the button and
    // ties its click to the response id.
    if (row.place.isAction) {
        GtkWidget* dialog = gtk_widget_get_ancestor(parent, GTK_TYPE_DIALOG);
        gtk_dialog_add_action_widget(GTK_DIALOG(dialog), widget, row.place.response);
    } else if (GTK_IS_TOOLBAR(parent)) {
        // Position -1 appends, so the tools stand in the order of their rows.
        gtk_toolbar_insert(GTK_TOOLBAR(parent), GTK_TOOL_ITEM(widget), -1);
    } else if (GTK_IS_TABLE(parent)) {
        attachToTable(widget, parent, row.place);
    } else if (GTK_IS_BOX(parent) && !GTK_IS_BUTTON_BOX(parent)) {
        // A button box is also a GtkBox but arranges its buttons by its own layout style, so it is
        // left to the plain container call below and the row's packing values have no effect
        // there.
        packIntoBox(widget, parent, row.place);
    } else {
        gtk_container_add(GTK_CONTAINER(parent), widget);
    }
    // Every button of a button row or an action area can be the default.
    if (GTK_IS_BUTTON(widget) && GTK_IS_BUTTON_BOX(parent)) {
        GTK_WIDGET_SET_FLAGS(widget, GTK_CAN_DEFAULT);
    }
}

// Builds the content of the image buttons, whose makers leave them empty; other kinds return at
// once.
void fillRowWidget(BuildContext& context, GtkWidget* widget, const DialogNode& row) {
    if (row.kind != WidgetKind::ImageButton && row.kind != WidgetKind::ImageToggleButton &&
        row.kind != WidgetKind::ImageRadioButton) {
        return;
    }
    // Names for the four inner widgets in fixed order: alignment, box, image, label. Image button
    // rows have to supply all four entries.
    const char* const* inner = row.texts.inner;
    // The nesting is button, alignment, box, then image and label side by side. A scale of 0 keeps
    // the content at its natural size in the middle of the button, however wide the button grows.
    GtkWidget* alignment =
        addInner(context, widget, gtk_alignment_new(0.5, 0.5, 0, 0), inner[0], "alignment");
    GtkWidget* box = addInner(context, alignment, gtk_hbox_new(FALSE, 2), inner[1], "hbox");
    addInner(context, box, imageOfRow(MakeArgs{context, row, widget}), inner[2], "image");
    addInner(context, box, gtk_label_new_with_mnemonic(context.shown(row.texts.text)), inner[3], "label");
}
