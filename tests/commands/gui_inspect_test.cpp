// The GUI inspection and remote operation commands over the real main window: a form of every widget
// kind in a slot of the dialog registry, the login dialog's password entry, the main window's
// administrator items under the lock, a dialog opened remotely, and the work area clicked remotely.
#include "app/gui_inspect.h"
#include "app/pointer_event.h"
#include "app/pointer_state.h"
#include "app/view_box.h"
#include "app/work_area_frame_state.h"
#include "dialogs/login_dialog.h"
#include "settings/admin_lock.h"
#include "tests/commands/gui_inspect_fixture.h"
#include "tests/commands/job_file_fixture.h"
#include "tests/support/gui/saved_picture.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <list>

namespace {

constexpr const char* kForm = "form_test_dialog";

// A window of every kind of widget the commands read and set, named as a builder names them, held in
// the registry's last slot (the shared working areas' dialog, unused here).
class RemoteInspectGui : public jobfile::JobFileGui {
  protected:
    void SetUp() override {
        JobFileGui::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        remote_ = std::make_unique<remotegui::RemoteSession>();
        ASSERT_TRUE(remote_->loggedIn());
        previousSlot_ = g_shared_workarea_dialog;
        g_shared_workarea_dialog = form_ = buildForm();
        ASSERT_TRUE(testsupport::showAsBuilt(form_));
    }
    void TearDown() override {
        if (form_) {
            gtk_widget_destroy(form_);
            g_shared_workarea_dialog = previousSlot_;
        }
        if (g_login_dialog) {
            gtk_widget_destroy(g_login_dialog);
            g_login_dialog = nullptr;
        }
        setAdminAccess(false);
        remote_.reset();
        JobFileGui::TearDown();
    }

    std::string ask(const std::string& line) { return remote_->ask(line); }
    std::string askRaw(const std::string& line) { return remote_->askRaw(line); }

    GtkWidget* add(GtkWidget* widget, const char* name, GtkWidget* box = nullptr) {
        gtk_box_pack_start(GTK_BOX(box ? box : box_), widget, FALSE, FALSE, 0);
        registerWidget(form_, widget, name);
        gtk_widget_show(widget);
        return widget;
    }
    GtkWidget* spin(const char* name, double value) {
        GtkWidget* widget = add(gtk_spin_button_new_with_range(-1000, 1000, 0.001), name);
        gtk_spin_button_set_value(GTK_SPIN_BUTTON(widget), value);
        return widget;
    }
    GtkWidget* entry(const char* name, const char* text, GtkWidget* box = nullptr) {
        GtkWidget* widget = add(gtk_entry_new(), name, box);
        gtk_entry_set_text(GTK_ENTRY(widget), text);
        return widget;
    }
    // A button whose "pressed", "released" and "activate" are noted in emitted_ as "NAME SIGNAL".
    GtkWidget* button(const char* name, GtkWidget* box = nullptr) {
        GtkWidget* widget = add(gtk_button_new_with_label(name), name, box);
        for (const char* signal : {"pressed", "released", "activate"}) {
            listeners_.push_back({this, std::string(name) + " " + signal});
            g_signal_connect(widget, signal, G_CALLBACK(+[](GtkWidget*, gpointer data) {
                                 const auto* listener = static_cast<const Listener*>(data);
                                 listener->test->emitted_.push_back(listener->note);
                             }),
                             &listeners_.back());
        }
        return widget;
    }

    GtkWidget* buildForm() {
        form_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_widget_set_name(form_, kForm);
        box_ = gtk_vbox_new(FALSE, 2);
        gtk_container_add(GTK_CONTAINER(form_), box_);
        gtk_widget_show(box_);
        spin("spin", 2.5);
        spin("third_spin", 1.0 / 3);
        gtk_widget_hide(spin("hidden_spin", 4));
        entry("entry", "abc");
        gtk_widget_hide(entry("hidden_entry", "shown nowhere"));
        gtk_entry_set_visibility(GTK_ENTRY(entry("secret_entry", "hunter2")), FALSE);
        add(gtk_label_new("say \"hi\""), "quote_label");
        add(gtk_label_new(""), "empty_label");
        add(gtk_label_new("first line\nsecond\r\nthird"), "lines_label");
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(add(gtk_check_button_new_with_label("t"), "toggle")),
                                     TRUE);
        GtkWidget* combo = add(gtk_combo_box_new_text(), "combo");
        for (const char* item : {"zero", "one", "two"}) {
            gtk_combo_box_append_text(GTK_COMBO_BOX(combo), item);
        }
        gtk_combo_box_set_active(GTK_COMBO_BOX(combo), 0);
        gtk_range_set_value(GTK_RANGE(add(gtk_hscale_new_with_range(0, 10, 1), "scale")), 7);
        add(gtk_image_new_from_stock(GTK_STOCK_OK, GTK_ICON_SIZE_BUTTON), "image");
        add(gtk_frame_new("frame"), "frame");
        button("button");
        button("other_button");
        button("a");
        // The lock's way: the box is insensitive, the widgets in it only through it.
        GtkWidget* locked = add(gtk_hbox_new(FALSE, 2), "locked_box");
        entry("locked_entry", "kept", locked);
        button("locked_button", locked);
        gtk_widget_set_sensitive(locked, FALSE);
        return form_;
    }

    GtkWidget* widget(const char* name) { return lookup_widget(form_, name); }
    std::string text(const char* name) { return gtk_entry_get_text(GTK_ENTRY(widget(name))); }
    // Every piece of work posted before it has run once a read that waits for the GTK thread returns.
    void sync() { EXPECT_EQ(ask("getOpenDialogs").rfind("OK: [", 0), 0u); }

    std::unique_ptr<remotegui::RemoteSession> remote_;
    GtkWidget* form_ = nullptr;
    GtkWidget* box_ = nullptr;
    GtkWidget* previousSlot_ = nullptr;
    struct Listener {
        RemoteInspectGui* test;
        std::string note;
    };
    std::list<Listener> listeners_;
    std::vector<std::string> emitted_;
};

TEST_F(RemoteInspectGui, FormValuesOfEveryKind) {
    g_login_dialog = create_login_dialog();
    gtk_entry_set_text(GTK_ENTRY(lookup_widget(g_login_dialog, "password_entry")), "hunter2");
    ASSERT_TRUE(testsupport::showAsBuilt(g_login_dialog));
    struct Case {
        std::string words;
        std::string reply;
    };
    const Case cases[] = {
        {"spin", "OK: [2.5]"},
        {"third_spin", "OK: [0.3333333333]"},
        {"hidden_spin", "OK: [\"hidden\"]"},
        {"entry", "OK: [\"abc\"]"},
        {"hidden_entry", "OK: [-1]"},
        {"secret_entry", "OK: [-1]"},
        {"quote_label", "OK: [\"say 'hi'\"]"},
        {"empty_label", "OK: [0]"},
        {"lines_label", "OK: [\"first line second  third\"]"},
        {"toggle", "OK: [1]"},
        {"scale", "OK: [7]"},
        {"image button", "OK: [1,1]"},
        {"frame", "OK: [0]"},
        {"", "OK: []"},
        {"spin entry toggle", "OK: [2.5,\"abc\",1]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ask(std::string("getFormValues ") + kForm + " " + c.words), c.reply) << c.words;
    }
    // A password the login dialog shows as dots is never sent, whoever asks.
    EXPECT_EQ(ask("getFormValues login_dialog password_entry"), "OK: [-1]");
}

TEST_F(RemoteInspectGui, SetFormValuesSetsPairsUntilTheFirstUnpairedOrUnknownWord) {
    struct Case {
        std::string words;
        std::string read;   // the widgets read back
        std::string reply;  // what they read
    };
    const Case cases[] = {
        // '' is the empty text; the unpaired last word is left alone.
        {"entry '' spin 4.25 toggle", "entry spin toggle", "OK: [0,4.25,1]"},
        {"entry 'quoted' toggle 0 scale 3", "entry toggle scale", "OK: [\"quoted\",0,3]"},
        // An unknown name ends the list silently.
        {"entry first nope 1 spin 9", "entry spin", "OK: [\"first\",4.25]"},
        // What the lock disables is skipped, the rest still set.
        {"locked_entry x quote_label new", "locked_entry quote_label", "OK: [\"kept\",\"new\"]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ask(std::string("setFormValues ") + kForm + " " + c.words), "OK: Doing") << c.words;
        EXPECT_EQ(ask(std::string("getFormValues ") + kForm + " " + c.read), c.reply) << c.words;
    }
    EXPECT_NE(log_.text().find("insensitive widget locked_entry"), std::string::npos);

    // A combo takes a row by its index; an index beyond the rows changes nothing.
    EXPECT_EQ(ask(std::string("setFormValues ") + kForm + " combo 2"), "OK: Doing");
    sync();
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(widget("combo"))), 2);
    EXPECT_EQ(ask(std::string("setFormValues ") + kForm + " combo 7"), "OK: Doing");
    sync();
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(widget("combo"))), 2);
}

TEST_F(RemoteInspectGui, PressesAreReleasedOnceAndInOrder) {
    struct Case {
        std::vector<std::string> names;
        std::vector<std::string> emitted;
    };
    const Case cases[] = {
        {{"button#1", "button#0"}, {"button pressed", "button released"}},
        {{"button#1", "other_button#1", "other_button#0"},
         {"button pressed", "button released", "other_button pressed", "other_button released"}},
        // Any mode but 0 and 1 activates.
        {{"a#9", "button"}, {"a activate", "button activate"}},
        // A press left held is released before the next widget is used at all.
        {{"a#1", "button"}, {"a pressed", "a released", "button activate"}},
        // What the lock disables gets nothing.
        {{"locked_button#1", "locked_button"}, {}},
    };
    for (const Case& c : cases) {
        emitted_.clear();
        for (const std::string& name : c.names) {
            EXPECT_EQ(ask("executeGUICallback " + name + " " + kForm), "OK: Doing") << name;
        }
        sync();
        EXPECT_EQ(emitted_, c.emitted) << c.names.front();
    }
}

TEST_F(RemoteInspectGui, BadNamesAndArgumentsAreRefused) {
    const std::string form = kForm;
    const std::pair<std::string, std::string> cases[] = {
        {"getFormValues", "ERROR: No dialog name"},
        {"getFormValues nope spin", "ERROR: Invalid dialog name"},
        {"getFormValues " + form + " spin nope", "ERROR: Invalid widget name nope"},
        // Only builder names: a window's object data holds GTK's own records too.
        {"getFormValues " + form + " gtk-window-key-hash", "ERROR: Invalid widget name gtk-window-key-hash"},
        {"setFormValues", "ERROR: No dialog name"},
        {"setFormValues nope entry x", "ERROR: Invalid dialog name"},
        {"executeGUICallback", "ERROR: Invalid command"},
        {"executeGUICallback button nope", "ERROR: Invalid dialog name"},
        {"executeGUICallback nope " + form, "ERROR: Invalid widget name"},
        {"executeGUICallback # " + form, "ERROR: Invalid widget name"},
        {"executeGUICallback #1 " + form, "ERROR: Invalid widget name"},
        {"mouseEvent 10 20", "ERROR: Invalid event"},
        {"mouseEvent nan 20 1", "ERROR: Invalid event"},
    };
    for (const auto& [line, reply] : cases) {
        EXPECT_EQ(ask(line), reply) << line;
    }
    EXPECT_NE(log_.text().find("ERROR: Invalid widget name nope\n"), std::string::npos);
    // The server still answers.
    EXPECT_EQ(ask("getFormValues " + form + " spin"), "OK: [2.5]");
}

TEST_F(RemoteInspectGui, LongListsAndValuesAreBounded) {
    // 300 words: the first 255 after the dialog are taken, so the 128th pair is cut in half.
    std::string words;
    for (int pair = 0; pair < 127; ++pair) {
        words += " entry v" + std::to_string(pair);
    }
    words += " toggle 0";
    for (int pair = 128; pair < 150; ++pair) {
        words += " entry w" + std::to_string(pair);
    }
    EXPECT_EQ(ask("setFormValues " + std::string(kForm) + words), "OK: Doing");
    EXPECT_EQ(ask(std::string("getFormValues ") + kForm + " entry toggle"), "OK: [\"v126\",1]");

    // A 5,000-character text is cut to fit one reply line, its closing quote kept, and nothing follows.
    const std::string longText(5000, 'x');
    EXPECT_EQ(ask(std::string("setFormValues ") + kForm + " entry " + longText), "OK: Doing");
    const std::string reply = askRaw(std::string("getFormValues ") + kForm + " entry spin");
    ASSERT_EQ(reply.size(), CtrlServer::kReplyBufferSize - 1);
    EXPECT_EQ(reply, "OK: [\"" + std::string(CtrlServer::kReplyBufferSize - 11, 'x') + "\"]\r\n");
}

// The main window's administrator items do nothing for a remote client while the lock is closed.
TEST_F(RemoteInspectGui, LockedAdministratorItemsRunNothing) {
    setAdminAccess(false);
    EXPECT_EQ(ask("executeGUICallback server_setup"), "OK: Doing");
    sync();
    EXPECT_TRUE(!g_server_dialog || !GTK_WIDGET_VISIBLE(g_server_dialog));
    EXPECT_NE(log_.text().find("insensitive widget server_setup"), std::string::npos);

    // Open, the same line opens the dialog (answered here by its cancel).
    setAdminAccess(true);
    bool shown = false;
    const guint canceller = g_timeout_add(
        10,
        +[](gpointer data) {
            if (!g_server_dialog || !GTK_WIDGET_VISIBLE(g_server_dialog)) {
                return gboolean(TRUE);
            }
            *static_cast<bool*>(data) = true;
            gtk_dialog_response(GTK_DIALOG(g_server_dialog), GTK_RESPONSE_CANCEL);
            return gboolean(FALSE);
        },
        &shown);
    EXPECT_EQ(ask("executeGUICallback server_setup"), "OK: Doing");
    EXPECT_TRUE(testsupport::pumpUntil([&] { return shown; }));
    if (!shown) {
        g_source_remove(canceller);
    }
}

TEST_F(RemoteInspectGui, MouseEventsPressDragAndReleaseInTheWorkArea) {
    const std::shared_ptr<Job> job = drawingJob({{{10, 10, 0}, {20, 10, 0}}, {{100, 100, 0}, {110, 100, 0}}});
    job->polylines[0]->id = 4;
    job->polylines[1]->id = 9;
    g_mouse_mode = 0;
    g_selection.clear();
    EXPECT_EQ(askRaw("getSelectedLines"), "OK: []\r\n");

    const int width = g_drawing_area->allocation.width;
    const int height = g_drawing_area->allocation.height;
    PointerMapping mapping;
    mapping.box = g_view_box;
    mapping.width = width;
    mapping.height = height;
    mapping.rotateView = currentPrefs()->rotate_view;
    mapping.headZ = g_head_position.z;
    const point3d from = pointerTablePoint(mapping, 2, 3);
    const point3d to = pointerTablePoint(mapping, width - 3, height - 2);

    EXPECT_EQ(ask("mouseEvent 2 3 1"), "OK: Dispached");
    EXPECT_EQ(ask("mouseEvent " + std::to_string(width - 3) + " " + std::to_string(height - 2) + " 0"),
              "OK: Dispached");
    sync();
    // The press, then the drag with the pressed button's state.
    EXPECT_EQ((std::vector<double>{g_drag_start.x, g_drag_start.y, g_drag_end.x, g_drag_end.y}),
              (std::vector<double>{from.x, from.y, to.x, to.y}));
    EXPECT_EQ(g_selection.count, 0u);

    EXPECT_EQ(ask("mouseEvent " + std::to_string(width - 3) + " " + std::to_string(height - 2) + " -1"),
              "OK: Dispached");
    sync();
    EXPECT_EQ(g_selection.count, 2u);  // the release picked both lines in the rectangle
    EXPECT_EQ(askRaw("getSelectedLines"), "OK: [4,9]\r\n");
}

// The jog dialog opened, seen, photographed and closed by a client alone, the test's thread only
// running the main loop (inside jog mode's own loop while it lasts).
TEST_F(RemoteInspectGui, ADialogOpenedRemotely) {
    gtk_widget_hide(form_);
    EXPECT_EQ(ask("getOpenDialogs"), "OK: []");
    showMessage("Remote support is connected.", true, false, false);
    const std::string shot = testsupport::artifactPath("remote_jog_dialog.png");
    std::remove(shot.c_str());
    std::atomic<bool> saved{false};
    const auto untilListed = [this](bool jogShown) {
        std::string dialogs;
        const auto start = std::chrono::steady_clock::now();
        do {
            dialogs = remote_->client().ask("getOpenDialogs");
        } while ((dialogs.find("jog_dialog") != std::string::npos) != jogShown &&
                 std::chrono::steady_clock::now() - start < std::chrono::seconds(15));
        return dialogs;
    };
    const std::vector<std::string> replies = remote_->exchange<std::vector<std::string>>([&] {
        std::vector<std::string> seen{remote_->client().ask("executeGUICallback manual_jog"),
                                      untilListed(true)};
        g_idle_add(
            +[](gpointer data) {
                auto* done = static_cast<std::atomic<bool>*>(data);
                EXPECT_TRUE(testsupport::savePicture(g_jog_dialog,
                                                     testsupport::artifactPath("remote_jog_dialog.png")));
                *done = true;
                return gboolean(FALSE);
            },
            &saved);
        const auto start = std::chrono::steady_clock::now();
        while (!saved && std::chrono::steady_clock::now() - start < std::chrono::seconds(15)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        seen.push_back(remote_->client().ask("executeGUICallback cancelbutton5 jog_dialog"));
        seen.push_back(untilListed(false));
        return seen;
    });
    EXPECT_EQ(replies, (std::vector<std::string>{"OK: Doing", "OK: [\"message_dialog\",\"jog_dialog\"]",
                                                 "OK: Doing", "OK: [\"message_dialog\"]"}));
    EXPECT_TRUE(saved);
    hideMessage();
    EXPECT_EQ(ask("getOpenDialogs"), "OK: []");
}

}  // namespace
