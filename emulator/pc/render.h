// The PC screen as a monitor shows it: mode 4 in the default CGA palette,
// mode 3 as 80x25 code page 437 text.  Used by the window and by screenshots.
#pragma once
#include <cstdint>

constexpr int RENDER_WIDTH = 640;
constexpr int RENDER_HEIGHT = 400;

// Draw the current PC screen into a RENDER_WIDTH x RENDER_HEIGHT buffer of
// 0x00RRGGBB pixels.  `cursor_visible` is the blink phase of the text cursor,
// `blink_visible` that of characters whose attribute has bit 7 set: the CGA
// leaves blinking enabled in mode 3, so bit 7 blinks the character (it shows
// only in the visible phase) and the background has the eight dark colours.
void render_pc_screen(uint32_t* pixels, bool cursor_visible, bool blink_visible = true);
// Write what the PC screen shows as a PNG (cursor and blinking characters
// shown); false when the file cannot be written.
bool write_screenshot(const char* path);

// What the window last drew, for drawing only what changed since.
constexpr uint8_t SHOWN_VDG = 0xFF;   // ShownScreen.mode of the atom model's 6847 picture
struct ShownScreen {
    uint8_t ram[0x4000];
    uint8_t vdg_pixels[192][256];
    uint8_t vdg_border;
    uint8_t mode;                // BIOS mode 3 or 4, or SHOWN_VDG
    uint8_t cursor_column, cursor_row;
    bool cursor_visible, blink_visible;
    bool valid;                  // false: nothing drawn yet, draw it all
};
// Draw into `pixels` (as render_pc_screen) only the character rows or pixel
// lines that differ from `shown`, and bring `shown` up to date.  The lines
// drawn are *first_line to *last_line; false (and nothing drawn) when the
// picture is as shown.
bool render_pc_changes(uint32_t* pixels, ShownScreen& shown, bool cursor_visible, bool blink_visible,
                       int* first_line, int* last_line);
