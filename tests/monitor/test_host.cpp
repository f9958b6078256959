// Test-side helpers for the in-memory PC host.
#include "tests/monitor/test_host.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "emulator/cpu/run_loop.h"
#include "emulator/machine/disk.h"
#include "emulator/machine/keyboard.h"
#include "emulator/machine/machine.h"
#include "emulator/machine/memory.h"
#include "emulator/pc/console.h"
#include "emulator/pc/host_keyboard.h"
#include "emulator/pc/pc.h"
#include "emulator/state/settings.h"

namespace {

// Set-1 scan codes 02-35 of the US layout, unshifted and shifted.
const char plain_row[] = "\0\0" "1234567890-=\b\t" "qwertyuiop[]\r\0" "asdfghjkl;'`\0\\" "zxcvbnm,./";
// Both rows are indexed by scan code, so they must stay aligned: '!' at index 2 is the shifted
// '1'. A \0 fills a code that types no character; type_text stops at the terminator, so it never
// searches for one.
const char shifted_row[] = "\0\0" "!@#$%^&*()_+\b\0" "QWERTYUIOP{}\r\0" "ASDFGHJKL:\"~\0|" "ZXCVBNM<>?";
constexpr uint8_t SCAN_LEFT_SHIFT = 0x2A, SCAN_SPACE = 0x39, SCAN_ESC = 0x01;

std::filesystem::path scratch;

// Moves out of the directory before deleting it, so the process isn't left in one that is gone.
// Clearing the path makes a second call do nothing.
void remove_scratch() {
    if (scratch.empty()) return;
    std::error_code ignored;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
    std::filesystem::remove_all(scratch, ignored);
    scratch.clear();
}

}  // namespace

void press_key(uint8_t scan_code, bool extended) {
    if (extended) host_key_event(0xE0);
    host_key_event(scan_code);
    // The release repeats the prefix: scan code 48 with `extended` sends E0 48 E0 C8.
    if (extended) host_key_event(0xE0);
    host_key_event(static_cast<uint8_t>(scan_code | 0x80));
}

void type_text(const char* text) {
    for (; *text; text++) {
        char c = *text;
        // Space and Esc are handled here because the rows can't find them: 39 lies past their end,
        // and index 1 holds \0.
        if (c == ' ') { press_key(SCAN_SPACE); continue; }
        if (c == 0x1B) { press_key(SCAN_ESC); continue; }
        int size = static_cast<int>(sizeof plain_row) - 1;
        bool done = false;
        // 'A' is missing from the plain row but found at 1E in the shifted one, so the handler
        // gets 2A 1E 9E AA. Backspace and Enter stand in both rows; the plain test comes first, so
        // they go without Shift.
        for (int code = 2; code < size && !done; code++) {
            if (plain_row[code] == c) {
                press_key(static_cast<uint8_t>(code));
                done = true;
            } else if (shifted_row[code] == c) {
                host_key_event(SCAN_LEFT_SHIFT);
                press_key(static_cast<uint8_t>(code));
                host_key_event(SCAN_LEFT_SHIFT | 0x80);
                done = true;
            }
        }
        if (!done) std::fprintf(stderr, "type_text: no key for %02X\n", static_cast<unsigned char>(c));
    }
}

std::string screen_row(int row) {
    std::string text;
    // A cell is two bytes with the character first, so row 2 begins at byte 160.
    for (int column = 0; column < PC_TEXT_COLUMNS; column++)
        text += static_cast<char>(pc_video.ram[((row - 1) * PC_TEXT_COLUMNS + column) * 2]);
    size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

std::vector<std::string> screen_rows(int first, int last) {
    std::vector<std::string> rows;
    for (int row = first; row <= last; row++) rows.push_back(screen_row(row));
    return rows;
}

void fresh_machine(int row) {
    disk_close_images();
    pc_reset_host();
    host_keyboard_reset();
    reset_machine();
    run_control_reset();
    settings_reset();
    console_window(1, 1, PC_TEXT_COLUMNS, PC_TEXT_ROWS);
    console_set_attribute(0x07);
    console_goto(1, row);
}

std::string enter_scratch_directory() {
    remove_scratch();
    // mkdtemp writes the generated name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/vandor-test-XXXXXX";
    scratch = mkdtemp(pattern);
    std::filesystem::current_path(scratch);
    static bool registered = false;
    if (!registered) {
        // Registered after `scratch` was constructed, so at exit it runs before that path is
        // destroyed.
        std::atexit(remove_scratch);
        registered = true;
    }
    return scratch.string();
}

std::vector<uint8_t> read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    // A file that can't be opened gives an empty vector, just like an empty file.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void write_text_file(const std::string& name, const std::string& text) {
    std::ofstream out(name, std::ios::binary);
    out << text;
}
