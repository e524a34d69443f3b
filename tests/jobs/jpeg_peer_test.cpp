// JPEG files made here by python3-pil, decoded by the raster image and by libjpeg's own djpeg.
#include "jobs/raster_image.h"
#include "platform/process.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testsupport::TempDir;

// Writes name.jpg in dir: a w x h picture in mode ("RGB", "L" or "CMYK"), progressive or not.
void makeJpeg(const TempDir& dir, const std::string& name, const char* mode, int w, int h, bool progressive) {
    // The words after the script text reach it as sys.argv[1] to sys.argv[5], so their order here
    // must match the unpacking in the script. The pixels are made row by row from x and y, which
    // lets a shifted or transposed decode show up as different values.
    const std::vector<std::string> command = {
        "/usr/bin/python3",
        "-c",
        "import sys\n"
        "from PIL import Image\n"
        "path, mode, w, h, progressive = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), "
        "sys.argv[5] == '1'\n"
        "image = Image.new('RGB', (w, h))\n"
        "image.putdata([((7 * x + y) % 256, (x * y) % 256, (3 * y + 40) % 256) for y in range(h) for x in "
        "range(w)])\n"
        "image.convert(mode).save(path, 'JPEG', quality=85, progressive=progressive)\n",
        dir.file(name + ".jpg"),
        mode,
        std::to_string(w),
        std::to_string(h),
        progressive ? "1" : "0"};
    std::string output;
    int status = -1;
    // A failed ASSERT returns from this helper alone, and the calling test runs on. It also needs
    // a function returning void, which is why djpegPixels, with its return value, uses EXPECT
    // instead.
    ASSERT_TRUE(platform::runProgramCapture(command, output, status));
    ASSERT_EQ(status, 0) << output;
}

// The pixels djpeg decodes, as RGBA (a grey image's level in R, G and B).
std::vector<uint8_t> djpegPixels(const std::string& path, unsigned& width, unsigned& height) {
    std::string pnm;
    int status = -1;
    EXPECT_TRUE(platform::runProgramCapture({"/usr/bin/djpeg", "-pnm", path}, pnm, status));
    EXPECT_EQ(status, 0);
    std::istringstream in(pnm);
    std::string magic;
    int maximum = 0;
    in >> magic >> width >> height >> maximum;
    // Reading the maximum stops in front of the single whitespace byte that ends the PNM header.
    // Unless it is consumed here, each sample would be read one byte late.
    in.get();
    // P6 carries three bytes a pixel; other output is read as one grey byte, which the loop below
    // repeats from pixel[0] into R, G and B.
    const int channels = magic == "P6" ? 3 : 1;
    std::vector<uint8_t> rgba;
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        uint8_t pixel[3];
        in.read(reinterpret_cast<char*>(pixel), channels);
        for (int c = 0; c < 3; ++c) {
            rgba.push_back(pixel[channels == 3 ? c : 0]);
        }
        // JPEG has no alpha, so an opaque 255 completes the four bytes that are compared with the
        // raster image.
        rgba.push_back(255);
    }
    return rgba;
}

TEST(RasterImagePeer, DecodesLikeDjpeg) {
    TempDir dir;
    // 37 x 23 is no multiple of JPEG's 8 x 8 blocks in either direction, so that case also covers
    // the partly used blocks at the right and bottom edges.
    const struct {
        const char* name;
        const char* mode;
        int w, h;
        bool progressive;
    } cases[] = {
        {"colour", "RGB", 64, 48, false},
        {"grey", "L", 40, 30, false},
        {"progressive", "RGB", 50, 40, true},
        {"odd", "RGB", 37, 23, false},
    };
    for (const auto& c : cases) {
        makeJpeg(dir, c.name, c.mode, c.w, c.h, c.progressive);
        const std::string path = dir.file(std::string(c.name) + ".jpg");
        unsigned width = 0, height = 0;
        const std::vector<uint8_t> expected = djpegPixels(path, width, height);
        RasterImage image(path.c_str(), {0, 0, 0}, {10, 10, 0}, false);
        EXPECT_EQ(image.width, unsigned(c.w)) << c.name;
        EXPECT_EQ(image.height, unsigned(c.h)) << c.name;
        // The aspect is height over width: 48 / 64 = 0.75 for the first case.
        EXPECT_DOUBLE_EQ(image.aspect, double(c.h) / c.w) << c.name;
        // std::equal is given no end for the second range, so a shorter pixel buffer would be read
        // past its end. The 64 x 48 case needs at least 64 * 48 * 4 = 12288 bytes.
        ASSERT_GE(image.pixels.size(), expected.size()) << c.name;
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), image.pixels.begin())) << c.name;
    }
}

TEST(RasterImagePeer, BrokenFilesGiveNoImage) {
    TempDir dir;
    makeJpeg(dir, "whole", "RGB", 64, 64, false);
    makeJpeg(dir, "cmyk", "CMYK", 16, 16, false);
    const std::string whole = testsupport::readFile(dir.file("whole.jpg"));
    // More than 600 bytes keeps the 200 overwritten below inside the string: at 601 they are bytes
    // 300 to 499.
    ASSERT_GT(whole.size(), 600u);
    std::string corrupt = whole;
    for (size_t i = corrupt.size() / 2; i < corrupt.size() / 2 + 200; ++i) {
        corrupt[i] = char(0xff);
    }
    ASSERT_TRUE(testsupport::writeFile(dir.file("truncated.jpg"), whole.substr(0, whole.size() / 2)));
    ASSERT_TRUE(testsupport::writeFile(dir.file("corrupt.jpg"), corrupt));
    ASSERT_TRUE(testsupport::writeFile(dir.file("text.jpg"), "no picture here"));
    // A header that claims 65000 x 65000 pixels: more than the pixel buffer may take.
    std::string huge = whole;
    // FF C0 marks the frame header of a baseline JPEG, so this needs the non-progressive file. Two
    // marker bytes, two length bytes and one precision byte precede the height and width, hence
    // the offset 5; FD E8 is 253 * 256 + 232 = 65000.
    const size_t frame = huge.find("\xff\xc0");
    ASSERT_NE(frame, std::string::npos);
    huge.replace(frame + 5, 4, "\xfd\xe8\xfd\xe8");
    ASSERT_TRUE(testsupport::writeFile(dir.file("huge.jpg"), huge));
    const struct {
        const char* name;
        const char* logged;  // part of the one log line
    } cases[] = {
        {"truncated.jpg", "Premature end"},
        {"corrupt.jpg", "Cannot decode JPEG image: "},
        {"text.jpg", "Not a JPEG file"},
        {"cmyk.jpg", "CMYK images are not supported"},
        {"huge.jpg", "65000 x 65000 pixels is too large"},
        {"missing.jpg", ""},
    };
    for (const auto& c : cases) {
        // The log is made inside the loop because the newline count below is meant for one case,
        // not for a running total.
        testsupport::ScopedLog log;
        RasterImage image(dir.file(c.name).c_str(), {}, {}, false);
        EXPECT_TRUE(image.pixels.empty()) << c.name;
        EXPECT_FALSE(image.loaded) << c.name;
        const std::string text = log.text();
        EXPECT_NE(text.find(c.logged), std::string::npos) << c.name << ": " << text;
        // A case with a text to find must log exactly one line, and a case without one must log
        // nothing. The search above cannot tell the latter, since an empty text is found in any
        // string.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), *c.logged ? 1 : 0) << c.name << ": " << text;
    }
}

}  // namespace
