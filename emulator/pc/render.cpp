// The CGA card and its monitor: turns the video RAM at B800 into the picture
// a PC user saw.  Mode 4 pixels are doubled to 640x400; mode 3 text uses an
// 8x16 console font, so 80x25 cells fill the same 640x400.
#include "emulator/pc/render.h"

#include <cstdio>
#include <cstring>

#include "emulator/pc/pc.h"
#include "emulator/pc/program_name.h"
#include "emulator/pc/psf_font.h"
#include "emulator/pc/vdg_display.h"

// RGBI as the IBM colour monitor shows it: colour 6 is brown, because the
// monitor halves the green of dark yellow.
static const uint32_t cga_text_colours[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
// Mode 4 as the BIOS leaves it: colour-select register 30, palette 1
// (cyan, magenta, white) at high intensity, background black.
static const uint32_t cga_mode4_colours[4] = {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF};

constexpr int GLYPH_LINES = 16;
// Underline cursor on the two lines above the cell's last, as the BIOS sets
// it for a 16-line character box.
constexpr int CURSOR_FIRST_LINE = 13;
constexpr int CURSOR_LAST_LINE = 14;

struct TextFont {
    bool loaded;
    PsfFont psf;
};

static TextFont load_text_font() {
    TextFont font{};
    font.loaded = load_default_console_font(GLYPH_LINES, &font.psf) && font.psf.width >= 8;
    if (!font.loaded)
        fprintf(stderr, PROGRAM_NAME ": no 8x16 console font found; text shows as boxes\n");
    return font;
}

// Loaded once, on first use, by whichever thread draws first.
static const TextFont& text_font() {
    static const TextFont font = load_text_font();
    return font;
}

// One line of a glyph as 8 pixels, bit 7 leftmost.  Without a font every
// visible character becomes a hollow box, so the screen's layout still shows.
static uint8_t glyph_line(const TextFont& font, uint8_t code, int line) {
    if (font.loaded) return psf_glyph(font.psf, code)[line * font.psf.row_bytes];
    if (code == 0x00 || code == 0x20 || code == 0xFF) return 0;
    if (line == 2 || line == 13) return 0x7E;
    return (line > 2 && line < 13) ? 0x42 : 0;
}

static void render_text_row(uint32_t* pixels, const uint8_t* ram, int row, int cursor_column, int cursor_row,
                            bool cursor_visible, bool blink_visible) {
    const TextFont& font = text_font();
    for (int column = 0; column < PC_TEXT_COLUMNS; ++column) {
        const int cell = (row * PC_TEXT_COLUMNS + column) * 2;
        const uint8_t code = ram[cell];
        const uint8_t attribute = ram[cell + 1];
        const uint32_t foreground = cga_text_colours[attribute & 0x0F];
        const uint32_t background = cga_text_colours[(attribute >> 4) & 0x07];
        const bool hidden = (attribute & 0x80) && !blink_visible;
        const bool cursor_here = cursor_visible && column == cursor_column && row == cursor_row;
        uint32_t* cell_pixels = pixels + row * GLYPH_LINES * RENDER_WIDTH + column * 8;
        for (int line = 0; line < GLYPH_LINES; ++line) {
            uint8_t bits = hidden ? 0 : glyph_line(font, code, line);
            // The cursor is the character generator's output forced on,
            // so it takes the cell's foreground colour.
            if (cursor_here && line >= CURSOR_FIRST_LINE && line <= CURSOR_LAST_LINE) bits = 0xFF;
            uint32_t* out = cell_pixels + line * RENDER_WIDTH;
            for (int x = 0; x < 8; ++x) out[x] = (bits & (0x80 >> x)) ? foreground : background;
        }
    }
}

static void render_text(uint32_t* pixels, bool cursor_visible, bool blink_visible) {
    for (int row = 0; row < PC_TEXT_ROWS; ++row)
        render_text_row(pixels, pc_video.ram, row, pc_video.cursor_column, pc_video.cursor_row, cursor_visible,
                        blink_visible);
}

static const uint8_t* graphics_line(const uint8_t* ram, int y) { return ram + (y & 1) * 0x2000 + 80 * (y >> 1); }

static void render_graphics_line(uint32_t* pixels, const uint8_t* line, int y) {
    uint32_t* out = pixels + 2 * y * RENDER_WIDTH;
    for (int x = 0; x < 320; ++x) {
        const int colour = (line[x >> 2] >> (6 - 2 * (x & 3))) & 3;
        const uint32_t rgb = cga_mode4_colours[colour];
        out[2 * x] = out[2 * x + 1] = rgb;
        out[RENDER_WIDTH + 2 * x] = out[RENDER_WIDTH + 2 * x + 1] = rgb;
    }
}

static void render_graphics(uint32_t* pixels) {
    for (int y = 0; y < 200; ++y) render_graphics_line(pixels, graphics_line(pc_video.ram, y), y);
}

// The 6847's colours on an NTSC monitor, approximately as measured from a
// decoded 6847 picture (the dark backgrounds are the chip's "dark green"
// and "dark orange" of its characters).
static const uint32_t vdg_colours[VDG_COLOURS] = {
    0x30D200, 0xC1E500, 0x4C3AB4, 0x9A3236, 0xBFC8AD, 0x41AF71, 0xC84EF0, 0xD47F00,
    0x0A0A0A, 0x003400, 0x3F1400,
};

// The atom model's picture, doubled as the CGA picture is: 256 x 192 at
// (64, 8) of the 640 x 400, the border colour around it.
constexpr int VDG_LEFT = 64, VDG_TOP = 8;

static void render_vdg_line(uint32_t* pixels, const uint8_t* line, int y) {
    uint32_t* out = pixels + (VDG_TOP + 2 * y) * RENDER_WIDTH + VDG_LEFT;
    for (int x = 0; x < VDG_WIDTH; ++x) {
        const uint32_t rgb = vdg_colours[line[x] % VDG_COLOURS];
        out[2 * x] = out[2 * x + 1] = rgb;
        out[RENDER_WIDTH + 2 * x] = out[RENDER_WIDTH + 2 * x + 1] = rgb;
    }
}

static void render_vdg_border(uint32_t* pixels, uint8_t border_colour) {
    const uint32_t border = vdg_colours[border_colour % VDG_COLOURS];
    for (int y = 0; y < RENDER_HEIGHT; ++y) {
        uint32_t* out = pixels + y * RENDER_WIDTH;
        const bool picture = y >= VDG_TOP && y < VDG_TOP + 2 * VDG_HEIGHT;
        for (int x = 0; x < RENDER_WIDTH; ++x)
            if (!picture || x < VDG_LEFT || x >= VDG_LEFT + 2 * VDG_WIDTH) out[x] = border;
    }
}

static void render_vdg(uint32_t* pixels) {
    render_vdg_border(pixels, vdg_display.border);
    for (int y = 0; y < VDG_HEIGHT; ++y) render_vdg_line(pixels, vdg_display.pixels[y], y);
}

void render_pc_screen(uint32_t* pixels, bool cursor_visible, bool blink_visible) {
    // The emulator thread keeps writing while this reads, as the CRT
    // controller reads RAM the CPU writes; a torn frame is redrawn on the
    // next generation change.
    if (pc_video.mode == 4 && vdg_display.active.load(std::memory_order_relaxed))
        render_vdg(pixels);
    else if (pc_video.mode == 4)
        render_graphics(pixels);
    else
        render_text(pixels, cursor_visible, blink_visible);
}

// A row whose cells, cursor or blinking characters look different now.
static bool text_row_changed(const ShownScreen& shown, const uint8_t* ram, int row, bool cursor_visible,
                             bool blink_visible) {
    const int start = row * PC_TEXT_COLUMNS * 2;
    if (memcmp(shown.ram + start, ram + start, PC_TEXT_COLUMNS * 2) != 0) return true;
    const bool cursor_was = shown.cursor_visible && shown.cursor_row == row;
    const bool cursor_is = cursor_visible && pc_video.cursor_row == row;
    if (cursor_was != cursor_is || (cursor_is && shown.cursor_column != pc_video.cursor_column)) return true;
    if (shown.blink_visible != blink_visible)
        for (int column = 0; column < PC_TEXT_COLUMNS; ++column)
            if (ram[start + 2 * column + 1] & 0x80) return true;
    return false;
}

bool render_pc_changes(uint32_t* pixels, ShownScreen& shown, bool cursor_visible, bool blink_visible,
                       int* first_line, int* last_line) {
    // One copy of the video RAM, taken while the emulator may go on
    // writing: what it shows is drawn now, later writes next time.
    static uint8_t ram[PC_VIDEO_RAM_BYTES];
    memcpy(ram, pc_video.ram, sizeof ram);
    const bool vdg = pc_video.mode == 4 && vdg_display.active.load(std::memory_order_relaxed);
    const uint8_t mode = vdg ? SHOWN_VDG : pc_video.mode;
    const bool all = !shown.valid || shown.mode != mode;
    int first = RENDER_HEIGHT, last = -1;
    if (vdg) {
        const uint8_t border = vdg_display.border;
        if (all || border != shown.vdg_border) {
            render_vdg_border(pixels, border);
            first = 0;
            last = RENDER_HEIGHT - 1;
        }
        for (int y = 0; y < VDG_HEIGHT; ++y) {
            uint8_t line[VDG_WIDTH];
            memcpy(line, vdg_display.pixels[y], VDG_WIDTH);
            if (!all && memcmp(line, shown.vdg_pixels[y], VDG_WIDTH) == 0) continue;
            render_vdg_line(pixels, line, y);
            memcpy(shown.vdg_pixels[y], line, VDG_WIDTH);
            if (first > VDG_TOP + 2 * y) first = VDG_TOP + 2 * y;
            if (last < VDG_TOP + 2 * y + 1) last = VDG_TOP + 2 * y + 1;
        }
        shown.vdg_border = border;
    } else if (mode == 4) {
        for (int y = 0; y < 200; ++y) {
            const uint8_t* line = graphics_line(ram, y);
            if (!all && memcmp(line, graphics_line(shown.ram, y), 80) == 0) continue;
            render_graphics_line(pixels, line, y);
            if (first > 2 * y) first = 2 * y;
            last = 2 * y + 1;
        }
    } else {
        for (int row = 0; row < PC_TEXT_ROWS; ++row) {
            if (!all && !text_row_changed(shown, ram, row, cursor_visible, blink_visible)) continue;
            render_text_row(pixels, ram, row, pc_video.cursor_column, pc_video.cursor_row, cursor_visible,
                            blink_visible);
            if (first > row * GLYPH_LINES) first = row * GLYPH_LINES;
            last = row * GLYPH_LINES + GLYPH_LINES - 1;
        }
    }
    memcpy(shown.ram, ram, sizeof ram);
    shown.mode = mode;
    shown.cursor_column = pc_video.cursor_column;
    shown.cursor_row = pc_video.cursor_row;
    shown.cursor_visible = cursor_visible;
    shown.blink_visible = blink_visible;
    shown.valid = true;
    *first_line = first;
    *last_line = last;
    return last >= first;
}
