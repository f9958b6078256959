// The DOS console over the in-memory PC, and the BIOS keyboard that feeds
// it: window, wrapping and scrolling, getch, line input, the key queue.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <unistd.h>

#include "emulator/cpu/run_control.h"
#include "emulator/frontend/settings.h"
#include "emulator/machine/keyboard.h"
#include "emulator/pc/console.h"
#include "emulator/pc/host_keyboard.h"
#include "emulator/pc/pc.h"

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
        reset_host_keyboard();
        reset_keyboard_state();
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
    reset_run_control();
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
