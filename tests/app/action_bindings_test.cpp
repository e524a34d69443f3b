// Every command the operator can reach does something: each action of the main window's live group has
// its handler connected, and every signal row of every window finds its handler in the table. A row
// that found none would leave a button that silently does nothing.
#include "app/actions.h"
#include "app/main_menu.h"
#include "app/main_window.h"
#include "app/work_area_view.h"
#include "dialogs/about_dialog.h"
#include "dialogs/admin_password_dialog.h"
#include "dialogs/console_dialogs.h"
#include "dialogs/dialog_builder.h"
#include "dialogs/dialog_handlers.h"
#include "dialogs/engrave_dialog.h"
#include "dialogs/freq_torque_dialog.h"
#include "dialogs/import_draw_tool_dialog.h"
#include "dialogs/jog_dialog.h"
#include "dialogs/line_param_dialog.h"
#include "dialogs/live_adjust_dialogs.h"
#include "dialogs/login_dialog.h"
#include "dialogs/manual_controls_dialog.h"
#include "dialogs/prompt_windows.h"
#include "dialogs/server_dialog.h"
#include "dialogs/settings_dialog.h"
#include "dialogs/shared_workarea_dialog.h"
#include "dialogs/tool_elev_dialog.h"
#include "dialogs/toolbox_dialog.h"
#include "dialogs/top_dialog.h"
#include "dialogs/view_3d_dialog.h"
#include "dialogs/vision_settings_dialog.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/gui/gui_session.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace {

using LayoutMaker = DialogLayout (*)();

// Every window the program builds from a layout, the main window's own included.
const LayoutMaker kWindowLayouts[] = {
    mainWindowLayout,
    aboutDialogLayout,
    adminPasswordDialogLayout,
    consoleDialogLayout,
    consoleSetupDialogLayout,
    engraveDialogLayout,
    freqTorqueDialogLayout,
    importDrawToolDialogLayout,
    jogDialogLayout,
    lineParamDialogLayout,
    manualOffsetDialogLayout,
    radialAdjustmentDialogLayout,
    loginDialogLayout,
    manualControlsDialogLayout,
    messageDialogLayout,
    questionDialogLayout,
    valueDialogLayout,
    serverDialogLayout,
    settingsDialogLayout,
    sharedWorkareaDialogLayout,
    toolElevDialogLayout,
    toolboxDialogLayout,
    topDialogLayout,
    view3dDialogLayout,
    visionSettingsDialogLayout,
};

// The names of the actions in the group whose "activate" runs nothing.
std::vector<std::string> actionsWithoutHandler(GtkActionGroup* group) {
    std::vector<std::string> names;
    const guint activate = g_signal_lookup("activate", GTK_TYPE_ACTION);
    GList* actions = gtk_action_group_list_actions(group);
    for (GList* item = actions; item; item = item->next) {
        GtkAction* action = GTK_ACTION(item->data);
        if (!g_signal_has_handler_pending(action, activate, 0, FALSE) || !gtk_action_is_sensitive(action)) {
            names.emplace_back(gtk_action_get_name(action));
        }
    }
    g_list_free(actions);
    return names;
}

class ActionBindingsGui : public testsupport::GuiTest {
  protected:
    testsupport::ScopedLog log_;
    testsupport::ScopedPrefs prefs_;
};

TEST_F(ActionBindingsGui, EveryActionOfTheLiveGroupRunsItsHandler) {
    EXPECT_EQ(unboundActions(), std::vector<std::string>{});
    GtkWidget* window = create_main_window();
    GtkActionGroup* group = mainWindowActions(window);
    ASSERT_NE(group, nullptr);
    GList* actions = gtk_action_group_list_actions(group);
    EXPECT_EQ(g_list_length(actions), actionRows().size());
    g_list_free(actions);
    EXPECT_EQ(actionsWithoutHandler(group), std::vector<std::string>{});
    gtk_widget_destroy(window);
    g_main_window = nullptr;
}

TEST_F(ActionBindingsGui, EverySignalRowOfEveryWindowFindsItsHandler) {
    for (LayoutMaker layout : kWindowLayouts) {
        GtkWidget* window = buildDialog(layout());
        ASSERT_NE(window, nullptr);
        gtk_widget_destroy(window);
    }
    g_main_window = nullptr;
    EXPECT_EQ(unboundDialogHandlers(), std::vector<std::string>{});
}

}  // namespace
