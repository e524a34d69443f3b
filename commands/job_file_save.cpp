// Saving the current job as a CNC program.
#include "commands/command_refusals.h"
#include "commands/file_prompt.h"
#include "commands/job_file.h"
#include "commands/job_file_steps.h"
#include "dialogs/dialog_layout.h"
#include "jobs/job.h"

#include <memory>
#include <string>

namespace {

constexpr const char* kCncExtension = ".cnc";

}  // namespace

std::shared_ptr<Job> jobToWriteOrRefusal() {
    std::shared_ptr<Job> job = currentJob();
    if (!job || job->state == kJobEmpty) {
        showRefusal("There is no current Job !");
        return nullptr;
    }
    return job;
}

void on_save_cnc_file_activate(GtkAction*, gpointer) {
    if (refusedWhileRunning() || !jobToWriteOrRefusal()) {
        return;
    }
    const char* chosen = askFileName(catalogueText(kTextDomain, "Save file ?"), "*.cnc", false, "*");
    if (!chosen || !*chosen) {
        return;
    }
    // Only a name holding ".cnc" nowhere gets it, so "part.cnc.old" stays as typed and "PART.CNC" does
    // not. The path is kept whole: a cut-off name would write some other file.
    std::string path = chosen;
    if (path.find(kCncExtension) == std::string::npos) {
        path += kCncExtension;
    }
    // The chooser's nested main loop runs remote requests, which may have replaced the job meanwhile.
    if (const std::shared_ptr<Job> job = jobToWriteOrRefusal()) {
        job->writeGcode(path.c_str());
    }
}
