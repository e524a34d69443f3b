// The angle between two taught points: the clipboard, the program log and the message window under
// Xvfb, the message confirmed with its OK button by the support clicker, and the jog dialog brought back.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/message_window.h"
#include "app/pixmaps.h"
#include "app/vector_angle.h"
#include "app/widget_lookup.h"
#include "app/work_area_view.h"
#include "dialogs/dialog_registry.h"
#include "persistence/point3d.h"
#include "platform/program_log.h"
#include "tests/app/coordinate_display_fixture.h"
#include "tests/support/gui/main_loop.h"
#include "tests/support/gui/message_clicker.h"

#include <cstdio>
#include <string>

namespace {

// GTK gives null when the clipboard holds no text, which becomes an empty string here. The text
// belongs to the caller, so it is copied first and then freed; g_free accepts null.
std::string clipboardText() {
    gchar* text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

class VectorAngleClipboardGui : public apptest::DisplayTest {
  protected:
    void SetUp() override {
        DisplayTest::SetUp();
        add_pixmap_directory(QOR_PIXMAPS_DIR);
        standIn(&g_main_window, "main_window", {});
        jog_ = standIn(&g_jog_dialog, "jog_dialog", {{"curr_x", apptest::positionSpin()}});
        ASSERT_TRUE(testsupport::showAndPaint(jog_));
        // The log is a global stream. A temporary file takes its place for the test, and TearDown
        // closes that file and puts the earlier stream back.
        previous_log_ = g_log_file;
        g_log_file = std::tmpfile();
        // A known starting text: finding "before" afterwards proves that nothing was copied.
        gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), "before", -1);
    }
    void TearDown() override {
        hideMessage();
        std::fclose(g_log_file);
        g_log_file = previous_log_;
        DisplayTest::TearDown();
    }

    // Reads the whole log from its beginning. C asks for a reposition between writing and reading
    // the same stream, which the rewind provides; reading on to the end of the file then allows
    // the next write, which lands after the earlier lines.
    std::string log() {
        std::rewind(g_log_file);
        std::string text;
        for (int c; (c = std::fgetc(g_log_file)) != EOF;) {
            text += char(c);
        }
        return text;
    }

    GtkWidget* jog_ = nullptr;
    FILE* previous_log_ = nullptr;
};

TEST_F(VectorAngleClipboardGui, TheAngleGoesToTheClipboardTheLogAndAMessageThenTheJogDialogComesBack) {
    struct Case {
        point3d p0, p1;
        const char* angle;
        const char* message;
    };
    // The angle is that of p1 minus p0 in the XY plane, and Z plays no part. The second vector is
    // (-60, -80), exactly 100 long and so just long enough, and atan2(-80, -60) gives -126.870
    // degrees.
    const Case cases[] = {
        {{0, 0, 0}, {0, 100, 0}, "90.000", "Vector(0,0->0,100) XY Angle = 90.000 Deg."},
        {{0, 0, 5}, {-60, -80, 0}, "-126.870", "Vector(0,0->-60,-80) XY Angle = -126.870 Deg."},
        {{12.5, 3, 0}, {112.5, 3, 0}, "0.000", "Vector(12.5,3->112.5,3) XY Angle = 0.000 Deg."},
    };
    for (const Case& c : cases) {
        std::string log_before = log();
        {
            // The press is counted as soon as copyVectorAngle returns, so it has to happen during
            // the call, and the clicker must exist before it.
            testsupport::MessageClicker clicker;
            copyVectorAngle(c.p0, c.p1);
            EXPECT_EQ(clicker.presses(), 1) << c.message;
        }
        EXPECT_EQ(clipboardText(), c.angle);
        EXPECT_EQ(gtk_label_get_text(GTK_LABEL(lookup_widget(g_message_dialog, "info_label"))),
                  std::string(c.message));
        // The log still holds the lines of the earlier cases, so only the part added by this one
        // is compared.
        EXPECT_EQ(log().substr(log_before.size()), std::string(c.message) + "\n");
        EXPECT_TRUE(GTK_WIDGET_VISIBLE(jog_)) << c.message;
    }
}

TEST_F(VectorAngleClipboardGui, PointsCloserThan100DoNothing) {
    // An earlier test may already have built the message window, so the checks compare with its
    // state before the call instead of expecting null or hidden.
    GtkWidget* message_before = g_message_dialog;
    const bool shown_before = message_before && GTK_WIDGET_VISIBLE(message_before);
    // The points are 99.9 apart, just under the limit.
    copyVectorAngle({10, 10, 0}, {10, 109.9, 0});
    EXPECT_EQ(clipboardText(), "before");
    EXPECT_EQ(log(), "");
    EXPECT_EQ(g_message_dialog, message_before);
    EXPECT_EQ(g_message_dialog && GTK_WIDGET_VISIBLE(g_message_dialog), shown_before);
    EXPECT_TRUE(GTK_WIDGET_VISIBLE(jog_));
}

// The vector (100, 100) is long enough and its 45.000 is copied as usual; only the return of the
// jog dialog depends on its having been visible before.
TEST_F(VectorAngleClipboardGui, AJogDialogThatWasHiddenStaysHidden) {
    gtk_widget_hide(jog_);
    testsupport::MessageClicker clicker;
    copyVectorAngle({0, 0, 0}, {100, 100, 0});
    EXPECT_EQ(clipboardText(), "45.000");
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(jog_));
}

}  // namespace
