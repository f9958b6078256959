// The PC keyboard turned into the Atom's key matrix.  keyboard_interrupt is
// the emulator's interrupt-9 handler; the host layer hands it one set-1
// scan code per call while it is installed.  It may run on the window
// thread, so the state it writes is atomic.
#pragma once
#include <atomic>
#include <cstdint>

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

void keyboard_interrupt(uint8_t scan_code);
void load_key_map(const char* file_name);
void reset_keyboard_state();       // program-start state and the default key_map
