// The in-memory PC: CGA video RAM with the BIOS video services that the
// emulator uses, the speaker, the BIOS keyboard-flag bytes and the clock.
// Mode 4 text goes through an 8x8 console font, standing in for the BIOS's
// character ROM.
#include "emulator/pc/pc.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "emulator/pc/psf_font.h"

// Holds the emulated PC's state in globals and changes it through BIOS-style calls. Teletype
// output stores or draws a character at the cursor and advances it; past the last row it goes
// through the line feed into the scroll routine. In mode 4 the same calls work on font glyphs in
// interleaved pixel lines instead of character and attribute pairs. Changes to the picture bump a
// generation counter, so a display can tell when to redraw. The last static in the file runs the
// reset, so it has to stay below the globals the reset touches.
PcVideo pc_video;
std::atomic<uint32_t> pc_bell_count;
PcSpeaker pc_speaker;
std::atomic<uint8_t> bios_keyboard_flags_417;
std::atomic<uint8_t> bios_keyboard_flags_418;
std::atomic<bool> pc_skip_waits;

constexpr int GRAPHICS_COLUMNS = 40;    // 8-pixel cells across 320 pixels
constexpr int GRAPHICS_BYTES_PER_LINE = 80;
constexpr int ODD_LINE_BANK = 0x2000;

// Call this after the RAM or cursor writes: the release order lets a reader that acquires the new
// count see them too.
static void video_changed() { pc_video.generation.fetch_add(1, std::memory_order_release); }

// --- The character ROM of graphics mode ------------------------------------
static PsfFont graphics_font;
// A failed search is remembered as well, so a system without fonts isn't searched again for each
// character.
static int graphics_font_state;   // 0 not looked for yet, 1 loaded, -1 none on this system

static bool have_graphics_font() {
    if (graphics_font_state == 0)
        graphics_font_state = load_default_console_font(8, &graphics_font) ? 1 : -1;
    return graphics_font_state > 0;
}

static int line_offset(int y) { return (y & 1) * ODD_LINE_BANK + GRAPHICS_BYTES_PER_LINE * (y >> 1); }

// Spreads the 8 bits of a glyph row into two CGA bytes of the given colour.
static void glyph_row_bytes(uint8_t bits, int colour, uint8_t* left, uint8_t* right) {
    // Each set bit becomes a two-bit pixel, leftmost in the top bits. Bits 81 in colour 3 give the
    // word C003, so left is C0 and right is 03. Clear bits stay colour 0, and colour must be 0 to
    // 3 or it spills into the neighbouring pixel.
    uint16_t word = 0;
    for (int pixel = 0; pixel < 8; pixel++)
        if (bits & (0x80 >> pixel)) word |= uint16_t(colour << (14 - 2 * pixel));
    *left = uint8_t(word >> 8);
    *right = uint8_t(word);
}

static void draw_graphics_character(int column, int row, uint8_t character, int colour) {
    // Only the upper bounds are tested, because callers pass no negative values. The column test
    // matters: bios_set_cursor accepts columns up to 79 even in mode 4.
    if (column >= GRAPHICS_COLUMNS || row >= PC_TEXT_ROWS || !have_graphics_font()) return;
    const uint8_t* glyph = psf_glyph(graphics_font, character);
    for (int line = 0; line < 8; line++) {
        // A cell is two bytes wide, as 8 pixels of 2 bits make 16 bits.
        uint8_t* cell = pc_video.ram + line_offset(row * 8 + line) + column * 2;
        glyph_row_bytes(glyph[line * graphics_font.row_bytes], colour, &cell[0], &cell[1]);
    }
    video_changed();
}

// --- BIOS video services ------------------------------------------------------
int bios_text_columns() { return pc_video.mode == 4 ? GRAPHICS_COLUMNS : PC_TEXT_COLUMNS; }

static void clear_text_cells() {
    for (int i = 0; i < PC_TEXT_BYTES; i += 2) {
        pc_video.ram[i] = ' ';
        pc_video.ram[i + 1] = 0x07;
    }
}

void bios_set_video_mode(int mode) {
    // An unsupported mode leaves the mode, the screen and the cursor as they were.
    if (mode != 3 && mode != 4) return;
    pc_video.mode = uint8_t(mode);
    memset(pc_video.ram, 0, sizeof pc_video.ram);
    // Zero bytes are black pixels in mode 4, but in text they would be character 00 with attribute
    // 00, so the cells are refilled.
    if (mode == 3) clear_text_cells();
    pc_video.cursor_column = 0;
    pc_video.cursor_row = 0;
    video_changed();
}

void bios_set_cursor(int column, int row) {
    if (column < 0 || column >= PC_TEXT_COLUMNS || row < 0 || row >= PC_TEXT_ROWS) return;
    pc_video.cursor_column = uint8_t(column);
    pc_video.cursor_row = uint8_t(row);
    video_changed();
}

int bios_cursor_column() { return pc_video.cursor_column; }
int bios_cursor_row() { return pc_video.cursor_row; }

// In graphics mode the BIOS recognises the character by comparing the cell
// with the font; an unknown pattern reads as 00.
static uint8_t read_graphics_character(int column, int row) {
    // Columns 40 to 79 can be reached by the cursor but have no cell in this mode, so they read as
    // 00.
    if (column >= GRAPHICS_COLUMNS || !have_graphics_font()) return 0;
    uint8_t pattern[8];
    for (int line = 0; line < 8; line++) {
        const uint8_t* cell = pc_video.ram + line_offset(row * 8 + line) + column * 2;
        // Reverses glyph_row_bytes: a pixel of any colour but 0 counts as set, so text is
        // recognised whatever colour drew it. The word C003 gives back bits 81.
        uint16_t word = uint16_t(cell[0] << 8 | cell[1]);
        uint8_t bits = 0;
        for (int pixel = 0; pixel < 8; pixel++)
            if ((word >> (14 - 2 * pixel)) & 3) bits |= uint8_t(0x80 >> pixel);
        pattern[line] = bits;
    }
    // The lowest matching code wins. If the font's glyph for 00 is blank, an empty cell reads as
    // 00 and not as 20.
    for (int code = 0; code < 256; code++) {
        const uint8_t* glyph = psf_glyph(graphics_font, uint8_t(code));
        bool same = true;
        for (int line = 0; line < 8 && same; line++) same = glyph[line * graphics_font.row_bytes] == pattern[line];
        if (same) return uint8_t(code);
    }
    return 0;
}

uint8_t bios_read_character() {
    int column = pc_video.cursor_column, row = pc_video.cursor_row;
    if (pc_video.mode == 4) return read_graphics_character(column, row);
    return pc_video.ram[(row * PC_TEXT_COLUMNS + column) * 2];
}

static void scroll_graphics_up(int lines, int colour, int left, int top, int right, int bottom) {
    // Repeats the two-bit colour in all four pixels of a byte: colour 2 gives AA.
    uint8_t fill = uint8_t((colour & 3) * 0x55);
    int height = bottom - top + 1;
    if (lines <= 0 || lines > height) lines = height;
    int bytes = (right - left + 1) * 2;
    // Going from the top down, each row is copied from a row below that hasn't been overwritten
    // yet. The window must already be clamped by bios_scroll_up.
    for (int row = top; row <= bottom; row++) {
        for (int line = 0; line < 8; line++) {
            uint8_t* to = pc_video.ram + line_offset(row * 8 + line) + left * 2;
            if (row + lines <= bottom)
                memcpy(to, pc_video.ram + line_offset((row + lines) * 8 + line) + left * 2, bytes);
            else
                memset(to, fill, bytes);
        }
    }
}

void bios_scroll_up(int lines, int attribute, int left, int top, int right, int bottom) {
    int columns = bios_text_columns();
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    if (right >= columns) right = columns - 1;
    if (bottom >= PC_TEXT_ROWS) bottom = PC_TEXT_ROWS - 1;
    // A window that is inverted, or lies wholly off the screen, is empty after clamping and
    // changes nothing.
    if (left > right || top > bottom) return;
    if (pc_video.mode == 4) {
        scroll_graphics_up(lines, attribute, left, top, right, bottom);
    } else {
        int height = bottom - top + 1;
        // Zero, negative or too large counts all become the full height, so no row has a source
        // and the window is cleared.
        if (lines <= 0 || lines > height) lines = height;
        for (int row = top; row <= bottom; row++) {
            uint8_t* to = pc_video.ram + (row * PC_TEXT_COLUMNS + left) * 2;
            int bytes = (right - left + 1) * 2;
            if (row + lines <= bottom) {
                memcpy(to, pc_video.ram + ((row + lines) * PC_TEXT_COLUMNS + left) * 2, bytes);
            } else {
                for (int i = 0; i < bytes; i += 2) {
                    to[i] = ' ';
                    to[i + 1] = uint8_t(attribute);
                }
            }
        }
    }
    video_changed();
}

void bios_write_cell(int column, int row, uint8_t character, uint8_t attribute) {
    if (column < 0 || row < 0 || row >= PC_TEXT_ROWS) return;
    if (pc_video.mode == 4) {
        // The drawing routine checks the 40-column limit and reports the change itself, hence the
        // early return.
        draw_graphics_character(column, row, character, attribute & 3);
        return;
    }
    if (column >= PC_TEXT_COLUMNS) return;
    uint8_t* cell = pc_video.ram + (row * PC_TEXT_COLUMNS + column) * 2;
    cell[0] = character;
    cell[1] = attribute;
    video_changed();
}

// The BIOS scrolls a text screen with the attribute of the cell under the
// cursor, and a graphics screen with colour 0.
static void teletype_line_feed() {
    // Only the row moves; the column is kept. On the last row the cursor stays and the text moves
    // up under it.
    if (pc_video.cursor_row < PC_TEXT_ROWS - 1) {
        pc_video.cursor_row++;
        return;
    }
    int attribute = 0;
    if (pc_video.mode != 4)
        attribute = pc_video.ram[(pc_video.cursor_row * PC_TEXT_COLUMNS + pc_video.cursor_column) * 2 + 1];
    bios_scroll_up(1, attribute, 0, 0, bios_text_columns() - 1, PC_TEXT_ROWS - 1);
}

void bios_teletype(uint8_t character) {
    switch (character) {
    case 0x07:
        // Returns without video_changed, since the bell leaves the picture alone.
        pc_bell_count.fetch_add(1);
        return;
    case 0x08:
        // The column is unsigned, so stepping back from 0 would wrap to 255.
        if (pc_video.cursor_column > 0) pc_video.cursor_column--;
        break;
    case 0x0D:
        pc_video.cursor_column = 0;
        break;
    case 0x0A:
        teletype_line_feed();
        break;
    default:
        if (pc_video.mode == 4)
            draw_graphics_character(pc_video.cursor_column, pc_video.cursor_row, character, 3);
        else if (pc_video.cursor_column < PC_TEXT_COLUMNS)
            pc_video.ram[(pc_video.cursor_row * PC_TEXT_COLUMNS + pc_video.cursor_column) * 2] = character;
        if (++pc_video.cursor_column >= bios_text_columns()) {
            // The column must be reset before the line feed, which reads the attribute under the
            // cursor. At column 80 of row 24 it would read offset 4001, past the 4000 bytes of the
            // text page.
            pc_video.cursor_column = 0;
            teletype_line_feed();
        }
        break;
    }
    video_changed();
}

// --- Speaker --------------------------------------------------------------------
void speaker_tone_on(unsigned frequency_hz) {
    // Stored before the switch goes on, so a reader that sees the tone on finds its new pitch.
    pc_speaker.frequency_hz = frequency_hz;
    // The exchange returns the old state, so only real changes count: on, on, off makes 2. A
    // second call while sounding still changes the pitch.
    if (!pc_speaker.on.exchange(true)) pc_speaker.switch_count.fetch_add(1);
}

void speaker_tone_off() {
    if (pc_speaker.on.exchange(false)) pc_speaker.switch_count.fetch_add(1);
}

// --- Clock ----------------------------------------------------------------------
static const std::chrono::steady_clock::time_point program_start = std::chrono::steady_clock::now();

uint32_t pc_milliseconds() {
    auto elapsed = std::chrono::steady_clock::now() - program_start;
    // The 32-bit count wraps after about 49.7 days, so compare times by unsigned subtraction.
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

// Sleeps in short steps rather than spinning: the host shares its cores.
void pc_wait_ms(unsigned ms) {
    uint32_t start = pc_milliseconds();
    // The unsigned difference stays right across the wrap: from FFFFFFF0 to 00000010 is 32 ms. The
    // skip flag is read on each pass, so setting it also ends a wait already under way.
    while (!pc_skip_waits && pc_milliseconds() - start < ms)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void pc_reset_host() {
    bios_set_video_mode(3);
    pc_bell_count = 0;
    // Must precede the clearing of switch_count, because turning off a sounding tone adds one to
    // it.
    speaker_tone_off();
    pc_speaker.frequency_hz = 0;
    pc_speaker.switch_count = 0;
    bios_keyboard_flags_417 = 0;
    bios_keyboard_flags_418 = 0;
}

// The PC is switched on in colour text mode.
static const bool pc_powered_on = (pc_reset_host(), true);
