// The program in the work area and its preview list. Both walk the actions with a context of their
// own, never the run's, and the busy mark keeps them apart: the GUI's draw pass skips a frame while
// a preview build walks the actions, and the build waits for the pass.
#include "config/qorcontrol_prefs.h"
#include "geometry/gl_canvas.h"
#include "program/cnc_program.h"

#include <chrono>
#include <thread>

namespace {

// At the home position in the preferences' work offset, with no workplane or tool chosen yet.
void prepareDrawContext(ActionContext& context) {
    const std::shared_ptr<QorControlPrefs> prefsHeld = currentPrefs();
    const QorControlPrefs& prefs = *prefsHeld;
    context.curr_pos.x = prefs.home_pos.x;
    context.curr_pos.y = prefs.home_pos.y;
    context.curr_pos.z = prefs.home_pos.z;
    context.offset.x = prefs.offset.x;
    context.offset.y = prefs.offset.y;
    context.offset.z = prefs.offset.z;
}

void setCanvasDrawing(bool on) {
    if (g_gl_canvas) {
        g_gl_canvas->setDrawingEnabled(on);
    }
}

}  // namespace

void CncProgram::draw(int every) {
    if (busy.exchange(true)) {
        return;
    }
    ActionContext context;
    prepareDrawContext(context);
    context.draw_every = every;
    for (const auto& action : actions) {
        action->draw(&context);
    }
    busy = false;
}

CncProgram::BusyHold::BusyHold(CncProgram& program) : program_(program) {
    while (program_.busy.exchange(true)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

int CncProgram::buildPreview() {
    const BusyHold hold(*this);
    preview.clear();
    ActionContext context;
    prepareDrawContext(context);
    context.preview = &preview;
    setCanvasDrawing(false);
    for (const auto& action : actions) {
        action->draw(&context);
    }
    setCanvasDrawing(true);
    return int(preview.size());
}
