// The password window as the lock's prompts show it: its layout and what each key, button and the
// close request answer, typed into the live window from inside the prompt's nested loop.
#include <gtest/gtest.h>

#include "commands/operator_prompts.h"
#include "dialogs/admin_password_dialog.h"
#include "tests/commands/admin_lock_fixture.h"
#include "tests/support/dialogs/event_senders.h"
#include "tests/support/gui/main_loop.h"
#include "tests/support/gui/saved_picture.h"

#include <gdk/gdkkeysyms.h>

#include <filesystem>
#include <functional>

namespace {

using testsupport::PromptAnswer;
using testsupport::PromptStep;

class AdminPassDialogGui : public AdminLockTest {
  protected:
    // Runs work once from the prompt's nested loop, when its window is on screen.
    void whenPromptShown(std::function<void()> work) {
        work_ = std::move(work);
        g_timeout_add(
            20,
            [](gpointer data) -> gboolean {
                auto* self = static_cast<AdminPassDialogGui*>(data);
                if (!g_admin_password_dialog || !GTK_WIDGET_MAPPED(g_admin_password_dialog)) {
                    return TRUE;
                }
                self->work_();
                return FALSE;
            },
            this);
    }
    // Types text key by key into the window, where the entry has the focus.
    static void typeKeys(const std::string& text) {
        for (char key : text) {
            ASSERT_TRUE(testsupport::sendKey(g_admin_password_dialog, gdk_unicode_to_keyval(key)));
        }
    }

    // Saves the window with a typed password, then leaves it with Escape.
    static void shootPasswordWindow(const std::string& path) {
        if (testsupport::showAndPaint(g_admin_password_dialog)) {
            typeKeys("secret");
            EXPECT_TRUE(testsupport::pumpUntil([] { return !gtk_events_pending(); }));
            EXPECT_TRUE(testsupport::savePicture(g_admin_password_dialog, path));
        }
        EXPECT_TRUE(testsupport::sendKey(g_admin_password_dialog, GDK_Escape));
    }

    std::function<void()> work_;
};

TEST_F(AdminPassDialogGui, TheWindowIsBuiltAsItsLayoutSays) {
    add_pixmap_directory(QOR_PIXMAPS_DIR);
    GtkWidget* window = create_admin_password_dialog();
    GtkWidget* entry = lookup_widget(window, "password_entry");
    GtkWidget* ok = lookup_widget(window, "admin_password_ok_button");
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Administrator Password ?");
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(window)));
    EXPECT_FALSE(gtk_entry_get_visibility(GTK_ENTRY(entry)));
    EXPECT_TRUE(GTK_WIDGET_HAS_DEFAULT(ok));
    EXPECT_TRUE(GTK_WIDGET_CAN_DEFAULT(lookup_widget(window, "cancel_button")));
    for (const char* name : {"vbox8", "hbox16", "pixmap5", "label438", "hbuttonbox7"}) {
        EXPECT_TRUE(GTK_WIDGET_VISIBLE(lookup_widget(window, name))) << name;
    }
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(window));
    gtk_widget_destroy(window);
}

TEST_F(AdminPassDialogGui, EnterInTheEntryAnswersAsOk) {
    whenPromptShown([this] {
        typeKeys(kTestAdminPassword);
        EXPECT_TRUE(testsupport::sendKey(g_admin_password_dialog, GDK_Return));
    });
    gtk_button_clicked(GTK_BUTTON(setting("admin_pass_button")));
    EXPECT_TRUE(g_admin_unlocked);
}

// Escape answers nothing at every prompt: the unlock keeps the lock as it was and a change stores
// nothing. With Escape on OK too, the change would go on to its next prompt with an empty text.
TEST_F(AdminPassDialogGui, EscapeCancelsEachPrompt) {
    const std::string before = storedDigest();
    const PromptStep escape = {"admin_password_dialog", PromptAnswer::Escape};
    const PromptStep typed = {"admin_password_dialog", PromptAnswer::Value, "n3w pass"};
    const struct Case {
        const char* button;
        bool unlockedBefore;
        std::vector<PromptStep> script;
    } cases[] = {
        {"admin_pass_button", false, {escape}},
        {"admin_pass_button", true, {escape}},
        {"change_admin_pass_button", true, {escape}},
        {"change_admin_pass_button", true, {typed, escape}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + std::to_string(c.script.size()));
        setAdminAccess(c.unlockedBefore);
        EXPECT_EQ(clickAnswering(c.button, c.script).size(), c.script.size());
        EXPECT_EQ(g_admin_unlocked, c.unlockedBefore);
        EXPECT_EQ(storedDigest(), before);
    }
}

TEST_F(AdminPassDialogGui, TheCloseRequestAnswersNothingAndKeepsTheWindow) {
    for (const PromptAnswer answer : {PromptAnswer::Close, PromptAnswer::Cancel, PromptAnswer::Escape}) {
        testsupport::PromptRobot robot({{"admin_password_dialog", answer, ""}});
        EXPECT_EQ(askPassword(false, false), nullptr);
        ASSERT_TRUE(GTK_IS_WINDOW(g_admin_password_dialog));
        EXPECT_FALSE(GTK_WIDGET_VISIBLE(g_admin_password_dialog));
    }
}

TEST_F(AdminPassDialogGui, PasswordDialogScreenshot) {
    const std::string path = testsupport::artifactPath("admin_password_dialog.png");
    std::filesystem::remove(path);
    // At the prompt loop's first round, while the window is on its way to the screen.
    g_timeout_add(
        0,
        [](gpointer data) -> gboolean {
            shootPasswordWindow(*static_cast<const std::string*>(data));
            return FALSE;
        },
        const_cast<std::string*>(&path));
    EXPECT_EQ(askPassword(false, false), nullptr);
    EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace
