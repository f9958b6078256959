// The DOS console (conio) on top of the BIOS video and keyboard services:
// a text window, a cursor counted from 1 inside it, output that wraps and
// scrolls inside the window, getch and a length-limited line input.
#include "emulator/pc/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "emulator/pc/host_keyboard.h"
#include "emulator/pc/pc.h"

namespace {
// Text output ends in put_one, which takes the cursor from the BIOS each time, so no position is
// kept here. The window edges count from 1 while BIOS calls count from 0 across the whole screen,
// hence the -1 on each edge. Input runs from console_read_line through console_getch to
// bios_wait_key, with the second half of an extended key parked between calls.
struct ConsoleState {
    int left = 1, top = 1, right = PC_TEXT_COLUMNS, bottom = PC_TEXT_ROWS;   // 1-based, inclusive
    uint8_t attribute = 0x07;
    int pending_scan_code = -1;   // second half of an extended key for getch
};
ConsoleState console;

void scroll_window_up() {
    bios_scroll_up(1, console.attribute, console.left - 1, console.top - 1,
                   console.right - 1, console.bottom - 1);
}

// Cursor moves inside the window, in absolute 0-based screen coordinates.
void line_feed(int column, int row) {
    // With bottom at 24 the last row is 23 here: a feed from it scrolls and stays there, and a
    // cursor below the window is pulled back to it.
    if (row >= console.bottom - 1) {
        scroll_window_up();
        row = console.bottom - 1;
    } else {
        row++;
    }
    bios_set_cursor(column, row);
}

void put_one(uint8_t character) {
    int column = bios_cursor_column();
    int row = bios_cursor_row();
    switch (character) {
    case '\r':
        bios_set_cursor(console.left - 1, row);
        return;
    case '\n':
        line_feed(column, row);
        return;
    case '\a':
        bios_teletype(0x07);
        return;
    case '\b':
        // Stops at the left edge and erases nothing; console_read_line sends a blank between two
        // of these to wipe a character.
        if (column > console.left - 1) bios_set_cursor(column - 1, row);
        return;
    default:
        break;
    }
    if (pc_video.mode == 4) {
        // The graphics screen has no cells to write: the BIOS draws the glyph.
        bios_teletype(character);
        column = bios_cursor_column();
        row = bios_cursor_row();
        if (column > console.right - 1 || column < console.left - 1)
            line_feed(console.left - 1, row);
        return;
    }
    bios_write_cell(column, row, character, console.attribute);
    // The wrap comes at once: a character in the last column moves the cursor to the next row, and
    // in the bottom row it scrolls the window before anything more is printed.
    if (column + 1 > console.right - 1)
        line_feed(console.left - 1, row);
    else
        bios_set_cursor(column + 1, row);
}
}  // namespace

void console_set_attribute(uint8_t attribute) { console.attribute = attribute; }

void console_window(int left, int top, int right, int bottom) {
    if (left < 1 || top < 1 || right > PC_TEXT_COLUMNS || bottom > PC_TEXT_ROWS ||
        left > right || top > bottom)
        return;   // as conio: an impossible window is ignored
    console.left = left;
    console.top = top;
    console.right = right;
    console.bottom = bottom;
    bios_set_cursor(left - 1, top - 1);
}

void console_clear() {
    // A count of 0 makes the BIOS blank the whole rectangle.
    bios_scroll_up(0, console.attribute, console.left - 1, console.top - 1,
                   console.right - 1, console.bottom - 1);
    bios_set_cursor(console.left - 1, console.top - 1);
}

void console_goto(int column, int row) {
    int x = console.left - 1 + column - 1;
    int y = console.top - 1 + row - 1;
    // Positions outside are ignored, not clamped: in a window of rows 10 to 24, row 16 gives y 24,
    // past the last row 23.
    if (column < 1 || row < 1 || x > console.right - 1 || y > console.bottom - 1) return;
    bios_set_cursor(x, y);
}

int console_column() { return bios_cursor_column() - (console.left - 1) + 1; }
int console_row() { return bios_cursor_row() - (console.top - 1) + 1; }

void console_putc(char character) { put_one(static_cast<uint8_t>(character)); }

void console_puts(const char* text) {
    for (; *text; text++) put_one(static_cast<uint8_t>(*text));
}

void console_printf(const char* format, ...) {
    char small[512];
    va_list args;
    va_start(args, format);
    int length = vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (length < 0) return;
    // The length excludes the NUL, so 511 characters still fit and 512 go to the heap.
    if (length < static_cast<int>(sizeof small)) {
        console_puts(small);
        return;
    }
    std::vector<char> large(static_cast<size_t>(length) + 1);
    va_start(args, format);
    vsnprintf(large.data(), large.size(), format, args);
    va_end(args);
    console_puts(large.data());
}

int console_getch() {
    if (console.pending_scan_code >= 0) {
        int code = console.pending_scan_code;
        console.pending_scan_code = -1;
        return code;
    }
    uint16_t key = bios_wait_key();
    uint8_t character = key & 0xFF;
    if (character == 0) {
        // F7 returns 0 now and 41 hex next, so a caller must call again after a 0 or it will take
        // the code for a letter A.
        console.pending_scan_code = key >> 8;
        return 0;
    }
    return character;
}

int console_read_line(char* buffer, int limit) {
    int count = 0;
    for (;;) {
        int key = console_getch();
        if (key == '\r') break;
        if (key == 0) {
            console_getch();   // an extended key edits nothing here
            continue;
        }
        if (key == '\b') {
            if (count > 0) {
                count--;
                console_puts("\b \b");
            }
            continue;
        }
        // At the limit, characters are dropped but Enter and Backspace still work; the buffer
        // needs limit + 1 bytes for the NUL.
        if (key < 0x20 || key == 0x7F || count >= limit) continue;
        buffer[count++] = static_cast<char>(key);
        console_putc(static_cast<char>(key));
    }
    buffer[count] = '\0';
    return count;
}

void console_save_screen(uint8_t* buffer) { memcpy(buffer, pc_video.ram, PC_TEXT_BYTES); }

void console_restore_screen(const uint8_t* buffer) {
    memcpy(pc_video.ram, buffer, PC_TEXT_BYTES);
    // The copy bypasses the BIOS calls, so the change is counted here, after the bytes are in
    // place; release order lets a reader that acquires the new count see them.
    pc_video.generation.fetch_add(1, std::memory_order_release);
}
