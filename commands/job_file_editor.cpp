// Editing the current job file in the operator's own text editor, then reading it back.
#include "app/message_window.h"
#include "commands/command_refusals.h"
#include "commands/job_execution_state.h"
#include "commands/job_file.h"
#include "commands/job_file_steps.h"
#include "platform/program_log.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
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

// One open editor: what it edits, and the program named in the log when it fails.
struct OpenEditor {
    std::string path;
    std::string program;
};

// The file is read again only while the entry still names it: an operator who loaded another job while
// the editor was open keeps that job.
void reloadEditedJobFile(const OpenEditor& editor) {
    GtkWidget* entry = jobFileEntryOrExit();
    if (editor.path != gtk_entry_get_text(GTK_ENTRY(entry))) {
        return;
    }
    on_file_entry_activate(nullptr, GINT_TO_POINTER(1));
    g_autostart_blocked = false;
}

void reportEditorFailure(const std::string& program, int status) {
    std::fprintf(g_log_file, "'%s' returned error status %d\n", program.c_str(), status);
    std::fflush(g_log_file);
    showRefusal("Cannot run the text editor.");
}

// The exit status of a child that exited by itself; -1 when a signal ended it.
int editorExitStatus(int waitStatus) {
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
}

void onEditorEnded(GPid pid, int waitStatus, gpointer data) {
    const std::unique_ptr<OpenEditor> editor(static_cast<OpenEditor*>(data));
    g_spawn_close_pid(pid);
    const int status = editorExitStatus(waitStatus);
    if (status == 0) {
        reloadEditedJobFile(*editor);
    } else {
        reportEditorFailure(editor->program, status);
    }
}

// Starts the editor with its own arguments; the main loop sees it end. False when it could not start.
bool startEditor(const std::vector<std::string>& argv, const std::string& path) {
    std::vector<char*> words;
    for (const std::string& word : argv) {
        words.push_back(const_cast<char*>(word.c_str()));
    }
    words.push_back(nullptr);
    std::fflush(nullptr);
    GPid pid = 0;
    const GSpawnFlags flags = GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD);
    if (!g_spawn_async(nullptr, words.data(), nullptr, flags, nullptr, nullptr, &pid, nullptr)) {
        return false;
    }
    g_child_watch_add(pid, onEditorEnded, new OpenEditor{path, argv[0]});
    return true;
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
    // the operator typed or the command server sent; after "--" no name is taken for an option. The
    // editor may stay open for hours: the window, its emergency button and the command server go on
    // meanwhile, and the job is read again once the editor has ended.
    std::vector<std::string> argv = jobFileTextEditor();
    if (argv.empty()) {
        showMessage(kNoEditorText, false, true, false);
        return;
    }
    argv.insert(argv.end(), {"--", path});
    if (!startEditor(argv, path)) {
        reportEditorFailure(argv[0], -1);
    }
}
