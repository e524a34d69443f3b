// The raster engraving worker: engraves the loaded image into its frame on the worker thread, as a relief
// milled row by row (engrave_mode 1, and any mode but 0) or with the pulsed laser (mode 0,
// raster_engrave.h). The dialog command (engrave_dialog_command.h) posts it with requestThread and waits.
//
// The worker keeps the hand-off's protocol (app/worker_threads.h) with its own steps: it refuses, both
// marks set and nothing moved, without a controller, while the controller runs, without an image or a
// scan step, for too few pixels or rows, for a speed of 0 or less, and when the raster buffers would
// exceed kEngraveBufferBudget (the last two with one log line). Otherwise it prepares the raster data
// from the image first, then marks the controller running and sets g_worker_started, engraves, waits
// for the motion queue, marks it not running and ends the run. It keeps its thread's priority.
#pragma once

#include "commands/engrave_frame.h"

#include <atomic>
#include <memory>

class QorControl;
class QorControlPrefs;
class RasterImage;

// What one run engraves, taken on the GTK thread when the run is requested, so the worker reads
// nothing the GTK thread changes meanwhile (the pointer moves the frame, the dialog writes the
// preferences). The image must stay while the run may read it: the engraving mark
// (engrave_image.h) keeps it from being discarded or replaced.
struct EngraveRequest {
    const RasterImage* image = nullptr;
    EngraveFrame frame;
    std::shared_ptr<const QorControlPrefs> prefs;
};

// The run's progress, (row + 1) / rows while it engraves; 0 when idle.
extern std::atomic<double> g_engrave_progress;

// Worker entry; argument: the EngraveRequest, copied before anything else (it may live on the poster's
// stack). Returns null.
void* engraveImageThread(void* argument);

// The steps both processes share, for raster_engrave.cpp.
// The tool intensity (laser power or spindle speed, in the units of the active channel's range) set,
// and set again after 500 ms.
void setEngraveIntensity(QorControl& controller, const QorControlPrefs& prefs, double value);
// The speed can engrave and the buffers fit the budget; otherwise one log line and false.
bool engraveRunFits(double speed, double bufferBytes);
// Marks the controller running and sets g_worker_started; false (the run refused) when something else
// has marked it running meanwhile.
bool beginEngraveRun(QorControl& controller);
// Waits for the motion queue, marks the controller not running, clears the progress and ends the run.
void endEngraveRun(QorControl& controller);
