// RasterImage: a colour image placed on the table by four corners, for raster engraving. It is read
// from a JPEG file and held as RGBA pixels, shown in the work area as one texture stretched over its
// corners, and turned into grey levels and into the dithered one-bit rows that the laser scans.
//
// Pixels: rows of width x 4 bytes (R, G, B, A), the first row the top of the image. The corners of
// two placement points p0 = (x0, y0) and p1 = (x1, y1) are (x0, y1), (x0, y0), (x1, y0), (x1, y1),
// so the image's top row lies along corners 0 and 3. Corner coordinates are table millimetres.
#pragma once

#include "persistence/point3d.h"

#include <cstdint>
#include <cstdio>
#include <vector>

class RasterImage {
  public:
    // Z of every corner of a flat image: below anything drawn on the table.
    static constexpr double kFlatZ = -199;
    // The largest pixel buffer a JPEG may ask for; larger images are refused.
    static constexpr uint64_t kMostPixelBytes = uint64_t(1) << 30;

    // No pixels, no texture, corners at the origin.
    RasterImage();
    // Decodes a JPEG from an open file (or a path, opened "rb" and closed again) and makes its texture.
    RasterImage(FILE* file, const point3d& p0, const point3d& p1, bool flat);
    RasterImage(const char* path, const point3d& p0, const point3d& p1, bool flat);
    // Takes over pixels of 4 (rgba) or 3 bytes each.
    RasterImage(std::vector<uint8_t> pixels, unsigned width, unsigned height, const point3d& p0,
                const point3d& p1, bool rgba, bool flat);
    ~RasterImage();
    RasterImage(const RasterImage&) = delete;
    RasterImage& operator=(const RasterImage&) = delete;

    // The JPEG's pixels as RGBA rows, and its size and aspect; empty when the file cannot be decoded
    // (one log line says why; grey images are read as colour, CMYK ones refused).
    std::vector<uint8_t> readJpegPixels(FILE* file, unsigned& width, unsigned& height);
    // Uploads the pixels through g_gl_canvas: as they are when both sides are 256, 512, 1024 or 2048,
    // else through a 1024 x 1024 copy. loaded tells whether a texture came of it.
    void makeTexture(bool rgba);
    void draw() const;

    // Bilinear resampling to rows x cols pixels of 3 + rgba bytes, reading the pixels with that many
    // bytes each. Empty without pixels.
    std::vector<uint8_t> resample(unsigned rows, unsigned cols, bool rgba) const;
    // rows x cols grey bytes: (luminance - 128) x contrast + 128 + brightness, within 0..255.
    std::vector<uint8_t> toGreyScale(unsigned rows, unsigned cols, double brightness, double contrast) const;
    // rows x bytesPerRow bytes of Floyd-Steinberg dithered bits, 1 for a dark pixel, the leftmost
    // pixel the most significant bit; the image is first grey-scaled to 8 x bytesPerRow columns.
    std::vector<uint8_t> ditherToBitmap(unsigned rows, unsigned bytesPerRow, double brightness,
                                        double contrast) const;

    bool loaded = false;
    unsigned texture = 0;  // the canvas's name, 0 none
    point3d corners[4];
    std::vector<uint8_t> pixels;
    unsigned height = 0;
    unsigned width = 0;
    double aspect = 0;  // height / width, 0 for width 0; set by the JPEG constructors

  private:
    void place(const point3d& p0, const point3d& p1, bool flat);
    void loadJpeg(FILE* file);
    // Whether width x height pixels of `bytes` bytes are there to sample.
    bool hasPixels(unsigned bytes) const;
    // Hands emit each of rows x cols bilinear samples, row by row, as its first `channels` bytes,
    // reading the pixels with `stride` bytes each.
    template <typename Emit>
    void sampleBilinear(unsigned rows, unsigned cols, unsigned stride, unsigned channels, Emit emit) const;
};

// The engraving image, none when no image is open.
extern RasterImage* g_engrave_image;
