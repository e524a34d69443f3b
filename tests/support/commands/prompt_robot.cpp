#include "tests/support/commands/prompt_robot.h"

#include "tests/support/dialogs/event_senders.h"
#include "tests/support/gui/main_loop.h"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <cstring>
#include <utility>

namespace testsupport {
namespace {

constexpr guint kRobotRoundMs = 20;

// The windows the robot answers: where each shows its text (none: the window's title) and its OK and
// cancel buttons (the chooser's are found by their responses).
struct PromptKind {
    const char* window;
    const char* textWidget;
    const char* okButton;
    const char* cancelButton;
};

const PromptKind kPromptKinds[] = {
    {"question_dialog", "question_label", "yes_button", "cancel_button"},
    {"value_dialog", "value_label", "value_ok_button", "value_cancel_button"},
    {"admin_password_dialog", nullptr, "admin_password_ok_button", "cancel_button"},
    {"message_dialog", "info_label", "message_ok_button", "message_ok_button"},
    {"file_selection_dialog", nullptr, nullptr, nullptr},
};

const char* const kAnswerWords[] = {"yes",   "no", "cancel", "close", "escape",
                                    "enter", "ok", "value",  "file",  "wait"};

const PromptKind* kindOf(GtkWidget* window) {
    for (const PromptKind& kind : kPromptKinds) {
        if (std::strcmp(gtk_widget_get_name(window), kind.window) == 0) {
            return &kind;
        }
    }
    return nullptr;
}

GtkWidget* registered(GtkWidget* window, const char* name) {
    return static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(window), name));
}

bool onScreen(GtkWidget* widget) {
    return widget && GTK_WIDGET_VISIBLE(widget) && GTK_WIDGET_MAPPED(widget);
}

// The first prompt or message window that is shown and mapped, so that what it shows is final, and
// that the robot is to answer.
template <typename Answered>
GtkWidget* shownPromptWindow(Answered answered) {
    GList* toplevels = gtk_window_list_toplevels();
    GtkWidget* found = nullptr;
    for (GList* item = toplevels; item && !found; item = item->next) {
        auto* window = static_cast<GtkWidget*>(item->data);
        if (onScreen(window) && kindOf(window) && answered(window)) {
            found = window;
        }
    }
    g_list_free(toplevels);
    return found;
}

// A notice without a button ("please wait") waits for no answer: it ends by itself.
bool waitsForAnswer(GtkWidget* window, const PromptKind& kind) {
    GtkWidget* ok = kind.okButton ? registered(window, kind.okButton) : nullptr;
    return !ok || GTK_WIDGET_VISIBLE(ok);
}

bool isNotice(GtkWidget* window) {
    return !waitsForAnswer(window, *kindOf(window));
}

bool isChooser(GtkWidget* window) {
    return GTK_IS_FILE_CHOOSER(window);
}

// The field a value or password window asks with: the one shown.
GtkWidget* shownField(GtkWidget* window) {
    for (const char* name : {"value_spinbutton", "value_entry", "password_entry"}) {
        GtkWidget* field = registered(window, name);
        if (field && GTK_WIDGET_VISIBLE(field)) {
            return field;
        }
    }
    return nullptr;
}

// The folder the chooser shows, once it has loaded it.
std::string chooserFolder(GtkWidget* chooser) {
    EXPECT_TRUE(pumpUntil([chooser] {
        gchar* folder = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(chooser));
        g_free(folder);
        return folder != nullptr;
    }));
    gchar* folder = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(chooser));
    std::string text = folder ? folder : "";
    g_free(folder);
    return text;
}

std::string shownText(GtkWidget* window, const PromptKind& kind) {
    if (!kind.textWidget) {
        const char* title = gtk_window_get_title(GTK_WINDOW(window));
        return title ? title : "";
    }
    return gtk_label_get_text(GTK_LABEL(registered(window, kind.textWidget)));
}

// The icon a window shows, the text of its field, or the chooser's folder.
std::string shownDetail(GtkWidget* window) {
    if (isChooser(window)) {
        return chooserFolder(window);
    }
    if (onScreen(registered(window, "stop_pixmap"))) {
        return "stop";
    }
    if (onScreen(registered(window, "info_pixmap"))) {
        return "info";
    }
    if (onScreen(registered(window, "pixmap4"))) {
        return "question";
    }
    GtkWidget* field = shownField(window);
    if (field && !gtk_entry_get_visibility(GTK_ENTRY(field))) {
        return "hidden";
    }
    return field ? gtk_entry_get_text(GTK_ENTRY(field)) : "";
}

// The window as the transcript writes it, before the answer.
std::string described(GtkWidget* window, const PromptKind& kind) {
    return std::string(kind.window) + " \"" + shownText(window, kind) + "\" [" + shownDetail(window) + "]";
}

GtkWidget* chooserButton(GtkWidget* chooser, int response) {
    GList* buttons = gtk_container_get_children(GTK_CONTAINER(GTK_DIALOG(chooser)->action_area));
    GtkWidget* found = nullptr;
    for (GList* item = buttons; item && !found; item = item->next) {
        auto* button = static_cast<GtkWidget*>(item->data);
        if (gtk_dialog_get_response_for_widget(GTK_DIALOG(chooser), button) == response) {
            found = button;
        }
    }
    g_list_free(buttons);
    return found;
}

void press(GtkWidget* button) {
    ASSERT_NE(button, nullptr);
    gtk_button_clicked(GTK_BUTTON(button));
}

// Presses the chooser's button and waits until the chooser has answered: a save chooser first looks
// at the file it would write, in the background.
void respond(GtkWidget* chooser, int response) {
    bool answered = false;
    const gulong handler = g_signal_connect_swapped(chooser, "response",
                                                    G_CALLBACK(+[](bool* flag) { *flag = true; }), &answered);
    press(chooserButton(chooser, response));
    EXPECT_TRUE(pumpUntil([&] { return answered; })) << "the chooser did not answer";
    g_signal_handler_disconnect(chooser, handler);
}

std::string currentChooserFile(GtkWidget* chooser) {
    gchar* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
    std::string path = file ? file : "";
    g_free(file);
    return path;
}

std::string currentChooserFolder(GtkWidget* chooser) {
    gchar* folder = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(chooser));
    std::string path = folder ? folder : "";
    g_free(folder);
    return path;
}

// Points the chooser at path as an operator would, and waits until it holds the file before
// accepting. A chooser changes its folder in the background, and settles on its own once mapped: only a
// mapped chooser is pointed. A save chooser is sent to path's folder and given the whole path as its
// name, so that a folder it was sent to before and that arrives late on a loaded machine cannot take the
// file; it is sent there again until it stands there, since the folder it stands in is the one the next
// chooser starts in.
void chooseFile(GtkWidget* chooser, const std::string& path) {
    EXPECT_TRUE(pumpUntil([&] { return GTK_WIDGET_MAPPED(chooser); })) << "the chooser was never mapped";
    GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
    const bool save = gtk_file_chooser_get_action(files) == GTK_FILE_CHOOSER_ACTION_SAVE;
    gchar* dirname = g_path_get_dirname(path.c_str());
    const std::string folder = save ? dirname : "";
    g_free(dirname);
    const auto point = [&] {
        if (save) {
            gtk_file_chooser_set_current_folder(files, folder.c_str());
            gtk_file_chooser_set_current_name(files, path.c_str());
        } else {
            gtk_file_chooser_set_filename(files, path.c_str());
        }
    };
    point();
    EXPECT_TRUE(pumpUntil([&] {
        if (save && currentChooserFolder(chooser) != folder) {
            point();
        }
        return currentChooserFile(chooser) == path && (!save || currentChooserFolder(chooser) == folder);
    })) << "chooser never held "
        << path << ", it held " << currentChooserFile(chooser) << " in " << currentChooserFolder(chooser);
    respond(chooser, GTK_RESPONSE_ACCEPT);
}

void giveAnswer(GtkWidget* window, const PromptKind& kind, const PromptStep& step) {
    const bool chooser = isChooser(window);
    switch (step.answer) {
        case PromptAnswer::Yes:
            return press(registered(window, "yes_button"));
        case PromptAnswer::No:
            return press(registered(window, "no_button"));
        case PromptAnswer::Cancel:
            return chooser ? respond(window, GTK_RESPONSE_CANCEL)
                           : press(registered(window, kind.cancelButton));
        case PromptAnswer::Close:
            return sendDelete(window);
        case PromptAnswer::Escape:
            EXPECT_TRUE(sendKey(window, GDK_Escape));
            return;
        case PromptAnswer::Enter:
            EXPECT_TRUE(sendKey(window, GDK_Return));
            return;
        case PromptAnswer::Ok:
            return chooser ? respond(window, GTK_RESPONSE_ACCEPT) : press(registered(window, kind.okButton));
        case PromptAnswer::Value:
            // Set as typing would be: a numeric field refuses what is no number.
            gtk_entry_set_text(GTK_ENTRY(shownField(window)), step.text.c_str());
            return press(registered(window, kind.okButton));
        case PromptAnswer::File:
            return chooseFile(window, step.text);
        case PromptAnswer::Wait:  // a notice is waited for, never answered
            return;
    }
}

}  // namespace

PromptRobot::PromptRobot(std::vector<PromptStep> script)
    : script_(std::move(script)), source_(g_timeout_add(kRobotRoundMs, tick, this)) {}

PromptRobot::~PromptRobot() {
    g_source_remove(source_);
}

// A window is answered on the second round it is seen in, as an operator reads before pressing: what
// runs when it opens (timers due, its first drawing) comes first.
gboolean PromptRobot::tick(gpointer data) {
    auto* robot = static_cast<PromptRobot*>(data);
    ++robot->rounds_;
    robot->followNotice();
    GtkWidget* window = shownPromptWindow([robot](GtkWidget* shown) { return robot->answers(shown); });
    if (window && window == robot->seen_) {
        robot->seen_ = nullptr;
        robot->answerShownWindow(window);
    } else {
        robot->seen_ = window;
    }
    return TRUE;
}

// The script's next step when it is one for the window named; none otherwise.
const PromptStep* PromptRobot::nextStepFor(const char* window) const {
    return next_ < script_.size() && script_[next_].window == window ? &script_[next_] : nullptr;
}

// The notice on screen has ended once none, or another message, stands in its place. The one the
// script's next step waits for (one already up when that step comes next, too) is written as it shows
// and as it ends, the step done with its end.
void PromptRobot::followNotice() {
    GtkWidget* window = shownPromptWindow(isNotice);
    const std::string shown = window ? described(window, *kindOf(window)) : "";
    if (shown != notice_) {
        if (awaited_) {
            transcript_.push_back(notice_ + " ended");
            awaited_ = false;
            ++next_;
        }
        notice_ = shown;
    }
    const PromptStep* step = window ? nextStepFor(kindOf(window)->window) : nullptr;
    if (!awaited_ && step && step->answer == PromptAnswer::Wait) {
        transcript_.push_back(notice_ + " -> " + kAnswerWords[int(step->answer)]);
        awaited_ = true;
    }
}

// A window that waits for an answer, or a notice that the script's next step closes: an operator's
// close of a "please wait" stops the work it tells of.
bool PromptRobot::answers(GtkWidget* window) const {
    const PromptKind& kind = *kindOf(window);
    const PromptStep* step = nextStepFor(kind.window);
    return (step && step->answer == PromptAnswer::Close) || waitsForAnswer(window, kind);
}

// A window while the script waits for a notice is unexpected: the notice did not come first.
void PromptRobot::answerShownWindow(GtkWidget* window) {
    const PromptKind& kind = *kindOf(window);
    std::string line = described(window, kind) + " -> ";
    const PromptStep* expected = nextStepFor(kind.window);
    if (!expected || expected->answer == PromptAnswer::Wait) {
        ADD_FAILURE() << "unexpected prompt: " << line;
        transcript_.push_back(line + "unexpected, closed");
        sendDelete(window);
        return;
    }
    const PromptStep& step = script_[next_++];
    line += kAnswerWords[int(step.answer)];
    if (!step.text.empty()) {
        line += " " + step.text;
    }
    transcript_.push_back(line);
    giveAnswer(window, kind, step);
}

}  // namespace testsupport
