// The job file commands' and top programs' tests: the job execution commands' window and harness, with
// plot files written into the harness folder and the prompts answered by a PromptRobot.
#pragma once

#include "app/pointer_state.h"
#include "program/action_context.h"
#include "tests/commands/job_execution_fixture.h"
#include "tests/support/commands/prompt_robot.h"

#include <fstream>
#include <string>

namespace jobfile {

using testsupport::PromptAnswer;
using testsupport::PromptRobot;
using Transcript = std::vector<std::string>;

inline std::string refusal(const std::string& text) {
    return "message_dialog \"" + text + "\" [stop] -> ok";
}

class JobFileGui : public jobexec::JobExecutionGui {
  protected:
    void TearDown() override {
        g_selection.clear();
        setWorkpieceFrame(nullptr);
        JobExecutionGui::TearDown();
    }

    std::string file(const std::string& name) const { return harness_.folder() + "/" + name; }
    std::string writeFile(const std::string& name, const std::string& text) const {
        std::ofstream(file(name)) << text;
        return file(name);
    }
    // An HPGL rectangle, corner and size in mm (40 plotter units each).
    std::string rectanglePlot(const std::string& name, int x, int y, int width, int height) const {
        const auto u = [](int mm) { return std::to_string(mm * 40); };
        return writeFile(name, "IN;SP1;PU" + u(x) + "," + u(y) + ";PD" + u(x + width) + "," + u(y) + "," +
                                   u(x + width) + "," + u(y + height) + "," + u(x) + "," + u(y + height) +
                                   "," + u(x) + "," + u(y) + ";PU;SP;\n");
    }
    static GtkEntry* fileEntry() { return GTK_ENTRY(lookup_widget(g_main_window, "file_entry")); }
    static std::string fileEntryText() { return gtk_entry_get_text(fileEntry()); }
};

}  // namespace jobfile
