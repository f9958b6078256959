// The PC keyboard turned into the Atom's key matrix.  keyboard_interrupt is
// the emulator's interrupt-9 handler; the host layer hands it one set-1
// scan code per call while it is installed.  It may run on the window
// thread, so the state it writes is atomic.  The matrix holds every key that
// is down, as the Atom's own keyboard does: a press adds its key, a release
// takes that key out only, so a program that scans the rows sees two keys at
// once.  last_scan_code and function_key_down stay the single-key state the
// function keys are dispatched on.
#pragma once
#include <atomic>
#include <cstdint>

#include "emulator/pc/host_keyboard.h"
#include "emulator/pc/host_services.h"

struct KeyMapHalf {
    uint8_t column;      // value of B001 on the matching row
    uint8_t row;         // 0-9, FF for no Atom key
    uint8_t shift;       // bit 0: the Atom sees SHIFT held
};
struct KeyMapEntry {
    KeyMapHalf plain;    // without PC Shift
    KeyMapHalf shifted;  // with PC Shift
};
constexpr int KEY_MAP_ENTRIES = 128;
constexpr int KEY_MAP_FILE_BYTES = KEY_MAP_ENTRIES * 6;   // 768

extern std::atomic<uint16_t> last_scan_code;
extern std::atomic<uint16_t> function_key_down;
extern std::atomic<uint8_t> pc_shift_down;
extern std::atomic<uint8_t> ctrl_mask;
extern KeyMapEntry key_map[KEY_MAP_ENTRIES];
// Set while a function key is held and function_key_down says it is to be
// acted on: the run loop's per-instruction test, which a handled (released)
// function key no longer holds up.
extern std::atomic<uint8_t> function_key_pending;

// The keys held, scan codes 00-7F as bits (bit n of word n / 64); Shift,
// Ctrl and Alt are kept apart (pc_shift_down, ctrl_mask, REPT in B002).
extern std::atomic<uint64_t> held_keys[2];

// What B001 shows with `row` (0-15) selected in B000: the column bits of
// every held key on that row, bit 7 clear when a held key carries the
// Atom's SHIFT, bit 6 clear while Ctrl is held.  With no key held it is
// key_map entry 00, so PC Shift alone is the Atom's SHIFT.
uint8_t keyboard_matrix_columns(uint8_t row);
// Reads of B001 so far: a ROM that waits for a key reads it without pause,
// which is how the front end knows that the boot is over, and typing that
// the Atom is looking again (it stops while BASIC takes a line or the screen
// scrolls).  Emulator thread only.
extern uint32_t keyboard_matrix_reads;
// Let go of every key in the matrix (the handler comes back after the BIOS
// had the keyboard, and releases made meanwhile never reached it).
void keyboard_release_all();

void keyboard_interrupt(uint8_t scan_code);
// keyboard_interrupt in place of the BIOS's handler, for the length of a run.
// The releases made while the BIOS had the keyboard never reached the
// matrix, so it starts with no key down; the handler is not in yet, so no
// key can come between.
inline void install_keyboard_handler() {
    keyboard_release_all();
    install_keyboard_handler(keyboard_interrupt);
}
void load_key_map(const char* file_name);
void keyboard_reset();       // program-start state and the default key_map
