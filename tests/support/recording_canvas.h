// RecordingCanvas: a GlCanvas that draws nothing and logs every call with its arguments, so tests
// can check what would have been drawn and uploaded. Installs itself as g_gl_canvas for its
// lifetime. Header only, so test_support need not link the geometry library.
#pragma once

#include "geometry/gl_canvas.h"

#include <string>
#include <vector>

namespace testsupport {

struct CanvasCall {
    std::string name;
    std::vector<double> values;  // numbers in argument order
    std::vector<point3d> points;
    const unsigned char* pixels = nullptr;  // uploadTexture's buffer, as handed over
    std::vector<unsigned char> pixelCopy;   // and its bytes at the time
};

class RecordingCanvas : public GlCanvas {
  public:
    RecordingCanvas() : previous_(g_gl_canvas) { g_gl_canvas = this; }
    ~RecordingCanvas() override { g_gl_canvas = previous_; }
    RecordingCanvas(const RecordingCanvas&) = delete;
    RecordingCanvas& operator=(const RecordingCanvas&) = delete;

    void setColour(double red, double green, double blue, double alpha) override {
        log("setColour", {red, green, blue, alpha});
    }
    void setLineWidth(double width) override { log("setLineWidth", {width}); }
    void setPointSize(double size) override { log("setPointSize", {size}); }
    void lineStrip(int n, const point3d* points) override { log("lineStrip", {double(n)}, points, n); }
    void linePairs(int n, const point3d* points) override { log("linePairs", {double(n)}, points, n); }
    void drawPoints(int n, const point3d* points) override { log("drawPoints", {double(n)}, points, n); }
    void setDrawingEnabled(bool on) override {
        enabled_ = on;
        log("setDrawingEnabled", {double(on)});
    }
    bool drawingEnabled() const override { return enabled_; }
    unsigned uploadTexture(const unsigned char* pixels, int width, int height, bool rgba) override {
        CanvasCall& call = log("uploadTexture", {double(width), double(height), double(rgba)});
        call.pixels = pixels;
        call.pixelCopy.assign(pixels, pixels + size_t(width) * height * (rgba ? 4 : 3));
        return ++lastTexture_;
    }
    void drawTexture(unsigned texture, const point3d corners[4]) override {
        log("drawTexture", {double(texture)}, corners, 4);
    }
    void deleteTexture(unsigned texture) override { log("deleteTexture", {double(texture)}); }

    std::vector<CanvasCall> calls;

  private:
    CanvasCall& log(const char* name, std::vector<double> values, const point3d* points = nullptr,
                    int n = 0) {
        calls.push_back({name, std::move(values), {}, nullptr, {}});
        if (points && n > 0) {
            calls.back().points.assign(points, points + n);
        }
        return calls.back();
    }

    GlCanvas* previous_;
    bool enabled_ = true;
    unsigned lastTexture_ = 0;
};

}  // namespace testsupport
