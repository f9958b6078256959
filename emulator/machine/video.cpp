// The Atom's 6847 picture drawn byte by byte into CGA mode-4 memory, and the
// switch between that picture and the PC's 80-column text screen.  The
// 256x192 picture sits at pixel (32, 4) of the 320x200 CGA screen.  The
// atom model draws the 6847's own colours into the VDG display instead.
#include "emulator/machine/video.h"

#include <atomic>
#include <cstring>

#include "emulator/machine/machine_model.h"
#include "emulator/machine/memory.h"
#include "emulator/pc/pc.h"
#include "emulator/pc/vdg_display.h"

bool screen80_active = true;   // the PC starts on its text screen
uint8_t vdg_mode;
uint16_t video_end = 0x8200;
bool vdg_css;
uint8_t saved_text_screen[PC_TEXT_BYTES];
uint8_t saved_cursor_column, saved_cursor_row;

enum DrawKind : uint8_t { DRAW_NOTHING, DRAW_TEXT, DRAW_TWO_COLOUR, DRAW_FOUR_COLOUR };

struct VdgModeRow {
    DrawKind kind;
    uint16_t end;           // video_end
    uint8_t bytes_per_row;
    uint8_t lines;          // PC lines per Atom row
    uint8_t width;          // PC pixels per Atom pixel
};

static const VdgModeRow vdg_modes[16] = {
    {DRAW_TEXT, 0x8200, 32, 12, 0},       {DRAW_FOUR_COLOUR, 0x8400, 16, 3, 4},
    {DRAW_NOTHING, 0x8000, 0, 0, 0},      {DRAW_TWO_COLOUR, 0x8400, 16, 3, 2},
    {DRAW_NOTHING, 0x8000, 0, 0, 0},      {DRAW_FOUR_COLOUR, 0x8800, 32, 3, 2},
    {DRAW_NOTHING, 0x8000, 0, 0, 0},      {DRAW_TWO_COLOUR, 0x8600, 16, 2, 2},
    {DRAW_NOTHING, 0x8000, 0, 0, 0},      {DRAW_FOUR_COLOUR, 0x8C00, 32, 2, 2},
    {DRAW_NOTHING, 0x8000, 0, 0, 0},      {DRAW_TWO_COLOUR, 0x8C00, 16, 1, 2},
    {DRAW_NOTHING, 0x8000, 0, 0, 0},      {DRAW_FOUR_COLOUR, 0x9800, 32, 1, 2},
    {DRAW_NOTHING, 0x8000, 0, 0, 0},      {DRAW_TWO_COLOUR, 0x9800, 32, 1, 1},
};

static void flush_before_change();

static const VdgModeRow* current_mode = &vdg_modes[0];

// Lines 1-7 of the 64 characters, bit 4 = pixel 2 ... bit 0 = pixel 6.
static constexpr uint8_t character_rows[64][7] = {
    {0x0E, 0x11, 0x01, 0x0F, 0x15, 0x15, 0x0E}, {0x04, 0x0A, 0x11, 0x11, 0x1F, 0x11, 0x11},
    {0x1E, 0x09, 0x09, 0x0E, 0x09, 0x09, 0x1E}, {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E},
    {0x1E, 0x09, 0x09, 0x09, 0x09, 0x09, 0x1E}, {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F},
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}, {0x0F, 0x10, 0x10, 0x17, 0x11, 0x11, 0x0E},
    {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}, {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}, {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11},
    {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}, {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11},
    {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}, {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E},
    {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}, {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D},
    {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}, {0x0E, 0x11, 0x10, 0x0E, 0x01, 0x11, 0x0E},
    {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}, {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E},
    {0x11, 0x11, 0x11, 0x0A, 0x0A, 0x04, 0x04}, {0x11, 0x11, 0x11, 0x15, 0x15, 0x1B, 0x11},
    {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}, {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04},
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}, {0x1E, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1E},
    {0x10, 0x10, 0x08, 0x04, 0x02, 0x01, 0x01}, {0x0F, 0x01, 0x01, 0x01, 0x01, 0x01, 0x0F},
    {0x04, 0x0E, 0x15, 0x04, 0x04, 0x04, 0x04}, {0x00, 0x04, 0x08, 0x1F, 0x08, 0x04, 0x00},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04},
    {0x0A, 0x0A, 0x0A, 0x00, 0x00, 0x00, 0x00}, {0x0A, 0x0A, 0x1B, 0x00, 0x1B, 0x0A, 0x0A},
    {0x04, 0x0F, 0x10, 0x0E, 0x01, 0x1E, 0x04}, {0x19, 0x19, 0x02, 0x04, 0x08, 0x13, 0x13},
    {0x0C, 0x12, 0x14, 0x08, 0x15, 0x12, 0x0D}, {0x04, 0x04, 0x04, 0x00, 0x00, 0x00, 0x00},
    {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}, {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08},
    {0x00, 0x04, 0x0E, 0x1F, 0x0E, 0x04, 0x00}, {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00},
    {0x00, 0x00, 0x00, 0x0C, 0x0C, 0x04, 0x08}, {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}, {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10},
    {0x04, 0x0A, 0x11, 0x11, 0x11, 0x0A, 0x04}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x0E, 0x01, 0x01, 0x1E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x04, 0x04, 0x04},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
    {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}, {0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x04, 0x08},
    {0x02, 0x04, 0x08, 0x10, 0x08, 0x04, 0x02}, {0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00},
    {0x08, 0x04, 0x02, 0x01, 0x02, 0x04, 0x08}, {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04},
};

// Each glyph line as the two CGA bytes of its 8 pixels, colours as drawn
// for a code below 80 (characters 1 on 0, semigraphics 3 on 0).
struct VdgFont {
    uint8_t line[128][12][2];
};

static constexpr VdgFont build_vdg_font() {
    VdgFont font{};
    for (int code = 0; code < 128; code++) {
        for (int line = 0; line < 12; line++) {
            uint8_t colour[8] = {};
            if (code < 0x40) {
                if (line >= 1 && line <= 7)
                    for (int pixel = 2; pixel <= 6; pixel++)
                        if (character_rows[code][line - 1] & (0x10 >> (pixel - 2))) colour[pixel] = 1;
            } else {
                int band_shift = 4 - 2 * (line / 4);   // bits 5-4, 3-2, 1-0
                for (int pixel = 0; pixel < 8; pixel++)
                    if (code & (pixel < 4 ? 2 : 1) << band_shift) colour[pixel] = 3;
            }
            for (int pixel = 0; pixel < 8; pixel++)
                font.line[code][line][pixel / 4] |= uint8_t(colour[pixel] << (6 - 2 * (pixel % 4)));
        }
    }
    return font;
}

static constexpr VdgFont vdg_font = build_vdg_font();

constexpr int PICTURE_LEFT_BYTE = 32 / 4;
constexpr int PICTURE_TOP = 4;

static inline uint8_t* cga_line(int y) {
    return pc_video.ram + (y & 1) * 0x2000 + 80 * (y >> 1) + PICTURE_LEFT_BYTE;
}

static void draw_text_byte(unsigned offset, uint8_t value) {
    int column = offset & 0x1F, row = (offset >> 5) & 0x0F;
    const uint8_t(*glyph)[2] = vdg_font.line[value & 0x7F];
    // Per CGA byte: XOR 1 in every pixel inverts, AND 2 in every pixel keeps
    // only the high colour bit.
    uint8_t flip = (value & 0x80) ? 0x55 : 0x00;
    uint8_t keep = (value & 0xC0) == 0xC0 ? 0xAA : 0xFF;
    for (int line = 0; line < 12; line++) {
        uint8_t* out = cga_line(PICTURE_TOP + 12 * row + line) + 2 * column;
        out[0] = (glyph[line][0] ^ flip) & keep;
        out[1] = (glyph[line][1] ^ flip) & keep;
    }
}

// Widens one Atom byte into the CGA bytes of its PC pixels (at most 4 bytes:
// 16 PC pixels in the widest modes).
static int expand_graphics_byte(const VdgModeRow& mode, uint8_t value, uint8_t out[4]) {
    uint32_t bits = 0;   // PC pixels, 2 bits each, leftmost highest
    int pixels = 0;
    if (mode.kind == DRAW_TWO_COLOUR) {
        for (int i = 7; i >= 0; i--)
            for (int w = 0; w < mode.width; w++, pixels++) bits = (bits << 2) | ((value >> i) & 1 ? 3 : 0);
    } else {
        for (int i = 6; i >= 0; i -= 2)
            for (int w = 0; w < mode.width; w++, pixels++) bits = (bits << 2) | ((value >> i) & 3);
    }
    int bytes = pixels / 4;
    for (int i = 0; i < bytes; i++) out[i] = uint8_t(bits >> (8 * (bytes - 1 - i)));
    return bytes;
}

static void draw_graphics_byte(const VdgModeRow& mode, unsigned offset, uint8_t value) {
    int row = offset / mode.bytes_per_row, column = offset % mode.bytes_per_row;
    uint8_t pattern[4];
    int bytes = expand_graphics_byte(mode, value, pattern);
    for (int line = 0; line < mode.lines; line++) {
        uint8_t* out = cga_line(PICTURE_TOP + mode.lines * row + line) + bytes * column;
        for (int i = 0; i < bytes; i++) out[i] = pattern[i];
    }
}

// --- The atom model: the 6847 as the Atom wires it ------------------------
// Bits 7-4 of B000 are GM2 GM1 GM0 A/G, so every even mode is the text
// screen; in a character byte bit 6 drives A/S and INT/EXT (semigraphics
// 6) and bit 7 INV, which semigraphics 6 takes as its colour bit C1.  Port
// C bit 3 is CSS.  Facts from the MC6847 data sheet (modes, colour tables,
// the 5x7 characters in rows 3-9 of their 8x12 box) and the Atom's circuit.

static void draw_vdg_text(unsigned offset, uint8_t value) {
    if (offset >= 0x200) return;
    int column = offset & 0x1F, row = (offset >> 5) & 0x0F;
    uint8_t lit, unlit;
    if (value & 0x40) {   // semigraphics 6: colour from CSS, C1 = bit 7, C0 = bit 6 (= 1)
        lit = uint8_t((vdg_css ? VDG_BUFF : VDG_GREEN) + (value >> 6));
        unlit = VDG_BLACK;
    } else {
        lit = vdg_css ? VDG_ORANGE : VDG_GREEN;
        unlit = vdg_css ? VDG_DARK_ORANGE : VDG_DARK_GREEN;
        if (value & 0x80) {
            uint8_t swap = lit;
            lit = unlit;
            unlit = swap;
        }
    }
    for (int line = 0; line < 12; line++) {
        uint8_t* out = &vdg_display.pixels[12 * row + line][8 * column];
        for (int pixel = 0; pixel < 8; pixel++) {
            bool on;
            if (value & 0x40) {
                int band_shift = 4 - 2 * (line / 4);
                on = value & (pixel < 4 ? 2 : 1) << band_shift;
            } else {
                on = line >= 3 && line <= 9 && pixel >= 2 && pixel <= 6 &&
                     (character_rows[value & 0x3F][line - 3] & (0x10 >> (pixel - 2)));
            }
            out[pixel] = on ? lit : unlit;
        }
    }
}

static void draw_vdg_graphics(const VdgModeRow& mode, unsigned offset, uint8_t value) {
    int row = offset / mode.bytes_per_row, column = offset % mode.bytes_per_row;
    uint8_t colours[8];
    int count;
    if (mode.kind == DRAW_TWO_COLOUR) {
        for (int i = 0; i < 8; i++) colours[i] = (value >> (7 - i)) & 1 ? (vdg_css ? VDG_BUFF : VDG_GREEN) : VDG_BLACK;
        count = 8;
    } else {
        for (int i = 0; i < 4; i++) colours[i] = uint8_t((vdg_css ? VDG_BUFF : VDG_GREEN) + ((value >> (6 - 2 * i)) & 3));
        count = 4;
    }
    int x0 = column * count * mode.width;
    for (int line = 0; line < mode.lines; line++) {
        uint8_t* out = &vdg_display.pixels[mode.lines * row + line][x0];
        for (int i = 0; i < count; i++)
            for (int w = 0; w < mode.width; w++) *out++ = colours[i];
    }
}

static void draw_vdg_byte(unsigned offset, uint8_t value) {
    if (current_mode->kind == DRAW_TEXT) draw_vdg_text(offset, value);
    else if (current_mode->kind != DRAW_NOTHING) draw_vdg_graphics(*current_mode, offset, value);
}

// The whole picture from video memory, as the 6847 reads it every field.
static void vdg_redraw() {
    vdg_display.border = current_mode->kind == DRAW_TEXT ? VDG_BLACK : vdg_css ? VDG_BUFF : VDG_GREEN;
    for (uint32_t address = 0x8000; address < video_end; address++)
        draw_vdg_byte(address - 0x8000u, atom_memory[address]);
    pc_video.generation.fetch_add(1, std::memory_order_release);
}

void vdg_set_css(bool css) {
    if (css == vdg_css) return;
    flush_before_change();
    vdg_css = css;
    if (machine_model == MACHINE_ATOM && !screen80_active) vdg_redraw();
}

void vdg_show_mode_change() {
    if (screen80_active) return;
    // The classic model starts the new mode on a blank screen, and the
    // program's next writes to video memory bring the picture back; the
    // 6847 shows what video memory holds at once.
    if (machine_model == MACHINE_ATOM) vdg_redraw();
    else bios_set_video_mode(4);
}

static bool video_deferred = false;
static std::atomic<bool> video_frame_due{false};
// The video bytes written since the last flush: 8000-97FF, a bit each.
static uint64_t video_dirty[0x1800 / 64];
static bool video_dirty_any = false;

static void draw_now(uint16_t address, uint8_t value);

void video_flush() {
    video_frame_due.store(false, std::memory_order_relaxed);
    if (!video_dirty_any) return;
    video_dirty_any = false;
    if (screen80_active) {
        memset(video_dirty, 0, sizeof video_dirty);
        return;
    }
    for (unsigned word = 0; word < sizeof video_dirty / sizeof video_dirty[0]; word++) {
        uint64_t bits = video_dirty[word];
        video_dirty[word] = 0;
        while (bits) {
            const uint16_t address = uint16_t(0x8000 + word * 64 + unsigned(__builtin_ctzll(bits)));
            bits &= bits - 1;
            if (address < video_end) draw_now(address, atom_memory[address]);
        }
    }
}

// What was written before a change of mode or colours shows as it was
// drawn then, as with drawing at every write.
static void flush_before_change() {
    if (video_deferred) video_flush();
}

void draw_video_byte(uint16_t address, uint8_t value) {
    if (video_deferred) {
        const unsigned offset = address - 0x8000u;
        video_dirty[offset >> 6] |= uint64_t(1) << (offset & 63);
        video_dirty_any = true;
        return;
    }
    draw_now(address, value);
}

static void draw_now(uint16_t address, uint8_t value) {
    unsigned offset = address - 0x8000u;
    if (machine_model == MACHINE_ATOM) {
        draw_vdg_byte(offset, value);
        pc_video.generation.fetch_add(1, std::memory_order_release);
        return;
    }
    switch (current_mode->kind) {
    case DRAW_TEXT:
        draw_text_byte(offset, value);
        break;
    case DRAW_TWO_COLOUR:
    case DRAW_FOUR_COLOUR:
        draw_graphics_byte(*current_mode, offset, value);
        break;
    case DRAW_NOTHING:
        return;
    }
    pc_video.generation.fetch_add(1, std::memory_order_release);
}

void video_select_mode(uint8_t mode) {
    flush_before_change();
    vdg_mode = mode & 0x0F;
    // With A/G low the 6847 shows characters whatever GM2-GM0 say.
    bool atom_text = machine_model == MACHINE_ATOM && !(vdg_mode & 1);
    current_mode = &vdg_modes[atom_text ? 0 : vdg_mode];
    video_end = current_mode->end;
}

void video_save_text_screen() {
    memcpy(saved_text_screen, pc_video.ram, PC_TEXT_BYTES);
    saved_cursor_column = uint8_t(bios_cursor_column());
    saved_cursor_row = uint8_t(bios_cursor_row());
}

void set_screen_mode(int mode) {
    if (mode == 0) {
        if (screen80_active) video_save_text_screen();
        bios_set_video_mode(4);
        screen80_active = false;
        if (machine_model == MACHINE_ATOM) {
            vdg_display.active.store(true, std::memory_order_relaxed);
            vdg_redraw();
            return;
        }
        for (uint32_t address = 0x8000; address < 0x9800; address++)
            write_byte(uint16_t(address), read_byte(uint16_t(address)));
    } else if (mode == 1) {
        flush_before_change();
        vdg_display.active.store(false, std::memory_order_relaxed);
        bios_set_video_mode(3);
        memcpy(pc_video.ram, saved_text_screen, PC_TEXT_BYTES);
        bios_set_cursor(saved_cursor_column, saved_cursor_row);
        screen80_active = true;
    }
}

void video_flush_if_due() {
    if (video_deferred && video_frame_due.load(std::memory_order_relaxed)) video_flush();
}

void video_draw_once_a_frame(bool on) {
    if (video_deferred && !on) video_flush();
    video_deferred = on;
}

void video_request_frame() { video_frame_due.store(true, std::memory_order_relaxed); }
