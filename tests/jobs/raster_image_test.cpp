/*
 * Checks the image code through two outlets: the calls it makes on a canvas that records them, and
 * the byte vectors its conversions return. The test images are built in memory as RGBA, so most
 * expected values can be worked out by hand, while the last test compares with a listing read from
 * the data folder. Where canvas calls are examined, the canvas is made before the image, so it
 * still exists when the image's destructor deletes the texture.
 */
#include "jobs/raster_image.h"
#include "tests/support/recording_canvas.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

using testsupport::RecordingCanvas;

// width x height RGBA pixels of one grey level.
std::vector<uint8_t> uniform(unsigned width, unsigned height, uint8_t level) {
    std::vector<uint8_t> pixels(size_t(width) * height * 4, level);
    // Byte 3 of a pixel is its alpha, overwritten here so that a level of 0 gives opaque black and
    // not a transparent pixel.
    for (size_t i = 3; i < pixels.size(); i += 4) {
        pixels[i] = 255;
    }
    return pixels;
}

// The fixed image of data/dither_reference.py.
std::vector<uint8_t> patterned(unsigned width, unsigned height) {
    std::vector<uint8_t> pixels;
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            // The remainders wrap the channels at 256: x = 10, y = 20 gives 130, 200 and 2200 %
            // 256 = 152.
            pixels.insert(pixels.end(), {uint8_t((7 * x + 3 * y) % 256), uint8_t((x * x + 5 * y) % 256),
                                         uint8_t((11 * x * y) % 256), 255});
        }
    }
    return pixels;
}

int setBits(const std::vector<uint8_t>& bytes) {
    int bits = 0;
    for (uint8_t b : bytes) {
        bits += __builtin_popcount(b);
    }
    return bits;
}

TEST(RasterImage, TexturesOfOtherSizesGoThroughASquareCopy) {
    RecordingCanvas canvas;
    {
        // Both sides are powers of two, so the pixels go up unchanged although the sides differ.
        // The block ends the image's life, which lets the deleteTexture call be checked after it.
        RasterImage tall(uniform(512, 2048, 90), 512, 2048, {0, 0, 0}, {10, 40, 0}, true, false);
        ASSERT_EQ(canvas.calls.size(), 1u);
        const auto& upload = canvas.calls[0];
        EXPECT_EQ(upload.name, "uploadTexture");
        EXPECT_EQ(upload.values, (std::vector<double>{512, 2048, 1}));
        EXPECT_EQ(upload.pixels, tall.pixels.data()) << "uploaded as it is";
        EXPECT_TRUE(tall.loaded);
        tall.draw();
        ASSERT_EQ(canvas.calls.size(), 2u);
        EXPECT_EQ(canvas.calls[1].name, "drawTexture");
        EXPECT_EQ(canvas.calls[1].values[0], tall.texture);
        EXPECT_EQ(canvas.calls[1].points.size(), 4u);
    }
    EXPECT_EQ(canvas.calls.back().name, "deleteTexture");

    RasterImage wide(patterned(600, 400), 600, 400, {0, 0, 0}, {60, 40, 0}, true, false);
    const auto& upload = canvas.calls.back();
    EXPECT_EQ(upload.values, (std::vector<double>{1024, 1024, 1}));
    // The upload came from a resampled buffer and not from the image's own pixels, so contents are
    // compared here where the first case compared addresses.
    EXPECT_EQ(upload.pixelCopy, wide.resample(1024, 1024, true));
}

TEST(RasterImage, CornersFollowThePlacementPoints) {
    RasterImage standing(std::vector<uint8_t>{}, 0, 0, {1, 2, 3}, {4, 5, 6}, true, false);
    // The order is low x with high y, then round through low y to high x. The height is the first
    // point's z of 3; the second point's 6 is not used.
    const point3d expected[] = {{1, 5, 3}, {1, 2, 3}, {4, 2, 3}, {4, 5, 3}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(standing.corners[i].x, expected[i].x) << i;
        EXPECT_EQ(standing.corners[i].y, expected[i].y) << i;
        EXPECT_EQ(standing.corners[i].z, 3) << i;
    }
    EXPECT_FALSE(standing.loaded) << "no pixels, no texture";
    RasterImage flat(std::vector<uint8_t>{}, 0, 0, {1, 2, 3}, {4, 5, 6}, true, true);
    for (const point3d& c : flat.corners) {
        EXPECT_EQ(c.z, -199);
    }
}

TEST(RasterImage, ResamplingIsBilinearAndTruncated) {
    const std::vector<uint8_t> source = {10, 20, 30, 255, 11, 21, 31, 255, 13, 23, 33, 255, 17, 27, 37, 255};
    RasterImage image(source, 2, 2, {}, {}, true, false);
    EXPECT_EQ(image.resample(2, 2, true), source);
    const std::vector<uint8_t> four = image.resample(4, 4, true);
    ASSERT_EQ(four.size(), 64u);
    // Column 1 of 4 falls at 1 * 2 / 4 = 0.5 in the source, and so does row 1, so this pixel
    // weighs the four source pixels equally. Green is 91 / 4 = 22.75 and blue 131 / 4 = 32.75,
    // both cut down and not rounded.
    const uint8_t* middle = &four[(1 * 4 + 1) * 4];
    EXPECT_EQ(middle[0], 12) << "(10 + 11 + 13 + 17) / 4 = 12.75";
    EXPECT_EQ(middle[1], 22);
    EXPECT_EQ(middle[2], 32);
    // Without the alpha byte a pixel takes three bytes: 4 * 4 * 3 = 48.
    EXPECT_EQ(image.resample(4, 4, false).size(), 48u);

    RasterImage empty;
    EXPECT_TRUE(empty.resample(4, 4, true).empty());
    EXPECT_TRUE(empty.toGreyScale(4, 4, 0, 1).empty());
    EXPECT_TRUE(empty.ditherToBitmap(4, 1, 0, 1).empty());
}

TEST(RasterImage, GreyLevelsWithBrightnessAndContrast) {
    // The rows fit (level - 128) * contrast + 128 + brightness, clamped to 0..255 and truncated.
    // Level 200 at contrast 2 gives 272, so 255; level 20 gives -88, so 0; brightness 20.4 on
    // level 100 gives 120.
    const struct {
        uint8_t level;
        double brightness, contrast;
        uint8_t grey;
    } cases[] = {
        {0, 0, 1, 0},    {77, 0, 1, 77},    {128, 0, 1, 128},    {255, 0, 1, 255},
        {30, 0, 0, 128}, {230, 40, 0, 168}, {230, -40, 0, 88},   {200, 0, 2, 255},
        {100, 0, 2, 72}, {20, 0, 2, 0},     {100, 20.4, 1, 120},
    };
    for (const auto& c : cases) {
        // 3 x 2 pixels are asked for as 2 x 3, so the sizes differ too, which must not change a
        // uniform level.
        RasterImage image(uniform(3, 2, c.level), 3, 2, {}, {}, true, false);
        const std::vector<uint8_t> grey = image.toGreyScale(2, 3, c.brightness, c.contrast);
        ASSERT_EQ(grey.size(), 6u);
        EXPECT_EQ(grey, std::vector<uint8_t>(6, c.grey))
            << int(c.level) << " brightness " << c.brightness << " contrast " << c.contrast;
    }
}

TEST(RasterImage, DitheringOfUniformImages) {
    RasterImage white(uniform(16, 16, 255), 16, 16, {}, {}, true, false);
    // The size is given as rows and bytes a row: 16 rows of 2 bytes make 32. A light pixel is a
    // clear bit, a dark one a set bit.
    EXPECT_EQ(white.ditherToBitmap(16, 2, 0, 1), std::vector<uint8_t>(32, 0x00));
    RasterImage black(uniform(16, 16, 0), 16, 16, {}, {}, true, false);
    EXPECT_EQ(black.ditherToBitmap(16, 2, 0, 1), std::vector<uint8_t>(32, 0xff));
    RasterImage grey(uniform(64, 64, 128), 64, 64, {}, {}, true, false);
    const std::vector<uint8_t> bits = grey.ditherToBitmap(64, 8, 0, 1);
    // The leftmost pixel is the highest bit of its byte.
    EXPECT_EQ(bits[0] & 0x80, 0) << "the first pixel is light";
    // Mid grey should set about half of the 4096 bits: 2048, give or take 81.
    EXPECT_NEAR(setBits(bits), 64 * 64 / 2, 64 * 64 / 50);
}

// The Part's rules carried out independently by data/dither_reference.py; the first case dithers the
// 100-pixel-wide image at 13 bytes a row, so it is resampled to 104 columns first.
TEST(RasterImage, DitheringMatchesTheReferenceBitForBit) {
    std::string folder = __FILE__;
    folder.erase(folder.find_last_of('/') + 1);
    std::ifstream file(folder + "data/dither_reference.txt");
    RasterImage image(patterned(100, 37), 100, 37, {}, {}, true, false);
    int cases = 0;
    // A case is a header line followed by one line of hex digits for each bitmap row; the inner
    // loop must read exactly those rows for the next header to be found.
    for (std::string header; std::getline(file, header); ++cases) {
        std::istringstream fields(header);
        unsigned rows = 0, bytes = 0;
        double brightness = 0, contrast = 0;
        fields >> rows >> bytes >> brightness >> contrast;
        const std::vector<uint8_t> bits = image.ditherToBitmap(rows, bytes, brightness, contrast);
        ASSERT_EQ(bits.size(), size_t(rows) * bytes);
        for (unsigned r = 0; r < rows; ++r) {
            std::string line;
            std::getline(file, line);
            std::string hex;
            for (unsigned b = 0; b < bytes; ++b) {
                char two[3];
                snprintf(two, sizeof two, "%02x", bits[size_t(r) * bytes + b]);
                hex += two;
            }
            EXPECT_EQ(hex, line) << header << ", row " << r;
        }
    }
    // A file that cannot be opened would run the loop zero times and pass without this count.
    EXPECT_EQ(cases, 3);
}

}  // namespace
