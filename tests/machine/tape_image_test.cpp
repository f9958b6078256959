// The UEF and CSW readers and writers: each writer's image read back by
// its reader, the chunks and header forms an image from elsewhere may use,
// and damaged images refused with their cause.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "emulator/machine/csw.h"
#include "emulator/machine/uef.h"

namespace {
using Bytes = std::vector<uint8_t>;

// A header block's "****", a gap, data: as the kernel's SAVE lays them out.
TapeBytes sample_tape() {
    TapeBytes tape;
    const std::string header = "****P\r";
    for (size_t i = 0; i < header.size(); i++) tape_bytes_add(tape, uint8_t(header[i]), i ? 0 : TAPE_SAVE_LEAD_CYCLES);
    for (int value : {0x00, 0xFF, 0x55, 0xAA, 0x01, 0x80}) tape_bytes_add(tape, uint8_t(value), 0);
    tape_bytes_add(tape, 0x0D, TAPE_SAVE_GAP_CYCLES);
    tape_bytes_add(tape, 0x42, 0);
    return tape;
}

void expect_same(const TapeBytes& got, const TapeBytes& want) {
    EXPECT_EQ(got.data, want.data);
    EXPECT_EQ(got.tone_before, want.tone_before);
}

Bytes uef_chunk(unsigned id, const Bytes& body) {
    Bytes out = {uint8_t(id), uint8_t(id >> 8), uint8_t(body.size()), uint8_t(body.size() >> 8), 0, 0};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes uef_of(const std::vector<Bytes>& chunks) {
    std::string magic("UEF File!\0\x0A\x00", 12);
    Bytes out(magic.begin(), magic.end());
    for (const Bytes& chunk : chunks) out.insert(out.end(), chunk.begin(), chunk.end());
    return out;
}

Bytes gzip(const Bytes& data) {
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&stream, data.size()) + 32);
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = uInt(data.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

TEST(TapeImages, EachWriterIsReadBackByItsReader) {
    TapeBytes tape = sample_tape(), back;
    char error[200] = "";
    Bytes image;
    uef_build(tape, image);
    ASSERT_TRUE(uef_recognised(image.data(), image.size()));
    ASSERT_TRUE(uef_parse(image.data(), image.size(), back, error, sizeof error)) << error;
    expect_same(back, tape);

    Bytes packed = gzip(image);
    ASSERT_TRUE(uef_parse(packed.data(), packed.size(), back, error, sizeof error)) << error;
    expect_same(back, tape);

    // The CSW signal is measured back: tones within a cycle of what was written.
    csw_build(tape, image);
    ASSERT_TRUE(csw_recognised(image.data(), image.size()));
    ASSERT_TRUE(csw_parse(image.data(), image.size(), back, error, sizeof error)) << error;
    ASSERT_EQ(back.data, tape.data);
    for (size_t i = 0; i < tape.data.size(); i++) EXPECT_NEAR(double(back.tone_before[i]), double(tape.tone_before[i]), 1.0) << i;
}

TEST(TapeImages, UefChunksOfOtherWritersAndDamage) {
    TapeBytes tape;
    char error[200] = "";
    // Origin and baud rate passed over, tone summed up to the byte, a gap
    // ends a tone, 8-bit defined-format data, the carrier with a dummy byte.
    Bytes image = uef_of({uef_chunk(0x0000, {'x', 0}), uef_chunk(0x0110, {0x00, 0x04}), uef_chunk(0x0110, {0x00, 0x04}),
                          uef_chunk(0x0100, {0x2A, 0x2B}), uef_chunk(0x0110, {0x10, 0x00}), uef_chunk(0x0112, {0x10, 0x00}),
                          uef_chunk(0x0104, {8, 'N', 1, 0x33}), uef_chunk(0x0104, {7, 'N', 1, 0x44}),
                          uef_chunk(0x0111, {0x05, 0x00, 0x06, 0x00}), uef_chunk(0x0100, {0x01})});
    ASSERT_TRUE(uef_parse(image.data(), image.size(), tape, error, sizeof error)) << error;
    EXPECT_EQ(tape.data, (Bytes{0x2A, 0x2B, 0x33, 0xAA, 0x01}));
    EXPECT_EQ(tape.tone_before, (std::vector<uint32_t>{0x800, 0, 0, 5, 6}));

    struct Case { Bytes image; const char* cause; };
    Bytes cut = image;
    cut.resize(cut.size() - 1);
    Bytes short_head = uef_of({});
    short_head.insert(short_head.end(), {0x00, 0x01, 0x05});
    Bytes bad_gzip = gzip(image);
    bad_gzip[bad_gzip.size() / 2] ^= 0xFF;
    const Case cases[] = {
        {cut, "runs past the end"},
        {short_head, "cut short"},
        {Bytes{'U', 'E', 'F'}, "not a UEF"},
        {bad_gzip, "damaged"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(uef_parse(c.image.data(), c.image.size(), tape, error, sizeof error));
        EXPECT_NE(std::string(error).find(c.cause), std::string::npos) << error;
    }
}

TEST(TapeImages, CswVersionOneAndLongPulsesAndDamage) {
    // Version 1.01 at 9600 Hz: 2400 Hz half cycles are 2 samples, 1200 Hz 4.
    std::string magic = "Compressed Square Wave\x1A";
    Bytes image(magic.begin(), magic.end());
    image.insert(image.end(), {1, 1, 0x80, 0x25, 1, 0, 0, 0, 0});
    auto pulses = [&](int count, uint8_t length) { image.insert(image.end(), size_t(count), length); };
    pulses(5000, 2);                                   // 2500 cycles of tone
    unsigned bits = (0xC3u << 1) | 0x200;              // start, 0xC3, stop
    for (int b = 0; b < 10; b++) pulses((bits >> b) & 1 ? 16 : 8, (bits >> b) & 1 ? 2 : 4);
    image.insert(image.end(), {0, 0x40, 0x9C, 0, 0});  // 4 s of silence in the long form
    TapeBytes tape;
    char error[200] = "";
    ASSERT_TRUE(csw_parse(image.data(), image.size(), tape, error, sizeof error)) << error;
    EXPECT_EQ(tape.data, Bytes{0xC3});
    EXPECT_EQ(tape.tone_before, std::vector<uint32_t>{2500});

    Bytes cut = image;
    cut.resize(cut.size() - 2);
    EXPECT_FALSE(csw_parse(cut.data(), cut.size(), tape, error, sizeof error));
    EXPECT_NE(std::string(error).find("cut short"), std::string::npos) << error;
    Bytes no_rate = image;
    no_rate[0x19] = no_rate[0x1A] = 0;
    EXPECT_FALSE(csw_parse(no_rate.data(), no_rate.size(), tape, error, sizeof error));
    EXPECT_NE(std::string(error).find("sample rate"), std::string::npos) << error;
}
}  // namespace
