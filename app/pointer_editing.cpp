// The pointer modes that move things on the table: dragging, turning, mirroring and duplicating the
// selection (modes 3 and 4), centring the nearest line on the point (mode 8), and placing the
// engraving image's frame (mode 5).
#include "app/pointer_modes.h"
#include "app/pointer_state.h"
#include "app/work_area_frame_state.h"
#include "dxfblocks/insert_matrices.h"
#include "jobs/job.h"
#include "jobs/raster_image.h"

#include <vector>

namespace {

// Degrees a wheel notch turns the selection, and with Shift.
constexpr double kSelectionNotch = 2;
constexpr double kSelectionFineNotch = 0.25;
// Degrees a wheel notch turns the image's frame.
constexpr double kImageNotch = 1;
// How near the pointer must come to a frame corner to grab it, mm.
constexpr double kImageCornerReach = 10;

point3d pointerDelta(const point3d& at) {
    return {at.x - g_last_pointer.x, at.y - g_last_pointer.y, at.z - g_last_pointer.z};
}

void storeLastPointer(const point3d& at) {
    g_last_pointer = PathPoint{at.x, at.y, at.z};
}

// The copies lie on top of the lines they were made from and become the selection.
void duplicatePointerSelection(Job& job) {
    std::vector<Polyline*> originals;
    g_selection.walk([&](Polyline* line) { originals.push_back(line); });
    g_selection.clear();
    for (const Polyline* original : originals) {
        auto* copy = new Polyline(original->n_points, original->points.data());
        copy->toolbox_tool = original->toolbox_tool;
        copy->disabled = original->disabled;
        job.addPolyline(copy, original->tool, original->speed, original->comp_side, original->work_offset);
        g_selection.append(copy);
    }
}

struct SelectionTurn {
    double degrees = 0;
    bool mirror = false;
};

// A single press or a notch: button 1 picks the selection up or puts it down; the others only say
// how to turn it.
SelectionTurn selectionTurnOf(const PointerEvent& event) {
    SelectionTurn turn;
    if (event.type != GDK_BUTTON_PRESS && event.type != GDK_SCROLL) {
        return turn;
    }
    const double notch = event.shift ? kSelectionFineNotch : kSelectionNotch;
    switch (event.button) {
        case 1:
            g_mouse_mode = g_mouse_mode == 3 ? 4 : 3;
            break;
        case 2:
            turn.mirror = event.control;
            turn.degrees = event.control ? 0 : 180;
            break;
        case 4:
            turn.degrees = notch;
            break;
        case 5:
            turn.degrees = -notch;
            break;
        default:
            break;
    }
    return turn;
}

// A program moves whole; a drawing's selected lines move, then mirror and turn about the point.
void movePointerSelection(Job& job, const point3d& at, const SelectionTurn& turn) {
    const point3d delta = pointerDelta(at);
    if (job.cnc_program) {
        job.translate(delta);
    } else {
        g_selection.walk([&](Polyline* line) {
            line->translate(delta);
            if (turn.mirror) {
                line->mirrorX(at);
            }
            if (turn.degrees != 0) {
                line->rotate(at, turn.degrees);
            }
        });
    }
    job.markChanged();
    queueWorkAreaRedraw();
}

void copyFrameIntoImage() {
    g_image_frame_corners[4] = g_image_frame_corners[0];
    if (g_engrave_image) {
        for (int i = 0; i < 4; ++i) {
            g_engrave_image->corners[i] = g_image_frame_corners[i];
        }
    }
}

// The first corner nearer than the reach in X/Y; -1 none.
int imageCornerNear(const point3d& at) {
    int nearest = -1;
    double best = kImageCornerReach * kImageCornerReach;
    for (int i = 0; i < 4; ++i) {
        const double dx = g_image_frame_corners[i].x - at.x, dy = g_image_frame_corners[i].y - at.y;
        if (dx * dx + dy * dy < best) {
            best = dx * dx + dy * dy;
            nearest = i;
        }
    }
    return nearest;
}

// Clockwise (seen with Y up) for a positive angle.
void turnImageFrame(const point3d& at, double degrees) {
    const Matrix4 turn = dxfProduct(dxfTranslation(-at.x, -at.y, -at.z), dxfTurnAboutZ(-degrees),
                                    dxfTranslation(at.x, at.y, at.z));
    for (int i = 0; i < 4; ++i) {
        const point3d corner = g_image_frame_corners[i];
        turn.transformPoint(g_image_frame_corners[i], corner);
    }
    copyFrameIntoImage();
}

void dragImageFrame(const point3d& at) {
    if (g_image_corner >= 0) {
        g_image_frame_corners[g_image_corner] = at;
    } else {
        const point3d delta = pointerDelta(at);
        for (int i = 0; i < 4; ++i) {
            point3d& corner = g_image_frame_corners[i];
            corner = {corner.x + delta.x, corner.y + delta.y, corner.z + delta.z};
        }
    }
    copyFrameIntoImage();
}

}  // namespace

void pointerDragSelection(const PointerEvent& event, Job& job) {
    if (g_mouse_mode == 3 && event.isPress() && event.control) {
        duplicatePointerSelection(job);
    }
    const SelectionTurn turn = selectionTurnOf(event);
    if (g_mouse_mode == 4) {
        movePointerSelection(job, event.at, turn);
    }
    storeLastPointer(event.at);
}

void pointerMoveNearest(const PointerEvent& event, Job& job) {
    if (!event.isPress() || event.button != 1) {
        return;
    }
    Polyline* nearest = job.polylineNear(event.at);
    if (!nearest || nearest->n_points < 1) {
        return;
    }
    point3d low, high;
    nearest->boundingBox(low, high);
    nearest->translate({event.at.x - (low.x + high.x) / 2, event.at.y - (low.y + high.y) / 2,
                        event.at.z - (low.z + high.z) / 2});
    queueWorkAreaRedraw();
}

void pointerPositionImage(const PointerEvent& event) {
    if (event.isPress() || event.type == GDK_SCROLL) {
        g_image_corner = -1;
        if (event.button == 1) {
            g_image_corner = imageCornerNear(event.at);
        } else if (event.button == 4 || event.button == 5) {
            turnImageFrame(event.at, event.button == 4 ? kImageNotch : -kImageNotch);
        }
    } else if (event.button == 1) {
        dragImageFrame(event.at);
    }
    queueWorkAreaRedraw();
    storeLastPointer(event.at);
}
