/*
 * Turns the vision program's one-line answer into an offset in millimetres. The program is run and
 * its text parsed until one answer is complete or the attempts run out. The image centre is then
 * subtracted from the target, the pixels are divided by the preferences' scale, and each axis may
 * change sign.
 */
#include "commands/vision_target_locator.h"

#include "app/message_window.h"
#include "config/qorcontrol_prefs.h"
#include "dialogs/dialog_layout.h"
#include "platform/process.h"
#include "platform/program_log.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kLocatorAttempts = 4;
// The answer is one line; a program that floods its output is read no further than this.
constexpr size_t kLocatorAnswerLimit = 65536;

struct LocatorAnswer {
    double centreX = 0, centreY = 0;
    double targetX = 0, targetY = 0;
};

// All four numbers, or no answer: a partial one would leave part of the offset unset.
bool parseLocatorAnswer(const std::string& output, LocatorAnswer& answer) {
    // The starred fields are read but not counted, so 4 means both pairs came through. The text
    // must begin with "located": anything printed before it makes the answer unusable.
    return std::sscanf(output.c_str(), "located line %*d center=%lf;%lf rotation=%*f offset=%lf;%lf",
                       &answer.centreX, &answer.centreY, &answer.targetX, &answer.targetY) == 4;
}

double mirrored(const char* variable, double value) {
    return std::getenv(variable) ? -value : value;
}

}  // namespace

bool runVisionLocator(point3d& offset) {
    const std::shared_ptr<const QorControlPrefs> prefsHeld = currentPrefs();
    const QorControlPrefs& prefs = *prefsHeld;
    LocatorAnswer answer;
    bool answered = false;
    for (int attempt = 0; attempt < kLocatorAttempts && !answered; ++attempt) {
        std::string output;
        int status = 0;
        if (!platform::runCommandLineCapture(prefs.locate_cmd, output, status, kLocatorAnswerLimit)) {
            showMessage(catalogueText(kTextDomain, "Error executing vision sub-system !"), false, true,
                        false);
            return false;
        }
        answered = parseLocatorAnswer(output, answer);
    }
    if (!answered) {
        return false;
    }
    const double scale = prefs.target_location_scale;
    // With centre 320;240, target 350;200 and a scale of 10 pixels per mm, X is 30 / 10 = 3 and Y
    // is -40 / 10 = -4 before mirroring.
    offset.x = mirrored("QORCONTROL_VISION_MIRROR_X", (answer.targetX - answer.centreX) / scale);
    offset.y = mirrored("QORCONTROL_VISION_MIRROR_Y", (answer.targetY - answer.centreY) / scale);
    offset.z = 0;
    std::fprintf(g_log_file, "Target offset = %lg,%lg\n", offset.x, offset.y);
    return true;
}
