// Linux console fonts (PSF1 and PSF2, gzip'd or plain) as the PC's character
// generator: the BIOS's 8x8 graphics-mode glyphs and the window's 8x16 text
// font.  Glyphs are looked up by code page 437 code.
#pragma once
#include <cstdint>
#include <vector>

struct PsfFont {
    int width;                       // pixels
    int height;                      // lines
    int row_bytes;                   // (width + 7) / 8; bit 7 of a row's first byte is the leftmost pixel
    int glyph_count;
    std::vector<uint8_t> bitmaps;    // glyph_count * height * row_bytes
    uint16_t cp437_glyph[256];       // glyph index of each code page 437 code
    int cp437_found;                 // codes the font really has (the rest show glyph 0 or '?')
};

// False when the file is missing, not a PSF font, or cut short.
bool load_psf_font(const char* path, PsfFont* out);
// The best code-page-437 font of that height in the system's console fonts.
bool load_default_console_font(int height, PsfFont* out);
// height * row_bytes bytes for the code.
const uint8_t* psf_glyph(const PsfFont& font, uint8_t cp437_code);

// The Unicode character that code page 437 shows for each code.
extern const uint16_t cp437_unicode[256];
