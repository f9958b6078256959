// The emulator's keyboard handler and the scan-code table that turns the
// held PC keys into the Atom's key matrix when the Atom reads B001.  The
// matrix is the set of keys down, as the Atom's keyboard is a plain switch
// matrix: two held keys on one row pull two column lines low.
#include "emulator/machine/keyboard.h"
#include "emulator/machine/machine_clock.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dosnames/dos_names.h"
#include "dosnames/whole_file.h"
#include "emulator/machine/memory.h"
#include "emulator/pc/console.h"
#include "emulator/pc/pc.h"
#include "emulator/pc/program_name.h"
#include "emulator/state/input_files.h"
#include "emulator/state/settings.h"

static_assert(sizeof(KeyMapEntry) == 6, "a key map entry is six bytes, as in the definition files");

std::atomic<uint16_t> last_scan_code;
std::atomic<uint16_t> function_key_down;
std::atomic<uint8_t> pc_shift_down;
std::atomic<uint8_t> ctrl_mask{0xFF};
std::atomic<uint8_t> function_key_pending;
std::atomic<uint64_t> held_keys[2];
KeyMapEntry key_map[KEY_MAP_ENTRIES];

constexpr KeyMapHalf NO_KEY = {0xFF, 0xFF, 0};

struct DefaultKey {
    uint8_t scan_code;
    KeyMapEntry entry;
};

// The Atom's keys on a PC keyboard: column byte, row, SHIFT, without and with PC Shift.
static const DefaultKey default_keys[] = {
    {0x00, {{0xFF, 0xFF, 0}, {0xFF, 0xFF, 1}}},  // no key held
    {0x01, {{0xDF, 0, 0}, {0xDF, 0, 1}}},        // Esc
    {0x02, {{0xFD, 2, 0}, {0xFD, 2, 1}}},        // 1
    {0x03, {{0xFD, 1, 0}, {0xF7, 7, 0}}},        // 2
    {0x04, {{0xFD, 0, 0}, {0xFD, 0, 1}}},        // 3
    {0x05, {{0xFB, 9, 0}, {0xFB, 9, 1}}},        // 4
    {0x06, {{0xFB, 8, 0}, {0xFB, 8, 1}}},        // 5
    {0x07, {{0xFB, 7, 0}, {0xFE, 5, 0}}},        // 6
    {0x08, {{0xFB, 6, 0}, {0xFB, 7, 1}}},        // 7
    {0x09, {{0xFB, 5, 0}, {0xFB, 3, 1}}},        // 8
    {0x0A, {{0xFB, 4, 0}, {0xFB, 5, 1}}},        // 9
    {0x0B, {{0xFD, 3, 0}, {0xFB, 4, 1}}},        // 0
    {0x0C, {{0xFB, 0, 0}, {0xFB, 0, 0}}},        // minus
    {0x0D, {{0xFB, 0, 1}, {0xFB, 2, 1}}},        // equals
    {0x0E, {{0xFD, 4, 0}, {0xFD, 4, 0}}},        // Backspace
    {0x0F, {{0xFD, 5, 0}, {0xFD, 5, 0}}},        // Tab
    {0x10, {{0xEF, 0, 0}, {0xEF, 0, 1}}},        // Q
    {0x11, {{0xDF, 4, 0}, {0xDF, 4, 1}}},        // W
    {0x12, {{0xF7, 2, 0}, {0xF7, 2, 1}}},        // E
    {0x13, {{0xDF, 9, 0}, {0xDF, 9, 1}}},        // R
    {0x14, {{0xDF, 7, 0}, {0xDF, 7, 1}}},        // T
    {0x15, {{0xDF, 2, 0}, {0xDF, 2, 1}}},        // Y
    {0x16, {{0xDF, 6, 0}, {0xDF, 6, 1}}},        // U
    {0x17, {{0xEF, 8, 0}, {0xEF, 8, 1}}},        // I
    {0x18, {{0xEF, 2, 0}, {0xEF, 2, 1}}},        // O
    {0x19, {{0xEF, 1, 0}, {0xEF, 1, 1}}},        // P
    {0x1A, {{0xFE, 8, 0}, {0xFE, 8, 1}}},        // left bracket
    {0x1B, {{0xFE, 6, 0}, {0xFE, 6, 1}}},        // right bracket
    {0x1C, {{0xFD, 6, 0}, {0xFD, 6, 0}}},        // Enter
    {0x1E, {{0xF7, 6, 0}, {0xF7, 6, 1}}},        // A
    {0x1F, {{0xDF, 8, 0}, {0xDF, 8, 1}}},        // S
    {0x20, {{0xF7, 3, 0}, {0xF7, 3, 1}}},        // D
    {0x21, {{0xF7, 1, 0}, {0xF7, 1, 1}}},        // F
    {0x22, {{0xF7, 0, 0}, {0xF7, 0, 1}}},        // G
    {0x23, {{0xEF, 9, 0}, {0xEF, 9, 1}}},        // H
    {0x24, {{0xEF, 7, 0}, {0xEF, 7, 1}}},        // J
    {0x25, {{0xEF, 6, 0}, {0xEF, 6, 1}}},        // K
    {0x26, {{0xEF, 5, 0}, {0xEF, 5, 1}}},        // L
    {0x27, {{0xFB, 2, 0}, {0xFB, 3, 0}}},        // semicolon
    {0x28, {{0xFB, 6, 1}, {0xFD, 1, 1}}},        // apostrophe
    {0x2B, {{0xFE, 7, 0}, {0xFE, 7, 1}}},        // backslash
    {0x2C, {{0xDF, 1, 0}, {0xDF, 1, 1}}},        // Z
    {0x2D, {{0xDF, 3, 0}, {0xDF, 3, 1}}},        // X
    {0x2E, {{0xF7, 4, 0}, {0xF7, 4, 1}}},        // C
    {0x2F, {{0xDF, 5, 0}, {0xDF, 5, 1}}},        // V
    {0x30, {{0xF7, 5, 0}, {0xF7, 5, 1}}},        // B
    {0x31, {{0xEF, 3, 0}, {0xEF, 3, 1}}},        // N
    {0x32, {{0xEF, 4, 0}, {0xEF, 4, 1}}},        // M
    {0x33, {{0xFB, 1, 0}, {0xFB, 1, 1}}},        // comma
    {0x34, {{0xF7, 9, 0}, {0xF7, 9, 1}}},        // full stop
    {0x35, {{0xF7, 8, 0}, {0xF7, 8, 1}}},        // slash
    {0x39, {{0xFE, 9, 0}, {0xFE, 9, 1}}},        // Space
    {0x3A, {{0xFE, 4, 0}, {0xFE, 4, 1}}},        // Caps Lock
    {0x48, {{0xFE, 2, 0}, {0xFE, 2, 0}}},        // Up arrow
    {0x4B, {{0xFE, 3, 1}, {0xFE, 3, 1}}},        // Left arrow
    {0x4D, {{0xFE, 3, 0}, {0xFE, 3, 0}}},        // Right arrow
    {0x50, {{0xFE, 2, 1}, {0xFE, 2, 1}}},        // Down arrow
    {0x52, {{0xFD, 5, 0}, {0xFD, 5, 0}}},        // Insert (COPY)
    {0x53, {{0xFD, 4, 0}, {0xFD, 4, 0}}},        // Delete
};

static void set_flags_417(uint8_t bits, bool on) {
    if (on) bios_keyboard_flags_417.fetch_or(bits);
    else bios_keyboard_flags_417.fetch_and(uint8_t(~bits));
}

static void set_flags_418(uint8_t bits, bool on) {
    if (on) bios_keyboard_flags_418.fetch_or(bits);
    else bios_keyboard_flags_418.fetch_and(uint8_t(~bits));
}

static void set_held(uint8_t code, bool down) {
    const uint64_t bit = uint64_t(1) << (code & 63);
    if (down) held_keys[(code >> 6) & 1].fetch_or(bit, std::memory_order_relaxed);
    else held_keys[(code >> 6) & 1].fetch_and(~bit, std::memory_order_relaxed);
}

static bool is_function_key(uint16_t code) { return code >= 0x3B && code <= 0x44; }

// Port 60 is the argument; the port 61 acknowledge and the end of interrupt
// have no counterpart here.  The BIOS handler is not chained, so keys do not
// pile up in its buffer while the Atom runs.
void keyboard_interrupt(uint8_t code) {
    switch (code) {
    case 0x4B:   // Left and Down arrow carry the Atom's SHIFT; the BIOS is told Shift is down
    case 0x50:
        set_flags_417(0x02, true);
        set_held(code, true);
        last_scan_code = code;
        break;
    case 0xCB:
    case 0xD0:
        set_flags_417(0x02, false);
        set_held(code, false);
        last_scan_code = 0;
        break;
    case 0x2A:
        set_flags_417(0x02, true);
        pc_shift_down = 1;
        break;
    case 0xAA:
        set_flags_417(0x02, false);
        pc_shift_down = 0;
        break;
    case 0x36:
        set_flags_417(0x01, true);
        pc_shift_down = 1;
        break;
    case 0xB6:
        set_flags_417(0x01, false);
        pc_shift_down = 0;
        break;
    case 0x1D:
        set_flags_417(0x04, true);
        set_flags_418(0x01, true);
        ctrl_mask = 0xBF;
        break;
    case 0x9D:
        set_flags_417(0x04, false);
        set_flags_418(0x01, false);
        ctrl_mask = 0xFF;
        break;
    case 0x38:   // Alt is the Atom's REPT key, an input of port C
        set_flags_417(0x08, true);
        set_port_byte(0xB002, read_byte(0xB002) & 0xBF);
        break;
    case 0xB8:
        set_flags_417(0x08, false);
        set_port_byte(0xB002, read_byte(0xB002) | 0x40);
        break;
    case 0xE0:   // extended keys act as their keypad twins
        break;
    default:
        // The function keys go by the last key pressed: any release ends
        // "held".  The matrix lets go of the released key only.
        set_held(code, code < 0x80);
        if (code >= 0x80) {
            last_scan_code = 0;
        } else {
            function_key_down = is_function_key(code);
            last_scan_code = code;
        }
        break;
    }
    function_key_pending.store(function_key_down.load() && is_function_key(last_scan_code.load()),
                               std::memory_order_relaxed);
    if (function_key_pending.load(std::memory_order_relaxed)) machine_request_attention();
}

uint32_t keyboard_matrix_reads = 0;

uint32_t keyboard_matrix_read_count() { return keyboard_matrix_reads; }

uint8_t keyboard_matrix_columns(uint8_t row) {
    keyboard_matrix_reads++;
    const bool shifted = pc_shift_down.load(std::memory_order_relaxed);
    uint64_t words[2] = {held_keys[0].load(std::memory_order_relaxed), held_keys[1].load(std::memory_order_relaxed)};
    uint8_t result = 0xFF;
    if ((words[0] | words[1]) == 0) {
        const KeyMapHalf& half = shifted ? key_map[0].shifted : key_map[0].plain;
        if (half.row == row) result = half.column;
        if (half.shift & 1) result &= 0x7F;
    }
    for (int w = 0; w < 2; w++) {
        while (words[w]) {
            const int code = w * 64 + __builtin_ctzll(words[w]);
            words[w] &= words[w] - 1;
            const KeyMapHalf& half = shifted ? key_map[code].shifted : key_map[code].plain;
            if (half.row == row) result &= half.column;
            if (half.shift & 1) result &= 0x7F;
        }
    }
    return result & ctrl_mask.load(std::memory_order_relaxed);
}

void keyboard_release_all() {
    held_keys[0].store(0);
    held_keys[1].store(0);
}

void load_key_map(const char* file_name) {
    // Profiles name the file as DOS wrote it; the messages show it so.
    char resolved[4096];
    dos_resolve_name(file_name, resolved, sizeof resolved);
    FILE* file = regular_fopen(resolved, "rb");
    if (!file) {
        int cause = errno;
        console_printf("\a*** Can' open keyboard definition file %s\a ***\r\n", file_name);
        if (cause == EISDIR || cause == EINVAL)
            fprintf(stderr, PROGRAM_NAME ": %s is not a regular file\n", file_name);
        else
            fprintf(stderr, PROGRAM_NAME ": %s: %s\n", file_name, strerror(cause));
        return;
    }
    input_files_note_stream(file, "keyboard definition", INPUT_AT_START);
    uint8_t* bytes = reinterpret_cast<uint8_t*>(key_map);
    for (int i = 0; i < KEY_MAP_FILE_BYTES; i++) {
        int c = fgetc(file);
        if (c == EOF) break;
        bytes[i] = uint8_t(c);
    }
    fclose(file);
#if VANDOR_BUILD == 8
    bool announce = settings.run_mode == 0;
#else
    bool announce = settings.verbose != 0;
#endif
    if (announce) console_printf("Loaded keyboard definition : %s\r\n", file_name);
}

void keyboard_reset() {
    for (KeyMapEntry& entry : key_map) entry = {NO_KEY, NO_KEY};
    for (const DefaultKey& key : default_keys) key_map[key.scan_code] = key.entry;
    last_scan_code = 0;
    function_key_down = 0;
    function_key_pending = 0;
    keyboard_release_all();
    pc_shift_down = 0;
    ctrl_mask = 0xFF;
}

// The default table is in place before anything reads it.
static const bool keyboard_ready = (keyboard_reset(), true);
