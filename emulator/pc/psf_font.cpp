// Reads Linux console fonts (PSF1/PSF2, gzip'd or plain) and maps code page
// 437 onto their glyphs through the font's Unicode table, so any Debian
// console font can serve as the PC's character ROM.
#include "emulator/pc/psf_font.h"

#include <zlib.h>
#include <cstdio>
#include <cstring>

// Turns a console font file into a bitmap block plus a 256-entry index from code page 437 to
// glyphs. The file is read whole, its header checked, its glyphs copied, and its Unicode table
// collected into a temporary map that is searched once for the index. After loading, finding a
// glyph is plain arithmetic. The default search loads candidate files this way and keeps the one
// that covers the most codes. The table here is indexed by code, so 80 gives 00C7.
const uint16_t cp437_unicode[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Look-alikes that fonts often carry in place of the code page's own choice.
struct Cp437Alternative {
    uint8_t code;
    uint16_t unicode;
};
// Tried only when the code's own character isn't in the font. Code E6, for example, looks for 00B5
// first and then for 03BC.
static const Cp437Alternative cp437_alternatives[] = {
    {0x00, 0x0020}, {0xE1, 0x03B2}, {0xE6, 0x03BC}, {0xEE, 0x2208},
    {0xF9, 0x00B7}, {0xFA, 0x2219}, {0xFF, 0x0020}, {0xED, 0x2205},
};

// Limits the size after decompression, so a small compressed file can't fill memory.
constexpr size_t MAX_FONT_FILE_BYTES = 4 << 20;
constexpr int MAX_GLYPH_SIDE = 64;

static bool read_whole_file(const char* path, std::vector<uint8_t>* data) {
    gzFile file = gzopen(path, "rb");   // also reads files that are not compressed
    if (!file) return false;
    data->clear();
    uint8_t chunk[16384];
    bool ok = true;
    for (;;) {
        int got = gzread(file, chunk, sizeof chunk);
        // Errors leave the loop instead of returning, so that the file is still closed. The data
        // may then be partial and is only usable when the result is true.
        if (got < 0) { ok = false; break; }
        if (got == 0) break;
        if (data->size() + got > MAX_FONT_FILE_BYTES) { ok = false; break; }
        data->insert(data->end(), chunk, chunk + got);
    }
    gzclose(file);
    return ok;
}

static uint32_t little32(const uint8_t* p) {
    // The top byte is widened first, because shifting 80 or more left by 24 would overflow a
    // signed int. Bytes 72 B5 4A 86 give 864AB572 on a host of either byte order.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}

// Unicode table entries end up here: code point -> glyph, first seen wins.
struct UnicodeMap {
    // The two vectors run in parallel: entry i of one belongs to entry i of the other, so they
    // must grow together.
    std::vector<uint32_t> code_points;
    std::vector<uint16_t> glyphs;
};

static void map_glyph(UnicodeMap* map, uint32_t code_point, int glyph) {
    map->code_points.push_back(code_point);
    // Glyph numbers fit 16 bits because load_psf_font accepts at most 10000 hex glyphs.
    map->glyphs.push_back(uint16_t(glyph));
}

static int find_glyph(const UnicodeMap& map, uint32_t code_point) {
    // Searching from the front is what makes the first glyph listed for a code point win; later
    // duplicates stay in the map but are not reached.
    for (size_t i = 0; i < map.code_points.size(); i++)
        if (map.code_points[i] == code_point) return map.glyphs[i];
    return -1;
}

// PSF1 table: per glyph little-endian 16-bit code points, FFFE starts
// sequences (ignored), FFFF ends the glyph.
static void read_psf1_table(const uint8_t* p, const uint8_t* end, int glyphs, UnicodeMap* map) {
    // Each code point needs two bytes. A table that ends early leaves the remaining glyphs
    // unmapped without failing the load.
    for (int glyph = 0; glyph < glyphs && p + 1 < end; glyph++) {
        bool in_sequence = false;
        while (p + 1 < end) {
            uint16_t value = p[0] | (p[1] << 8);
            p += 2;
            if (value == 0xFFFF) break;
            // Stays set until the glyph's end mark, so code points that belong to combinations are
            // never mapped as single characters.
            if (value == 0xFFFE) in_sequence = true;
            else if (!in_sequence) map_glyph(map, value, glyph);
        }
    }
}

// PSF2 table: per glyph UTF-8 characters, FE starts sequences, FF ends the glyph.
static void read_psf2_table(const uint8_t* p, const uint8_t* end, int glyphs, UnicodeMap* map) {
    for (int glyph = 0; glyph < glyphs && p < end; glyph++) {
        bool in_sequence = false;
        while (p < end) {
            uint8_t lead = *p;
            if (lead == 0xFF) { p++; break; }
            if (lead == 0xFE) { in_sequence = true; p++; continue; }
            // Number of continuation bytes that follow the lead byte. A value from 80 to BF can't
            // start a character and gives -1.
            int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
            if (extra < 0 || p + extra >= end) { p++; continue; }   // stray byte: skip it
            // The mask keeps the lead byte's payload bits. For E2 98 BA, extra is 2 and the mask
            // 0F leaves 2; adding 18 and then 3A, six bits at a time, gives 263A.
            uint32_t value = extra == 0 ? lead : lead & (0x3F >> extra);
            for (int i = 1; i <= extra; i++) value = (value << 6) | (p[i] & 0x3F);
            p += extra + 1;
            if (!in_sequence) map_glyph(map, value, glyph);
        }
    }
}

static void map_cp437(PsfFont* font, const UnicodeMap& map, bool has_table) {
    // The glyph shown for codes the font lacks. Without a table, glyph positions are taken as
    // codes; if there is no question mark, glyph 0 serves.
    int question = has_table ? find_glyph(map, '?') : '?';
    if (question < 0 || question >= font->glyph_count) question = 0;
    font->cp437_found = 0;
    for (int code = 0; code < 256; code++) {
        int glyph = -1;
        if (!has_table) {
            glyph = code < font->glyph_count ? code : -1;
        } else {
            glyph = find_glyph(map, cp437_unicode[code]);
            // The test for a negative glyph keeps the first hit, so a look-alike never replaces
            // the proper character.
            for (const Cp437Alternative& alt : cp437_alternatives)
                if (glyph < 0 && alt.code == code) glyph = find_glyph(map, alt.unicode);
        }
        // Substitutes aren't counted, which lets the count rank fonts. Whatever index is stored
        // lies below glyph_count, and psf_glyph relies on that because it makes no check.
        if (glyph >= 0 && glyph < font->glyph_count) font->cp437_found++;
        else glyph = question;
        font->cp437_glyph[code] = uint16_t(glyph);
    }
}

// The result is built in a local font and moved out at the end, so a failed load leaves the
// caller's font untouched.
bool load_psf_font(const char* path, PsfFont* out) {
    std::vector<uint8_t> data;
    if (!read_whole_file(path, &data)) return false;
    const uint8_t* begin = data.data();
    const uint8_t* end = begin + data.size();
    UnicodeMap map;
    bool has_table = false;
    PsfFont font{};
    size_t glyph_offset = 0;
    // PSF1 has a four-byte header and a fixed width of 8, so a glyph takes one byte per line. Mode
    // bit 0 selects 512 glyphs, and either of the next two bits announces a Unicode table.
    if (data.size() >= 4 && begin[0] == 0x36 && begin[1] == 0x04) {
        uint8_t mode = begin[2];
        font.width = 8;
        font.height = begin[3];
        font.row_bytes = 1;
        font.glyph_count = (mode & 0x01) ? 512 : 256;
        has_table = (mode & 0x06) != 0;
        glyph_offset = 4;
    } else if (data.size() >= 32 && little32(begin) == 0x864AB572) {
        uint32_t header_size = little32(begin + 8);
        uint32_t flags = little32(begin + 12);
        uint32_t count = little32(begin + 16);
        uint32_t bytes_per_glyph = little32(begin + 20);
        uint32_t height = little32(begin + 24);
        uint32_t width = little32(begin + 28);
        // Bounding these fields keeps the size computed below to 32 MB at most. The bytes per
        // glyph must agree with the dimensions: 9 by 16 pixels needs 2 bytes a row, so 32.
        if (width == 0 || height == 0 || width > MAX_GLYPH_SIDE || height > MAX_GLYPH_SIDE ||
            count == 0 || count > 0x10000 || header_size < 32 || header_size > data.size() ||
            bytes_per_glyph != height * ((width + 7) / 8))
            return false;
        font.width = int(width);
        font.height = int(height);
        font.row_bytes = int((width + 7) / 8);
        font.glyph_count = int(count);
        has_table = (flags & 1) != 0;
        glyph_offset = header_size;
    } else {
        return false;
    }
    // Catches a PSF1 header with height 0; the PSF2 branch has already refused it.
    if (font.height == 0) return false;
    size_t glyph_bytes = size_t(font.glyph_count) * font.height * font.row_bytes;
    // The bitmaps must be complete, or the copy below would read past the data.
    if (glyph_offset + glyph_bytes > data.size()) return false;
    font.bitmaps.assign(begin + glyph_offset, begin + glyph_offset + glyph_bytes);
    const uint8_t* table = begin + glyph_offset + glyph_bytes;
    if (has_table) {
        // The first byte tells the formats apart, as a PSF2 file begins with 72.
        if (begin[0] == 0x36) read_psf1_table(table, end, font.glyph_count, &map);
        else read_psf2_table(table, end, font.glyph_count, &map);
        // With an empty table no code would be found and every one would show the same glyph, so
        // positions are used as codes instead.
        if (map.code_points.empty()) has_table = false;
    }
    map_cp437(&font, map, has_table);
    *out = std::move(font);
    return true;
}

const uint8_t* psf_glyph(const PsfFont& font, uint8_t cp437_code) {
    // Points into the font's own bitmaps, so it holds only while they aren't replaced or
    // destroyed. Glyph 65 of an 8x16 font starts at byte 65 * 16 = 1040.
    return font.bitmaps.data() + size_t(font.cp437_glyph[cp437_code]) * font.height * font.row_bytes;
}

// Fonts that show the whole of code page 437 come first; the Uni and Lat15
// sets of console-setup cover nearly all of it.
static const char* const console_font_dirs[] = {"/usr/share/consolefonts", "/usr/share/kbd/consolefonts"};
// The %d takes the wanted height. Order matters only between fonts with equal coverage, where the
// earlier one is kept.
static const char* const console_font_names[] = {
    "default8x%d.psf.gz", "default8x%d.psfu.gz", "default8x%d.psf", "cp437-8x%d.psf.gz",
    "Uni2-VGA%d.psf.gz",  "Uni1-VGA%d.psf.gz",   "Lat15-VGA%d.psf.gz", "Lat2-VGA%d.psf.gz",
};

bool load_default_console_font(int height, PsfFont* out) {
    bool found = false;
    for (const char* dir : console_font_dirs) {
        for (const char* name : console_font_names) {
            char file_name[64];
            char path[160];
            snprintf(file_name, sizeof file_name, name, height);
            snprintf(path, sizeof path, "%s/%s", dir, file_name);
            PsfFont candidate;
            // The height is checked in the header, not taken from the name. The width is not
            // checked, so a caller that needs 8 pixels has to test it.
            if (!load_psf_font(path, &candidate) || candidate.height != height) continue;
            // Testing found first avoids comparing with whatever count the caller's font held
            // before the first load.
            if (!found || candidate.cp437_found > out->cp437_found) {
                *out = std::move(candidate);
                found = true;
            }
            // Full coverage can't be beaten, so the search stops. Otherwise all files are tried
            // and the best partial font still counts as success.
            if (out->cp437_found == 256) return true;
        }
    }
    return found;
}
