// A picture of the PC screen as a PNG file: what the monitor shows now,
// 640x400 RGB, with the cursor and blinking characters in their visible phase.
#include <png.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "dosnames/whole_file.h"
#include "emulator/pc/render.h"

bool write_screenshot(const char* path) {
    std::vector<uint32_t> pixels(RENDER_WIDTH * RENDER_HEIGHT);
    render_pc_screen(pixels.data(), true, true);
    std::vector<uint8_t> rgb(pixels.size() * 3);
    for (size_t i = 0; i < pixels.size(); ++i) {
        rgb[3 * i] = uint8_t(pixels[i] >> 16);
        rgb[3 * i + 1] = uint8_t(pixels[i] >> 8);
        rgb[3 * i + 2] = uint8_t(pixels[i]);
    }
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = RENDER_WIDTH;
    image.height = RENDER_HEIGHT;
    image.format = PNG_FORMAT_RGB;
    // The library's own file writer removes its target when it fails, even
    // a link or a device; the picture goes through a temporary file instead.
    WholeFile out;
    if (!whole_file_open(out, path)) return false;
    bool written = png_image_write_to_stdio(&image, out.file, 0, rgb.data(), RENDER_WIDTH * 3, nullptr) != 0;
    png_image_free(&image);
    if (!written) {
        int cause = ferror(out.file) && errno ? errno : EIO;
        whole_file_abandon(out);
        errno = cause;
        return false;
    }
    return whole_file_commit(out);
}
