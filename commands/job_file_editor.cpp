// Editing the current job file in the operator's own text editor, then reading it back.
#include "commands/command_refusals.h"
#include "commands/job_execution_state.h"
#include "commands/job_file.h"
#include "commands/job_file_steps.h"
#include "platform/process.h"
#include "platform/program_log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// What the file entry holds for a job from the production server; no local file to edit.
constexpr const char* kServerJobMark = "[material ";

const char* jobFileTextEditor() {
    for (const char* variable : {"VISUAL", "EDITOR"}) {
        const char* editor = std::getenv(variable);
        if (editor && *editor) {
            return editor;
        }
    }
    return "xdg-open";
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
    // the operator typed or the command server sent.
    const char* editor = jobFileTextEditor();
    std::fflush(nullptr);
    const int status = platform::runProgram({editor, path});
    if (status == 0) {
        on_file_entry_activate(nullptr, GINT_TO_POINTER(1));
        g_autostart_blocked = false;
        return;
    }
    std::fprintf(g_log_file, "'%s' returned error status %d\n", editor, status);
    std::fflush(g_log_file);
    showRefusal("Cannot run the text editor.");
}
