// The Atom's address decoding and the side effects of its I/O page.
#include <cstdio>
#include <string>

#include "emulator/machine/machine.h"
#include "machine_fixture.h"

namespace {

using MemoryTest = MachineTest;

// The flip comes before the value is returned, and it is stored: from FF the first read gives 7F
// and the second FF, which is also what memory holds afterwards.
TEST_F(MemoryTest, SyncBitFlipsOnEveryRead) {
    set_port_byte(0xB002, 0xFF);
    uint8_t first = read_byte(0xB002);
    uint8_t second = read_byte(0xB002);
    EXPECT_EQ(first ^ second, 0x80);
    EXPECT_EQ(first, 0x7F);
    EXPECT_EQ(atom_memory[0xB002], 0xFF);
}

// The high four bits are inputs and keep their stored value; the low four come from the write. B0
// with 4A written becomes BA.
TEST_F(MemoryTest, PortCWriteKeepsTheInputBits) {
    set_port_byte(0xB002, 0xB0);
    write_byte(0xB002, 0x4A);
    EXPECT_EQ(atom_memory[0xB002], 0xBA);
}

// Many of these addresses lie right beside decoded ones: 0A05 follows the disk registers, 7FFF
// comes before video memory, and BFFD is just below the screen and bank switches.
TEST_F(MemoryTest, PlainMemoryEverywhereElse) {
    for (uint16_t address : {0x0000, 0x09FF, 0x0A05, 0x0AFF, 0x0B00, 0x7FFF, 0x9800, 0x9FFF, 0xB004,
                             0xB00F, 0xB020, 0xB7FF, 0xB800, 0xB802, 0xB80D, 0xB900, 0xBFFD, 0xC000, 0xFFFF}) {
        write_byte(address, 0x5A);
        EXPECT_EQ(read_byte(address), 0x5A) << std::hex << address;
        EXPECT_EQ(atom_memory[address], 0x5A) << std::hex << address;
    }
}

// read_byte and write_byte take plain memory inline for the pages marked
// in plain_pages; there the full decoder must do nothing but that either.
TEST_F(MemoryTest, InlinePagesAreOnlyThoseTheDecoderTreatsAsPlainMemory) {
    screen80_active = false;   // so that a write the decoder would draw shows
    // Compared at the end, this copy shows whether a write to a page marked as plain drew
    // something on the screen.
    std::string screen_before(reinterpret_cast<const char*>(pc_video.ram), sizeof pc_video.ram);
    int read_pages = 0, write_pages = 0;
    for (int high = 0; high < 256; high++) {
        for (int low = 0; low < 256; low++) {
            uint16_t address = static_cast<uint16_t>(high << 8 | low);
            // The value varies with the low byte, so an access landing elsewhere in the page
            // shows. The write check uses the complement, so it cannot pass on what the read check
            // left there.
            uint8_t value = static_cast<uint8_t>(0x5A ^ low);
            if (plain_pages[high] & 1) {
                atom_memory[address] = value;
                ASSERT_EQ(read_byte_decoded(address), value) << std::hex << address;
            }
            if (plain_pages[high] & 2) {
                write_byte_decoded(address, static_cast<uint8_t>(~value));
                ASSERT_EQ(atom_memory[address], static_cast<uint8_t>(~value)) << std::hex << address;
            }
        }
        read_pages += plain_pages[high] & 1;
        write_pages += (plain_pages[high] >> 1) & 1;
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pc_video.ram), sizeof pc_video.ram), screen_before);
    // That is 160 - 1 + 64 = 223 pages for reading and 128 - 1 + 64 = 191 for writing. The 32
    // between them are 80-9F, video memory: reading it is plain, but writing it has to draw.
    EXPECT_EQ(read_pages, 0xA0 - 1 + 0x40);    // all but 0A, A0-BF
    EXPECT_EQ(write_pages, 0x80 - 1 + 0x40);   // all but 0A, 80-BF
}

// A page handed to the decoder (ROM protection, a watched page) keeps its
// contents and behaviour; the machine's reset hands every page back.
TEST_F(MemoryTest, DecodedPagesLeaveTheFastPathUntilTheReset) {
    uint8_t start[256];
    for (int high = 0; high < 256; high++) start[high] = plain_pages[high];
    // The bits in decoded_pages name what a page loses: 12 loses both fast paths, C0 just the one
    // for writes. The change reaches plain_pages through memory_map_update.
    decoded_pages[0x12] = PAGE_READ_PLAIN | PAGE_WRITE_PLAIN;
    decoded_pages[0xC0] = PAGE_WRITE_PLAIN;
    memory_map_update();
    EXPECT_EQ(plain_pages[0x12], 0);
    EXPECT_EQ(plain_pages[0xC0], PAGE_READ_PLAIN);
    EXPECT_EQ(plain_pages[0x13], start[0x13]);
    write_byte(0x1234, 0x5A);
    write_byte(0xC000, 0xA5);
    EXPECT_EQ(read_byte(0x1234), 0x5A);
    EXPECT_EQ(atom_memory[0xC000], 0xA5);
    reset_machine();
    for (int high = 0; high < 256; high++) EXPECT_EQ(plain_pages[high], start[high]) << std::hex << high;
}

// The stores go to the disk controller, so memory under its five addresses stays 0, and the two
// reads return FF instead of the 33 written.
TEST_F(MemoryTest, DiskRegistersAreNotMemory) {
    for (uint16_t address = 0x0A00; address <= 0x0A04; address++) write_byte(address, 0x33);
    for (uint16_t address = 0x0A00; address <= 0x0A04; address++) EXPECT_EQ(atom_memory[address], 0) << address;
    EXPECT_EQ(read_byte(0x0A02), 0xFF);
    EXPECT_EQ(read_byte(0x0A03), 0xFF);
}

// Each bank is 4 KB of eprom_banks, so A123 in bank 1 is offset 1000 + 123 = 1123, and AFFF in
// bank 7 is 7FFF. The low three bits of BFFF select the bank, yet the whole byte reads back.
TEST_F(MemoryTest, EpromBankWindow) {
    eprom_banks[0x1000] = 0x11;
    eprom_banks[0x7FFF] = 0x77;
    write_byte(0xBFFF, 9);    // 9 AND 7
    EXPECT_EQ(selected_bank, 1);
    EXPECT_EQ(read_byte(0xBFFF), 9);
    EXPECT_EQ(read_byte(0xA000), 0x11);
    write_byte(0xA123, 0x42);
    EXPECT_EQ(eprom_banks[0x1123], 0x42);
    EXPECT_EQ(atom_memory[0xA123], 0);
    write_byte(0xBFFF, 7);
    EXPECT_EQ(read_byte(0xAFFF), 0x77);
}

// A text cell takes two bytes, so 9E is 79 * 2, the last cell of the top row, and 9F is its
// attribute. On the graphics screen the same bytes are pixels, so the digit must stay away while
// the bank still changes.
TEST_F(MemoryTest, BankDigitShowsOnlyOnTheTextScreen) {
    write_byte(0xBFFF, 3);
    EXPECT_EQ(pc_video.ram[0x9E], '3');
    EXPECT_EQ(pc_video.ram[0x9F], 0x70);
    set_screen_mode(0);
    write_byte(0xBFFF, 5);
    EXPECT_EQ(pc_video.ram[0x9E], 0);
    EXPECT_EQ(selected_bank, 5);
}

// Writing 0 selects the graphics screen in PC mode 4 and 1 the text screen in mode 3; 2 changes
// nothing. The address reads 0 even after a 1.
TEST_F(MemoryTest, ScreenSwitchIsNotStored) {
    write_byte(0xBFFE, 0);
    EXPECT_FALSE(screen80_active);
    EXPECT_EQ(pc_video.mode, 4);
    EXPECT_EQ(read_byte(0xBFFE), 0);
    write_byte(0xBFFE, 1);
    EXPECT_TRUE(screen80_active);
    EXPECT_EQ(read_byte(0xBFFE), 0);
    write_byte(0xBFFE, 2);   // neither screen
    EXPECT_TRUE(screen80_active);
    EXPECT_EQ(pc_video.mode, 3);
}

// Port A holds the keyboard row in bits 0-3 and the display mode in bits 4-7, so scanning the
// keyboard must not redraw. F5 selects mode F, while F3 after it changes just the row.
TEST_F(MemoryTest, PortARowSelectLeavesTheScreenAlone) {
    set_screen_mode(0);
    write_byte(0x8000, 0x01);
    int lit = cga_lit_pixels();
    // Without lit pixels, the comparison after the row write would pass on a blank screen.
    ASSERT_GT(lit, 0);
    write_byte(0xB000, 0x05);   // keyboard row only
    EXPECT_EQ(vdg_mode, 0);
    EXPECT_EQ(cga_lit_pixels(), lit);
    write_byte(0xB000, 0xF5);   // new display mode: blank until video memory is written
    EXPECT_EQ(vdg_mode, 0x0F);
    EXPECT_EQ(video_end, 0x9800);
    EXPECT_EQ(cga_lit_pixels(), 0);
    write_byte(0xB000, 0xF3);
    EXPECT_EQ(atom_memory[0xB000], 0xF3);
}

// The new mode still moves video_end to 9800, but unlike on the graphics screen nothing is
// blanked.
TEST_F(MemoryTest, ModeChangeOnTheTextScreenKeepsItInTextMode) {
    write_byte(0xB010, 'X');
    write_byte(0xB000, 0xF0);
    EXPECT_EQ(pc_video.mode, 3);
    EXPECT_EQ(text_cell_char(0, 0), 'X');
    EXPECT_EQ(video_end, 0x9800);
}

// Shift and Ctrl are set directly, without interrupts. Both together give 7F AND BF = 3F,
// whichever of the 16 row values is selected.
TEST_F(MemoryTest, KeyboardColumnsWithoutAKey) {
    struct Case { uint8_t shift, ctrl, expected; };
    for (Case c : {Case{0, 0, 0xFF}, Case{1, 0, 0x7F}, Case{0, 1, 0xBF}, Case{1, 1, 0x3F}}) {
        pc_shift_down = c.shift;
        ctrl_mask = c.ctrl ? 0xBF : 0xFF;
        for (uint8_t row = 0; row < 16; row++) {
            write_byte(0xB000, row);
            EXPECT_EQ(read_byte(0xB001), c.expected) << "row " << int(row);
        }
    }
}

// The text screen is 80 by 25, so 79 and 24 are the last valid positions; larger values leave the
// cursor there and do not wrap. The position lives with the BIOS, so memory at both registers
// stays 0.
TEST_F(MemoryTest, CursorRegisters) {
    write_byte(0xB011, 79);
    write_byte(0xB012, 24);
    EXPECT_EQ(read_byte(0xB011), 79);
    EXPECT_EQ(read_byte(0xB012), 24);
    write_byte(0xB011, 80);
    write_byte(0xB012, 25);
    write_byte(0xB011, 0xFF);
    EXPECT_EQ(bios_cursor_column(), 79);
    EXPECT_EQ(bios_cursor_row(), 24);
    EXPECT_EQ(atom_memory[0xB011], 0);
    EXPECT_EQ(atom_memory[0xB012], 0);
}

TEST_F(MemoryTest, ScreenOutputControls) {
    write_byte(0xB013, 0x1F);   // clearing attribute
    EXPECT_EQ(text_attribute, 0x1F);
    EXPECT_EQ(read_byte(0xB013), 0x1F);

    for (char c : std::string("AB")) write_byte(0xB010, uint8_t(c));
    // After A and B the cursor is at column 2; 7F steps back to 1, blanks the B and stays there.
    write_byte(0xB010, 0x7F);   // erase backwards
    EXPECT_EQ(text_cell_char(1, 0), ' ');
    EXPECT_EQ(bios_cursor_column(), 1);
    // Reading B010 gives the character under the cursor, so the cursor must go back to the A
    // first.
    write_byte(0xB011, 0);
    EXPECT_EQ(read_byte(0xB010), 'A');
    EXPECT_EQ(atom_memory[0xB010], 0);

    struct Move { uint8_t column, row, code, to_column, to_row; };
    // Code 09 moves right and wraps to the next row, except at the bottom right corner; 0B moves
    // up and stops at row 0. 1E goes home, 0D to column 0 of the same row, 0A one row down.
    for (Move m : {Move{5, 3, 0x09, 6, 3}, Move{79, 3, 0x09, 0, 4}, Move{79, 24, 0x09, 79, 24},
                   Move{5, 3, 0x0B, 5, 2}, Move{5, 0, 0x0B, 5, 0}, Move{40, 12, 0x1E, 0, 0},
                   Move{40, 12, 0x0D, 0, 12}, Move{40, 12, 0x0A, 40, 13}}) {
        bios_set_cursor(m.column, m.row);
        write_byte(0xB010, m.code);
        EXPECT_EQ(bios_cursor_column(), m.to_column) << "code " << int(m.code);
        EXPECT_EQ(bios_cursor_row(), m.to_row) << "code " << int(m.code);
    }
    EXPECT_EQ(text_cell_char(79, 24), ' ');   // the tab at the corner wrote nothing

    bios_set_cursor(10, 10);
    // 0C clears and goes home. The first and last cells both carry the attribute set through B013.
    write_byte(0xB010, 0x0C);
    EXPECT_EQ(bios_cursor_column(), 0);
    EXPECT_EQ(bios_cursor_row(), 0);
    EXPECT_EQ(text_cell_char(0, 0), ' ');
    EXPECT_EQ(text_cell_attr(0, 0), 0x1F);
    EXPECT_EQ(text_cell_attr(79, 24), 0x1F);
}

// FE has every bit but bit 0 set and still stops the tone; the whole byte is stored all the same.
TEST_F(MemoryTest, SpeakerFollowsBitZero) {
    write_byte(0xB003, 0x01);
    EXPECT_TRUE(pc_speaker.on);
    EXPECT_EQ(pc_speaker.frequency_hz, 2400u);
    write_byte(0xB003, 0xFE);
    EXPECT_FALSE(pc_speaker.on);
    EXPECT_EQ(atom_memory[0xB003], 0xFE);
}

// Bit 7 of B801 reads 1 without a printer and 0 with one, and B80C gives back what was written
// just when a printer is enabled.
TEST_F(MemoryTest, PrinterPortWithoutPrinter) {
    write_byte(0xB801, 'A');
    EXPECT_EQ(atom_memory[0xB801], 0);
    EXPECT_EQ(read_byte(0xB801), 0x80);
    write_byte(0xB80C, 0x55);
    EXPECT_EQ(read_byte(0xB80C), 0x00);
}

TEST_F(MemoryTest, PrinterPortWithPrinter) {
    FILE* out = tmpfile();
    ASSERT_NE(out, nullptr);
    settings.printer_enabled = 1;
    settings.printer_stream = out;
    for (char c : std::string("Hi\n")) write_byte(0xB801, uint8_t(c));
    EXPECT_EQ(read_byte(0xB801), 0x00);
    EXPECT_EQ(atom_memory[0xB801], 0);
    write_byte(0xB80C, 0x55);
    EXPECT_EQ(read_byte(0xB80C), 0x55);
    // C requires a repositioning or flush between writing and reading one stream; rewind does this
    // and returns to the start.
    rewind(out);
    char text[8] = {};
    ASSERT_NE(fgets(text, sizeof text, out), nullptr);
    EXPECT_STREQ(text, "Hi\n");
    fclose(out);
}

// B000 is not one of the two input ports, so its call is dropped and the byte stays at 0.
TEST_F(MemoryTest, SetPortByteTouchesOnlyTheInputPorts) {
    set_port_byte(0xB001, 0x12);
    set_port_byte(0xB002, 0x34);
    set_port_byte(0xB000, 0x56);
    EXPECT_EQ(atom_memory[0xB001], 0x12);
    EXPECT_EQ(atom_memory[0xB002], 0x34);
    EXPECT_EQ(atom_memory[0xB000], 0x00);
}

}  // namespace
