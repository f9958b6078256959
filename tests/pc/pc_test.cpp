// The BIOS video services of the in-memory PC: teletype controls, wrapping,
// scrolling, and the graphics-mode character cells.
#include <gtest/gtest.h>

#include <string>

#include "emulator/pc/pc.h"
#include "emulator/pc/psf_font.h"

namespace {

// Columns and rows count from 0 here, as in the BIOS calls.
uint8_t text_char(int column, int row) { return pc_video.ram[(row * 80 + column) * 2]; }
uint8_t text_attr(int column, int row) { return pc_video.ram[(row * 80 + column) * 2 + 1]; }

void type(const std::string& text) {
    for (char c : text) bios_teletype(uint8_t(c));
}

struct PcTest : ::testing::Test {
    void SetUp() override { pc_reset_host(); }
};

TEST_F(PcTest, ModeChangeClearsAndHomes) {
    type("abc");
    bios_set_video_mode(4);
    // Mode 4 clears to zero bytes, while text mode clears to blanks with attribute 07.
    EXPECT_EQ(pc_video.ram[0], 0);
    bios_set_video_mode(3);
    EXPECT_EQ(text_char(0, 0), ' ');
    EXPECT_EQ(text_attr(0, 0), 0x07);
    EXPECT_EQ(bios_cursor_column(), 0);
    EXPECT_EQ(bios_cursor_row(), 0);
}

TEST_F(PcTest, TeletypeControls) {
    uint32_t generation = pc_video.generation;
    // The cursor goes to column 2 and back to 1, onto the B.
    type("AB\b");
    EXPECT_EQ(bios_cursor_column(), 1);
    EXPECT_EQ(text_char(1, 0), 'B');   // backspace moves without erasing
    type("\r\b\a");
    EXPECT_EQ(bios_cursor_column(), 0);   // backspace stops at column 0
    EXPECT_EQ(pc_bell_count, 1u);
    EXPECT_EQ(text_char(0, 0), 'A');      // the bell writes nothing
    type("\n");
    EXPECT_EQ(bios_cursor_row(), 1);
    EXPECT_EQ(bios_cursor_column(), 0);
    EXPECT_NE(pc_video.generation, generation);
}

TEST_F(PcTest, TeletypeKeepsAttributeWrapsAndScrolls) {
    // The attribute 1E differs from the default 07, so the check shows that teletype output
    // replaces the character alone.
    bios_write_cell(5, 0, 'x', 0x1E);
    bios_set_cursor(5, 0);
    type("y");
    EXPECT_EQ(text_char(5, 0), 'y');
    EXPECT_EQ(text_attr(5, 0), 0x1E);

    bios_set_cursor(79, 3);
    type("z");
    EXPECT_EQ(text_char(79, 3), 'z');
    EXPECT_EQ(bios_cursor_column(), 0);
    EXPECT_EQ(bios_cursor_row(), 4);

    // The cursor wraps to column 0 of the bottom row before the scroll, so this is the cell whose
    // attribute the new line must take.
    bios_write_cell(0, 24, ' ', 0x30);
    bios_set_cursor(79, 24);
    type("w");   // the bottom-right cell: wrap, then the screen scrolls
    EXPECT_EQ(bios_cursor_row(), 24);
    EXPECT_EQ(bios_cursor_column(), 0);
    EXPECT_EQ(text_char(79, 23), 'w');
    EXPECT_EQ(text_char(5, 0), ' ');      // row 0 is gone; row 1 moved up
    // Everything moved up one row: the z from row 3 to 2, the w from row 24 to 23.
    EXPECT_EQ(text_char(79, 2), 'z');
    EXPECT_EQ(text_attr(0, 24), 0x30);    // new line takes the attribute under the cursor
}

TEST_F(PcTest, ScrollWindowAndClear) {
    for (int row = 0; row < 4; row++) bios_write_cell(10, row, uint8_t('0' + row), 0x07);
    // One line up, filling with attribute 4F, in columns 10-12 of rows 1-3. The 2 and 3 move up,
    // the 1 is lost and row 3 becomes blank.
    bios_scroll_up(1, 0x4F, 10, 1, 12, 3);
    EXPECT_EQ(text_char(10, 0), '0');     // above the window: untouched
    EXPECT_EQ(text_char(10, 1), '2');
    EXPECT_EQ(text_char(10, 2), '3');
    EXPECT_EQ(text_char(10, 3), ' ');
    EXPECT_EQ(text_attr(10, 3), 0x4F);
    EXPECT_EQ(text_attr(13, 3), 0x07);    // right of the window: untouched
    // A count of 0 clears the whole window instead of scrolling it.
    bios_scroll_up(0, 0x17, 0, 0, 79, 24);
    for (int i = 0; i < PC_TEXT_BYTES; i += 2) {
        ASSERT_EQ(pc_video.ram[i], ' ');
        ASSERT_EQ(pc_video.ram[i + 1], 0x17);
    }
}

TEST_F(PcTest, ReadCharacterAtCursor) {
    type("Hi");
    bios_set_cursor(1, 0);
    EXPECT_EQ(bios_read_character(), 'i');
}

TEST_F(PcTest, GraphicsModeTextIsDrawnAndReadBack) {
    PsfFont font;
    if (!load_default_console_font(8, &font)) GTEST_SKIP() << "no 8x8 console font installed";
    bios_set_video_mode(4);
    EXPECT_EQ(bios_text_columns(), 40);
    bios_set_cursor(2, 1);
    type("A");
    // Cell (2, 1) is pixels 16-23 of lines 8-15: bytes 4-5 of those lines.
    const uint8_t* glyph = psf_glyph(font, 'A');
    for (int line = 0; line < 8; line++) {
        int y = 8 + line;
        const uint8_t* cell = pc_video.ram + (y & 1) * 0x2000 + 80 * (y >> 1) + 4;
        for (int pixel = 0; pixel < 8; pixel++) {
            // A byte holds four pixels of two bits, the leftmost on top: pixel 5 is in byte 1,
            // shifted down by 4.
            int colour = (cell[pixel / 4] >> (6 - 2 * (pixel % 4))) & 3;
            ASSERT_EQ(colour, (glyph[line] & (0x80 >> pixel)) ? 3 : 0) << "line " << line << " pixel " << pixel;
        }
    }
    EXPECT_EQ(bios_cursor_column(), 3);
    // Typing moved the cursor on to column 3, and the read takes the cell under it.
    bios_set_cursor(2, 1);
    EXPECT_EQ(bios_read_character(), 'A');

    bios_set_cursor(39, 24);
    type("B");   // the 40-column screen wraps and scrolls by a whole cell row
    EXPECT_EQ(bios_cursor_row(), 24);
    // The scroll took the B from row 24 to 23, and the A from row 1 to 0.
    bios_set_cursor(39, 23);
    EXPECT_EQ(bios_read_character(), 'B');
    bios_set_cursor(2, 0);
    EXPECT_EQ(bios_read_character(), 'A');
}

TEST_F(PcTest, SpeakerCountsSwitches) {
    // Only changes count: the repeated calls add nothing, so four calls give two switches.
    speaker_tone_on(2400);
    speaker_tone_on(2400);
    EXPECT_TRUE(pc_speaker.on);
    EXPECT_EQ(pc_speaker.frequency_hz, 2400u);
    speaker_tone_off();
    speaker_tone_off();
    EXPECT_FALSE(pc_speaker.on);
    EXPECT_EQ(pc_speaker.switch_count, 2u);
}

TEST_F(PcTest, WaitTakesItsTime) {
    uint32_t start = pc_milliseconds();
    pc_wait_ms(20);
    // The unsigned difference stays right even if the millisecond counter wraps between the two
    // readings.
    EXPECT_GE(pc_milliseconds() - start, 20u);
    pc_skip_waits = true;
    start = pc_milliseconds();
    pc_wait_ms(5000);
    // The limit is far below the 5000 asked for, yet leaves room for a slow machine.
    EXPECT_LT(pc_milliseconds() - start, 1000u);
    // The flag is global, so it is put back for the tests that run after this one.
    pc_skip_waits = false;
}

}  // namespace
