// JPEG decoding on libjpeg. libjpeg reports errors through an error manager whose default ends the
// process, so ours logs the message and jumps back to the decoder's entry, which then gives no image.
// Warnings (a truncated file, corrupt data that libjpeg would paper over with grey) count as errors
// too: an engraving should never run from a half-decoded picture. Grey images are decoded to RGB by
// libjpeg; CMYK ones are refused. The pixel buffer's size is computed in 64 bits and limited, so a
// forged header cannot wrap it round or ask for more memory than the limit.
#include "jobs/raster_image.h"

#include "platform/program_log.h"

#include <csetjmp>
#include <cstring>

#include <jpeglib.h>

namespace {

// The error manager first, so libjpeg's pointer to it is a pointer to the whole record. The pixels
// live here, not in a local, so that their state is well defined after a jump back.
struct JpegDecoding {
    jpeg_error_mgr errors;
    jmp_buf jump;
    std::vector<uint8_t> pixels;
};

[[noreturn]] void failDecoding(j_common_ptr info) {
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    fprintf(g_log_file, "Cannot decode JPEG image: %s\n", text);
    longjmp(reinterpret_cast<JpegDecoding*>(info->err)->jump, 1);
}

// Level -1 is a warning, which fails the decoding; higher levels are trace messages.
void onMessage(j_common_ptr info, int level) {
    if (level < 0) {
        failDecoding(info);
    }
}

void copyRgbRow(const JSAMPLE* row, unsigned pixels, uint8_t* out) {
    for (unsigned x = 0; x < pixels; ++x, row += 3, out += 4) {
        out[0] = row[0];
        out[1] = row[1];
        out[2] = row[2];
        out[3] = 255;
    }
}

}  // namespace

std::vector<uint8_t> RasterImage::readJpegPixels(FILE* file, unsigned& width, unsigned& height) {
    JpegDecoding decoding;
    jpeg_decompress_struct info;
    info.err = jpeg_std_error(&decoding.errors);
    decoding.errors.error_exit = failDecoding;
    decoding.errors.emit_message = onMessage;
    if (setjmp(decoding.jump)) {
        jpeg_destroy_decompress(&info);
        return {};
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        fputs("Cannot decode JPEG image: CMYK images are not supported\n", g_log_file);
        jpeg_destroy_decompress(&info);
        return {};
    }
    const uint64_t bytes = uint64_t(info.image_height) * (4 * uint64_t(info.image_width) + 1);
    if (bytes > kMostPixelBytes) {
        fprintf(g_log_file, "Cannot decode JPEG image: %u x %u pixels is too large\n", info.image_width,
                info.image_height);
        jpeg_destroy_decompress(&info);
        return {};
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               info.output_width * info.output_components, 1);
    width = info.image_width;
    height = info.image_height;
    aspect = width == 0 ? 0 : double(height) / width;
    decoding.pixels.assign(bytes, 0);
    // Fewer decoded rows than the header promised go to the end of the buffer.
    const unsigned firstRow = info.output_height < height ? height - info.output_height : 0;
    const unsigned rowPixels = info.output_width < width ? info.output_width : width;
    while (info.output_scanline < info.output_height) {
        const unsigned y = firstRow + info.output_scanline;
        jpeg_read_scanlines(&info, row, 1);
        if (y < height) {
            copyRgbRow(row[0], rowPixels, &decoding.pixels[uint64_t(y) * 4 * width]);
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return std::move(decoding.pixels);
}
