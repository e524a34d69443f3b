// The work area's GlCanvas: every line, point and texture that the job, program and work-area
// drawings hand to g_gl_canvas goes to the GL context current at the call (the work area's while it
// draws). It becomes g_gl_canvas when the work area is mapped.
#pragma once

#include "app/view_box.h"
#include "geometry/gl_canvas.h"

class GlWorkAreaCanvas : public GlCanvas {
  public:
    void setColour(double red, double green, double blue, double alpha) override;
    void setLineWidth(double width) override;
    void setPointSize(double size) override;
    void lineStrip(int n, const point3d* points) override;
    void linePairs(int n, const point3d* points) override;
    void drawPoints(int n, const point3d* points) override;
    void setDrawingEnabled(bool on) override { enabled_ = on; }
    bool drawingEnabled() const override { return enabled_; }
    // Repeating, unfiltered, so that single engraving pixels stay sharp.
    unsigned uploadTexture(const unsigned char* pixels, int width, int height, bool rgba) override;
    void drawTexture(unsigned texture, const point3d corners[4]) override;
    void deleteTexture(unsigned texture) override;

    // What the projection can show: the view box with the canvas margin all round.
    const ViewBox& bounds() const { return bounds_; }
    void setBounds(const ViewBox& bounds) { bounds_ = bounds; }

  private:
    void drawVertices(unsigned mode, int n, const point3d* points);

    bool enabled_ = true;
    ViewBox bounds_;
};

extern GlWorkAreaCanvas g_work_area_canvas;
