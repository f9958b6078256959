// UEF tape images: the reader (gzip-compressed or plain) and the writer.
// Left out: chunks for disc and ROM images, the 0x0102 raw bit stream and
// the timing of gaps (a gap only ends a carrier tone here).  Chunk ids and
// layouts from the format's public description, version 0.10.
#include "emulator/machine/uef.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

namespace {
const char UEF_MAGIC[] = "UEF File!";   // and its terminating zero: 10 bytes
constexpr size_t UEF_HEADER = 12;
// A compressed image may unpack to at most this much.
constexpr size_t UEF_UNPACKED_MAX = 32u << 20;

uint32_t le16(const uint8_t* p) { return uint32_t(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) { return le16(p) | (le16(p + 2) << 16); }

bool gunzip(const uint8_t* data, size_t size, std::vector<uint8_t>& out, char* error, size_t error_size) {
    if (!tape_inflate(data, size, 16 + MAX_WBITS, UEF_UNPACKED_MAX, out)) {
        snprintf(error, error_size, "damaged or too large compressed UEF image");
        return false;
    }
    return true;
}

// Tones longer than some two hours count as that long.
void add_tone(uint32_t& tone, uint32_t cycles) {
    constexpr uint32_t TONE_MAX = 1u << 24;
    tone = tone + cycles > TONE_MAX ? TONE_MAX : tone + cycles;
}

void put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void put_chunk_head(std::vector<uint8_t>& out, uint32_t id, uint32_t length) {
    put16(out, id);
    put16(out, length & 0xFFFF);
    put16(out, length >> 16);
}
}  // namespace

bool uef_recognised(const uint8_t* data, size_t size) {
    if (size >= 2 && data[0] == 0x1F && data[1] == 0x8B) return true;
    return size >= UEF_HEADER && memcmp(data, UEF_MAGIC, sizeof UEF_MAGIC) == 0;
}

bool uef_parse(const uint8_t* data, size_t size, TapeBytes& out, char* error, size_t error_size) {
    tape_bytes_clear(out);
    std::vector<uint8_t> unpacked;
    if (size >= 2 && data[0] == 0x1F && data[1] == 0x8B) {
        if (!gunzip(data, size, unpacked, error, error_size)) return false;
        data = unpacked.data();
        size = unpacked.size();
    }
    if (size < UEF_HEADER || memcmp(data, UEF_MAGIC, sizeof UEF_MAGIC) != 0) {
        snprintf(error, error_size, "not a UEF tape image");
        return false;
    }
    uint32_t tone = 0;   // carrier cycles since the last byte
    size_t at = UEF_HEADER;
    while (at < size) {
        if (size - at < 6) {
            snprintf(error, error_size, "UEF chunk header cut short at byte %zu", at);
            return false;
        }
        uint32_t id = le16(data + at), length = le32(data + at + 2);
        const uint8_t* body = data + at + 6;
        if (length > size - at - 6) {
            snprintf(error, error_size, "UEF chunk %04X at byte %zu runs past the end", id, at);
            return false;
        }
        auto add = [&](uint8_t value) {
            if (tape_bytes_add(out, value, tone)) {
                tone = 0;
                return true;
            }
            snprintf(error, error_size, "tape longer than %zu bytes", TAPE_BYTES_MAX);
            return false;
        };
        switch (id) {
        case 0x0100:   // data, one start and one stop bit implied
            for (uint32_t i = 0; i < length; i++)
                if (!add(body[i])) return false;
            break;
        case 0x0104:   // data in a stated format: bits, parity, stop bits, then the packets
            if (length >= 3 && body[0] == 8)
                for (uint32_t i = 3; i < length; i++)
                    if (!add(body[i])) return false;
            break;
        case 0x0110:   // carrier tone: its length in cycles
            if (length >= 2) add_tone(tone, le16(body));
            break;
        case 0x0111:   // tone, a dummy byte 0xAA, tone
            if (length >= 4) {
                add_tone(tone, le16(body));
                if (!add(0xAA)) return false;
                add_tone(tone, le16(body + 2));
            }
            break;
        case 0x0112:   // silence ends any tone
        case 0x0116:
            tone = 0;
            break;
        default:       // origin, baud rate, security cycles, other machines' chunks
            break;
        }
        at += 6 + length;
    }
    return true;
}

void uef_build(const TapeBytes& tape, std::vector<uint8_t>& out) {
    out.assign(UEF_MAGIC, UEF_MAGIC + sizeof UEF_MAGIC);
    out.push_back(10);   // version 0.10
    out.push_back(0);
    put_chunk_head(out, 0x0117, 2);   // baud rate
    put16(out, 300);
    size_t i = 0;
    while (i < tape.data.size()) {
        for (uint32_t tone = tape.tone_before[i]; tone > 0;) {
            uint32_t part = tone > 0xFFFF ? 0xFFFF : tone;
            put_chunk_head(out, 0x0110, 2);
            put16(out, part);
            tone -= part;
        }
        size_t end = i + 1;
        while (end < tape.data.size() && tape.tone_before[end] == 0) end++;
        put_chunk_head(out, 0x0100, uint32_t(end - i));
        out.insert(out.end(), tape.data.begin() + long(i), tape.data.begin() + long(end));
        i = end;
    }
}
