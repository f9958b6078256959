// The PC that the emulator runs on, kept in memory: the CGA adapter's video
// RAM and BIOS video state, the BIOS keyboard-flag bytes, the speaker and a
// millisecond clock.  The SDL window and the headless script only look at
// and feed this state; nothing else in the emulator calls a host API.
#pragma once
#include <atomic>
#include <cstdint>

// --- Video adapter -------------------------------------------------------
// One 16 KB RAM at segment B800 serves both BIOS modes, as on a CGA card:
// mode 3 keeps 80x25 (character, attribute) pairs at offset 0, mode 4 keeps
// 320x200 two-bit pixels with even lines at 0000 and odd lines at 2000.
constexpr int PC_TEXT_COLUMNS = 80;
constexpr int PC_TEXT_ROWS = 25;
constexpr int PC_TEXT_BYTES = PC_TEXT_COLUMNS * PC_TEXT_ROWS * 2;  // 4000
constexpr int PC_VIDEO_RAM_BYTES = 0x4000;

struct PcVideo {
    uint8_t ram[PC_VIDEO_RAM_BYTES];  // B800:0000
    uint8_t mode;                     // BIOS video mode, 3 or 4
    uint8_t cursor_column;            // 0-79
    uint8_t cursor_row;               // 0-24
    std::atomic<uint32_t> generation; // bumped on every change, for the display
};
extern PcVideo pc_video;

// BIOS INT 10h services.  Setting a mode clears the screen (text cells become
// blank with attribute 07) and homes the cursor.
void bios_set_video_mode(int mode);
void bios_set_cursor(int column, int row);        // 0-based
int bios_cursor_column();
int bios_cursor_row();
uint8_t bios_read_character();                    // character at the cursor
// Teletype output: 07 bell, 08 backspace (no erase, stops at column 0),
// 0D carriage return, 0A line feed (scrolls at the bottom); everything else
// is written at the cursor with the cell's attribute kept, then the cursor
// advances, wrapping to the next line and scrolling at the bottom-right.
void bios_teletype(uint8_t character);
// Scroll the window (0-based inclusive corners) up by `lines`; 0 clears it.
// New lines are blank with `attribute`.
void bios_scroll_up(int lines, int attribute, int left, int top, int right, int bottom);
void bios_write_cell(int column, int row, uint8_t character, uint8_t attribute);
// In mode 4 the BIOS has 40x25 character cells of 8x8 pixels: teletype output
// draws the glyph in colour 3 (bios_write_cell in colour attribute AND 3),
// reading a character compares the cell with the font, scrolling moves
// whole cells.  Without a console font on the system nothing is drawn.
int bios_text_columns();    // 80 in mode 3, 40 in mode 4

// Bell: counted so tests and the window can see it.
extern std::atomic<uint32_t> pc_bell_count;

// --- Speaker ---------------------------------------------------------------
// PIT channel 2 and port 61, reduced to what can be heard.
void speaker_tone_on(unsigned frequency_hz);
void speaker_tone_off();
struct PcSpeaker {
    std::atomic<bool> on;
    std::atomic<unsigned> frequency_hz;
    std::atomic<uint32_t> switch_count;   // changes of `on`, for tests
};
extern PcSpeaker pc_speaker;

// --- BIOS data area --------------------------------------------------------
// 0040:0017 and 0040:0018.  Bits of 0417: 0 right Shift, 1 left Shift,
// 2 Ctrl, 3 Alt, 6 Caps Lock.  The keyboard handler writes them from the
// window thread, so they are atomics of their size.
extern std::atomic<uint8_t> bios_keyboard_flags_417;
extern std::atomic<uint8_t> bios_keyboard_flags_418;

// --- Clock -----------------------------------------------------------------
uint32_t pc_milliseconds();     // since program start, monotonic
void pc_wait_ms(unsigned ms);   // waits on pc_milliseconds(); returns at once while pc_skip_waits
extern std::atomic<bool> pc_skip_waits;   // set by the script host, which runs without real time

// Back to the power-on state (used by tests): mode 3, cleared, flags 0.
void pc_reset_host();
