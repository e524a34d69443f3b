// The administrator lock on the real settings dialog and main window: which widgets it guards, how the
// password opens and closes it, how the password is changed, and the mouse wheel over guarded fields.
#include <gtest/gtest.h>

#include "app/actions.h"
#include "settings/protected_widgets.h"
#include "tests/commands/admin_lock_fixture.h"
#include "tests/support/dialogs/dialog_dump.h"
#include "tests/support/dialogs/event_senders.h"
#include "tests/support/gui/saved_picture.h"
#include "tests/support/gui/warning_catcher.h"

#include <filesystem>
#include <set>

namespace {

using testsupport::PromptAnswer;
using testsupport::PromptStep;

// Compared by exact case with the title the robot recorded. The window as built says
// "Administrator Password ?" with a capital P, so a prompt that left that title alone would not
// match.
constexpr const char* kUnlockTitle = "Administrator password ?";
constexpr const char* kNewTitle = "New password ?";
constexpr const char* kConfirmTitle = "Confirm password ?";

// The settings dialog's inputs the lock never touches, "%d" over the range given. The dialog has no
// direct drive fields (direct_pp_*), so they are not here.
const struct {
    const char* pattern;
    // Both ends are included: "alarm%d_active_checkbutton" with 0 to 12 stands for 13 widgets. A
    // name without "%d" has 0 to 0, so that it is listed once.
    int first;
    int last;
} kUnguardedInputs[] = {
    {"admin_pass_button", 0, 0},
    {"apply_button", 0, 0},
    {"ok_button", 0, 0},
    {"cancel_button", 0, 0},
    {"load_profile_button", 0, 0},
    {"save_profile_button", 0, 0},
    {"alarm%d_active_checkbutton", 0, 12},
    {"tool%d_active_checkbutton", 1, 5},
    {"head_active_checkbutton", 0, 0},
    {"units_combo", 0, 0},
    {"units_combo_entry", 0, 0},
    {"modbus_base_ip_addr_combo", 0, 0},
    {"logfunc%d_combo", 0, 9},
    {"dxf2xml_entry", 0, 0},
    {"hpgl_pen%d_spinbutton", 1, 8},
    {"plt_resolution_spinbutton", 0, 0},
    {"mcode%d_spinbutton", 1, 5},
    {"mirror_x_checkbutton", 0, 0},
    {"mirror_y_checkbutton", 0, 0},
    {"mirror_z_checkbutton", 0, 0},
    {"offset_x_spinbutton", 0, 0},
    {"offset_y_spinbutton", 0, 0},
    {"offset_z_spinbutton", 0, 0},
    {"rotate_xy_checkbutton", 0, 0},
    {"rotate_view_checkbutton", 0, 0},
    {"reverse_order_checkbutton", 0, 0},
    {"optimize_nearest_checkbutton", 0, 0},
    {"optimize_path_checkbutton", 0, 0},
    {"circulate_closed_lines_ccw_checkbutton", 0, 0},
    {"compress_rapids_checkbutton", 0, 0},
    {"auto_z_clearance_spinbutton", 0, 0},
    {"default_coordsys_spinbutton", 0, 0},
    {"mintrac_radiobutton", 0, 0},
    {"full_cnc_radiobutton", 0, 0},
    {"tool_sort_none_radiobutton", 0, 0},
    {"tool_sort_asc_radiobutton", 0, 0},
    {"tool_sort_desc_radiobutton", 0, 0},
    {"server_url_entry", 0, 0},
    {"pool_checkbutton", 0, 0},
    {"pool_timeout_spinbutton", 0, 0},
};

// The entries of guarded combos, which follow their combo.
const char* const kGuardedComboEntries[] = {"driver_type_combo_entry", "intensity_label_entry",
                                            "sp2_intensity_label_entry", "intensity_label2_entry"};

// The menu items of the administrator's commands and their actions.
const struct {
    const char* item;
    // Key of the action's row, where the test of unrecorded commands looks up whether a handler is
    // bound.
    const char* action;
} kAdminCommands[] = {
    {"console_setup", "on_console_setup_activate"},
    {"server_setup", "on_server_setup_activate"},
    {"vision_settings", "on_vision_settings_activate"},
    {"multihead_shared_work_area_settings", "on_multihead_shared_work_area_settings_activate"},
};

// Expands the table into plain widget names: "mcode%d_spinbutton" with 1 to 5 becomes
// mcode1_spinbutton up to mcode5_spinbutton. The full table gives 76 names.
std::vector<std::string> unguardedInputNames() {
    std::vector<std::string> names;
    for (const auto& input : kUnguardedInputs) {
        for (int n = input.first; n <= input.last; ++n) {
            std::string name = input.pattern;
            if (const std::size_t at = name.find("%d"); at != std::string::npos) {
                name.replace(at, 2, std::to_string(n));
            }
            names.push_back(name);
        }
    }
    return names;
}

// How many wheel blockers (gtk_true on "scroll_event") the widget holds.
guint wheelBlockers(GtkWidget* widget) {
    // GLib takes an underscore in a signal name for a dash, so this finds GTK's "scroll-event".
    const guint scroll = g_signal_lookup("scroll_event", G_OBJECT_TYPE(widget));
    // With the signal and the function alone in the mask, the zeros and nulls passed for detail,
    // closure and data are ignored rather than matched.
    const auto match = GSignalMatchType(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_FUNC);
    auto* blocker = reinterpret_cast<gpointer>(gtk_true);
    // Blocking returns the number of handlers that matched, which is the count wanted. The same
    // match is unblocked at once, or the wheel would reach the widget after the count.
    const guint count = g_signal_handlers_block_matched(widget, match, scroll, 0, nullptr, blocker, nullptr);
    g_signal_handlers_unblock_matched(widget, match, scroll, 0, nullptr, blocker, nullptr);
    return count;
}

class AdminLockGui : public AdminLockTest {};

TEST_F(AdminLockGui, TheListGuardsItsWidgetsAndTheAdministratorCommandsAndNothingElse) {
    // The lock's state is a global that outlives a test. It is closed here, before any call of
    // this test, because the fixture's TearDown closes it after each one.
    EXPECT_FALSE(g_admin_unlocked);
    const std::vector<std::string> names = protectedWidgetNames();
    EXPECT_EQ(names.size(), 983u);
    // A set drops duplicates, so equal sizes mean that no widget is listed twice.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    const std::vector<std::string> unguarded = unguardedInputNames();
    // 101 - 4 - 21 = 76, the number of names the table expands to. A row added to or dropped from
    // the table has to be matched here.
    ASSERT_EQ(unguarded.size(), 101u - 4u - 21u);

    // Stays in place through all three rounds, so a listed name that the dialog or the main window
    // does not have is reported at the end.
    testsupport::WarningCatcher warnings;
    // The third round closes a lock that was open, so both directions of the change are checked,
    // not just the state at the start.
    for (const bool unlocked : {false, true, false}) {
        setAdminAccess(unlocked);
        EXPECT_EQ(g_admin_unlocked, unlocked);
        for (const std::string& name : names) {
            // Stops the test on a missing widget, because usable() reads the widget's flags
            // through the pointer.
            ASSERT_NE(setting(name), nullptr) << name;
            EXPECT_EQ(usable(name), unlocked) << name;
        }
        for (const char* entry : kGuardedComboEntries) {
            EXPECT_EQ(usable(entry), unlocked) << entry;
        }
        for (const std::string& name : unguarded) {
            ASSERT_NE(setting(name), nullptr) << name;
            EXPECT_TRUE(usable(name)) << name;
        }
        for (const auto& command : kAdminCommands) {
            GtkWidget* item = lookup_widget(g_main_window, command.item);
            // The item is what the operator sees; its action holds the state for whatever else is
            // tied to it. The open round can expect both to be sensitive because the fixture's
            // recorder binds all the actions.
            EXPECT_EQ(GTK_WIDGET_IS_SENSITIVE(item), unlocked) << command.item;
            EXPECT_EQ(gtk_action_is_sensitive(gtk_activatable_get_related_action(GTK_ACTIVATABLE(item))),
                      unlocked)
                << command.action;
        }
    }
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(warnings.messages().empty()) << warnings.messages().front();
}

// Unrecorded, an administrator command that has no handler yet is not offered even when open.
TEST_F(AdminLockGui, AnUnlockedCommandWithoutItsHandlerStaysInsensitive) {
    // Destroyed before the global is overwritten: TearDown destroys only the window that
    // g_main_window names by then.
    gtk_widget_destroy(g_main_window);
    // Has to come before the new window is made, so that its actions are bound without the
    // recorder.
    installActionClosureMaker(nullptr);
    g_main_window = create_main_window();
    setAdminAccess(true);
    for (const auto& command : kAdminCommands) {
        // Read from the action's row instead of written down here, so a command that gains a
        // handler is expected to be sensitive without a change to this test.
        const bool bound = findActionRow(command.action)->handler != nullptr;
        EXPECT_EQ(GTK_WIDGET_IS_SENSITIVE(lookup_widget(g_main_window, command.item)), bound) << command.item;
    }
}

TEST_F(AdminLockGui, ThePasswordOpensAndAWrongOneClosesTheLock) {
    const std::string invalid = messageLine("Invalid password !", "stop");
    // The cases run in order on one lock, and each expectation builds on the case before. The
    // first Cancel expects an open lock because the right password was typed just before it; the
    // second expects a closed one because the password with a trailing space had closed it.
    // Reordering the cases changes what they should expect.
    const struct Case {
        PromptStep step;
        // Hides and shows the dialog after the answer and before the checks: reopening must
        // neither close an open lock nor open a closed one.
        bool reopenSettings;
        bool unlocked;
        // A message follows the prompt, so the robot gets a second step to answer it and the
        // transcript a second line.
        bool refused;
    } cases[] = {
        {{"admin_password_dialog", PromptAnswer::Value, "guess"}, false, false, true},
        {{"admin_password_dialog", PromptAnswer::Value, kTestAdminPassword}, false, true, false},
        {{"admin_password_dialog", PromptAnswer::Cancel}, false, true, false},
        {{"admin_password_dialog", PromptAnswer::Value, kTestAdminPassword}, true, true, false},
        {{"admin_password_dialog", PromptAnswer::Value, "qor-admin 7 "}, false, false, true},
        {{"admin_password_dialog", PromptAnswer::Cancel}, true, false, false},
        {{"admin_password_dialog", PromptAnswer::Value, kTestAdminPassword}, false, true, false},
        {{"admin_password_dialog", PromptAnswer::Value, "QOR-ADMIN 7"}, false, false, true},
        {{"admin_password_dialog", PromptAnswer::Value, ""}, false, false, true},
        {{"admin_password_dialog", PromptAnswer::Value, std::string(5000, 'q')}, false, false, true},
        {{"admin_password_dialog", PromptAnswer::Value, "qor-admin \xc3\xa9"}, false, false, true},
    };
    setAdminAccess(false);
    ASSERT_TRUE(testsupport::showAsBuilt(g_settings_dialog));
    for (const Case& c : cases) {
        // Cut to 20 characters so that the 5000-character password does not flood a failure
        // report.
        SCOPED_TRACE(c.step.text.substr(0, 20));
        std::vector<PromptStep> script = {c.step};
        if (c.refused) {
            script.push_back({"message_dialog", PromptAnswer::Ok});
        }
        const std::vector<std::string> transcript = clickAnswering("admin_pass_button", script);
        // Must hold before the lines are indexed below. It also shows that no message came up
        // where none was expected.
        ASSERT_EQ(transcript.size(), script.size());
        // With an empty answer the expected text ends at "-> ", so a find() of 0 means that the
        // line begins with the right title, whatever answer follows.
        EXPECT_EQ(transcript[0].find(passwordLine(kUnlockTitle, "")), 0u) << transcript[0];
        if (c.refused) {
            EXPECT_EQ(transcript[1], invalid);
        }
        if (c.reopenSettings) {
            gtk_widget_hide(g_settings_dialog);
            ASSERT_TRUE(testsupport::showAsBuilt(g_settings_dialog));
        }
        EXPECT_EQ(g_admin_unlocked, c.unlocked);
        EXPECT_EQ(usable("machine_name_entry"), c.unlocked);
        // Changing the password is itself guarded, while the button that asks for it must stay
        // usable in both states, or a closed lock could not be opened from the dialog.
        EXPECT_EQ(usable("change_admin_pass_button"), c.unlocked);
        EXPECT_TRUE(usable("admin_pass_button"));
    }
}

TEST_F(AdminLockGui, ChangingThePasswordStoresTheDigestOnlyWhenBothTextsAgree) {
    const std::string before = storedDigest();
    const std::string changed = messageLine("Password changed.", "info");
    const std::string refused = messageLine("Error changing password.", "stop");
    // 1023 characters are accepted and 5000 refused. These cases do not fix where between the two
    // the limit lies.
    const std::string longest(1023, 'x');
    const std::string tooLong(5000, 'x');
    // Digests from python3's hashlib.sha1 of the text's UTF-8 bytes.
    const struct Case {
        // The password prompts expected, in order. A single step means that the change ends at the
        // first prompt: closing it shows nothing, and a text too long is refused without asking
        // for the confirmation.
        std::vector<PromptStep> steps;
        const char* message;  // none: nothing shown
        const char* digest;   // none: unchanged
    } cases[] = {
        {{{"admin_password_dialog", PromptAnswer::Value, "n3w pass"},
          {"admin_password_dialog", PromptAnswer::Value, "n3w pasS"}},
         "refused",
         nullptr},
        {{{"admin_password_dialog", PromptAnswer::Value, "n3w pass"},
          {"admin_password_dialog", PromptAnswer::Value, "n3w pas"}},
         "refused",
         nullptr},
        {{{"admin_password_dialog", PromptAnswer::Value, "n3w pass"},
          {"admin_password_dialog", PromptAnswer::Value, "n3w pass "}},
         "refused",
         nullptr},
        {{{"admin_password_dialog", PromptAnswer::Value, "n3w pass"},
          {"admin_password_dialog", PromptAnswer::Cancel}},
         nullptr,
         nullptr},
        {{{"admin_password_dialog", PromptAnswer::Close}}, nullptr, nullptr},
        {{{"admin_password_dialog", PromptAnswer::Value, tooLong}}, "refused", nullptr},
        {{{"admin_password_dialog", PromptAnswer::Value, "n3w pass"},
          {"admin_password_dialog", PromptAnswer::Value, tooLong}},
         "refused",
         nullptr},
        {{{"admin_password_dialog", PromptAnswer::Value, "n3w pass"},
          {"admin_password_dialog", PromptAnswer::Value, "n3w pass"}},
         "changed",
         "07e9535465728646aace7df9ac6c35e394438d81"},
        {{{"admin_password_dialog", PromptAnswer::Value, longest},
          {"admin_password_dialog", PromptAnswer::Value, longest}},
         "changed",
         "a1e06e162fe9e9241865e9a8db089d48f2bde91e"},
        {{{"admin_password_dialog", PromptAnswer::Ok}, {"admin_password_dialog", PromptAnswer::Ok}},
         "changed",
         "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    };
    // The change button is guarded too, so the lock is opened first. Each case then checks that
    // the attempt left it open.
    setAdminAccess(true);
    ASSERT_TRUE(testsupport::showAsBuilt(g_settings_dialog));
    // Carried from case to case: a successful change replaces it, and any other outcome must leave
    // the digest equal to it. The refused and abandoned cases come first, so they are held against
    // the fixture's password.
    std::string expected = before;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps[0].text.substr(0, 20));
        std::vector<PromptStep> script = c.steps;
        if (c.message) {
            script.push_back({"message_dialog", PromptAnswer::Ok});
        }
        const std::vector<std::string> transcript = clickAnswering("change_admin_pass_button", script);
        ASSERT_EQ(transcript.size(), script.size());
        EXPECT_EQ(transcript[0].find(passwordLine(kNewTitle, "")), 0u) << transcript[0];
        // A change that ended at the first prompt has no confirmation line to look at.
        if (c.steps.size() > 1) {
            EXPECT_EQ(transcript[1].find(passwordLine(kConfirmTitle, "")), 0u) << transcript[1];
        }
        if (c.message) {
            EXPECT_EQ(transcript.back(), std::string(c.message) == "changed" ? changed : refused);
        }
        if (c.message && std::string(c.message) == "changed") {
            expected = c.digest;
        }
        EXPECT_EQ(storedDigest(), expected);
        EXPECT_TRUE(g_admin_unlocked);
    }
    EXPECT_EQ(storedDigest(), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    // The empty password, set on purpose, now opens the lock with an empty entry.
    setAdminAccess(false);
    clickAnswering("admin_pass_button", {{"admin_password_dialog", PromptAnswer::Ok}});
    EXPECT_TRUE(g_admin_unlocked);
}

// A non-ASCII password is digested as its UTF-8 bytes: python3 -c "import hashlib;
// print(hashlib.sha1('Ζ-päsSwörd€'.encode()).hexdigest())".
TEST_F(AdminLockGui, ANonAsciiPasswordIsDigestedAsItsUtf8Bytes) {
    setAdminAccess(true);
    // The first letter is a Greek capital zeta, not a Latin Z. The 11 characters make 16 bytes:
    // two each for the zeta, ä and ö, three for the euro sign, one for each of the other seven. A
    // hex escape runs on through any hex digits after it, so the character that follows an escaped
    // one must not be one.
    const char* text = "\xce\x96-p\xc3\xa4sSw\xc3\xb6rd\xe2\x82\xac";
    clickAnswering("change_admin_pass_button", {{"admin_password_dialog", PromptAnswer::Value, text},
                                                {"admin_password_dialog", PromptAnswer::Value, text},
                                                {"message_dialog", PromptAnswer::Ok}});
    EXPECT_EQ(storedDigest(), "66e6a973b720e4736741379cdad1e8ac7c272dce");
    setAdminAccess(false);
    // Typing the same text again shows that the unlock prompt turns it into the same bytes as the
    // change did.
    clickAnswering("admin_pass_button", {{"admin_password_dialog", PromptAnswer::Value, text}});
    EXPECT_TRUE(g_admin_unlocked);
}

TEST_F(AdminLockGui, TheWheelNeverTurnsAGuardedValue) {
    ASSERT_TRUE(testsupport::showAsBuilt(g_settings_dialog));
    GtkWidget* spin = setting("x_max_acc_spinbutton");
    GtkWidget* combo = setting("driver_type_combo");
    GtkWidget* comboEntry = setting("driver_type_combo_entry");
    GtkWidget* unguarded = setting("hpgl_pen1_spinbutton");
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(spin), 5);
    const std::string comboText = gtk_entry_get_text(GTK_ENTRY(comboEntry));
    // The wheel is held off with the lock open as well as closed, and going back and forth must
    // not lose the blocker.
    for (const bool unlocked : {false, true, false, true}) {
        setAdminAccess(unlocked);
        for (GdkScrollDirection direction : {GDK_SCROLL_UP, GDK_SCROLL_DOWN}) {
            // TRUE means the event was handled. The blocker, gtk_true, returns TRUE, which ends
            // the emission before the widget's own wheel handling runs.
            EXPECT_TRUE(testsupport::sendScroll(spin, direction));
            EXPECT_TRUE(testsupport::sendScroll(combo, direction));
        }
        EXPECT_EQ(gtk_spin_button_get_value(GTK_SPIN_BUTTON(spin)), 5);
        EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(comboEntry)), comboText);
    }
    // The same wheel does turn a field nobody guards, so the events above did arrive.
    const double pen = gtk_spin_button_get_value(GTK_SPIN_BUTTON(unguarded));
    testsupport::sendScroll(unguarded, GDK_SCROLL_UP);
    // Relies on the pen's starting value being below the top of its range, where scrolling up
    // would change nothing.
    EXPECT_NE(gtk_spin_button_get_value(GTK_SPIN_BUTTON(unguarded)), pen);

    // Ten more calls after the four above, the last one closing the lock. If each call connected a
    // blocker of its own, a widget would hold at least 14 by now instead of one.
    for (int call = 0; call < 10; ++call) {
        setAdminAccess(call % 2 == 0);
    }
    for (const std::string& name : protectedWidgetNames()) {
        EXPECT_EQ(wheelBlockers(setting(name)), 1u) << name;
    }
}

TEST_F(AdminLockGui, AMissingGuardedWidgetIsSkippedAndTheOthersAreStillSet) {
    // Takes away only the name under which the widget is looked up; the check button itself stays
    // in the dialog.
    g_object_set_data(G_OBJECT(g_settings_dialog), "gantry_checkbutton", nullptr);
    testsupport::WarningCatcher warnings;
    // Opened first, so that the loop below shows the closing call itself got past the missing
    // widget to the ones after it.
    setAdminAccess(true);
    setAdminAccess(false);
    // One warning for each of the two calls. This is compared before the loop, which leaves the
    // missing name out because usable() needs a widget.
    EXPECT_EQ(warnings.messages(), std::vector<std::string>(2, "Widget not found: gantry_checkbutton"));
    for (const std::string& name : protectedWidgetNames()) {
        if (name != "gantry_checkbutton") {
            EXPECT_FALSE(usable(name)) << name;
        }
    }
    EXPECT_FALSE(g_admin_unlocked);
}

TEST_F(AdminLockGui, LockedSettingsScreenshot) {
    const std::string path = testsupport::artifactPath("admin_locked_settings.png");
    // A picture left by an earlier run would otherwise satisfy the check for the file at the end.
    std::filesystem::remove(path);
    setAdminAccess(false);
    ASSERT_TRUE(testsupport::showAsBuilt(g_settings_dialog));
    EXPECT_TRUE(testsupport::savePicture(g_settings_dialog, path));
    EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace
