#include "app/main_toolbars.h"

#include "app/main_menu.h"
#include "app/pixmaps.h"
#include "app/toolbar_fit.h"
#include "app/widget_lookup.h"
#include "dialogs/dialog_layout.h"

#include <cstring>

namespace {

struct ToolbarRow {
    const char* toolbar;
    ToolbarButton button;
};

constexpr ToolbarRow space(const char* toolbar) {
    return {toolbar, {nullptr, nullptr, nullptr, nullptr, nullptr}};
}

// The buttons in toolbar order. The toolbars' own texts are shorter than the menus'; manual and jog
// share an icon.
constexpr ToolbarRow kToolbarRows[] = {
    {"file_toolbar",
     {"open_button", "on_open_button_clicked", "open.xpm", "Open",
      "Open the selected file (can read ISO CNC G-Code, HPGL PLT, DXF and Vantrel XML files)."}},
    space("file_toolbar"),
    {"file_toolbar",
     {"top_button", "on_top_button_clicked", "save.xpm", "Top", "Top of the most frequently used programs."}},
    {"commands_toolbar",
     {"start_button", "on_start_activate", "start.xpm", "Start", "[Re]Start plotting/cutting."}},
    {"commands_toolbar",
     {"pause_button", "on_pause_activate", "pause.xpm", "Pause", "Pause plotting/cutting."}},
    {"commands_toolbar",
     {"stop_button", "on_stop_button_clicked", "cstop.xpm", "StopJob", "Stop/Interrupt running jog"}},
    {"commands_toolbar",
     {"emergency_button", "on_emergency_stop_activate", "stop.xpm", "Emergency", "Emergency stop."}},
    {"commands_toolbar", {"home_button", "on_home_button_clicked", "home.xpm", "Home", "Move Home."}},
    space("commands_toolbar"),
    {"commands_toolbar",
     {"manual_button", "on_manual_controls_activate", "manual.xpm", "Manual", "Manual Move."}},
    {"commands_toolbar", {"jog_button", "on_jog_button_clicked", "manual.xpm", "Jog", "Manual Jog."}},
    space("commands_toolbar"),
    {"commands_toolbar",
     {"zoom_in_button", "on_zoom_window_activate", "zoomin.xpm", "Zoom In", "Zoom Window."}},
    {"commands_toolbar", {"zoomout_button", "on_zoom_out_activate", "zoomout.xpm", "Zoom Out", "Zoom Out."}},
    {"commands_toolbar",
     {"console_button", "on_auxiliary_console_activate", "cons.xpm", "Aux Console", "Aux Console"}},
};

GtkWidget* appendToolbarSpace(GtkWidget* toolbar) {
    GtkToolItem* item = gtk_separator_tool_item_new();
    gtk_separator_tool_item_set_draw(GTK_SEPARATOR_TOOL_ITEM(item), FALSE);
    gtk_widget_show(GTK_WIDGET(item));
    gtk_toolbar_insert(GTK_TOOLBAR(toolbar), item, -1);
    return GTK_WIDGET(item);
}

// The action's tool item, showing the button's own label and icon instead of the action's; the action
// still decides sensitivity and what a click runs.
GtkToolItem* actionToolItem(GtkWidget* window, GtkAction* action, const ToolbarButton& button) {
    GtkToolItem* item = GTK_TOOL_ITEM(gtk_action_create_tool_item(action));
    gtk_activatable_set_use_action_appearance(GTK_ACTIVATABLE(item), FALSE);
    GtkToolButton* toolButton = GTK_TOOL_BUTTON(item);
    gtk_tool_button_set_label(toolButton, catalogueText(kTextDomain, button.label));
    gtk_tool_button_set_use_underline(toolButton, TRUE);
    GtkWidget* image = create_pixmap(window, button.pixmap);
    gtk_widget_show(image);
    gtk_tool_button_set_icon_widget(toolButton, image);
    return item;
}

// The file toolbar's two buttons keep their room beside the file entry, which gives way to them; the
// commands toolbar shares the window's width with the sliders and fits itself to what it gets.
void prepareToolbar(GtkWidget* toolbar, const char* name) {
    if (!toolbar) {
        return;
    }
    if (std::strcmp(name, "commands_toolbar") == 0) {
        fitToolbarToItsRoom(toolbar);
    } else {
        gtk_toolbar_set_show_arrow(GTK_TOOLBAR(toolbar), FALSE);
    }
}

}  // namespace

GtkWidget* appendToolbarButton(GtkWidget* window, GtkWidget* toolbar, const ToolbarButton& button) {
    if (!button.name) {
        return appendToolbarSpace(toolbar);
    }
    GtkActionGroup* actions = mainWindowActions(window);
    GtkAction* action = actions ? gtk_action_group_get_action(actions, button.action) : nullptr;
    if (!action) {
        return nullptr;
    }
    GtkToolItem* item = actionToolItem(window, action, button);
    // As wide as its own label, not as the widest one: the labels then fit in less room.
    gtk_tool_item_set_homogeneous(item, FALSE);
    gtk_tool_item_set_tooltip_text(item, catalogueText(kTextDomain, button.tooltip));
    GtkWidget* widget = GTK_WIDGET(item);
    gtk_widget_set_name(widget, button.name);
    gtk_widget_show(widget);
    gtk_toolbar_insert(GTK_TOOLBAR(toolbar), item, -1);
    registerWidget(window, widget, button.name);
    return widget;
}

GtkWidget* createMainToolbars(GtkWidget* window) {
    GtkWidget* last = nullptr;
    const char* toolbarName = "";
    GtkWidget* toolbar = nullptr;
    for (const ToolbarRow& row : kToolbarRows) {
        if (std::strcmp(row.toolbar, toolbarName) != 0) {
            toolbarName = row.toolbar;
            toolbar = lookup_widget(window, toolbarName);
            prepareToolbar(toolbar, toolbarName);
        }
        if (!toolbar) {
            continue;
        }
        GtkWidget* made = appendToolbarButton(window, toolbar, row.button);
        if (row.button.name && made) {
            last = made;
        }
    }
    return last;
}
