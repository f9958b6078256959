// Console fonts: both PSF versions, compressed or not, and the code page
// 437 lookup through the font's Unicode table.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "emulator/pc/psf_font.h"

namespace {

std::string temp_path(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string("vandor_psf_") + name)).string();
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes, bool gzip) {
    if (gzip) {
        gzFile file = gzopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        gzwrite(file, bytes.data(), unsigned(bytes.size()));
        gzclose(file);
    } else {
        FILE* file = fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }
}

void put32(std::vector<uint8_t>* out, uint32_t value) {
    for (int i = 0; i < 4; i++) out->push_back(uint8_t(value >> (8 * i)));
}

// 256 glyphs of 8x4; glyph g has every row = g.  Glyph 1 is U+2500 (box
// horizontal, CP437 C4), glyph 2 is 'A', glyph 3 is '?'; the rest map nothing.
std::vector<uint8_t> psf1_font() {
    std::vector<uint8_t> out = {0x36, 0x04, 0x02, 4};
    for (int g = 0; g < 256; g++)
        for (int row = 0; row < 4; row++) out.push_back(uint8_t(g));
    auto code = [&](uint16_t value) { out.push_back(uint8_t(value)); out.push_back(uint8_t(value >> 8)); };
    for (int g = 0; g < 256; g++) {
        if (g == 1) code(0x2500);
        if (g == 2) { code('A'); code(0xFFFE); code('B'); code(0x0301); }   // a sequence maps nothing
        if (g == 3) code('?');
        code(0xFFFF);
    }
    return out;
}

// 4 glyphs of 12x2 (two bytes a row) with a UTF-8 table.
std::vector<uint8_t> psf2_font() {
    std::vector<uint8_t> out;
    put32(&out, 0x864AB572);
    put32(&out, 0);
    put32(&out, 32);
    put32(&out, 1);
    put32(&out, 4);
    put32(&out, 4);    // bytes per glyph
    put32(&out, 2);    // height
    put32(&out, 12);   // width
    for (int g = 0; g < 4; g++)
        for (int i = 0; i < 4; i++) out.push_back(uint8_t(g * 16 + i));
    const std::vector<std::vector<uint8_t>> table = {
        {'?'}, {0xE2, 0x94, 0x80}, {0xC3, 0x9F, 0xCE, 0xB2}, {'A', 'a'}};   // ?, U+2500, U+00DF and U+03B2, A and a
    for (const auto& entry : table) {
        out.insert(out.end(), entry.begin(), entry.end());
        out.push_back(0xFF);
    }
    return out;
}

TEST(PsfFont, Psf1WithUnicodeTable) {
    for (bool gzip : {false, true}) {
        std::string path = temp_path(gzip ? "v1.psf.gz" : "v1.psf");
        write_file(path, psf1_font(), gzip);
        PsfFont font;
        ASSERT_TRUE(load_psf_font(path.c_str(), &font)) << path;
        EXPECT_EQ(font.width, 8);
        EXPECT_EQ(font.height, 4);
        EXPECT_EQ(font.glyph_count, 256);
        EXPECT_EQ(psf_glyph(font, 0xC4)[0], 1);
        EXPECT_EQ(psf_glyph(font, 'A')[3], 2);
        EXPECT_EQ(psf_glyph(font, 'B')[0], 3);   // unknown: the question mark
        EXPECT_EQ(font.cp437_found, 3);
        std::remove(path.c_str());
    }
}

TEST(PsfFont, Psf2WithUtf8Table) {
    std::string path = temp_path("v2.psfu.gz");
    write_file(path, psf2_font(), true);
    PsfFont font;
    ASSERT_TRUE(load_psf_font(path.c_str(), &font));
    EXPECT_EQ(font.width, 12);
    EXPECT_EQ(font.row_bytes, 2);
    EXPECT_EQ(font.glyph_count, 4);
    EXPECT_EQ(psf_glyph(font, 0xC4)[0], 16);
    EXPECT_EQ(psf_glyph(font, 0xE1)[0], 32);   // the sharp s
    EXPECT_EQ(psf_glyph(font, 'a')[1], 49);
    EXPECT_EQ(psf_glyph(font, 'z')[0], 0);     // unknown: the question mark, glyph 0
    std::remove(path.c_str());
}

TEST(PsfFont, RefusesWhatIsNoFont) {
    PsfFont font;
    EXPECT_FALSE(load_psf_font(temp_path("missing.psf").c_str(), &font));
    std::vector<uint8_t> cut = psf1_font();
    cut.resize(100);   // header promises 256 glyphs
    std::string path = temp_path("cut.psf");
    write_file(path, cut, false);
    EXPECT_FALSE(load_psf_font(path.c_str(), &font));
    write_file(path, {'h', 'e', 'l', 'l', 'o'}, false);
    EXPECT_FALSE(load_psf_font(path.c_str(), &font));
    std::remove(path.c_str());
}

TEST(PsfFont, SystemFontCoversCodePage437) {
    PsfFont font;
    if (!load_default_console_font(16, &font)) GTEST_SKIP() << "no 8x16 console font installed";
    EXPECT_EQ(font.width, 8);
    EXPECT_EQ(font.height, 16);
    EXPECT_GE(font.cp437_found, 240);
    // Box drawing is what the emulator's menus need.
    EXPECT_NE(font.cp437_glyph[0xC9], font.cp437_glyph['?']);
    EXPECT_NE(font.cp437_glyph[0xB3], font.cp437_glyph['?']);
}

}  // namespace
