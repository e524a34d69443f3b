// Editing the current job file in the operator's own text editor, then reading it back.
#include "app/message_window.h"
#include "commands/command_refusals.h"
#include "commands/job_execution_state.h"
#include "commands/job_file.h"
#include "commands/job_file_steps.h"
#include "platform/process.h"
#include "platform/program_log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What the file entry holds for a job from the production server; no local file to edit.
constexpr const char* kServerJobMark = "[material ";
// A terminal emulator that runs its command itself and ends with it, so the wait for the editor is a
// wait for the terminal. Debian's package of the same name; scripts/install-deps.sh installs it.
constexpr const char* kWaitingTerminal = "xterm";
constexpr const char* kNoEditorText =
    "No text editor is set: set VISUAL to a windowed editor, or EDITOR to one that runs in a terminal.";

// The words of an editor setting such as "gvim -f": the program and its own options, no shell.
std::vector<std::string> settingWords(const char* setting) {
    std::vector<std::string> words;
    std::istringstream text(setting);
    for (std::string word; text >> word;) {
        words.push_back(word);
    }
    return words;
}

// The editor's argument vector without the file: $VISUAL, else $EDITOR inside the terminal; empty when
// neither names a program.
std::vector<std::string> jobFileTextEditor() {
    const char* visual = std::getenv("VISUAL");
    std::vector<std::string> words = settingWords(visual ? visual : "");
    if (!words.empty()) {
        return words;
    }
    const char* editor = std::getenv("EDITOR");
    words = settingWords(editor ? editor : "");
    if (!words.empty()) {
        words.insert(words.begin(), {kWaitingTerminal, "-e"});
    }
    return words;
}

}  // namespace

void on_edit_program_file_activate(GtkAction*, gpointer) {
    if (refusedWhileRunning()) {
        return;
    }
    const std::string path = gtk_entry_get_text(GTK_ENTRY(jobFileEntryOrExit()));
    if (path.empty()) {
        return;
    }
    if (path.find(kServerJobMark) != std::string::npos) {
        showRefusal("Cannot edit server jobs: please save to a local CNC file.");
        return;
    }
    // The path reaches the editor as one argument, never as shell text: the entry may hold anything
    // the operator typed or the command server sent. The program waits for the editor to end, so
    // the job is read again only once the edit is saved.
    std::vector<std::string> argv = jobFileTextEditor();
    if (argv.empty()) {
        showMessage(kNoEditorText, false, true, false);
        return;
    }
    argv.push_back(path);
    std::fflush(nullptr);
    const int status = platform::runProgram(argv);
    if (status == 0) {
        on_file_entry_activate(nullptr, GINT_TO_POINTER(1));
        g_autostart_blocked = false;
        return;
    }
    std::fprintf(g_log_file, "'%s' returned error status %d\n", argv[0].c_str(), status);
    std::fflush(g_log_file);
    showRefusal("Cannot run the text editor.");
}
