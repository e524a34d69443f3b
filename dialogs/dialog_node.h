// One row of a window's widget table: the widget's kind, its name, where it goes, and its settings.
// Rows are constant data, written as a kind and a name followed by setters that each return the changed
// row (widgetRow(WidgetKind::Label).in("table3").rowLabel(0).text("Speed:")), so a window's table reads
// like the outline it builds and is checked at compile time.
//
// Texts are the catalogue keys, byte for byte; the builder translates each one that is not empty.
// Names: a row without a name gets one made of its kind and a number, unique in its window; a row
// whose widget no code looks up but other rows refer to (as parent, radio leader, signal target) can
// carry a key instead, which only the tables know. Strings in rows of a numbered family may hold
// "%d" (the member's number) and "%c" (its code, number plus the family's code offset); "%%" is '%'.
#pragma once

#include <gtk/gtk.h>

#include <cstddef>

enum class WidgetKind : unsigned char {
    // toplevels
    Window,
    Dialog,
    // made by their parent (a GtkDialog's box and action area, a GtkCombo's entry), then named and set
    DialogBox,
    DialogActionArea,
    ComboEntry,
    // containers
    VBox,
    HBox,
    HButtonBox,
    Table,
    Frame,
    Alignment,
    EventBox,
    HandleBox,
    ScrolledWindow,
    Viewport,
    Notebook,
    Toolbar,
    ToolItem,
    MenuBar,
    // buttons; ImageButton, ImageToggleButton and ImageRadioButton hold an alignment, a box, the image
    // and the caption
    Button,
    StockButton,
    ImageButton,
    ImageToggleButton,
    ImageRadioButton,
    CheckButton,
    RadioButton,
    ToggleButton,
    ToolButton,
    // the rest
    Label,
    Image,
    Entry,
    SpinButton,
    Combo,
    ComboBoxText,  // a GtkComboBox of the row's items, chosen by index
    HScale,
    HRuler,
    VRuler,
    DrawingArea,
    Statusbar,
    HSeparator,
    VSeparator,
};

// A list of texts kept in a static array (combo items).
struct TextList {
    const char* const* texts = nullptr;
    int count = 0;
};

// The numbers of a spin button's or a scale's adjustment (page size 0), or of a ruler's range.
struct NodeRange {
    bool set = false;
    double value = 0, lower = 0, upper = 0, step = 0, page = 0;
    double climb = 1;
    int digits = 0;
    double maxSize = 0;  // rulers only
};

// Where the widget goes in its parent: a box (packing), a table (a cell with its options and padding),
// or a dialog's action area (a response id). Other parents take it with gtk_container_add.
struct NodePlacement {
    bool expand = false, fill = false, atEnd = false;
    int padding = 0;
    bool inCell = false;
    int left = 0, right = 0, top = 0, bottom = 0;
    GtkAttachOptions xOptions = GtkAttachOptions(GTK_EXPAND | GTK_FILL);
    GtkAttachOptions yOptions = GtkAttachOptions(GTK_EXPAND | GTK_FILL);
    int xPadding = 0, yPadding = 0;
    bool isAction = false;
    int response = 0;
};

// The texts and names a widget shows or is made from. Empty means none.
struct NodeTexts {
    const char* text = "";     // label text, caption, an entry's first text, a tool button's label
    const char* tooltip = "";  // on the row's widget (a tool item's own tooltip call for tool items)
    const char* title = "";    // a window's title; a frame's title label, made after the content
    const char* titleName = "";
    bool titleMarkup = false;
    // the title label made with a mnemonic
    bool titleMnemonic = false;
    const char* tab = "";  // a notebook page's tab label, made after the page's content
    const char* tabName = "";
    bool plainTab = false;    // a plain label, no mnemonic, no justification (else mnemonic, centred)
    const char* stock = "";   // stock button, stock image (button size)
    const char* pixmap = "";  // an image of a pixmap file (create_pixmap)
    const char* iconName = "";
    const char* group = "";  // a radio button's group leader
    TextList items;          // a combo's list
    int mnemonic = -1;       // -1: the kind's way (buttons with a mnemonic, labels plain)
    bool markup = false;
    const char* inner[4] = {"", "", "", ""};  // image buttons: alignment, box, image, caption label
};

// Settings that are set only when given (-1 or false leaves GTK's default).
struct NodeLook {
    int border = -1;
    bool homogeneous = false;
    int spacing = -1;
    int rows = 1, columns = 1, rowSpacing = -1, columnSpacing = -1;
    int width = -1, height = -1;  // size request
    // a GtkAlignment's alignment and scales, or a label's or image's (GtkMisc) alignment and padding
    float xAlign = -1, yAlign = -1, xScale = -1, yScale = -1;
    int xPad = -1, yPad = -1;
    int padTop = -1, padBottom = -1, padLeft = -1, padRight = -1;  // a GtkAlignment's padding
    int justify = -1;
    bool singleLine = false;  // a label kept to one line
    int layout = -1;  // a button box's layout style
    int shadow = -1;
    int hPolicy = -1, vPolicy = -1;
    int toolbarStyle = -1;
    bool noToolbarTooltips = false;
    int valuePos = -1;
    int updatePolicy = -1;
    int maxLength = -1;
    int widthChars = -1;  // an entry's width in characters
    bool readOnly = false, invisibleText = false;
    gunichar invisibleChar = 0;  // an entry's stand-in for hidden characters; 0 leaves GTK's
    bool numeric = false, snap = false, wrap = false;
    bool listedOnly = false;
    bool emptyAllowed = false;  // a combo that takes listed values only also takes an empty one
    bool active = false, pushButton = false;
    int relief = -1;              // a button's relief style
    bool noFocusOnClick = false;  // a button that leaves the focus where it is when clicked
    bool scrollableTabs = false;
    bool noFocus = false, canDefault = false;
    bool hidden = false, insensitive = false;
    int events = 0;
    bool selectable = false;  // a label whose text can be selected (so it takes the focus)
    // toplevels
    int defaultWidth = -1, defaultHeight = -1;
    int position = -1, typeHint = -1;
    bool skipPager = false;
    bool modal = false, urgent = false, skipTaskbar = false, fixedSize = false, noSeparator = false;
};

struct DialogNode {
    WidgetKind kind = WidgetKind::Label;
    const char* name = "";
    const char* key = "";
    const char* parent = "";
    NodePlacement place;
    NodeTexts texts;
    NodeRange range;
    NodeLook look;

    // The name of a row made from a shared pattern row.
    constexpr DialogNode named(const char* n) const {
        return with([&](DialogNode& row) { row.name = n; });
    }
    constexpr DialogNode keyed(const char* k) const {
        return with([&](DialogNode& n) { n.key = k; });
    }
    constexpr DialogNode in(const char* p) const {
        return with([&](DialogNode& n) { n.parent = p; });
    }

    // Placement.
    constexpr DialogNode pack(bool expand, bool fill, int padding = 0) const {
        return with(
            [&](DialogNode& n) { n.place.expand = expand, n.place.fill = fill, n.place.padding = padding; });
    }
    constexpr DialogNode packEnd(bool expand, bool fill, int padding = 0) const {
        return pack(expand, fill, padding).with([](DialogNode& n) { n.place.atEnd = true; });
    }
    constexpr DialogNode attach(int left, int right, int top, int bottom) const {
        return with([&](DialogNode& n) {
            n.place.inCell = true;
            n.place.left = left, n.place.right = right, n.place.top = top, n.place.bottom = bottom;
        });
    }
    constexpr DialogNode options(int x, int y) const {
        return with([&](DialogNode& n) {
            n.place.xOptions = GtkAttachOptions(x), n.place.yOptions = GtkAttachOptions(y);
        });
    }
    constexpr DialogNode cellPadding(int x, int y) const {
        return with([&](DialogNode& n) { n.place.xPadding = x, n.place.yPadding = y; });
    }
    constexpr DialogNode response(int id) const {
        return with([&](DialogNode& n) { n.place.isAction = true, n.place.response = id; });
    }
    // The row pattern of forms: the label right-aligned in column 0, the field in column 1, the unit
    // left-aligned in column 2; labels centre-justified; none of them grows in height.
    constexpr DialogNode rowLabel(int row) const {
        return attach(0, 1, row, row + 1).options(GTK_FILL, 0).align(1, 0.5).justify(GTK_JUSTIFY_CENTER);
    }
    constexpr DialogNode rowField(int row) const {
        return attach(1, 2, row, row + 1).options(GTK_EXPAND | GTK_FILL, 0);
    }
    constexpr DialogNode rowUnit(int row) const {
        return attach(2, 3, row, row + 1).options(GTK_FILL, 0).align(0, 0.5).justify(GTK_JUSTIFY_CENTER);
    }

    // Texts.
    constexpr DialogNode text(const char* t) const {
        return with([&](DialogNode& n) { n.texts.text = t; });
    }
    constexpr DialogNode tooltip(const char* t) const {
        return with([&](DialogNode& n) { n.texts.tooltip = t; });
    }
    constexpr DialogNode title(const char* t, const char* labelName = "") const {
        return with([&](DialogNode& n) { n.texts.title = t, n.texts.titleName = labelName; });
    }
    constexpr DialogNode titleMarkup() const {
        return with([](DialogNode& n) { n.texts.titleMarkup = true; });
    }
    constexpr DialogNode titleMnemonic() const {
        return with([](DialogNode& n) { n.texts.titleMnemonic = true; });
    }
    constexpr DialogNode tab(const char* t, const char* labelName = "") const {
        return with([&](DialogNode& n) { n.texts.tab = t, n.texts.tabName = labelName; });
    }
    constexpr DialogNode plainTab() const {
        return with([](DialogNode& n) { n.texts.plainTab = true; });
    }
    constexpr DialogNode stock(const char* id) const {
        return with([&](DialogNode& n) { n.texts.stock = id; });
    }
    constexpr DialogNode pixmap(const char* file) const {
        return with([&](DialogNode& n) { n.texts.pixmap = file; });
    }
    constexpr DialogNode iconName(const char* icon) const {
        return with([&](DialogNode& n) { n.texts.iconName = icon; });
    }
    constexpr DialogNode group(const char* leader) const {
        return with([&](DialogNode& n) { n.texts.group = leader; });
    }
    template <std::size_t N>
    constexpr DialogNode items(const char* const (&list)[N]) const {
        return with([&](DialogNode& n) { n.texts.items = TextList{list, int(N)}; });
    }
    constexpr DialogNode mnemonic(bool on = true) const {
        return with([&](DialogNode& n) { n.texts.mnemonic = on; });
    }
    constexpr DialogNode markup() const {
        return with([](DialogNode& n) { n.texts.markup = true; });
    }
    constexpr DialogNode inner(const char* alignment, const char* box, const char* image,
                               const char* label) const {
        return with([&](DialogNode& n) {
            n.texts.inner[0] = alignment, n.texts.inner[1] = box, n.texts.inner[2] = image,
            n.texts.inner[3] = label;
        });
    }

    // Numbers: a spin button's or scale's adjustment, a ruler's range.
    constexpr DialogNode adjust(double value, double lower, double upper, double step, double page) const {
        return with([&](DialogNode& n) {
            n.range.set = true;
            n.range.value = value, n.range.lower = lower, n.range.upper = upper;
            n.range.step = step, n.range.page = page;
        });
    }
    constexpr DialogNode digits(int d) const {
        return with([&](DialogNode& n) { n.range.digits = d; });
    }
    constexpr DialogNode climb(double rate) const {
        return with([&](DialogNode& n) { n.range.climb = rate; });
    }
    constexpr DialogNode ruler(double lower, double upper, double position, double maxSize) const {
        return adjust(position, lower, upper, 0, 0).with([&](DialogNode& n) { n.range.maxSize = maxSize; });
    }

    // Settings.
    constexpr DialogNode border(int width) const {
        return with([&](DialogNode& n) { n.look.border = width; });
    }
    constexpr DialogNode homogeneous() const {
        return with([](DialogNode& n) { n.look.homogeneous = true; });
    }
    constexpr DialogNode spacing(int s) const {
        return with([&](DialogNode& n) { n.look.spacing = s; });
    }
    constexpr DialogNode cells(int rows, int columns) const {
        return with([&](DialogNode& n) { n.look.rows = rows, n.look.columns = columns; });
    }
    constexpr DialogNode tableSpacing(int rowSpacing, int columnSpacing) const {
        return with(
            [&](DialogNode& n) { n.look.rowSpacing = rowSpacing, n.look.columnSpacing = columnSpacing; });
    }
    constexpr DialogNode size(int width, int height) const {
        return with([&](DialogNode& n) { n.look.width = width, n.look.height = height; });
    }
    constexpr DialogNode align(float x, float y) const {
        return with([&](DialogNode& n) { n.look.xAlign = x, n.look.yAlign = y; });
    }
    constexpr DialogNode scale(float x, float y) const {
        return with([&](DialogNode& n) { n.look.xScale = x, n.look.yScale = y; });
    }
    constexpr DialogNode miscPadding(int x, int y) const {
        return with([&](DialogNode& n) { n.look.xPad = x, n.look.yPad = y; });
    }
    constexpr DialogNode alignmentPadding(int top, int bottom, int left, int right) const {
        return with([&](DialogNode& n) {
            n.look.padTop = top, n.look.padBottom = bottom, n.look.padLeft = left, n.look.padRight = right;
        });
    }
    constexpr DialogNode justify(int j) const {
        return with([&](DialogNode& n) { n.look.justify = j; });
    }
    constexpr DialogNode singleLine() const {
        return with([](DialogNode& n) { n.look.singleLine = true; });
    }
    constexpr DialogNode layout(int style) const {
        return with([&](DialogNode& n) { n.look.layout = style; });
    }
    constexpr DialogNode shadow(int type) const {
        return with([&](DialogNode& n) { n.look.shadow = type; });
    }
    constexpr DialogNode policy(int h, int v) const {
        return with([&](DialogNode& n) { n.look.hPolicy = h, n.look.vPolicy = v; });
    }
    constexpr DialogNode toolbarStyle(int style) const {
        return with([&](DialogNode& n) { n.look.toolbarStyle = style; });
    }
    constexpr DialogNode noToolbarTooltips() const {
        return with([](DialogNode& n) { n.look.noToolbarTooltips = true; });
    }
    constexpr DialogNode valueAt(int position) const {
        return with([&](DialogNode& n) { n.look.valuePos = position; });
    }
    constexpr DialogNode updatePolicy(int p) const {
        return with([&](DialogNode& n) { n.look.updatePolicy = p; });
    }
    constexpr DialogNode maxLength(int length) const {
        return with([&](DialogNode& n) { n.look.maxLength = length; });
    }
    constexpr DialogNode widthChars(int characters) const {
        return with([&](DialogNode& n) { n.look.widthChars = characters; });
    }
    constexpr DialogNode readOnly() const {
        return with([](DialogNode& n) { n.look.readOnly = true; });
    }
    constexpr DialogNode invisibleText() const {
        return with([](DialogNode& n) { n.look.invisibleText = true; });
    }
    constexpr DialogNode invisibleChar(gunichar c) const {
        return with([&](DialogNode& n) { n.look.invisibleChar = c; });
    }
    constexpr DialogNode numeric() const {
        return with([](DialogNode& n) { n.look.numeric = true; });
    }
    constexpr DialogNode snap() const {
        return with([](DialogNode& n) { n.look.snap = true; });
    }
    constexpr DialogNode wrap() const {
        return with([](DialogNode& n) { n.look.wrap = true; });
    }
    constexpr DialogNode listedOnly() const {
        return with([](DialogNode& n) { n.look.listedOnly = true; });
    }
    constexpr DialogNode listedOrEmpty() const {
        return with([](DialogNode& n) { n.look.listedOnly = true, n.look.emptyAllowed = true; });
    }
    constexpr DialogNode selectable() const {
        return with([](DialogNode& n) { n.look.selectable = true; });
    }
    constexpr DialogNode active() const {
        return with([](DialogNode& n) { n.look.active = true; });
    }
    constexpr DialogNode pushButton() const {
        return with([](DialogNode& n) { n.look.pushButton = true; });
    }
    constexpr DialogNode relief(int style) const {
        return with([&](DialogNode& n) { n.look.relief = style; });
    }
    constexpr DialogNode noFocusOnClick() const {
        return with([](DialogNode& n) { n.look.noFocusOnClick = true; });
    }
    constexpr DialogNode scrollableTabs() const {
        return with([](DialogNode& n) { n.look.scrollableTabs = true; });
    }
    constexpr DialogNode noFocus() const {
        return with([](DialogNode& n) { n.look.noFocus = true; });
    }
    constexpr DialogNode canDefault() const {
        return with([](DialogNode& n) { n.look.canDefault = true; });
    }
    constexpr DialogNode hidden() const {
        return with([](DialogNode& n) { n.look.hidden = true; });
    }
    constexpr DialogNode insensitive() const {
        return with([](DialogNode& n) { n.look.insensitive = true; });
    }
    constexpr DialogNode events(int mask) const {
        return with([&](DialogNode& n) { n.look.events = mask; });
    }
    constexpr DialogNode defaultSize(int width, int height) const {
        return with([&](DialogNode& n) { n.look.defaultWidth = width, n.look.defaultHeight = height; });
    }
    constexpr DialogNode position(int p) const {
        return with([&](DialogNode& n) { n.look.position = p; });
    }
    constexpr DialogNode typeHint(int hint) const {
        return with([&](DialogNode& n) { n.look.typeHint = hint; });
    }
    constexpr DialogNode modal() const {
        return with([](DialogNode& n) { n.look.modal = true; });
    }
    constexpr DialogNode urgent() const {
        return with([](DialogNode& n) { n.look.urgent = true; });
    }
    constexpr DialogNode skipTaskbar() const {
        return with([](DialogNode& n) { n.look.skipTaskbar = true; });
    }
    constexpr DialogNode skipPager() const {
        return with([](DialogNode& n) { n.look.skipPager = true; });
    }
    constexpr DialogNode fixedSize() const {
        return with([](DialogNode& n) { n.look.fixedSize = true; });
    }
    constexpr DialogNode noSeparator() const {
        return with([](DialogNode& n) { n.look.noSeparator = true; });
    }

  private:
    template <class Change>
    constexpr DialogNode with(Change change) const {
        DialogNode changed = *this;
        change(changed);
        return changed;
    }
};

// The start of every row: its kind and its name ("" for a generated one).
constexpr DialogNode widgetRow(WidgetKind kind, const char* name = "") {
    DialogNode node;
    node.kind = kind;
    node.name = name;
    return node;
}
