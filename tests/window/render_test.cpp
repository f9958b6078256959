// The PC screen as the monitor shows it: mode-4 pixels and palette, text
// cells with font, colours, blink and cursor, and the PNG screenshot.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "emulator/pc/pc.h"
#include "emulator/pc/render.h"

namespace {

struct Frame {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(RENDER_WIDTH * RENDER_HEIGHT, 0xDEADBEEF);
    uint32_t at(int x, int y) const { return pixels[y * RENDER_WIDTH + x]; }
};

Frame render(bool cursor_visible = true, bool blink_visible = true) {
    Frame frame;
    render_pc_screen(frame.pixels.data(), cursor_visible, blink_visible);
    return frame;
}

// Every pixel of the 8x16 cell, top line first, as '#' for `ink` and '.' for `paper`.
std::string cell_picture(const Frame& frame, int column, int row, uint32_t ink, uint32_t paper) {
    std::string picture;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            const uint32_t pixel = frame.at(column * 8 + x, row * 16 + y);
            picture += pixel == ink ? '#' : pixel == paper ? '.' : '?';
        }
        picture += '\n';
    }
    return picture;
}

std::string line_of(const std::string& picture, int y) { return picture.substr(y * 9, 8); }

class RenderTest : public ::testing::Test {
  protected:
    void SetUp() override { pc_reset_host(); }
};

TEST_F(RenderTest, Mode4PixelsAreDoubledInTheDefaultPalette) {
    bios_set_video_mode(4);
    pc_video.ram[0x0000] = 0x1B;   // line 0: colours 0, 1, 2, 3
    pc_video.ram[0x2000] = 0xC0;   // line 1, pixel 0: colour 3 (odd bank)
    pc_video.ram[0x0051] = 0x40;   // line 2, pixel 4: colour 1
    pc_video.ram[0x3F3F] = 0x02;   // line 199, pixel 319: colour 2
    const Frame frame = render();
    struct Case { int x, y; uint32_t rgb; } cases[] = {
        {0, 0, 0x000000}, {1, 0, 0x55FFFF}, {2, 0, 0xFF55FF}, {3, 0, 0xFFFFFF},
        {0, 1, 0xFFFFFF}, {1, 1, 0x000000}, {4, 2, 0x55FFFF}, {5, 2, 0x000000},
        {319, 199, 0xFF55FF}, {318, 199, 0x000000}, {319, 198, 0x000000},
    };
    for (const Case& c : cases)
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx)
                EXPECT_EQ(frame.at(2 * c.x + dx, 2 * c.y + dy), c.rgb)
                    << "CGA pixel " << c.x << "," << c.y << " screen " << dx << "," << dy;
    int lit = 0;
    for (uint32_t pixel : frame.pixels) lit += pixel != 0;
    EXPECT_EQ(lit, 6 * 4);   // nothing else drawn, no cursor in graphics mode
}

TEST_F(RenderTest, TextCellsUseTheSixteenColours) {
    const uint32_t expected[16] = {
        0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
        0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
    };
    bios_set_cursor(79, 24);
    for (int colour = 0; colour < 16; ++colour) {
        bios_write_cell(colour, 0, 0xDB, uint8_t(colour));          // full block: all foreground
        bios_write_cell(colour, 1, 0x20, uint8_t(colour << 4));      // space: all background
    }
    const Frame frame = render(false);
    for (int colour = 0; colour < 16; ++colour) {
        EXPECT_EQ(frame.at(colour * 8 + 3, 7), expected[colour]) << "foreground " << colour;
        // Bit 7 is blink, so background colours 8-15 show as 0-7.
        EXPECT_EQ(frame.at(colour * 8 + 3, 16 + 7), expected[colour & 7]) << "background " << colour;
    }
}

TEST_F(RenderTest, FontCoversCodePage437) {
    bios_set_cursor(79, 24);
    bios_write_cell(0, 0, 0xC4, 0x1E);   // box drawing: light horizontal
    bios_write_cell(1, 0, 0xDC, 0x1E);   // lower half block
    bios_write_cell(2, 0, 0xB3, 0x1E);   // box drawing: light vertical
    bios_write_cell(3, 0, 0xE1, 0x1E);   // sharp s
    bios_write_cell(4, 0, 'B', 0x1E);
    bios_write_cell(5, 0, '?', 0x1E);
    const Frame frame = render(false);
    const uint32_t yellow = 0xFFFF55, blue = 0x0000AA;

    const std::string horizontal = cell_picture(frame, 0, 0, yellow, blue);
    EXPECT_EQ(horizontal.find('?'), std::string::npos);
    EXPECT_NE(horizontal.find("########\n"), std::string::npos) << horizontal;
    EXPECT_EQ(line_of(horizontal, 0), "........") << horizontal;

    // The lower half block: empty at the top, solid over the bottom half
    // (fonts differ on the middle line).
    const std::string half_block = cell_picture(frame, 1, 0, yellow, blue);
    for (int y = 0; y < 7; ++y) EXPECT_EQ(line_of(half_block, y), "........") << half_block;
    for (int y = 8; y < 16; ++y) EXPECT_EQ(line_of(half_block, y), "########") << half_block;

    // The vertical line runs from the cell's top to its bottom, so boxes join.
    const std::string vertical = cell_picture(frame, 2, 0, yellow, blue);
    EXPECT_NE(line_of(vertical, 0), "........") << vertical;
    EXPECT_NE(line_of(vertical, 15), "........") << vertical;

    const std::string sharp_s = cell_picture(frame, 3, 0, yellow, blue);
    EXPECT_NE(sharp_s.find('#'), std::string::npos);
    EXPECT_NE(sharp_s, cell_picture(frame, 4, 0, yellow, blue));
    EXPECT_NE(sharp_s, cell_picture(frame, 5, 0, yellow, blue)) << "E1 drawn as the font's missing-glyph mark";
}

TEST_F(RenderTest, BlinkingCharactersAndTheCursorFollowTheirPhases) {
    bios_write_cell(0, 0, 0xDB, 0xF4);   // blinking red block on light grey
    bios_write_cell(1, 0, 0xDB, 0x74);   // the same without blink
    bios_write_cell(5, 3, ' ', 0x0E);
    bios_set_cursor(5, 3);
    const uint32_t red = 0xAA0000, grey = 0xAAAAAA, yellow = 0xFFFF55;

    struct Case { bool cursor, blink; uint32_t blinking_cell, cursor_line; } cases[] = {
        {true, true, red, yellow},
        {false, true, red, 0x000000},
        {true, false, grey, yellow},
    };
    for (const Case& c : cases) {
        const Frame frame = render(c.cursor, c.blink);
        EXPECT_EQ(frame.at(3, 8), c.blinking_cell) << c.cursor << c.blink;
        EXPECT_EQ(frame.at(8 + 3, 8), red);
        for (int line = 0; line < 16; ++line) {
            const bool underline = line == 13 || line == 14;
            EXPECT_EQ(frame.at(5 * 8 + 2, 3 * 16 + line), underline ? c.cursor_line : 0x000000u) << line;
        }
    }
}

TEST_F(RenderTest, ScreenshotIsThePictureAsPng) {
    bios_set_video_mode(4);
    pc_video.ram[0x0000] = 0x1B;
    pc_video.ram[0x3F3F] = 0x03;
    const std::string path = ::testing::TempDir() + "render_test_shot." + std::to_string(getpid()) + ".png";
    ASSERT_TRUE(write_screenshot(path.c_str()));

    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0) << image.message;
    EXPECT_EQ(image.width, uint32_t(RENDER_WIDTH));
    EXPECT_EQ(image.height, uint32_t(RENDER_HEIGHT));
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0) << image.message;
    std::remove(path.c_str());

    const Frame frame = render();
    int differences = 0;
    for (int i = 0; i < RENDER_WIDTH * RENDER_HEIGHT; ++i) {
        const uint32_t pixel = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
        differences += pixel != frame.pixels[i];
    }
    EXPECT_EQ(differences, 0);
    EXPECT_EQ(frame.at(2, 0), 0x55FFFFu);
    EXPECT_EQ(frame.at(639, 399), 0xFFFFFFu);

    EXPECT_FALSE(write_screenshot("/nonexistent-directory/shot.png"));
}

}  // namespace
