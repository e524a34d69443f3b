/*
 * Registers the GLib timeouts according to one set of preferences, read once at the call. The
 * source ids are not kept, so a second call would add the timers again.
 */
#include "app/periodic_timers.h"

#include "app/prod_server_poll.h"
#include "app/refresh_timer.h"
#include "app/refresh_timer_state.h"
#include "app/spindle_current.h"
#include "app/start_options.h"
#include "config/qorcontrol_prefs.h"

#include <glib.h>

#include <memory>

namespace {

constexpr guint kSampleTimerMs = 82;

}  // namespace

void startPeriodicTimers() {
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    if (!g_exit_after_run && prefs->enable_pool_server) {
        g_timeout_add(serverPollPeriodMs(prefs->pool_server_timeout), onServerJobPollTimer, nullptr);
    }
    g_timeout_add(kRefreshPeriodMs, onRefreshTimer, nullptr);
    // Either setting is enough, and with both on the sampler is still added once.
    if (prefs->enable_spindle_current_limit || prefs->tool_limit_spindle_current[1]) {
        g_timeout_add(kSampleTimerMs, onSampleTimer, nullptr);
    }
}
