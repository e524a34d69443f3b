// GlCanvas: the drawing target of the work area. Everything below the GUI that draws (jobs,
// programs, raster images) draws through g_gl_canvas, so nothing there calls GL itself; the work area
// implements it on its GL context, and tests record the calls. Coordinates are table millimetres.
#pragma once

#include "persistence/point3d.h"

class GlCanvas {
  public:
    virtual ~GlCanvas() = default;

    // Colour (components 0..1), line width and point size (pixels) of what follows.
    virtual void setColour(double red, double green, double blue, double alpha) = 0;
    virtual void setLineWidth(double width) = 0;
    virtual void setPointSize(double size) = 0;

    // One connected line through n points; n / 2 separate lines from consecutive pairs; n dots.
    virtual void lineStrip(int n, const point3d* points) = 0;
    virtual void linePairs(int n, const point3d* points) = 0;
    virtual void drawPoints(int n, const point3d* points) = 0;

    // While off, drawing calls leave no mark (the preview pass measures without drawing).
    virtual void setDrawingEnabled(bool on) = 0;
    virtual bool drawingEnabled() const = 0;

    // Uploads width x height pixels, rows top first, 4 bytes each (RGBA) or 3 (RGB); answers the
    // texture's name, 0 when none could be made.
    virtual unsigned uploadTexture(const unsigned char* pixels, int width, int height, bool rgba) = 0;
    // The texture stretched over four corners; its top-left at corner 0, bottom-left at 1,
    // bottom-right at 2 and top-right at 3.
    virtual void drawTexture(unsigned texture, const point3d corners[4]) = 0;
    virtual void deleteTexture(unsigned texture) = 0;
};

// The work area's canvas, none until the work area exists.
extern GlCanvas* g_gl_canvas;
