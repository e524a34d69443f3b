// Placement, texture and the engraving conversions of a raster image.
//
// Resampling is bilinear with truncation: output row i samples source row y = i x height / rows
// (the product taken as a 32-bit unsigned integer), weighting rows trunc(y) and trunc(y) + 1 by the
// fraction; the last row and column have no further neighbour and stand alone. Grey levels weigh
// red, green and blue 0.3, 0.59 and 0.11. Dithering is Floyd-Steinberg error diffusion, row by row
// left to right, on the grey bytes in place (each updated value rounded back into 0..255), 7/16 of a
// pixel's error to the right and 5/16, 1/16, 3/16 below, below right and below left.
#include "jobs/raster_image.h"

#include "geometry/gl_canvas.h"

#include <algorithm>
#include <cmath>

RasterImage* g_engrave_image = nullptr;

namespace {

constexpr unsigned kTextureSide = 1024;

bool isTextureSide(unsigned n) {
    return n == 256 || n == 512 || n == 1024 || n == 2048;
}

// The source position of output index i of n over a side of `side` pixels: the first neighbour and
// the weight of the second.
struct Sample {
    unsigned first;
    double fraction;
};

Sample samplePosition(unsigned i, unsigned side, unsigned n) {
    const double position = double(uint32_t(i * side)) / n;
    Sample s{unsigned(position), position - std::trunc(position)};
    if (s.first >= side - 1) {
        s = {side - 1, 0};
    }
    return s;
}

uint8_t clampToByte(double v) {
    if (v < 0) {
        return 0;
    }
    if (v > 255) {
        return 255;
    }
    return uint8_t(v + 0.5);  // truncating a positive value rounds it down, as floor would
}

}  // namespace

RasterImage::RasterImage() = default;

RasterImage::RasterImage(FILE* file, const point3d& p0, const point3d& p1, bool flat) {
    place(p0, p1, flat);
    loadJpeg(file);
}

RasterImage::RasterImage(const char* path, const point3d& p0, const point3d& p1, bool flat) {
    place(p0, p1, flat);
    FILE* file = fopen(path, "rb");
    if (file) {
        loadJpeg(file);
        fclose(file);
    }
}

RasterImage::RasterImage(std::vector<uint8_t> pixels, unsigned width, unsigned height, const point3d& p0,
                         const point3d& p1, bool rgba, bool flat)
    : pixels(std::move(pixels)), height(height), width(width) {
    place(p0, p1, flat);
    if (!this->pixels.empty()) {
        makeTexture(rgba);
    }
}

RasterImage::~RasterImage() {
    if (texture != 0 && g_gl_canvas) {
        g_gl_canvas->deleteTexture(texture);
    }
}

void RasterImage::place(const point3d& p0, const point3d& p1, bool flat) {
    const double z = flat ? kFlatZ : p0.z;
    corners[0] = {p0.x, p1.y, z};
    corners[1] = {p0.x, p0.y, z};
    corners[2] = {p1.x, p0.y, z};
    corners[3] = {p1.x, p1.y, z};
}

void RasterImage::loadJpeg(FILE* file) {
    pixels = readJpegPixels(file, width, height);
    if (!pixels.empty()) {
        makeTexture(true);
    }
}

void RasterImage::makeTexture(bool rgba) {
    if (!g_gl_canvas || pixels.empty()) {
        return;
    }
    if (isTextureSide(width) && isTextureSide(height)) {
        texture = g_gl_canvas->uploadTexture(pixels.data(), int(width), int(height), rgba);
    } else {
        const std::vector<uint8_t> copy = resample(kTextureSide, kTextureSide, rgba);
        texture = g_gl_canvas->uploadTexture(copy.data(), kTextureSide, kTextureSide, rgba);
    }
    loaded = texture != 0;
}

void RasterImage::draw() const {
    if (loaded && g_gl_canvas) {
        g_gl_canvas->drawTexture(texture, corners);
    }
}

std::vector<uint8_t> RasterImage::resample(unsigned rows, unsigned cols, bool rgba) const {
    const unsigned bytes = rgba ? 4 : 3;
    std::vector<uint8_t> out;
    if (!hasPixels(bytes)) {
        return out;
    }
    out.resize(uint64_t(rows) * cols * bytes);
    uint8_t* o = out.data();
    sampleBilinear(rows, cols, bytes, bytes,
                   [&o, bytes](const uint8_t* value) { o = std::copy(value, value + bytes, o); });
    return out;
}

std::vector<uint8_t> RasterImage::toGreyScale(unsigned rows, unsigned cols, double brightness,
                                              double contrast) const {
    std::vector<uint8_t> grey;
    if (!hasPixels(4)) {
        return grey;
    }
    grey.resize(uint64_t(rows) * cols);
    uint8_t* g = grey.data();
    // The alpha byte plays no part in the grey level, so it is never sampled.
    sampleBilinear(rows, cols, 4, 3, [&g, brightness, contrast](const uint8_t* p) {
        *g++ = clampToByte((0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2] - 128) * contrast + 128 + brightness);
    });
    return grey;
}

bool RasterImage::hasPixels(unsigned bytes) const {
    return width != 0 && height != 0 && pixels.size() >= uint64_t(width) * height * bytes;
}

template <typename Emit>
void RasterImage::sampleBilinear(unsigned rows, unsigned cols, unsigned stride, unsigned channels,
                                 Emit emit) const {
    // Every output row samples the same columns: work them out once.
    std::vector<Sample> columns(cols);
    for (unsigned j = 0; j < cols; ++j) {
        columns[j] = samplePosition(j, width, cols);
    }
    uint8_t value[4];
    for (unsigned i = 0; i < rows; ++i) {
        const Sample y = samplePosition(i, height, rows);
        const unsigned below = y.fraction > 0 ? y.first + 1 : y.first;
        const uint8_t* upperRow = &pixels[uint64_t(y.first) * width * stride];
        const uint8_t* lowerRow = &pixels[uint64_t(below) * width * stride];
        for (const Sample& x : columns) {
            const unsigned left = x.first * stride;
            const unsigned right = (x.fraction > 0 ? x.first + 1 : x.first) * stride;
            for (unsigned c = 0; c < channels; ++c) {
                const double lower =
                    double(lowerRow[right + c]) * x.fraction + double(lowerRow[left + c]) * (1 - x.fraction);
                const double upper =
                    double(upperRow[right + c]) * x.fraction + double(upperRow[left + c]) * (1 - x.fraction);
                value[c] = uint8_t(std::trunc(lower * y.fraction + upper * (1 - y.fraction)));
            }
            emit(value);
        }
    }
}

std::vector<uint8_t> RasterImage::ditherToBitmap(unsigned rows, unsigned bytesPerRow, double brightness,
                                                 double contrast) const {
    const unsigned w = 8 * bytesPerRow;
    std::vector<uint8_t> grey = toGreyScale(rows, w, brightness, contrast);
    if (grey.empty()) {
        return {};
    }
    std::vector<uint8_t> bits(uint64_t(rows) * bytesPerRow);
    auto spread = [](uint8_t& v, double error) { v = clampToByte(v + error); };
    uint8_t* out = bits.data();
    for (unsigned y = 0; y < rows; ++y) {
        uint8_t* row = &grey[uint64_t(y) * w];
        uint8_t* below = y + 1 < rows ? row + w : nullptr;
        unsigned byte = 0;
        for (unsigned x = 0; x < w; ++x) {
            const uint8_t v = row[x];
            const bool light = v > 127;
            const double error = light ? v - 255.0 : double(v);
            if (x + 1 < w) {
                spread(row[x + 1], error * 7 / 16);
            }
            if (below) {
                spread(below[x], error * 5 / 16);
                if (x + 1 < w) {
                    spread(below[x + 1], error * 1 / 16);
                }
                if (x > 0) {
                    spread(below[x - 1], error * 3 / 16);
                }
            }
            byte = (byte << 1) | (light ? 0 : 1);
            if (x % 8 == 7) {
                *out++ = uint8_t(byte);
                byte = 0;
            }
        }
    }
    return bits;
}
