// Editing the current job file in the operator's own text editor, then reading it back.
#include "app/message_window.h"
#include "commands/command_refusals.h"
#include "commands/job_execution_state.h"
#include "commands/job_file.h"
#include "commands/job_file_steps.h"
#include "commands/operator_prompts.h"
#include "dialogs/dialog_layout.h"
#include "jobs/job.h"
#include "platform/program_log.h"

#include <sys/stat.h>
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

constexpr const char* kReplaceEditsQuestion =
    "The job was edited while the text editor was open. Read the saved file and lose those edits ?";
// How often a reload that waits for the run's end looks at the controller (ms).
constexpr guint kRunEndLookMs = 200;

// What a save changes of a file, whether it writes in place or renames a new file over it.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{0, 0};

    bool operator==(const FileStamp& other) const {
        return exists == other.exists && device == other.device && inode == other.inode &&
               size == other.size && modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }
};

FileStamp fileStamp(const std::string& path) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {
        return {};
    }
    return {true, status.st_dev, status.st_ino, status.st_size, status.st_mtim};
}

// One open editor: what it edits, the program named in the log when it fails, and the file and the job
// as they were when it started.
struct OpenEditor {
    std::string path;
    std::string program;
    FileStamp file;
    std::weak_ptr<Job> job;
    unsigned jobEdits;
};

std::unique_ptr<OpenEditor> openEditor(const std::string& path, const std::string& program) {
    const std::shared_ptr<Job> job = currentJob();
    return std::make_unique<OpenEditor>(
        OpenEditor{path, program, fileStamp(path), job, job ? job->edits.load() : 0});
}

// Edits made in the program since the editor started, or another job loaded meanwhile.
bool jobEditedMeanwhile(const OpenEditor& editor) {
    const std::shared_ptr<Job> job = currentJob();
    return job != editor.job.lock() || (job && job->edits != editor.jobEdits);
}

void logEditorEnd(const OpenEditor& editor, const char* outcome) {
    std::fprintf(g_log_file, "Text editor of '%s' ended: %s.\n", editor.path.c_str(), outcome);
    std::fflush(g_log_file);
}

// The file is read again only while the entry still names it (an operator who loaded another job while
// the editor was open keeps that job), when the editor saved it, and once no run uses the job. Edits
// made in the program meanwhile are lost only when the operator says so. False while the run goes on.
bool reloadEditedJobFile(const OpenEditor& editor) {
    GtkWidget* entry = jobFileEntryOrExit();
    if (editor.path != gtk_entry_get_text(GTK_ENTRY(entry))) {
        logEditorEnd(editor, "another job is loaded");
        return true;
    }
    if (fileStamp(editor.path) == editor.file) {
        logEditorEnd(editor, "the file was not saved, the job stays");
        return true;
    }
    if (controllerOrEstimateRunning()) {
        return false;
    }
    if (jobEditedMeanwhile(editor) && askQuestion(catalogueText(kTextDomain, kReplaceEditsQuestion)) != 1) {
        logEditorEnd(editor, "the job edited meanwhile stays");
        return true;
    }
    logEditorEnd(editor, "the saved file is read");
    on_file_entry_activate(nullptr, GINT_TO_POINTER(1));
    g_autostart_blocked = false;
    return true;
}

gboolean reloadAfterRun(gpointer data) {
    return reloadEditedJobFile(*static_cast<const OpenEditor*>(data)) ? FALSE : TRUE;
}

void forgetEditor(gpointer data) {
    delete static_cast<OpenEditor*>(data);
}

void reloadNowOrAfterRun(std::unique_ptr<OpenEditor> editor) {
    if (!reloadEditedJobFile(*editor)) {
        logEditorEnd(*editor, "the saved file is read once the run has ended");
        g_timeout_add_full(G_PRIORITY_DEFAULT, kRunEndLookMs, reloadAfterRun, editor.release(), forgetEditor);
    }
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
    std::unique_ptr<OpenEditor> editor(static_cast<OpenEditor*>(data));
    g_spawn_close_pid(pid);
    const int status = editorExitStatus(waitStatus);
    if (status == 0) {
        reloadNowOrAfterRun(std::move(editor));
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
    std::unique_ptr<OpenEditor> editor = openEditor(path, argv[0]);  // the file before any save
    GPid pid = 0;
    const GSpawnFlags flags = GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD);
    if (!g_spawn_async(nullptr, words.data(), nullptr, flags, nullptr, nullptr, &pid, nullptr)) {
        return false;
    }
    g_child_watch_add(pid, onEditorEnded, editor.release());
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
