/*
 * Keeps the engraving image and its frame in step. Opening reads a file into a new image, sets the
 * frame's height from the image's aspect and recomputes the corners, which go both to the shared
 * frame array and into the image itself. Discarding frees the image and redraws. Both menu
 * commands pass refusedWhileEngraving before touching the image, because a running worker reads it
 * through a plain pointer.
 */
#include "commands/engrave_image.h"

#include "app/work_area_frame_state.h"
#include "app/work_area_view.h"
#include "commands/command_refusals.h"
#include "commands/engrave_frame.h"
#include "commands/file_prompt.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "jobs/raster_image.h"
#include "platform/program_log.h"

#include <cstdio>
#include <memory>

bool g_keep_engrave_dimensions = true;
std::atomic<bool> g_engraving{false};

namespace {

// The texture belongs to the work area's GL context, which must be current to free it.
void freeEngraveImage() {
    if (g_engrave_image) {
        makeWorkAreaCurrent();
        delete g_engrave_image;
        g_engrave_image = nullptr;
    }
}

}  // namespace

// g_engraving is tested first because the relief worker marks the controller running only after it
// has resampled the image; until then the running test alone would let the image be freed under
// it.
bool refusedWhileEngraving() {
    if (g_engraving) {
        showRefusal("Controller is running !");
        return true;
    }
    return refusedWhileRunning();
}

RasterImage* loadEngraveImage(const char* path) {
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        std::fprintf(g_log_file, "Cannot open '%s'\n", path);
        std::fflush(g_log_file);
        return nullptr;
    }
    // Without the work area's context no texture can be made.
    std::unique_ptr<RasterImage> image;
    if (makeWorkAreaCurrent()) {
        // A provisional placement: the frame replaces it at once.
        image = std::make_unique<RasterImage>(file, point3d{0, 0, 0}, point3d{1, 1, 0}, true);
    }
    // The image holds no claim on the file after this, so its constructor has to read all it
    // needs.
    std::fclose(file);
    // An image that did not load is destroyed here by the unique_ptr; otherwise the caller becomes
    // the owner.
    return image && image->loaded ? image.release() : nullptr;
}

void imageFrameCorners() {
    const std::shared_ptr<const QorControlPrefs> prefs = currentPrefs();
    const EngraveFrame frame = engraveFrameCorners(prefs->engrave_center, prefs->engrave_dimensions,
                                                   prefs->engrave_mirror, prefs->engrave_rotation);
    for (int i = 0; i < 4; ++i) {
        g_image_frame_corners[i] = frame.corners[i];
    }
    // The last entry repeats corner 0, which closes the outline.
    g_image_frame_corners[kImageFrameCorners - 1] = frame.corners[0];
    if (g_engrave_image) {
        for (int i = 0; i < 4; ++i) {
            g_engrave_image->corners[i] = frame.corners[i];
        }
        redrawWorkArea(nullptr, nullptr, nullptr);
    }
}

void on_open_image_activate(GtkAction*, gpointer) {
    const std::shared_ptr<const QorControlPrefs> prefs = currentPrefs();
    if (prefs->shared_wa_enabled && prefs->shared_wa_slave) {
        showRefusal("Multi-Head Slave Mode !");
        return;
    }
    if (refusedWhileEngraving()) {
        return;
    }
    const char* path = askFileName("Load Image ?", "*.jpg", true, "*");
    if (!path) {
        return;
    }
    // The old image goes before the new one is read, so a failed load leaves no image.
    freeEngraveImage();
    g_engrave_image = loadEngraveImage(path);
    if (!g_engrave_image) {
        showRefusal("Error opening engrave image !");
        return;
    }
    const double aspect = g_engrave_image->aspect;
    // Only the height changes: a width of 200 with an aspect of 0.75 gives 150. This must precede
    // imageFrameCorners, which reads the preferences afresh.
    editCurrentPrefs([aspect](QorControlPrefs& edited) {
        edited.engrave_dimensions.y = edited.engrave_dimensions.x * aspect;
    });
    imageFrameCorners();
}

void on_discard_image_activate(GtkAction*, gpointer) {
    if (refusedWhileEngraving()) {
        return;
    }
    freeEngraveImage();
    redrawWorkArea(nullptr, nullptr, nullptr);
}
