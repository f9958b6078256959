// The DOS console over the in-memory PC, and the BIOS keyboard that feeds
// it: window, wrapping and scrolling, getch, line input, the key queue.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "emulator/cpu/run_loop.h"
#include "emulator/machine/keyboard.h"
#include "emulator/pc/console.h"
#include "emulator/pc/host_keyboard.h"
#include "emulator/pc/pc.h"
#include "emulator/state/settings.h"

namespace {
std::string screen_row(int row) {   // 1-based, trailing blanks trimmed
    std::string text;
    for (int column = 0; column < PC_TEXT_COLUMNS; column++)
        text += static_cast<char>(pc_video.ram[((row - 1) * PC_TEXT_COLUMNS + column) * 2]);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
}

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        pc_reset_host();
        host_keyboard_reset();
        keyboard_reset();
        host_kind = HOST_MEMORY;
        console_set_attribute(0x07);
        console_window(1, 1, 80, 25);
        console_clear();
    }
    void tap(uint8_t code) {
        host_key_event(code);
        host_key_event(code | 0x80);
    }
    void tap_extended(uint8_t code) {
        host_key_event(0xE0);
        host_key_event(code);
        host_key_event(0xE0);
        host_key_event(code | 0x80);
    }
};

TEST_F(ConsoleTest, ControlCharactersMoveAsDosConsoleDoes) {
    console_goto(5, 3);
    console_puts("ab\ncd\rX\b\bY");   // \n keeps the column, \r returns, \b stops at the edge
    EXPECT_EQ(screen_row(3), "    ab");
    EXPECT_EQ(screen_row(4), "Y     cd");
    EXPECT_EQ(console_column(), 2);
    EXPECT_EQ(console_row(), 4);
    uint32_t bells = pc_bell_count.load();
    console_puts("\a");
    EXPECT_EQ(pc_bell_count.load(), bells + 1);
    EXPECT_EQ(console_column(), 2);
}

TEST_F(ConsoleTest, OutputWrapsAndScrollsInsideTheWindow) {
    console_goto(1, 25);
    console_puts("outside");
    console_window(11, 2, 15, 4);   // five columns, three rows
    EXPECT_EQ(console_column(), 1);
    EXPECT_EQ(console_row(), 1);
    console_set_attribute(0x1E);
    console_printf("%s", "abcdefghijklmnopq");
    EXPECT_EQ(screen_row(2), "          fghij");
    EXPECT_EQ(screen_row(3), "          klmno");
    EXPECT_EQ(screen_row(4), "          pq");
    EXPECT_EQ(screen_row(25), "outside");
    EXPECT_EQ(pc_video.ram[((3) * 80 + 10) * 2 + 1], 0x1E);
    EXPECT_EQ(console_column(), 3);
    EXPECT_EQ(console_row(), 3);
    console_goto(6, 1);   // outside the window: ignored
    EXPECT_EQ(console_column(), 3);
    console_clear();
    EXPECT_EQ(screen_row(3), "");
    EXPECT_EQ(screen_row(25), "outside");
}

TEST_F(ConsoleTest, LongFormattedOutputIsNotCut) {
    std::string long_text(1500, 'x');
    console_printf("%s", long_text.c_str());
    EXPECT_EQ(console_row(), 1 + 1500 / 80);
    EXPECT_EQ(console_column(), 1 + 1500 % 80);
}

TEST_F(ConsoleTest, SaveAndRestoreScreen) {
    console_puts("keep me");
    uint8_t copy[PC_TEXT_BYTES];
    console_save_screen(copy);
    console_clear();
    EXPECT_EQ(screen_row(1), "");
    console_restore_screen(copy);
    EXPECT_EQ(screen_row(1), "keep me");
}

TEST_F(ConsoleTest, BiosTurnsPressesIntoUsLayoutKeys) {
    struct Case { uint8_t modifier; uint8_t code; uint16_t key; };
    const Case cases[] = {
        {0x00, 0x1E, 0x1E61},   // a
        {0x2A, 0x1E, 0x1E41},   // Shift-A
        {0x2A, 0x03, 0x0340},   // Shift-2 is @
        {0x36, 0x28, 0x2822},   // right Shift with ' gives "
        {0x1D, 0x2E, 0x2E03},   // Ctrl-C
        {0x00, 0x1C, 0x1C0D},   // Enter
        {0x00, 0x01, 0x011B},   // Esc
        {0x00, 0x3F, 0x3F00},   // F5
        {0x1D, 0x43, 0x6600},   // Ctrl-F9
        {0x38, 0x1E, 0x1E00},   // Alt-A
        {0x00, 0x48, 0x4800},   // keypad Up
        {0x1D, 0x03, 0x0300},   // Ctrl-2 is NUL
        {0x1D, 0x07, 0x071E},   // Ctrl-6
        {0x1D, 0x0C, 0x0C1F},   // Ctrl-minus
        {0x38, 0x02, 0x7800},   // Alt-1
        {0x38, 0x0D, 0x8300},   // Alt-=
        {0x1D, 0x4B, 0x7300},   // Ctrl-Left
        {0x1D, 0x49, 0x8400},   // Ctrl-PgUp
        {0x2A, 0x48, 0x4838},   // Shift makes the keypad type digits
    };
    for (const Case& c : cases) {
        if (c.modifier) host_key_event(c.modifier);
        tap(c.code);
        if (c.modifier) host_key_event(c.modifier | 0x80);
        ASSERT_TRUE(bios_key_available()) << std::hex << int(c.code);
        EXPECT_EQ(bios_wait_key(), c.key) << std::hex << int(c.code);
        EXPECT_FALSE(bios_key_available());
    }
    tap_extended(0x4B);   // the separate Left arrow
    EXPECT_EQ(bios_wait_key(), 0x4B00);
    host_key_event(0x2A);   // Shift leaves the separate arrows arrows
    tap_extended(0x48);
    host_key_event(0xAA);
    EXPECT_EQ(bios_wait_key(), 0x4800);
    host_key_event(0x1D);
    tap_extended(0x4D);
    tap_extended(0x1C);     // Ctrl with the keypad's Enter
    host_key_event(0x9D);
    EXPECT_EQ(bios_wait_key(), 0x7400);
    EXPECT_EQ(bios_wait_key(), 0x1C0A);
    for (uint8_t code : {0x4C, 0x57})   // keypad 5 and F11 give nothing
        tap(code);
    host_key_event(0x1D);
    tap(0x02);              // Ctrl-1 neither
    host_key_event(0x9D);
    EXPECT_FALSE(bios_key_available());
    host_key_event(0x2A);
    EXPECT_EQ(bios_keyboard_flags_417.load() & 0x03, 0x02);
    host_key_event(0xAA);
    EXPECT_EQ(bios_keyboard_flags_417.load() & 0x03, 0x00);
}

TEST_F(ConsoleTest, CapsLockTogglesLettersOnlyAndShiftUndoesIt) {
    tap(0x3A);
    EXPECT_TRUE(bios_keyboard_flags_417.load() & 0x40);
    tap(0x1E);
    host_key_event(0x2A);
    tap(0x1E);
    tap(0x02);
    host_key_event(0xAA);
    tap(0x02);
    EXPECT_EQ(bios_wait_key() & 0xFF, 'A');
    EXPECT_EQ(bios_wait_key() & 0xFF, 'a');
    EXPECT_EQ(bios_wait_key() & 0xFF, '!');
    EXPECT_EQ(bios_wait_key() & 0xFF, '1');
}

// INT 16h's compatible service on a US keyboard: each key alone, with
// Shift, with Ctrl and with Alt (Num Lock off).  0 means the BIOS gives
// nothing; for the keypad digits the Alt column is the character that Alt
// + digit sends when Alt goes up.
TEST_F(ConsoleTest, BiosKeyTableWithShiftCtrlAndAlt) {
    struct Row { uint8_t code; bool extended; uint16_t plain, shift, ctrl, alt; };
    const Row table[] = {
        {0x01, false, 0x011B, 0x011B, 0x011B, 0},       // Esc
        {0x02, false, 0x0231, 0x0221, 0, 0x7800},       // 1 !
        {0x03, false, 0x0332, 0x0340, 0x0300, 0x7900},  // 2 @
        {0x04, false, 0x0433, 0x0423, 0, 0x7A00},       // 3 #
        {0x05, false, 0x0534, 0x0524, 0, 0x7B00},       // 4 $
        {0x06, false, 0x0635, 0x0625, 0, 0x7C00},       // 5 %
        {0x07, false, 0x0736, 0x075E, 0x071E, 0x7D00},  // 6 ^
        {0x08, false, 0x0837, 0x0826, 0, 0x7E00},       // 7 &
        {0x09, false, 0x0938, 0x092A, 0, 0x7F00},       // 8 *
        {0x0A, false, 0x0A39, 0x0A28, 0, 0x8000},       // 9 (
        {0x0B, false, 0x0B30, 0x0B29, 0, 0x8100},       // 0 )
        {0x0C, false, 0x0C2D, 0x0C5F, 0x0C1F, 0x8200},  // - _
        {0x0D, false, 0x0D3D, 0x0D2B, 0, 0x8300},       // = +
        {0x0E, false, 0x0E08, 0x0E08, 0x0E7F, 0},       // Backspace
        {0x0F, false, 0x0F09, 0x0F00, 0, 0},            // Tab
        {0x10, false, 0x1071, 0x1051, 0x1011, 0x1000},  // Q
        {0x11, false, 0x1177, 0x1157, 0x1117, 0x1100},  // W
        {0x12, false, 0x1265, 0x1245, 0x1205, 0x1200},  // E
        {0x13, false, 0x1372, 0x1352, 0x1312, 0x1300},  // R
        {0x14, false, 0x1474, 0x1454, 0x1414, 0x1400},  // T
        {0x15, false, 0x1579, 0x1559, 0x1519, 0x1500},  // Y
        {0x16, false, 0x1675, 0x1655, 0x1615, 0x1600},  // U
        {0x17, false, 0x1769, 0x1749, 0x1709, 0x1700},  // I
        {0x18, false, 0x186F, 0x184F, 0x180F, 0x1800},  // O
        {0x19, false, 0x1970, 0x1950, 0x1910, 0x1900},  // P
        {0x1A, false, 0x1A5B, 0x1A7B, 0x1A1B, 0},       // [ {
        {0x1B, false, 0x1B5D, 0x1B7D, 0x1B1D, 0},       // ] }
        {0x1C, false, 0x1C0D, 0x1C0D, 0x1C0A, 0},       // Enter
        {0x1E, false, 0x1E61, 0x1E41, 0x1E01, 0x1E00},  // A
        {0x1F, false, 0x1F73, 0x1F53, 0x1F13, 0x1F00},  // S
        {0x20, false, 0x2064, 0x2044, 0x2004, 0x2000},  // D
        {0x21, false, 0x2166, 0x2146, 0x2106, 0x2100},  // F
        {0x22, false, 0x2267, 0x2247, 0x2207, 0x2200},  // G
        {0x23, false, 0x2368, 0x2348, 0x2308, 0x2300},  // H
        {0x24, false, 0x246A, 0x244A, 0x240A, 0x2400},  // J
        {0x25, false, 0x256B, 0x254B, 0x250B, 0x2500},  // K
        {0x26, false, 0x266C, 0x264C, 0x260C, 0x2600},  // L
        {0x27, false, 0x273B, 0x273A, 0, 0},            // ; :
        {0x28, false, 0x2827, 0x2822, 0, 0},            // ' "
        {0x29, false, 0x2960, 0x297E, 0, 0},            // ` ~
        {0x2B, false, 0x2B5C, 0x2B7C, 0x2B1C, 0},       // \ |
        {0x2C, false, 0x2C7A, 0x2C5A, 0x2C1A, 0x2C00},  // Z
        {0x2D, false, 0x2D78, 0x2D58, 0x2D18, 0x2D00},  // X
        {0x2E, false, 0x2E63, 0x2E43, 0x2E03, 0x2E00},  // C
        {0x2F, false, 0x2F76, 0x2F56, 0x2F16, 0x2F00},  // V
        {0x30, false, 0x3062, 0x3042, 0x3002, 0x3000},  // B
        {0x31, false, 0x316E, 0x314E, 0x310E, 0x3100},  // N
        {0x32, false, 0x326D, 0x324D, 0x320D, 0x3200},  // M
        {0x33, false, 0x332C, 0x333C, 0, 0},            // , <
        {0x34, false, 0x342E, 0x343E, 0, 0},            // . >
        {0x35, false, 0x352F, 0x353F, 0, 0},            // / ?
        {0x37, false, 0x372A, 0x372A, 0, 0},            // keypad *
        {0x39, false, 0x3920, 0x3920, 0x3920, 0x3920},  // Space
        {0x3B, false, 0x3B00, 0x5400, 0x5E00, 0x6800},  // F1
        {0x3C, false, 0x3C00, 0x5500, 0x5F00, 0x6900},  // F2
        {0x3D, false, 0x3D00, 0x5600, 0x6000, 0x6A00},  // F3
        {0x3E, false, 0x3E00, 0x5700, 0x6100, 0x6B00},  // F4
        {0x3F, false, 0x3F00, 0x5800, 0x6200, 0x6C00},  // F5
        {0x40, false, 0x4000, 0x5900, 0x6300, 0x6D00},  // F6
        {0x41, false, 0x4100, 0x5A00, 0x6400, 0x6E00},  // F7
        {0x42, false, 0x4200, 0x5B00, 0x6500, 0x6F00},  // F8
        {0x43, false, 0x4300, 0x5C00, 0x6600, 0x7000},  // F9
        {0x44, false, 0x4400, 0x5D00, 0x6700, 0x7100},  // F10
        {0x57, false, 0, 0, 0, 0},                      // F11
        {0x58, false, 0, 0, 0, 0},                      // F12
        {0x47, false, 0x4700, 0x4737, 0x7700, 0x0007},  // keypad 7 Home
        {0x48, false, 0x4800, 0x4838, 0, 0x0008},       // keypad 8 Up
        {0x49, false, 0x4900, 0x4939, 0x8400, 0x0009},  // keypad 9 PgUp
        {0x4A, false, 0x4A2D, 0x4A2D, 0, 0},            // keypad -
        {0x4B, false, 0x4B00, 0x4B34, 0x7300, 0x0004},  // keypad 4 Left
        {0x4C, false, 0, 0x4C35, 0, 0x0005},            // keypad 5
        {0x4D, false, 0x4D00, 0x4D36, 0x7400, 0x0006},  // keypad 6 Right
        {0x4E, false, 0x4E2B, 0x4E2B, 0, 0},            // keypad +
        {0x4F, false, 0x4F00, 0x4F31, 0x7500, 0x0001},  // keypad 1 End
        {0x50, false, 0x5000, 0x5032, 0, 0x0002},       // keypad 2 Down
        {0x51, false, 0x5100, 0x5133, 0x7600, 0x0003},  // keypad 3 PgDn
        {0x52, false, 0x5200, 0x5230, 0, 0},            // keypad 0 Ins (Alt 0 sends nothing)
        {0x53, false, 0x5300, 0x532E, 0, 0},            // keypad . Del
        {0x1C, true, 0x1C0D, 0x1C0D, 0x1C0A, 0},        // keypad Enter
        {0x35, true, 0x352F, 0x352F, 0, 0},             // keypad /
        {0x47, true, 0x4700, 0x4700, 0x7700, 0},        // Home
        {0x48, true, 0x4800, 0x4800, 0, 0},             // Up
        {0x49, true, 0x4900, 0x4900, 0x8400, 0},        // PgUp
        {0x4B, true, 0x4B00, 0x4B00, 0x7300, 0},        // Left
        {0x4D, true, 0x4D00, 0x4D00, 0x7400, 0},        // Right
        {0x4F, true, 0x4F00, 0x4F00, 0x7500, 0},        // End
        {0x50, true, 0x5000, 0x5000, 0, 0},             // Down
        {0x51, true, 0x5100, 0x5100, 0x7600, 0},        // PgDn
        {0x52, true, 0x5200, 0x5200, 0, 0},             // Insert
        {0x53, true, 0x5300, 0x5300, 0, 0},             // Delete
        {0x5B, true, 0, 0, 0, 0},                       // left Windows key
    };
    const uint8_t modifiers[4] = {0x00, 0x2A, 0x1D, 0x38};
    const char* const names[4] = {"plain", "Shift", "Ctrl", "Alt"};
    for (const Row& row : table) {
        const uint16_t expected[4] = {row.plain, row.shift, row.ctrl, row.alt};
        for (int m = 0; m < 4; m++) {
            if (modifiers[m]) host_key_event(modifiers[m]);
            if (row.extended) tap_extended(row.code);
            else tap(row.code);
            if (modifiers[m]) host_key_event(modifiers[m] | 0x80);
            char what[24];
            snprintf(what, sizeof what, "%s %s%02X", names[m], row.extended ? "E0 " : "", row.code);
            if (expected[m] == 0) {
                EXPECT_FALSE(bios_key_available()) << what << " gave " << std::hex << bios_wait_key();
            } else {
                ASSERT_TRUE(bios_key_available()) << what;
                EXPECT_EQ(bios_wait_key(), expected[m]) << what;
                EXPECT_FALSE(bios_key_available()) << what;
            }
            while (bios_key_available()) bios_wait_key();
        }
        // Only Insert's own state bit may have changed.
        EXPECT_EQ(bios_keyboard_flags_417.load() & 0x7F, 0) << std::hex << int(row.code);
    }
}

TEST_F(ConsoleTest, NumLockTurnsTheKeypadIntoDigitsAndShiftTurnsItBack) {
    host_key_event(0x45);
    EXPECT_EQ(bios_keyboard_flags_417.load(), 0x20);
    EXPECT_EQ(bios_keyboard_flags_418.load(), 0x20);   // held
    host_key_event(0x45);                              // typematic repeat: no toggle
    host_key_event(0xC5);
    EXPECT_EQ(bios_keyboard_flags_417.load(), 0x20);
    EXPECT_EQ(bios_keyboard_flags_418.load(), 0x00);
    tap(0x47);
    tap(0x4C);
    tap(0x53);
    tap(0x4A);
    tap_extended(0x47);     // the separate Home stays Home
    host_key_event(0x2A);
    tap(0x48);
    host_key_event(0xAA);
    host_key_event(0x1D);
    tap(0x4B);              // Ctrl goes before Num Lock
    host_key_event(0x9D);
    for (uint16_t key : {0x4737, 0x4C35, 0x532E, 0x4A2D, 0x4700, 0x4800, 0x7300})
        EXPECT_EQ(bios_wait_key(), key);
    EXPECT_FALSE(bios_key_available());
    tap(0x45);
    EXPECT_EQ(bios_keyboard_flags_417.load(), 0x00);
}

TEST_F(ConsoleTest, LockKeysToggleTheirFlagsButNotWithCtrl) {
    struct Step { std::vector<uint8_t> codes; uint8_t flags_417; };
    const Step steps[] = {
        {{0x46, 0xC6}, 0x10},                      // Scroll Lock
        {{0x3A, 0xBA}, 0x50},                      // Caps Lock
        {{0x1D, 0x3A, 0xBA, 0x45, 0xC5, 0x46, 0xC6, 0x9D}, 0x50},   // Ctrl with them: nothing
        {{0xE0, 0x52, 0xE0, 0xD2}, 0xD0},          // Insert
        {{0x52, 0x52, 0xD2}, 0x50},                // keypad Ins, held: one toggle
        {{0x2A, 0x52, 0xD2, 0xAA}, 0x50},          // Shift-keypad 0 types 0 and leaves it
        {{0x38, 0xE0, 0x52, 0xE0, 0xD2, 0xB8}, 0x50},   // Alt-Insert neither
        {{0x3A, 0xBA, 0x46, 0xC6}, 0x00},
    };
    for (const Step& step : steps) {
        for (uint8_t code : step.codes) host_key_event(code);
        EXPECT_EQ(bios_keyboard_flags_417.load(), step.flags_417) << std::hex << int(step.codes[0]);
        EXPECT_EQ(bios_keyboard_flags_418.load(), 0) << std::hex << int(step.codes[0]);
    }
    // Insert sent its key each time it toggled and keypad 0 its digit.
    for (uint16_t key : {0x5200, 0x5200, 0x5230}) EXPECT_EQ(bios_wait_key(), key);
    EXPECT_FALSE(bios_key_available());
}

TEST_F(ConsoleTest, AltWithKeypadDigitsTypesTheCharacterWhenAltGoesUp) {
    struct Case { std::vector<uint8_t> codes; std::vector<uint16_t> keys; };
    const Case cases[] = {
        {{0x38, 0x4D, 0xCD, 0x4C, 0xCC, 0xB8}, {0x0041}},            // Alt 6 5: A
        {{0x38, 0x50, 0x4C, 0x47, 0xB8}, {0x0001}},                  // 257 wraps to 1
        {{0xE0, 0x38, 0x49, 0xC9, 0x50, 0xD0, 0xE0, 0xB8}, {0x005C}},   // right Alt 9 2
        {{0x38, 0x4F, 0x1E, 0x9E, 0xB8}, {0x1E00}},                  // a letter drops the entry
        {{0x38, 0xE0, 0x4F, 0xE0, 0xCF, 0xB8}, {}},                  // the separate End is no digit
        {{0x45, 0xC5, 0x38, 0x4F, 0xB8, 0x45, 0xC5}, {0x0001}},      // Num Lock has no say
        {{0x38, 0xB8}, {}},
    };
    for (const Case& c : cases) {
        for (uint8_t code : c.codes) host_key_event(code);
        for (uint16_t key : c.keys) {
            ASSERT_TRUE(bios_key_available()) << std::hex << key;
            EXPECT_EQ(bios_wait_key(), key);
        }
        EXPECT_FALSE(bios_key_available()) << std::hex << int(c.codes[1]);
    }
}

TEST_F(ConsoleTest, InstalledHandlerReceivesScanCodesAndBiosQueueStaysEmpty) {
    install_keyboard_handler();
    EXPECT_TRUE(keyboard_handler_installed());
    host_key_event(0x1E);
    EXPECT_EQ(last_scan_code.load(), 0x1E);
    EXPECT_FALSE(bios_key_available());
    host_key_event(0x9E);
    EXPECT_EQ(last_scan_code.load(), 0);
    restore_keyboard_handler();
    tap(0x1E);
    EXPECT_EQ(last_scan_code.load(), 0);
    EXPECT_TRUE(bios_key_available());
}

TEST_F(ConsoleTest, AnExtendedKeySplitByAHandlerSwapStaysExtended) {
    tap(0x45);              // Num Lock on: keypad 2 would type a digit
    install_keyboard_handler();
    host_key_event(0xE0);
    restore_keyboard_handler();
    host_key_event(0x50);   // the separate Down arrow
    host_key_event(0xE0);
    host_key_event(0xD0);
    EXPECT_EQ(bios_wait_key(), 0x5000);
    host_key_event(0xE0);
    install_keyboard_handler();
    host_key_event(0x50);
    EXPECT_EQ(last_scan_code.load(), 0x50);
    host_key_event(0xD0);   // (the handler's Down also tells the BIOS Shift is down)
    restore_keyboard_handler();
    tap(0x50);              // and the prefix is not left over
    EXPECT_EQ(bios_wait_key(), 0x5032);
}

TEST_F(ConsoleTest, GetchGivesZeroThenScanCodeForExtendedKeys) {
    tap(0x3B);
    tap(0x1E);
    EXPECT_EQ(console_getch(), 0);
    EXPECT_EQ(console_getch(), 0x3B);
    EXPECT_EQ(console_getch(), 'a');
}

TEST_F(ConsoleTest, LineInputEchoesErasesAndKeepsToItsLimit) {
    for (uint8_t code : {0x1E, 0x30, 0x0E, 0x2E, 0x20, 0x12, 0x21})   // a b BS c d e f
        tap(code);
    tap_extended(0x4B);   // an arrow edits nothing
    tap(0x1C);
    char line[8];
    EXPECT_EQ(console_read_line(line, 4), 4);
    EXPECT_STREQ(line, "acde");
    EXPECT_EQ(screen_row(1), "acde");
    EXPECT_FALSE(bios_key_available());
}

TEST_F(ConsoleTest, DebugStatusLinesStandAtColumnSixtyAndKeepTheCursor) {
    run_control_reset();
    run_control.xray_mode = true;
    console_goto(10, 12);
    show_debug_status(7);
    EXPECT_EQ(screen_row(1), std::string(59, ' ') + "Step mode OFF");
    EXPECT_EQ(screen_row(2), std::string(59, ' ') + "Xray mode ON");
    EXPECT_EQ(screen_row(3), std::string(59, ' ') + "BreakDetect OFF");
    EXPECT_EQ(console_column(), 10);
    EXPECT_EQ(console_row(), 12);
    run_control.break_detect = true;
    show_debug_status(4);
    EXPECT_EQ(screen_row(3), std::string(59, ' ') + "BreakDetect ON");
    EXPECT_EQ(screen_row(4), "");
}

TEST_F(ConsoleTest, WaitingOnAnEmptyQueueWithoutHostEndsTheProgramWithItsFilesWhole) {
    std::string path = ::testing::TempDir() + "no_keyboard_trace." + std::to_string(getpid()) + ".txt";
    EXPECT_EXIT(
        {
            settings.debug_file = fopen(path.c_str(), "wb");
            fputs("\rPC:1000", settings.debug_file);
            bios_wait_key();
        },
        ::testing::ExitedWithCode(1), "waits for a key");
    FILE* file = fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    char text[16] = {};
    size_t length = fread(text, 1, sizeof text - 1, file);
    fclose(file);
    EXPECT_EQ(std::string(text, length), "\rPC:1000");
}
}  // namespace
