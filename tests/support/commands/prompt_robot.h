// The operator as a script: while it lives, a GTK timeout finds the prompt or message window on screen
// (question, value, password, message, file chooser), reads what it shows, answers it with the
// window's real buttons, keys or close request from the next step of the script, and writes one line
// of transcript:
//
//   question_dialog "Restart job ?" [question] -> yes
//   value_dialog "Tool number ?" [4] -> value 7
//   message_dialog "Moving Home: Please wait." [info] -> close
//   file_selection_dialog "Save job" [/tmp/x/drives/c] -> file /tmp/x/a.cnc
//   message_dialog "Preparing raster data" [info] -> wait
//   message_dialog "Preparing raster data" [info] ended
//
// (the bracket: the icon shown, the field's text, or the chooser's folder). A window that the script
// does not expect there fails the test and is closed, so a command under test never waits for ever. A
// notice without a button ("please wait") is left to end by itself, however long it stands, unless the
// script's next step closes it. The robot follows each notice it sees to its end (hidden, closed, or
// another message in its place) and writes the one the script's next step waits for, as it shows and as
// it ends. A notice the script does not wait for fails nothing: one that only a busy machine leaves up
// long enough to be seen changes no transcript.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace testsupport {

enum class PromptAnswer {
    Yes,     // the question's yes_button
    No,      // the question's no_button
    Cancel,  // the window's cancel button
    Close,   // the window manager's close request
    Escape,  // the Escape key
    Enter,   // the Return key, which the focused button or else the window's default takes
    Ok,      // the window's OK button (a message's, a value's or password's as it stands)
    Value,   // text into the field, then OK
    File,    // a chooser: the path chosen, then its accepting button
    Wait,    // a notice: nothing, the step done once the notice ends
};

struct PromptStep {
    std::string window;  // the widget name of the window expected
    PromptAnswer answer;
    std::string text = {};  // Value: the text typed; File: the path
};

class PromptRobot {
  public:
    explicit PromptRobot(std::vector<PromptStep> script);
    ~PromptRobot();
    PromptRobot(const PromptRobot&) = delete;
    PromptRobot& operator=(const PromptRobot&) = delete;

    const std::vector<std::string>& transcript() const { return transcript_; }
    // Every step of the script has been answered (a notice waited for has ended).
    bool done() const { return next_ == script_.size(); }
    // The rounds the robot has looked for a window in so far.
    unsigned rounds() const { return rounds_; }

  private:
    static gboolean tick(gpointer robot);
    const PromptStep* nextStepFor(const char* window) const;
    void followNotice();
    bool answers(GtkWidget* window) const;
    void answerShownWindow(GtkWidget* window);

    std::vector<PromptStep> script_;
    std::size_t next_ = 0;
    std::vector<std::string> transcript_;
    GtkWidget* seen_ = nullptr;  // the window seen in the last round, not answered yet
    std::string notice_;         // the notice seen in the last round as written; empty when none
    bool awaited_ = false;       // notice_ is the one the script's next step waits for
    unsigned rounds_ = 0;
    guint source_;
};

}  // namespace testsupport
