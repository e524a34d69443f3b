/*
 * Feeds the material roll by one page on a worker, started from a menu handler that first checks
 * preferences, running state and readiness. The handler holds an in-progress mark from the end of
 * those checks until it returns, and an activation that finds the mark set ends silently. The
 * worker takes no argument and looks up the current job itself, so a job has to be current before
 * the hand-off.
 */
#include "commands/roll_feed_command.h"

#include "app/controller_not_ready.h"
#include "app/layout_mode.h"
#include "app/message_window.h"
#include "app/worker_threads.h"
#include "commands/command_refusals.h"
#include "commands/homing_commands.h"
#include "commands/worker_handoff.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "dialogs/dialog_layout.h"
#include "jobs/job.h"

#include <memory>

bool g_roll_feed_in_progress = false;

namespace {

JobRunPoster g_roll_feed_poster = postWindowWorker;

// Clears the mark however the feed ends.
class RollFeedMark {
  public:
    RollFeedMark() { g_roll_feed_in_progress = true; }
    ~RollFeedMark() { g_roll_feed_in_progress = false; }
    RollFeedMark(const RollFeedMark&) = delete;
    RollFeedMark& operator=(const RollFeedMark&) = delete;
};

// A referenced, ready machine, homed first when it must be; false when it is not. The first look
// only shows what keeps the machine from being ready.
bool readyToFeed() {
    controllerNotReady(false, true);
    homeIfNeeded();
    return referencedAndReady();
}

void feedAndWait() {
    if (!currentJob()) {
        // Set before the post, because feedRollPageThread feeds nothing when it finds no current
        // job.
        setCurrentJob(std::make_shared<Job>());
    }
    // Read once, so that a layout change during the wait cannot separate showing the message from
    // hiding it.
    const bool shown = g_layout_mode > 0;
    if (shown) {
        showMessage(catalogueText(kTextDomain, "Feeding Roll Page"), true, false, false);
    }
    if (handOffToWorker(feedRollPageThread, nullptr, kRollFeedWait, nullptr, g_roll_feed_poster) ==
        HandoffEnd::NotPosted) {
        return;
    }
    if (shown) {
        hideMessage();
    }
    controllerNotReady(true, true);
}

}  // namespace

void installRollFeedPoster(JobRunPoster poster) {
    g_roll_feed_poster = poster ? poster : postWindowWorker;
}

void* feedRollPageThread(void*) {
    // This reference keeps the job alive through the feed even if another becomes current.
    const std::shared_ptr<Job> job = currentJob();
    WorkerOptions options;
    options.raisePriority = false;
    runWorker(options, [&](QorControl& controller) {
        if (job) {
            job->feedNextPage(controller, true);
        }
    });
    return nullptr;
}

void on_feed_roll_page_activate(GtkAction*, gpointer) {
    if (!currentPrefs()->enable_roll_control) {
        showRefusal("Automatic Material Roll Not Enabled !");
        return;
    }
    // The order matters: readyToFeed may home the machine, so it is reached only when no run or
    // other feed is under way.
    if (refusedWhileRunning() || g_roll_feed_in_progress || !readyToFeed()) {
        return;
    }
    RollFeedMark mark;
    feedAndWait();
}
