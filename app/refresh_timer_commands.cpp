/*
 * Fills the command table with lambdas that capture nothing and so convert to its plain function
 * pointers. Handlers with a GTK callback's signature get null for both arguments, as no widget
 * stands behind the call.
 */
#include "app/refresh_timer_commands.h"

#include "commands/drive_commands.h"
#include "commands/homing_commands.h"
#include "commands/job_execution.h"
#include "commands/job_file.h"
#include "commands/jog_mode.h"
#include "commands/measure_cmd.h"
#include "commands/multi_head.h"
#include "commands/roll_feed_command.h"
#include "commands/server_job_commands.h"

TimerCommands defaultTimerCommands() {
    // Entries are matched to the members of TimerCommands by position. Swapping two of the same
    // signature, such as the tool length and tool radius measurements, would still compile and
    // start the wrong command.
    return {
        [] { on_start_activate(nullptr, nullptr); },
        [] { startCurrentJob(); },
        [] { on_button2_clicked(nullptr, nullptr); },
        [](const char* path) { loadJobFile(path); },
        [](int material, bool interactive) { downloadNextJob(material, interactive); },
        [](int job, const point3d& start, const point3d& end) { runMasterJob(job, start, end); },
        [] { on_feed_roll_page_activate(nullptr, nullptr); },
        [] { on_auto_measure_tool_length1_activate(nullptr, nullptr); },
        [] { on_auto_measure_tool_radius_activate(nullptr, nullptr); },
        [] { on_move_home_activate(nullptr, nullptr); },
        [] { on_reneable_drives_activate(nullptr, nullptr); },
        [] { on_jog_button_clicked(nullptr, nullptr); },
        [] { on_file_entry_activate(nullptr, nullptr); },
    };
}

TimerCommands g_timer_commands = defaultTimerCommands();
