// The laser process of raster engraving: the image dithered to one bit a pixel, every scan row
// streamed through QorControl::rasterLine at one byte (8 pixels) per output tick while the head crosses
// the row at constant speed, with run-ins and run-outs of engrave_extension outside the frame and a
// correction for the laser's lag (raster_engrave_math.h holds the arithmetic).
#pragma once

class QorControl;
struct EngraveRequest;

// Engraves the request's image on the controller (the worker holds it and has not marked it running).
// True when the engraving ran, also when a row was refused or stopped (g_status_message then holds
// the row's answer); false, after the refusal's marks, when it did not start. The head stays down
// where the last row ended.
bool engraveRaster(QorControl& controller, const EngraveRequest& request);
