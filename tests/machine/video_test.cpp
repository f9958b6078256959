// The Atom's picture in CGA memory, pixel by pixel, and the switch between
// the Atom screen and the 80-column screen.
#include <cstring>
#include <string>
#include <vector>

#include "machine_fixture.h"

namespace {

struct VideoTest : MachineTest {
    void SetUp() override {
        MachineTest::SetUp();
        memset(atom_memory + 0x8000, 0x20, 0x200);   // spaces: zeros would be a screen full of @
        set_screen_mode(0);
    }
};

// A rectangle of PC pixels of one colour; everything outside every
// rectangle of a case must stay colour 0.
struct Block {
    int x, y, width, height, colour;
};

void expect_exactly(const std::vector<Block>& blocks, const std::string& what) {
    int expected_lit = 0;
    for (const Block& b : blocks) {
        for (int y = b.y; y < b.y + b.height; y++)
            for (int x = b.x; x < b.x + b.width; x++)
                ASSERT_EQ(cga_pixel(x, y), b.colour) << what << " at " << x << "," << y;
        if (b.colour) expected_lit += b.width * b.height;
    }
    EXPECT_EQ(cga_lit_pixels(), expected_lit) << what;
}

// The letter A of the Atom's font: lines 1-7 of the cell, pixels 2-6.
const uint8_t letter_a[7] = {0x04, 0x0A, 0x11, 0x11, 0x1F, 0x11, 0x11};

void expect_letter_a(int left, int top, int ink, int paper) {
    for (int line = 0; line < 12; line++)
        for (int pixel = 0; pixel < 8; pixel++) {
            bool dot = line >= 1 && line <= 7 && pixel >= 2 && pixel <= 6 &&
                       (letter_a[line - 1] & (0x10 >> (pixel - 2)));
            ASSERT_EQ(cga_pixel(left + pixel, top + line), dot ? ink : paper) << "line " << line << " pixel " << pixel;
        }
}

TEST_F(VideoTest, TextCharacterAndInverse) {
    write_byte(0x8000, 0x01);
    expect_letter_a(32, 4, 1, 0);
    write_byte(0x8000, 0x81);
    expect_letter_a(32, 4, 0, 1);
    write_byte(0x81FF, 0x01);   // column 31, row 15
    expect_letter_a(32 + 8 * 31, 4 + 12 * 15, 1, 0);
    write_byte(0x8000, 0x20);   // a space wipes the whole cell
    write_byte(0x81FF, 0x20);
    EXPECT_EQ(cga_lit_pixels(), 0);
}

TEST_F(VideoTest, SemigraphicCells) {
    struct Case { uint8_t value; std::vector<Block> blocks; };
    const Case cases[] = {
        {0x7F, {{32, 4, 8, 12, 3}}},
        {0xFF, {{32, 4, 8, 12, 2}}},
        {0x40, {}},
        {0x60, {{32, 4, 4, 4, 3}}},                          // top left
        {0x55, {{36, 4, 4, 4, 3}, {36, 8, 4, 4, 3}, {36, 12, 4, 4, 3}}},   // right column
        {0x4C, {{32, 8, 8, 4, 3}}},                          // middle band
        {0xC1, {{36, 12, 4, 4, 2}}},                         // bottom right in colour 2
        {0xBF, {}},                                          // inverse question mark, checked below
    };
    for (const Case& c : cases) {
        write_byte(0x8000, c.value);
        if (c.value == 0xBF) {
            EXPECT_EQ(cga_pixel(32, 4), 1);
            EXPECT_EQ(cga_pixel(35, 5), 0);   // top of the question mark
            EXPECT_EQ(cga_pixel(34, 5), 1);
            continue;
        }
        expect_exactly(c.blocks, "value " + std::to_string(c.value));
    }
}

TEST_F(VideoTest, GraphicsModes) {
    struct Case { uint8_t port_a; uint16_t address; uint8_t value; std::vector<Block> blocks; };
    const Case cases[] = {
        {0xF0, 0x8000, 0x80, {{32, 4, 1, 1, 3}}},
        {0xF0, 0x97FF, 0x01, {{287, 195, 1, 1, 3}}},
        {0x10, 0x8000, 0xC0, {{32, 4, 4, 3, 3}}},
        {0x10, 0x83FF, 0x1B, {{276, 193, 4, 3, 1}, {280, 193, 4, 3, 2}, {284, 193, 4, 3, 3}}},
        {0x30, 0x8011, 0x81, {{48, 7, 2, 3, 3}, {62, 7, 2, 3, 3}}},
        {0x50, 0x8021, 0xE4, {{40, 7, 2, 3, 3}, {42, 7, 2, 3, 2}, {44, 7, 2, 3, 1}}},
        {0x70, 0x85FF, 0x01, {{286, 194, 2, 2, 3}}},
        {0x90, 0x8020, 0x40, {{32, 6, 2, 2, 1}}},
        {0xB0, 0x8BFF, 0xFF, {{272, 195, 16, 1, 3}}},
        {0xD0, 0x97FF, 0x03, {{286, 195, 2, 1, 3}}},
    };
    for (const Case& c : cases) {
        write_byte(0xB000, c.port_a);
        write_byte(c.address, c.value);
        expect_exactly(c.blocks, "mode " + std::to_string(c.port_a >> 4) + " address " + std::to_string(c.address));
        write_byte(0xB000, 0x00);   // a mode change blanks the screen for the next case
    }
}

TEST_F(VideoTest, NothingDrawnOutsideTheDisplayedMemory) {
    for (uint8_t port_a : {0x20, 0x40, 0x60, 0x80, 0xA0, 0xC0, 0xE0}) {
        write_byte(0xB000, port_a);
        EXPECT_EQ(video_end, 0x8000);
        for (uint16_t address : {0x8000, 0x8200, 0x97FF}) write_byte(address, 0xFF);
        EXPECT_EQ(cga_lit_pixels(), 0) << int(port_a);
    }
    write_byte(0xB000, 0x70);
    write_byte(0x8600, 0xFF);
    write_byte(0x87FF, 0xFF);
    EXPECT_EQ(atom_memory[0x8600], 0xFF);
    EXPECT_EQ(cga_lit_pixels(), 0);
    write_byte(0xB000, 0x00);
    write_byte(0x8200, 0x7F);   // above the text screen
    EXPECT_EQ(cga_lit_pixels(), 0);
}

TEST_F(VideoTest, ModeChangeBlanksWithoutRedrawing) {
    write_byte(0x8000, 0x7F);
    write_byte(0xB000, 0x10);
    EXPECT_EQ(cga_lit_pixels(), 0);
    write_byte(0xB000, 0x00);
    EXPECT_EQ(cga_lit_pixels(), 0);
    EXPECT_EQ(atom_memory[0x8000], 0x7F);
}

TEST_F(VideoTest, AtomScreenRedrawnFromVideoMemory) {
    write_byte(0x8000, 0x7F);
    set_screen_mode(1);
    write_byte(0x8001, 0xFF);   // stored while the text screen shows, not drawn
    EXPECT_EQ(atom_memory[0x8001], 0xFF);
    EXPECT_EQ(pc_video.mode, 3);
    EXPECT_EQ(text_cell_char(0, 0), ' ');
    set_screen_mode(0);
    expect_exactly({{32, 4, 8, 12, 3}, {40, 4, 8, 12, 2}}, "after the switch back");
}

TEST_F(VideoTest, RedrawUsesTheCurrentMode) {
    write_byte(0xB000, 0xF0);
    memset(atom_memory + 0x8000, 0, 0x1800);
    atom_memory[0x9000] = 0x80;   // put there behind the screen's back
    set_screen_mode(1);
    set_screen_mode(0);
    // 9000 is row 128, byte 0 of mode F
    expect_exactly({{32, 4 + 128, 1, 1, 3}}, "mode F redraw");
}

TEST_F(VideoTest, TextScreenSavedAndRestored) {
    set_screen_mode(1);
    for (char c : std::string("READY")) write_byte(0xB010, uint8_t(c));
    write_byte(0xB012, 7);
    set_screen_mode(0);
    EXPECT_EQ(saved_text_screen[0], 'R');
    // Text output while the Atom screen shows goes to the graphics screen only.
    write_byte(0xB010, 'Z');
    set_screen_mode(1);
    EXPECT_EQ(text_cell_char(0, 0), 'R');
    EXPECT_EQ(text_cell_char(4, 0), 'Y');
    EXPECT_EQ(text_cell_char(5, 7), ' ');
    EXPECT_EQ(bios_cursor_column(), 5);
    EXPECT_EQ(bios_cursor_row(), 7);
}

TEST_F(VideoTest, SwitchToTextScreenAgainPutsTheSavedCopyBack) {
    set_screen_mode(1);
    write_byte(0xB010, 'Q');
    set_screen_mode(1);
    EXPECT_EQ(text_cell_char(0, 0), ' ');
    EXPECT_EQ(bios_cursor_column(), 0);
}

TEST_F(VideoTest, ProgramStartShowsTheTextScreen) {
    memory_reset();
    EXPECT_TRUE(screen80_active);
    EXPECT_EQ(vdg_mode, 0);
    EXPECT_EQ(video_end, 0x8200);
    bios_set_video_mode(3);
    write_byte(0x8000, 0x7F);   // a load at start-up must not scribble on the text
    EXPECT_EQ(text_cell_char(0, 0), ' ');
    EXPECT_EQ(text_cell_attr(0, 0), 0x07);
}

}  // namespace
