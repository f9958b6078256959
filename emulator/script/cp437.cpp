// Code page 437 to UTF-8 for text dumps, from the same Unicode table that
// maps the code page onto the console font's glyphs.
#include "emulator/script/cp437.h"

#include "emulator/pc/psf_font.h"

void append_cp437_utf8(std::string& text, uint8_t character) {
    uint16_t code = character == 0 ? 0x0020 : cp437_unicode[character];
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}
