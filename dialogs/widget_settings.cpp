// A row's settings, applied to its widget once it is in its parent. Each setter looks only at the
// settings its kind of widget has, and only at those the row gives.
#include "dialogs/dialog_build_context.h"

namespace {

using SettingsSetter = void (*)(BuildContext&, GtkWidget*, const DialogNode&);

void setWidgetFlags(BuildContext&, GtkWidget* widget, const DialogNode& row) {
    const NodeLook& look = row.look;
    // A negative border means not given, so a row can still ask for a border of 0.
    if (look.border >= 0 && GTK_IS_CONTAINER(widget)) {
        gtk_container_set_border_width(GTK_CONTAINER(widget), look.border);
    }
    // One given side is enough. The other stays -1, which GTK reads as the natural size, so a
    // width of 200 with height -1 fixes only the width.
    if (look.width != -1 || look.height != -1) {
        gtk_widget_set_size_request(widget, look.width, look.height);
    }
    if (look.events) {
        // GTK accepts an event mask this way only before the widget is realized, so the settings
        // have to be applied before the dialog is shown.
        gtk_widget_set_events(widget, look.events);
    }
    if (look.noFocus) {
        GTK_WIDGET_UNSET_FLAGS(widget, GTK_CAN_FOCUS);
    }
    if (look.canDefault) {
        GTK_WIDGET_SET_FLAGS(widget, GTK_CAN_DEFAULT);
    }
    if (look.insensitive) {
        gtk_widget_set_sensitive(widget, FALSE);
    }
}

// Applies to plain windows and dialogs alike, since GtkDialog derives from GtkWindow.
void setWindowLook(BuildContext& context, GtkWidget* widget, const DialogNode& row) {
    if (!GTK_IS_WINDOW(widget)) {
        return;
    }
    GtkWindow* window = GTK_WINDOW(widget);
    const NodeLook& look = row.look;
    if (*row.texts.title) {
        gtk_window_set_title(window, context.shown(row.texts.title));
    }
    if (look.position >= 0) {
        gtk_window_set_position(window, GtkWindowPosition(look.position));
    }
    // Flags such as this one are written even when the row does not set them, because false is
    // also what a new window has. Settings with a natural zero value use a negative number for not
    // given and are skipped instead.
    gtk_window_set_modal(window, look.modal);
    // Unlike the size request in setWidgetFlags, this is only the opening size, and the user can
    // make the window smaller.
    if (look.defaultWidth != -1 || look.defaultHeight != -1) {
        gtk_window_set_default_size(window, look.defaultWidth, look.defaultHeight);
    }
    if (*row.texts.iconName) {
        gtk_window_set_icon_name(window, row.texts.iconName);
    }
    if (look.typeHint >= 0) {
        gtk_window_set_type_hint(window, GdkWindowTypeHint(look.typeHint));
    }
    gtk_window_set_urgency_hint(window, look.urgent);
    gtk_window_set_skip_taskbar_hint(window, look.skipTaskbar);
    gtk_window_set_skip_pager_hint(window, look.skipPager);
    gtk_window_set_resizable(window, !look.fixedSize);
    // GTK 2.24 makes a dialog without the separator, which dialogs show unless they say otherwise.
    if (GTK_IS_DIALOG(widget)) {
        gtk_dialog_set_has_separator(GTK_DIALOG(widget), !look.noSeparator);
    }
}

void setContainerLook(BuildContext&, GtkWidget* widget, const DialogNode& row) {
    const NodeLook& look = row.look;
    // An action area without a layout of its own gets the end layout, a layout given in its row
    // wins, and another button box without one keeps GTK's default.
    if (GTK_IS_BUTTON_BOX(widget)) {
        // A dialog's action area lays its buttons out at the end.
        const int layout =
            row.kind == WidgetKind::DialogActionArea && look.layout < 0 ? GTK_BUTTONBOX_END : look.layout;
        if (layout >= 0) {
            gtk_button_box_set_layout(GTK_BUTTON_BOX(widget), GtkButtonBoxStyle(layout));
        }
        // Spacing is set here for button boxes only: a VBox or HBox already got it from its
        // constructor in the factory, while gtk_hbutton_box_new takes no arguments.
        if (look.spacing >= 0) {
            gtk_box_set_spacing(GTK_BOX(widget), look.spacing);
        }
    }
    if (GTK_IS_TABLE(widget) && look.rowSpacing >= 0) {
        gtk_table_set_row_spacings(GTK_TABLE(widget), look.rowSpacing);
    }
    if (GTK_IS_TABLE(widget) && look.columnSpacing >= 0) {
        gtk_table_set_col_spacings(GTK_TABLE(widget), look.columnSpacing);
    }
    // padTop decides for all four sides, so a row that wants padding on one side must give the top
    // as well, if only as 0.
    if (GTK_IS_ALIGNMENT(widget) && look.padTop >= 0) {
        gtk_alignment_set_padding(GTK_ALIGNMENT(widget), look.padTop, look.padBottom, look.padLeft,
                                  look.padRight);
    }
    // hPolicy stands for both directions; vPolicy is used only together with it.
    if (GTK_IS_SCROLLED_WINDOW(widget) && look.hPolicy >= 0) {
        gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(widget), GtkPolicyType(look.hPolicy),
                                       GtkPolicyType(look.vPolicy));
    }
    if (GTK_IS_NOTEBOOK(widget)) {
        gtk_notebook_set_scrollable(GTK_NOTEBOOK(widget), look.scrollableTabs);
    }
    if (GTK_IS_TOOLBAR(widget) && look.toolbarStyle >= 0) {
        gtk_toolbar_set_style(GTK_TOOLBAR(widget), GtkToolbarStyle(look.toolbarStyle));
    }
    if (GTK_IS_TOOLBAR(widget) && look.noToolbarTooltips) {
        gtk_toolbar_set_tooltips(GTK_TOOLBAR(widget), FALSE);
    }
}

// GTK has no common call for shadows, so each widget type needs its own. GTK_SHADOW_NONE is 0 and
// counts as given, which lets a row take the edge off a frame; a negative value leaves the
// default.
void setShadow(BuildContext&, GtkWidget* widget, const DialogNode& row) {
    if (row.look.shadow < 0) {
        return;
    }
    if (GTK_IS_FRAME(widget)) {
        gtk_frame_set_shadow_type(GTK_FRAME(widget), GtkShadowType(row.look.shadow));
    } else if (GTK_IS_VIEWPORT(widget)) {
        gtk_viewport_set_shadow_type(GTK_VIEWPORT(widget), GtkShadowType(row.look.shadow));
    } else if (GTK_IS_SCROLLED_WINDOW(widget)) {
        gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(widget), GtkShadowType(row.look.shadow));
    }
}

// Labels and images: alignment and padding inside their area; labels: justification and markup; frames:
// where their title stands on the frame's edge.
void setTextLook(BuildContext&, GtkWidget* widget, const DialogNode& row) {
    const NodeLook& look = row.look;
    // xAlign switches the pair on, so a yAlign without it is ignored. The same holds for xPad and
    // yPad below.
    if (GTK_IS_FRAME(widget) && look.xAlign >= 0) {
        gtk_frame_set_label_align(GTK_FRAME(widget), look.xAlign, look.yAlign);
    }
    // GtkMisc is the common base of labels and images, so one test serves both.
    if (GTK_IS_MISC(widget) && look.xAlign >= 0) {
        gtk_misc_set_alignment(GTK_MISC(widget), look.xAlign, look.yAlign);
    }
    if (GTK_IS_MISC(widget) && look.xPad >= 0) {
        gtk_misc_set_padding(GTK_MISC(widget), look.xPad, look.yPad);
    }
    if (GTK_IS_LABEL(widget) && look.justify >= 0) {
        gtk_label_set_justify(GTK_LABEL(widget), GtkJustification(look.justify));
    }
    if (GTK_IS_LABEL(widget) && look.singleLine) {
        gtk_label_set_single_line_mode(GTK_LABEL(widget), TRUE);
    }
    // The label has its text from the constructor, and this makes GTK parse that text again as
    // Pango markup. A literal ampersand in such a text has to be escaped.
    if (GTK_IS_LABEL(widget) && row.texts.markup) {
        gtk_label_set_use_markup(GTK_LABEL(widget), TRUE);
    }
    if (GTK_IS_LABEL(widget) && look.selectable) {
        gtk_label_set_selectable(GTK_LABEL(widget), TRUE);
    }
}

void setEntryLook(BuildContext& context, GtkWidget* widget, const DialogNode& row) {
    // A spin button is also a GtkEntry, but its text comes from its adjustment and its settings
    // are handled in setValueLook. The entry inside a combo does pass this test.
    if (!GTK_IS_ENTRY(widget) || GTK_IS_SPIN_BUTTON(widget)) {
        return;
    }
    GtkEntry* entry = GTK_ENTRY(widget);
    const NodeLook& look = row.look;
    // 0 is a valid setting and means no limit to GTK.
    if (look.maxLength >= 0) {
        gtk_entry_set_max_length(entry, look.maxLength);
    }
    if (look.widthChars >= 0) {
        gtk_entry_set_width_chars(entry, look.widthChars);
    }
    if (look.readOnly) {
        gtk_editable_set_editable(GTK_EDITABLE(entry), FALSE);
    }
    if (look.invisibleText) {
        gtk_entry_set_visibility(entry, FALSE);
    }
    // Only chooses the replacement character; it is seen when the entry's visibility is off.
    if (look.invisibleChar) {
        gtk_entry_set_invisible_char(entry, look.invisibleChar);
    }
    // Comes after the length limit, so a longer start text is cut to that limit.
    if (*row.texts.text) {
        gtk_entry_set_text(entry, context.shown(row.texts.text));
    }
}

void setValueLook(BuildContext&, GtkWidget* widget, const DialogNode& row) {
    const NodeLook& look = row.look;
    if (GTK_IS_SPIN_BUTTON(widget)) {
        GtkSpinButton* spin = GTK_SPIN_BUTTON(widget);
        gtk_spin_button_set_numeric(spin, look.numeric);
        gtk_spin_button_set_snap_to_ticks(spin, look.snap);
        gtk_spin_button_set_wrap(spin, look.wrap);
        if (look.updatePolicy >= 0) {
            gtk_spin_button_set_update_policy(spin, GtkSpinButtonUpdatePolicy(look.updatePolicy));
        }
    }
    // Digits may rightly be 0, so the separate set flag tells whether the row gave a range at all.
    if (GTK_IS_SCALE(widget) && row.range.set) {
        gtk_scale_set_digits(GTK_SCALE(widget), row.range.digits);
    }
    if (GTK_IS_SCALE(widget) && look.valuePos >= 0) {
        gtk_scale_set_value_pos(GTK_SCALE(widget), GtkPositionType(look.valuePos));
    }
    // For a ruler the range's value is the position of the marker, and maxSize is the largest
    // number it must have room to print.
    if (GTK_IS_RULER(widget) && row.range.set) {
        gtk_ruler_set_range(GTK_RULER(widget), row.range.lower, row.range.upper, row.range.value,
                            row.range.maxSize);
    }
    // emptyAllowed matters only with listedOnly: it lets the field stay blank although other text
    // must come from the list.
    if (GTK_IS_COMBO(widget) && look.listedOnly) {
        gtk_combo_set_value_in_list(GTK_COMBO(widget), TRUE, look.emptyAllowed);
    }
}

// Toggle, check and radio buttons derive from GtkButton, so they take these settings too, before
// setToggleLook adds their own.
void setButtonLook(BuildContext&, GtkWidget* widget, const DialogNode& row) {
    if (!GTK_IS_BUTTON(widget)) {
        return;
    }
    if (row.look.relief >= 0) {
        gtk_button_set_relief(GTK_BUTTON(widget), GtkReliefStyle(row.look.relief));
    }
    if (row.look.noFocusOnClick) {
        gtk_button_set_focus_on_click(GTK_BUTTON(widget), FALSE);
    }
}

void setToggleLook(BuildContext&, GtkWidget* widget, const DialogNode& row) {
    if (!GTK_IS_TOGGLE_BUTTON(widget)) {
        return;
    }
    // Mode FALSE draws a check or radio button as an ordinary button that stays pressed, without
    // its indicator.
    if (row.look.pushButton) {
        gtk_toggle_button_set_mode(GTK_TOGGLE_BUTTON(widget), FALSE);
    }
    // Only switching on is done here. In a radio group this also switches off the member that was
    // active.
    if (row.look.active) {
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), TRUE);
    }
}

// Each setter tests the widget's type itself and ignores what does not concern it, so a new one
// only has to be listed here.
const SettingsSetter kSettingsSetters[] = {
    setWidgetFlags, setWindowLook, setContainerLook, setShadow,     setTextLook,
    setEntryLook,   setValueLook,  setButtonLook,    setToggleLook,
};

}  // namespace

// Runs the whole list on each widget, because one widget can belong to several setters: a check
// button takes general flags, button settings and toggle settings.
void applyRowSettings(BuildContext& context, GtkWidget* widget, const DialogNode& row) {
    for (SettingsSetter set : kSettingsSetters) {
        set(context, widget, row);
    }
}
